// The card slider's slots, placement and snapping on a real strip built from a
// template: four cards in view, cards 200 wide, gaps of 50 and 100 around the focus.
#include "ui/framework/CardSlider.h"

#include "engine/base/Time.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIRect.h"

#include <gtest/gtest.h>

using Orvel::CardSlider::CardSlider;

namespace {

class CardSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = tw::Assets::roots();
        tw::Assets::SetRoots({TW_TEST_DATA_DIR});
        tw::World::Get().Clear();
        tw::Time::Reset();
        auto tmpl = tw::Assets::LoadTemplate(tw::AssetRef("ui/slider.template.json"));
        ASSERT_NE(tmpl, nullptr);
        root_ = tw::Instantiate(*tmpl);
        slider_ = root_->GetComponentInChildren<CardSlider>();
        ASSERT_NE(slider_, nullptr);
        content_ = root_->transform().Find("Slider/Content")->gameObject().GetComponent<tw::UIRect>();
    }
    void TearDown() override {
        tw::World::Get().Clear();
        tw::Assets::SetRoots(saved_);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) tw::World::Get().Frame(1.f / 60.f);
    }
    void MoveContentTo(float x) {
        content_->SetAnchoredPosition({x, content_->anchoredPosition().y});
        slider_->OnScrollValueChanged({0.f, 0.f});
    }

    std::vector<std::filesystem::path> saved_;
    tw::GameObject* root_ = nullptr;
    CardSlider* slider_ = nullptr;
    tw::UIRect* content_ = nullptr;
};

TEST_F(CardSliderTest, SlotsFollowTheCardSizeAndGaps) {
    slider_->RuntimeSetup(5);
    EXPECT_FLOAT_EQ(slider_->viewSize(), 1050.f);  // 800 + 2 x 100 + 50
    // The focus region runs from pointer 0 to 600 with the focus slot at index 1.
    struct Case {
        int index;
        float pointer;
    };
    for (const Case& c : {Case{-2, -500.f}, Case{-1, -250.f}, Case{0, 0.f}, Case{1, 300.f},
                          Case{2, 600.f}, Case{3, 850.f}}) {
        EXPECT_FLOAT_EQ(slider_->IndexToPointer(c.index), c.pointer) << c.index;
        EXPECT_EQ(slider_->PointerToIndex(c.pointer), c.index) << c.index;
    }
    EXPECT_EQ(slider_->PointerToIndex(450.f), 1);
    EXPECT_EQ(slider_->PointerToIndex(-10.f), -1);
    EXPECT_EQ(slider_->PointerToIndex(700.f), 2);
}

TEST_F(CardSliderTest, CardsOutsideTheStripStackAndShrink) {
    auto cards = slider_->RuntimeSetup(6);
    ASSERT_EQ(cards.size(), 6u);
    slider_->AfterRuntimeSetup();
    // At rest on slot 0, card i sits in slot i: cards 4 and 5 are past the strip's end.
    EXPECT_EQ(cards[0]->transform().parent()->gameObject().name(), "Center");
    EXPECT_FLOAT_EQ(cards[0]->transform().localScale().x, 1.f);
    EXPECT_EQ(cards[5]->transform().parent()->gameObject().name(), "Right");
    EXPECT_NEAR(cards[5]->transform().localScale().x, 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(slider_->cardsInOut()[0], 1.f);
    EXPECT_FLOAT_EQ(slider_->cardsInOut()[5], 0.f);
    // The sample stays as an inactive template.
    EXPECT_FALSE(root_->transform().Find("Slider/Holder/Center/Card")->gameObject().activeSelf());
}

TEST_F(CardSliderTest, AReleaseHalfWaySnapsToTheUpperSlotAfterTheWait) {
    slider_->RuntimeSetup(5);
    slider_->AfterRuntimeSetup();
    int reported = -100;
    slider_->onScrollClamping.AddListener([&](int card) { reported = card; });
    // Half-way between slot -1 (-250) and slot 0 (0).
    MoveContentTo(-125.f);
    tw::PointerEventData e;
    slider_->OnEndDrag(e);
    Frames(5);  // still inside the 0.15 s wait
    EXPECT_EQ(reported, -100);
    EXPECT_FLOAT_EQ(content_->anchoredPosition().x, -125.f);
    Frames(30);
    EXPECT_EQ(reported, 1);  // slot 0: card 1 is in the focus slot
    EXPECT_NEAR(content_->anchoredPosition().x, 0.f, 1e-3f);
    EXPECT_FALSE(slider_->isClamping());
}

TEST_F(CardSliderTest, TappingACardBringsItToTheFocus) {
    auto cards = slider_->RuntimeSetup(5);
    slider_->AfterRuntimeSetup();
    int reported = -100;
    slider_->onScrollClamping.AddListener([&](int card) { reported = card; });
    cards[3]->gameObject().GetComponent<tw::Button>()->Click();
    EXPECT_EQ(reported, 3);
    Frames(30);
    EXPECT_NEAR(content_->anchoredPosition().x, slider_->IndexToPointer(-2), 1e-3f);
    EXPECT_EQ(cards[3]->transform().parent()->gameObject().name(), "Center");
}

TEST_F(CardSliderTest, ASnapIsClampedToTheCards) {
    slider_->RuntimeSetup(3);
    slider_->AfterRuntimeSetup();
    int reported = -100;
    slider_->onScrollClamping.AddListener([&](int card) { reported = card; });
    // Dragged far past the last card: the snap stops at the last card in focus.
    MoveContentTo(-3000.f);
    tw::PointerEventData e;
    slider_->OnEndDrag(e);
    Frames(40);
    EXPECT_EQ(reported, 2);
    EXPECT_NEAR(content_->anchoredPosition().x, slider_->IndexToPointer(-1), 1e-3f);
}

}  // namespace
