// UI tween shortcuts move their values over time and stop touching destroyed elements.
#include "UiTestUtil.h"

#include "engine/tween/Tween.h"
#include "engine/ui/UITweens.h"

using namespace uitest;

namespace {

// Starts the tween shortcuts on UI components and steps the tween manager by hand, so the values
// at a given time are exact and no real clock is involved. Tweens live in the manager, which the
// tests share, and they act on components owned by the world. TearDown therefore kills them before
// the base class clears that world.
class UITweensTest : public UiTest {
protected:
    void TearDown() override {
        tw::TweenManager::KillAll();
        UiTest::TearDown();
    }
};

TEST_F(UITweensTest, FillFadeColourAndPosition) {
    tw::GameObject* canvas = MakeCanvas("Canvas");
    tw::GameObject* go = MakeImage("Bar", canvas, {});
    auto* image = go->GetComponent<tw::Image>();
    image->SetType(tw::ImageType::Filled);
    image->SetFillAmount(0.f);
    auto* group = go->AddComponent<tw::CanvasGroup>();
    auto* rect = go->GetComponent<tw::UIRect>();

    tw::DoFillAmount(*image, 1.f, 2.f).SetEase(tw::Ease::Linear);
    tw::DoFade(*group, 0.f, 1.f).SetEase(tw::Ease::Linear);
    tw::DoColor(*image, tw::Color(0, 0, 1, 1), 1.f).SetEase(tw::Ease::Linear);
    tw::DoAnchorPos(*rect, {100, -50}, 1.f).SetEase(tw::Ease::Linear);
    // Half a second is a quarter of the 2 second fill and half of the 1 second tweens, so the fill
    // reaches 0.25 while x goes from 0 to 50 of 100.
    tw::TweenManager::Update(0.5f, 0.5f);
    EXPECT_NEAR(image->fillAmount(), 0.25f, 1e-4f);
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(image->color().r, 0.5f, 1e-4f);
    EXPECT_NEAR(rect->anchoredPosition().x, 50.f, 1e-3f);
    // The total of 2.5 seconds is past the longest duration, so the values must stop at their
    // targets and not overshoot.
    tw::TweenManager::Update(2.f, 2.f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.f);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(100, -50));
}

TEST_F(UITweensTest, DestroyedElementIsLeftAlone) {
    tw::GameObject* canvas = MakeCanvas("Canvas");
    tw::GameObject* go = MakeImage("Bar", canvas, {});
    tw::Tween t = tw::DoFade(*go->GetComponent<tw::Image>(), 0.f, 1.f);
    tw::TweenManager::Update(0.25f, 0.25f);
    tw::GameObject::Destroy(go);
    // The frame after Destroy lets the removal take effect while the fade, at 0.25 of its 1
    // second, still has time to run.
    tw::World::Get().Frame(1.f / 60.f);
    // The image is gone; stepping on must not touch it (the sanitizer would see it).
    tw::TweenManager::Update(0.5f, 0.5f);
    tw::TweenManager::Update(1.f, 1.f);
    EXPECT_FALSE(t.IsActive());
}

}  // namespace
