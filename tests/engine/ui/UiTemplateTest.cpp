// UI layouts are templates: the demo panel loads cleanly and lays out as authored, and
// a broken layout reports each fault with its file and path.
#include "UiTestUtil.h"

#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

using namespace uitest;

namespace {

class UiTemplateTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        tw::Assets::SetRoots({TW_TEST_DATA_DIR, TW_CONTENT_DIR, TW_GENERATED_DIR});
    }
    void TearDown() override {
        tw::Assets::ReleaseAll();
        tw::Assets::SetRoots({TW_CONTENT_DIR, TW_GENERATED_DIR});
        UiTest::TearDown();
    }
};

TEST_F(UiTemplateTest, DemoPanelLoadsAndLaysOut) {
    tw::Screen::SetCurrentSize(1280, 720);
    std::vector<tw::SerialError> errors;
    auto tmpl = tw::Assets::LoadTemplate(tw::AssetRef("ui/demo_panel.template.json"), &errors);
    ASSERT_TRUE(tmpl);
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    tw::GameObject* canvas = tw::Instantiate(*tmpl);
    ASSERT_NE(canvas->GetComponent<tw::Canvas>(), nullptr);

    auto rectOf = [&](const char* path) {
        return canvas->transform().Find(path)->gameObject().GetComponent<tw::UIRect>();
    };
    ExpectBox(rectOf("Panel")->canvasRect(), {360, 160}, {920, 560});
    ExpectBox(rectOf("Panel/PlayButton")->canvasRect(), {520, 200}, {760, 272});
    auto* fill = rectOf("Panel/SupplyBar/Fill")->GetComponent<tw::Image>();
    EXPECT_EQ(fill->type(), tw::ImageType::SlicedFilled);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.5f);
    ASSERT_NE(fill->sprite(), nullptr);  // found in the generated atlas
    EXPECT_EQ(fill->sprite()->name, "bar_fill");
    auto* button = rectOf("Panel/PlayButton")->GetComponent<tw::Button>();
    EXPECT_EQ(button->transition(), tw::ButtonTransition::SpriteSwap);
    auto* wallet = rectOf("Panel/Wallet")->GetComponent<tw::Text>();
    EXPECT_EQ(wallet->inlineSprites(), (std::vector<std::string>{"coin", "gem"}));

    // At twice the reference size everything doubles on screen.
    tw::Screen::SetCurrentSize(2560, 1440);
    ExpectBox(rectOf("Panel")->screenRect(), {720, 320}, {1840, 1120});

    // A scripted tap on the button is a click.
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    PointerDriver pointer;
    pointer.Tap(rectOf("Panel/PlayButton")->screenRect().center());
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTemplateTest, BrokenLayoutNamesEveryFault) {
    tw::LogCapture log;
    std::vector<tw::SerialError> errors;
    auto tmpl = tw::Assets::LoadTemplate(tw::AssetRef("bad_panel.template.json"), &errors);
    if (tmpl) tw::Instantiate(*tmpl);
    // Field problems show when the objects are built, as logged errors.
    std::string all;
    for (auto& e : errors) all += e.ToString() + "\n";
    for (auto& e : log.Entries())
        if (e.level == tw::LogLevel::Error) all += e.message + "\n";
    EXPECT_NE(all.find("bad_panel.template.json"), std::string::npos) << all;
    EXPECT_NE(all.find("sizeDelta"), std::string::npos) << all;
    EXPECT_NE(all.find("imageType"), std::string::npos) << all;
    EXPECT_NE(all.find("fillAmount"), std::string::npos) << all;
}

}  // namespace
