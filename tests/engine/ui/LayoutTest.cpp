// Anchors, pivots, stretching and the reference-resolution scaler at two screen sizes.
#include "UiTestUtil.h"

#include <cmath>

using namespace uitest;

namespace {

struct ScreenCase {
    int width, height;
    float expectedScale;
};

class LayoutTest : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(LayoutTest, AnchoredElementsFollowTheScreen) {
    const ScreenCase sc = GetParam();
    tw::Screen::SetCurrentSize(sc.width, sc.height);
    tw::GameObject* canvasGo = MakeCanvas("Canvas");
    auto* canvas = canvasGo->GetComponent<tw::Canvas>();
    ASSERT_NEAR(canvas->scaleFactor(), sc.expectedScale, 1e-4f);
    glm::vec2 W = glm::vec2(sc.width, sc.height) / sc.expectedScale;  // canvas size in units
    EXPECT_NEAR(canvas->size().x, W.x, 1e-2f);
    EXPECT_NEAR(canvas->size().y, W.y, 1e-2f);

    // Pinned to the top-right corner by its own top-right corner.
    tw::GameObject* corner =
        MakeRect("Corner", canvasGo, {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100}});
    ExpectBox(corner->GetComponent<tw::UIRect>()->canvasRect(), {W.x - 220, W.y - 130},
              {W.x - 20, W.y - 30}, 1e-2f);

    // Stretched along the bottom with 20 units of margin left and right.
    tw::GameObject* bar =
        MakeRect("Bar", canvasGo, {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-40, 80}});
    ExpectBox(bar->GetComponent<tw::UIRect>()->canvasRect(), {20, 10}, {W.x - 20, 90}, 1e-2f);

    // Screen pixels: canvas units times the scale, y flipped.
    tw::Box2 px = bar->GetComponent<tw::UIRect>()->screenRect();
    float s = sc.expectedScale;
    ExpectBox(px, {20 * s, sc.height - 90 * s}, {(W.x - 20) * s, sc.height - 10 * s}, 0.05f);
    EXPECT_TRUE(bar->GetComponent<tw::UIRect>()->ContainsScreenPoint(
        {sc.width * 0.5f, sc.height - 50 * s}));
    EXPECT_FALSE(bar->GetComponent<tw::UIRect>()->ContainsScreenPoint(
        {sc.width * 0.5f, sc.height - 95 * s}));
}

INSTANTIATE_TEST_SUITE_P(TwoScreens, LayoutTest,
                         ::testing::Values(ScreenCase{1280, 720, 2.f / 3.f},
                                           // A wide phone: match 0.5 takes the geometric mean.
                                           ScreenCase{2400, 1080, std::sqrt(2400.f / 1920.f)}));

TEST_F(UiTest, PivotAndAnchoredPositionPlaceTheElementInItsParent) {
    tw::GameObject* canvasGo = MakeCanvas("Canvas");
    tw::GameObject* panel =
        MakeRect("Panel", canvasGo, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {400, 300}});
    // Pivot at the bottom-left: the anchored position is where that corner sits.
    ExpectBox(panel->GetComponent<tw::UIRect>()->canvasRect(), {1060, 590}, {1460, 890});

    // A child stretched over the panel's right half, inset by 10 on every side.
    tw::GameObject* half =
        MakeRect("Half", panel, {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
    ExpectBox(half->GetComponent<tw::UIRect>()->canvasRect(), {1270, 600}, {1450, 880});

    // The panel's scale applies to children around the panel's pivot.
    panel->transform().SetLocalScale({2, 2, 1});
    ExpectBox(panel->GetComponent<tw::UIRect>()->canvasRect(), {1060, 590}, {1860, 1190});
    ExpectBox(half->GetComponent<tw::UIRect>()->canvasRect(), {1480, 610}, {1840, 1170});

    // SetSizeWithCurrentAnchors works with stretched anchors too.
    half->GetComponent<tw::UIRect>()->SetSizeWithCurrentAnchors(0, 100);
    EXPECT_NEAR(half->GetComponent<tw::UIRect>()->rect().width(), 100.f, 1e-4f);
}

TEST_F(UiTest, ConstantPixelSizeKeepsUnitsAsPixels) {
    tw::Screen::SetCurrentSize(800, 600);
    tw::GameObject* canvasGo = MakeCanvas("Canvas");
    auto* scaler = canvasGo->GetComponent<tw::CanvasScaler>();
    scaler->SetUIScaleMode(tw::UIScaleMode::ConstantPixelSize);
    scaler->SetScaleFactor(2.f);
    auto* canvas = canvasGo->GetComponent<tw::Canvas>();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.f);
    EXPECT_FLOAT_EQ(canvas->size().x, 400.f);
    // Screen (0, 0) is the top-left corner, canvas (0, 0) the bottom-left.
    glm::vec2 p = canvas->ScreenToCanvas({0, 0});
    EXPECT_FLOAT_EQ(p.x, 0.f);
    EXPECT_FLOAT_EQ(p.y, 300.f);
    glm::vec2 back = canvas->CanvasToScreen(p);
    EXPECT_FLOAT_EQ(back.y, 0.f);
}

}  // namespace
