// Text layout with the real font: alignment, wrapping, auto-size and inline sprites.
#include "UiTestUtil.h"

#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

#include <algorithm>

using namespace uitest;

namespace {

// Builds strings on one tw::Text label and checks the TextLayout that Layout returns: its quads,
// line count, size and the fits flag. SetUp runs the reset of UiTest first and then makes the
// label in the world without a canvas, so the tests hand the rectangle and the scale to Layout
// themselves. A test changes the label's settings and calls Layout again to see their effect.
// Settings stay on the label from one step to the next within a test, so the order of the steps
// matters.
class TextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        text = tw::World::Get().CreateObject("Label")->AddComponent<tw::Text>();
        text->SetFontSize(32);
    }
    // Starts from an inverted box so that the first quad sets both corners. With no matching quad
    // the inverted box comes back, with min at 1e9 and max at -1e9.
    static tw::Box2 Bounds(const tw::TextLayout& l, bool spritesOnly = false) {
        tw::Box2 b{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (auto& q : l.quads) {
            if (spritesOnly && !q.sprite) continue;
            b.min = glm::min(b.min, q.rect.min);
            b.max = glm::max(b.max, q.rect.max);
        }
        return b;
    }
    tw::Text* text = nullptr;
    const tw::Box2 box{{100, 100}, {500, 300}};  // 400 x 200
};

TEST_F(TextTest, FontLoadsAndMeasures) {
    tw::Font* f = tw::Font::Get(false, 32);
    ASSERT_NE(f, nullptr) << tw::Font::FilePath(false);
    EXPECT_GT(f->ascent(), 20.f);
    EXPECT_GT(f->descent(), 4.f);
    // Advances differ from glyph to glyph, so widths cannot be worked out from the character
    // count.
    EXPECT_GT(f->GetGlyph(U'W').advance, f->GetGlyph(U'i').advance);
    EXPECT_TRUE(f->GetGlyph(U'A').visible);
    // A space moves the pen but has no image, which is why the quad counts in the tests below
    // leave spaces out.
    EXPECT_FALSE(f->GetGlyph(U' ').visible);
}

TEST_F(TextTest, AlignmentPlacesTheLineInTheRectangle) {
    text->SetText("Tidewatch");
    struct Case {
        tw::TextAnchor anchor;
        // These index expectedX and expectedY below, so a case names its expected place and not a
        // coordinate.
        int h, v;  // 0 start, 1 centre, 2 end
    };
    for (Case c : {Case{tw::TextAnchor::UpperLeft, 0, 0}, Case{tw::TextAnchor::MiddleCenter, 1, 1},
                   Case{tw::TextAnchor::LowerRight, 2, 2}}) {
        SCOPED_TRACE(tw::EnumName(c.anchor));
        text->SetAlignment(c.anchor);
        tw::TextLayout l = text->Layout(box, 1.f);
        // Nine letters and no space give one quad each.
        ASSERT_EQ(l.quads.size(), 9u);
        EXPECT_EQ(l.lineCount, 1);
        tw::Box2 b = Bounds(l);
        // Side bearings leave a few units between the ink and the edge.
        const float expectedX[] = {100.f + b.width() * 0.5f, 300.f, 500.f - b.width() * 0.5f};
        EXPECT_NEAR(b.center().x, expectedX[c.h], 4.f);  // side bearings: a few units
        // Glyph images span ascent to descent of the line.
        const float expectedY[] = {300.f - b.height() * 0.5f, 200.f, 100.f + b.height() * 0.5f};
        // Canvas y grows upwards: the upper line hangs from 300 and the lower one stands on 100.
        EXPECT_NEAR(b.center().y, expectedY[c.v], 1.5f);
        EXPECT_TRUE(l.fits);
    }
}

TEST_F(TextTest, WrapsAtSpacesAndKeepsInsideTheWidth) {
    text->SetText("the tide comes in over the sand and the boats land");
    tw::TextLayout wrapped = text->Layout(box, 1.f);
    EXPECT_GT(wrapped.lineCount, 1);
    tw::Box2 b = Bounds(wrapped);
    // The ink may stick out of the box by up to 1 unit on the left and 0.5 on the right, while the
    // measured size below gets no such slack.
    EXPECT_GE(b.min.x, 99.f);
    EXPECT_LE(b.max.x, 500.5f);
    EXPECT_LE(wrapped.size.x, 400.f);

    text->SetWrap(false);
    tw::TextLayout single = text->Layout(box, 1.f);
    EXPECT_EQ(single.lineCount, 1);
    EXPECT_GT(single.size.x, 400.f);
    // With wrapping off the line runs past the 400 units of the box, and the layout reports that
    // through fits without breaking the line.
    EXPECT_FALSE(single.fits);

    text->SetText("one\ntwo\nthree");
    // Wrapping is still off here, so the three lines come from the newlines alone.
    EXPECT_EQ(text->Layout(box, 1.f).lineCount, 3);
}

TEST_F(TextTest, AutoSizePicksTheLargestSizeThatFits) {
    text->SetText("Reward for the first win on this island");
    text->SetAutoSize(true, 10, 80);
    tw::TextLayout l = text->Layout(box, 1.f);
    EXPECT_TRUE(l.fits);
    // Strict bounds on both sides show that the size was found inside the range of 10 to 80 and
    // did not just stop at one of its ends.
    EXPECT_LT(l.fontSize, 80.f);
    EXPECT_GT(l.fontSize, 10.f);
    // One size up no longer fits.
    text->SetAutoSize(false);
    // l still holds the auto-sized result, so its size can be set by hand with auto-size off.
    // Failing at one unit more shows the choice was the largest to within a unit.
    text->SetFontSize(l.fontSize + 1.f);
    EXPECT_FALSE(text->Layout(box, 1.f).fits);
    // Canvas scale changes the pixels, not the layout in canvas units.
    text->SetFontSize(l.fontSize);
    tw::TextLayout scaled = text->Layout(box, 2.f);
    EXPECT_EQ(scaled.lineCount, l.lineCount);
    EXPECT_NEAR(scaled.size.y, l.size.y, 1.5f);
}

TEST_F(TextTest, InlineSpritesSitInTheLineAtLineHeight) {
    text->SetInlineSprites({"coin", "gem"});
    // Covers both ways to name a sprite: by index into the list set above, where 0 is the coin,
    // and by name.
    text->SetText("<sprite=0>250 <sprite name=\"gem\">12");
    tw::TextLayout l = text->Layout(box, 1.f);
    std::vector<const tw::TextLayout::Quad*> icons;
    for (auto& q : l.quads)
        if (q.sprite) icons.push_back(&q);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0]->sprite->name, "coin");
    EXPECT_EQ(icons[1]->sprite->name, "gem");
    EXPECT_EQ(l.quads.size(), 2u + 5u);  // two icons, five digits
    tw::Font* f = tw::Font::Get(false, 32);
    // The font is fetched at 32, the size SetUp gave the label, so its ascent plus descent is the
    // line height the icon has to match.
    EXPECT_NEAR(icons[0]->rect.height(), f->ascent() + f->descent(), 0.01f);
    EXPECT_NEAR(icons[0]->rect.width(), f->ascent() + f->descent(), 0.01f);  // the coin is square
    // The coin comes first, then the digits to its right on the same line.
    EXPECT_NEAR(icons[0]->rect.min.x, 100.f, 0.01f);
    for (auto& q : l.quads) {
        if (!q.sprite) {
            EXPECT_GE(q.rect.min.x, icons[0]->rect.max.x - 0.5f);
        }
    }
    EXPECT_LE(icons[0]->rect.max.y, 300.f + 0.01f);

    // The icon never wraps away from its number.
    text->SetText("<sprite=0>250");
    // FontLoadsAndMeasures puts ascent plus descent above 24, so the square icon leaves less than
    // 6 of the 30 units for three digits. Even so the line must stay whole, as there is no space
    // to break at.
    tw::TextLayout narrow = text->Layout({{0, 0}, {30, 200}}, 1.f);
    EXPECT_EQ(narrow.lineCount, 1);
}

TEST_F(TextTest, TagsThatAreNotSpritesStayText) {
    text->SetText("<b>x</b>");
    // The unknown tags are drawn as typed: 3 characters, then 1, then 4 make 8 quads.
    EXPECT_EQ(text->Layout(box, 1.f).quads.size(), 8u);
    // The capture has to exist before Layout runs, or the warning would not be recorded.
    tw::LogCapture log;
    text->SetInlineSprites({"coin"});
    text->SetText("<sprite=3>5");
    tw::TextLayout l = text->Layout(box, 1.f);
    // Index 3 is past the one-name list, so the tag yields neither an icon nor literal text, and
    // only the digit 5 is left.
    EXPECT_EQ(l.quads.size(), 1u);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Warning, "inline sprite index 3"));
}

}  // namespace
