// Scroll views: normalised position, clamping, elastic pull and spring-back, inertia,
// the wheel, and value-changed notifications.
#include "UiTestUtil.h"

#include "engine/ui/ScrollView.h"

#include <cmath>

using namespace uitest;

namespace {

constexpr float kDt = 1.f / 60.f;

// A 400 x 300 viewport at canvas (100, 100) showing a strip 1200 units wide.
class ScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("Canvas");
        tw::GameObject* view =
            MakeImage("Scroll", canvas, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 300}});
        view->AddComponent<tw::RectMask>();
        scroll = view->AddComponent<tw::ScrollView>();
        tw::GameObject* strip =
            MakeRect("Content", view, {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {1200, 300}});
        content = strip->GetComponent<tw::UIRect>();
        scroll->SetContent(content);
        scroll->SetVertical(false);
    }
    // Canvas point to screen pixel (scale 1, y flipped).
    static glm::vec2 At(float x, float y) { return {x, 1080.f - y}; }
    float x() const { return content->anchoredPosition().x; }
    // Drags horizontally by dx canvas units in steps, running the scroll view each frame.
    void Drag(float fromX, float dx, int steps, bool release = true) {
        pointer.Down(At(fromX, 250));
        scroll->Step(kDt);
        for (int i = 1; i <= steps; ++i) {
            pointer.Move(At(fromX + dx * float(i) / float(steps), 250));
            scroll->Step(kDt);
        }
        if (release) {
            pointer.Up(At(fromX + dx, 250));
            scroll->Step(kDt);
        }
    }
    void Run(float seconds) {
        for (int i = 0; i < int(seconds / kDt); ++i) scroll->Step(kDt);
    }

    tw::GameObject* canvas = nullptr;
    tw::ScrollView* scroll = nullptr;
    tw::UIRect* content = nullptr;
    PointerDriver pointer;
};

TEST_F(ScrollViewTest, NormalisedPositionMapsTheHiddenLength) {
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.f);
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(x(), -400.f, 1e-3f);
    scroll->SetHorizontalNormalizedPosition(1.f);
    EXPECT_NEAR(x(), -800.f, 1e-3f);
    content->SetAnchoredPosition({-200, 0});
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.25f, 1e-5f);

    // Content no larger than the view: 0 or 1 by which side sticks out.
    content->SetSizeDelta({300, 300});
    content->SetAnchoredPosition({0, 0});
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.f);
}

TEST_F(ScrollViewTest, ClampedMovementStopsAtTheEnds) {
    scroll->SetMovementType(tw::MovementType::Clamped);
    Drag(450, -2000, 10);
    EXPECT_NEAR(x(), -800.f, 1e-3f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1.f, 1e-5f);
    Run(1.f);
    EXPECT_NEAR(x(), -800.f, 1e-3f);
    Drag(150, 3000, 10);
    EXPECT_NEAR(x(), 0.f, 1e-3f);
    // The wheel is clamped too; on a horizontal strip it scrolls along the strip.
    scroll->SetHorizontalNormalizedPosition(0.9f);
    tw::Input::BeginFrame(5000);
    tw::Input::PointerMove(0, At(300, 250));
    tw::Input::AddWheel({0, 10});  // 200 units asked, 80 left
    tw::EventSystem::Get().Process();
    EXPECT_NEAR(x(), -800.f, 1e-3f);
}

TEST_F(ScrollViewTest, ElasticPullGivesLessThanTheDragAndSpringsBack) {
    scroll->SetMovementType(tw::MovementType::Elastic);
    scroll->SetInertia(false);
    // One quick stroke: the content follows from the press point, not from the threshold.
    Drag(450, -1000, 1, /*release=*/false);
    // 200 past the end; the pull shrinks to (1 - 1 / (over * 0.55 / view + 1)) * view.
    float over = 1000.f - 800.f;
    float rubber = (1.f - 1.f / (over * 0.55f / 400.f + 1.f)) * 400.f;
    EXPECT_NEAR(x(), -800.f - rubber, 0.01f);
    pointer.Up(At(-550, 250));
    Run(2.f);
    EXPECT_NEAR(x(), -800.f, 0.5f);
    EXPECT_EQ(scroll->velocity(), glm::vec2(0.f));
}

TEST_F(ScrollViewTest, InertiaCarriesTheContentOnAndSlowsDown) {
    scroll->SetMovementType(tw::MovementType::Elastic);
    Drag(450, -200, 10);
    float released = x();
    float v = scroll->velocity().x;
    EXPECT_LT(v, -500.f);  // about 20 units a frame at 60 frames a second
    scroll->Step(kDt);
    EXPECT_LT(x(), released);
    Run(0.5f);
    EXPECT_GT(scroll->velocity().x, v);  // slower
    Run(5.f);
    EXPECT_EQ(scroll->velocity().x, 0.f);
    float rest = x();
    EXPECT_LT(rest, released - 100.f);
    EXPECT_GE(rest, -800.f);
    Run(1.f);
    EXPECT_EQ(x(), rest);

    // Pressing again stops the movement at once.
    Drag(450, -200, 10, false);
    pointer.Up(At(250, 250));
    scroll->Step(kDt);
    pointer.Down(At(300, 250));
    EXPECT_EQ(scroll->velocity(), glm::vec2(0.f));
}

TEST_F(ScrollViewTest, UnrestrictedMovementHasNoLimits) {
    scroll->SetMovementType(tw::MovementType::Unrestricted);
    scroll->SetInertia(false);
    Drag(450, -2000, 10);
    Run(1.f);
    EXPECT_LT(x(), -1900.f);
}

TEST_F(ScrollViewTest, DisabledAxisNeverMoves) {
    scroll->SetMovementType(tw::MovementType::Unrestricted);
    pointer.Down(At(300, 250));
    pointer.Move(At(250, 150));
    pointer.Up(At(250, 150));
    EXPECT_EQ(content->anchoredPosition().y, 0.f);
    EXPECT_LT(x(), 0.f);
}

TEST_F(ScrollViewTest, ValueChangedReportsTheNormalisedPosition) {
    std::vector<glm::vec2> seen;
    scroll->onValueChanged.AddListener([&](glm::vec2 p) { seen.push_back(p); });
    scroll->Step(kDt);
    EXPECT_TRUE(seen.empty());  // nothing moved
    scroll->SetHorizontalNormalizedPosition(0.75f);
    scroll->Step(kDt);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].x, 0.75f, 1e-5f);
    scroll->Step(kDt);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ScrollViewTest, WheelScrollsAVerticalList) {
    scroll->SetHorizontal(false);
    scroll->SetVertical(true);
    scroll->SetMovementType(tw::MovementType::Clamped);
    content->SetSizeDelta({400, 1000});
    content->SetAnchoredPosition({0, 0});  // top of the list showing
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.f, 1e-5f);
    auto wheel = [&](float steps) {
        static int64_t frame = 7000;
        tw::Input::BeginFrame(++frame);
        tw::Input::PointerMove(0, At(300, 250));
        tw::Input::AddWheel({0, steps});
        tw::EventSystem::Get().Process();
    };
    wheel(-3);  // towards the user: further down the list
    EXPECT_NEAR(content->anchoredPosition().y, 3 * scroll->scrollSensitivity(), 1e-3f);
    EXPECT_LT(scroll->verticalNormalizedPosition(), 1.f);
    scroll->SetScrollSensitivity(0.f);
    wheel(-3);
    EXPECT_NEAR(content->anchoredPosition().y, 3 * 20.f, 1e-3f);
}

}  // namespace
