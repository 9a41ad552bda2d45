// Pointer events reach the topmost element under the pointer, bubble to the nearest
// handler, respect the raycast switches, and drags take over from presses.
#include "UiTestUtil.h"

#include "engine/ui/Button.h"

#include <gmock/gmock.h>

using namespace uitest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Canvas 1920 x 1080 at scale 1: screen (x, y) is canvas (x, 1080 - y).
class EventRoutingTest : public UiTest {
protected:
    // Also called again by the loop in ElementsThatAreNotTargetsLetThePointerThrough, so it has to
    // replace both squares and empty the log each time. With anchors and pivot at zero, the last
    // two pairs of each rectangle are its bottom-left corner and its size: Back spans 100 to 300
    // and Front 200 to 400 on both axes, so they overlap from 200 to 300.
    void SetUp() override {
        UiTest::SetUp();
        log.clear();
        canvas = MakeCanvas("Canvas");
        // Two overlapping squares; Front is the later sibling, drawn on top.
        back = MakeImage("Back", canvas, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200}});
        front = MakeImage("Front", canvas, {{0, 0}, {0, 0}, {0, 0}, {200, 200}, {200, 200}});
        back->AddComponent<Recorder>(&log);
        front->AddComponent<Recorder>(&log);
    }
    // Flips y, because the squares are laid out from the bottom and pointer positions count from
    // the top: canvas (250, 250) becomes screen (250, 830).
    static glm::vec2 Screen(float x, float y) { return {x, 1080.f - y}; }

    tw::GameObject* canvas = nullptr;
    tw::GameObject* back = nullptr;
    tw::GameObject* front = nullptr;
    // Shared by the recorders, which append "name:event" in order of arrival, so one list shows
    // both who received an event and in what sequence.
    std::vector<std::string> log;
    PointerDriver pointer;
};

TEST_F(EventRoutingTest, TopmostElementTakesTheTap) {
    pointer.Tap(Screen(250, 250));  // inside both
    EXPECT_THAT(log, ElementsAre("Front:down", "Front:up", "Front:click"));
    log.clear();
    pointer.Tap(Screen(150, 150));  // only Back
    EXPECT_THAT(log, ElementsAre("Back:down", "Back:up", "Back:click"));
    log.clear();
    pointer.Tap(Screen(50, 50));  // nothing
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(EventRoutingTest, SiblingOrderAndCanvasOrderDecideWhatIsOnTop) {
    // Front was created last and so won the overlap until now; moving Back to the end of the
    // sibling list reverses that without touching either rectangle.
    back->transform().SetAsLastSibling();
    pointer.Tap(Screen(250, 250));
    EXPECT_THAT(log, ElementsAre("Back:down", "Back:up", "Back:click"));
    log.clear();

    // Between canvases the sorting order decides, whichever was made first.
    tw::GameObject* top = MakeCanvas("Top", {1920, 1080}, 0.5f, 5);
    tw::GameObject* cover = MakeImage("Cover", top, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 400}});
    cover->AddComponent<Recorder>(&log);
    // Cover spans 0 to 400 and is under the pointer in both taps, so only the order differs: 10
    // beats Top's 5 and Back answers, then 0 loses to it and Cover does.
    canvas->GetComponent<tw::Canvas>()->SetSortingOrder(10);
    pointer.Tap(Screen(250, 250));
    EXPECT_THAT(log, ElementsAre("Back:down", "Back:up", "Back:click"));
    log.clear();
    canvas->GetComponent<tw::Canvas>()->SetSortingOrder(0);
    pointer.Tap(Screen(250, 250));
    EXPECT_THAT(log, ElementsAre("Cover:down", "Cover:up", "Cover:click"));
}

TEST_F(EventRoutingTest, EventsBubbleToTheNearestHandlerAbove) {
    // A label inside Front without handlers of its own: Front receives its events.
    MakeImage("Label", front, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    pointer.Tap(Screen(300, 300));
    EXPECT_THAT(log, ElementsAre("Front:down", "Front:up", "Front:click"));
    // The raycast reports the element actually hit, before any bubbling, so it names Label even
    // though Front handled the tap.
    EXPECT_EQ(tw::EventSystem::Get().RaycastTop(Screen(300, 300))->name(), "Label");
}

TEST_F(EventRoutingTest, ElementsThatAreNotTargetsLetThePointerThrough) {
    struct Case {
        const char* what;
        std::function<void(tw::GameObject*)> change;
    };
    const Case cases[] = {
        {"raycast target off",
         [](tw::GameObject* g) { g->GetComponent<tw::Image>()->SetRaycastTarget(false); }},
        {"inactive", [](tw::GameObject* g) { g->SetActive(false); }},
        {"group not blocking",
         [](tw::GameObject* g) { g->AddComponent<tw::CanvasGroup>()->SetBlocksRaycasts(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an unchanged Front and an empty log, otherwise the previous case's
        // switch would still be in effect and hide a failure.
        SetUp();
        c.change(front);
        pointer.Tap(Screen(250, 250));
        EXPECT_THAT(log, ElementsAre("Back:down", "Back:up", "Back:click"));
    }
}

TEST_F(EventRoutingTest, MaskClipsHitsToItsRectangle) {
    // The mask covers x from 600 to 700, while Item, its child, is 300 wide and reaches 900. A tap
    // at 850 is therefore on Item's rectangle but past the mask's edge.
    tw::GameObject* viewport =
        MakeRect("Viewport", canvas, {{0, 0}, {0, 0}, {0, 0}, {600, 100}, {100, 100}});
    viewport->AddComponent<tw::RectMask>();
    tw::GameObject* item =
        MakeImage("Item", viewport, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 100}});
    item->AddComponent<Recorder>(&log);
    pointer.Tap(Screen(650, 150));  // inside the mask
    EXPECT_THAT(log, ElementsAre("Item:down", "Item:up", "Item:click"));
    log.clear();
    pointer.Tap(Screen(850, 150));  // on the item, outside the mask
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(EventRoutingTest, ReleaseElsewhereIsNoClick) {
    // The release is about 141 pixels from the press, which must stay below the threshold. The up
    // event goes to the element that was pressed, not to Back under the pointer, and a click needs
    // both ends on the same element.
    tw::EventSystem::Get().SetDragThreshold(1000.f);  // no drag, only the release point differs
    pointer.Down(Screen(250, 250));
    pointer.Up(Screen(150, 150));  // over Back now
    EXPECT_THAT(log, ElementsAre("Front:down", "Front:up"));
}

TEST_F(EventRoutingTest, BlockedRaycasterStopsEveryEvent) {
    tw::EventSystem::Get().SetRaycastEnabled(false);
    pointer.Tap(Screen(250, 250));
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(tw::EventSystem::Get().RaycastTop(Screen(250, 250)), nullptr);
    tw::EventSystem::Get().SetRaycastEnabled(true);
    pointer.Tap(Screen(250, 250));
    EXPECT_THAT(log, ElementsAre("Front:down", "Front:up", "Front:click"));
    log.clear();

    // A canvas whose raycaster is off is skipped; the canvas below gets the pointer.
    tw::GameObject* top = MakeCanvas("Top", {1920, 1080}, 0.5f, 5);
    tw::GameObject* cover = MakeImage("Cover", top, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 400}});
    cover->AddComponent<Recorder>(&log);
    auto* raycaster = top->AddComponent<tw::GraphicRaycaster>();
    // Top sorts above the fixture's canvas, so Cover would take this tap if its raycaster were on;
    // the switch affects this canvas alone, unlike SetRaycastEnabled.
    raycaster->SetEnabled(false);
    pointer.Tap(Screen(250, 250));
    EXPECT_THAT(log, ElementsAre("Front:down", "Front:up", "Front:click"));
    log.clear();
    raycaster->SetEnabled(true);
    pointer.Tap(Screen(250, 250));
    EXPECT_THAT(log, ElementsAre("Cover:down", "Cover:up", "Cover:click"));
}

TEST_F(EventRoutingTest, BlockingMidPressStillDeliversTheRelease) {
    pointer.Down(Screen(250, 250));
    // With raycasts off, nothing is found under the release point, so the up event can only reach
    // Front through the press remembered from Down.
    tw::EventSystem::Get().SetRaycastEnabled(false);
    pointer.Up(Screen(250, 250));
    // The press is released (a button must not stay pressed) but nothing is clicked.
    EXPECT_THAT(log, ElementsAre("Front:down", "Front:up"));
}

TEST_F(EventRoutingTest, DragStartsPastTheThresholdAndEndsOnRelease) {
    tw::EventSystem::Get().SetDragThreshold(10.f);
    pointer.Down(Screen(250, 250));
    pointer.Move(Screen(255, 250));  // 5 px: not yet
    EXPECT_THAT(log, ElementsAre("Front:down"));
    // 15 pixels from the press, past the threshold of 10: this one move gives both the begin and
    // the first drag. The next move gives the second, and the release, being at a new position,
    // gives the third before up and end.
    pointer.Move(Screen(265, 250));
    pointer.Move(Screen(280, 260));
    pointer.Up(Screen(290, 260));
    // The drag receiver is also the pressed element: it keeps its press, gets no click.
    EXPECT_THAT(log, ElementsAre("Front:down", "Front:begin", "Front:drag", "Front:drag",
                                 "Front:drag", "Front:up", "Front:end"));
    auto* rec = front->GetComponent<Recorder>();
    EXPECT_EQ(rec->lastDrag.pressPosition, Screen(250, 250));
    EXPECT_EQ(rec->lastDrag.position, Screen(290, 260));
    // The delta is the last step only, from (280, 260) to (290, 260), while pressPosition stays
    // where the pointer went down and not where the drag began.
    EXPECT_EQ(rec->lastDrag.delta, glm::vec2(10, 0));
}

TEST_F(EventRoutingTest, DragTakesThePointerFromAPressedChild) {
    // A button inside a draggable panel: dragging releases the button without a click.
    std::vector<std::string> clicks;
    // Centred in Front, the button spans 260 to 340 on both axes.
    tw::GameObject* button =
        MakeImage("Button", front, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}});
    auto* b = button->AddComponent<tw::Button>();
    b->onClick.AddListener([&] { clicks.push_back("click"); });
    pointer.Down(Screen(300, 300));
    EXPECT_EQ(b->look(), tw::ButtonLook::Pressed);
    pointer.Move(Screen(330, 300));
    // At 330 the pointer is still inside the button, so it is the drag starting on Front that ends
    // the press, not leaving the button. Coming back to the centre for the release doesn't restore
    // the click.
    EXPECT_EQ(b->look(), tw::ButtonLook::Normal);
    pointer.Up(Screen(300, 300));
    EXPECT_THAT(clicks, IsEmpty());
    EXPECT_THAT(log, ElementsAre("Front:begin", "Front:drag", "Front:drag", "Front:end"));

    // Without moving it is a click, and the panel sees nothing.
    log.clear();
    // The button handles the press and click itself, so they don't bubble on to Front's recorder.
    pointer.Tap(Screen(300, 300));
    EXPECT_THAT(clicks, ElementsAre("click"));
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(EventRoutingTest, GameCodeCanTellTapsTheUiTook) {
    pointer.Down(Screen(250, 250));
    EXPECT_TRUE(tw::EventSystem::Get().IsPointerOverUI(0));
    // The answer is fixed by where the press began and outlasts the release until the next idle
    // step, so code that polls on release still sees it. The second half checks the reverse: a
    // press off the UI stays false even when released over Front.
    pointer.Up(Screen(900, 900));  // released off the UI: still a UI press
    EXPECT_TRUE(tw::EventSystem::Get().IsPointerOverUI(0));
    pointer.Idle();
    EXPECT_FALSE(tw::EventSystem::Get().IsPointerOverUI(0));
    pointer.Down(Screen(900, 900));
    EXPECT_FALSE(tw::EventSystem::Get().IsPointerOverUI(0));
    pointer.Up(Screen(250, 250));
    EXPECT_FALSE(tw::EventSystem::Get().IsPointerOverUI(0));
}

TEST_F(EventRoutingTest, ClickOnlyHandlerTakesThePress) {
    tw::GameObject* chip =
        MakeImage("Chip", canvas, {{0, 0}, {0, 0}, {0, 0}, {1000, 100}, {50, 50}});
    // This handler logs no down or up, yet it must still be remembered as the pressed element for
    // the release to count as its click.
    chip->AddComponent<ClickOnly>(&log);
    pointer.Tap(Screen(1020, 120));
    EXPECT_THAT(log, ElementsAre("Chip:click"));
}

TEST_F(EventRoutingTest, ElementDestroyedWhilePressedGetsNothingMore) {
    pointer.Down(Screen(250, 250));
    tw::GameObject::Destroy(front);
    // After this frame the front pointer must not be used. The log belongs to the fixture, so what
    // Front recorded can still be read.
    tw::World::Get().Frame(1.f / 60.f);  // destruction happens at the end of a frame
    pointer.Move(Screen(300, 300));
    pointer.Up(Screen(300, 300));
    EXPECT_THAT(log, ElementsAre("Front:down"));
}

// The second touch goes down and up while the first is still held. Each pointer keeps its own
// pressed element, so Back still gets its up and click afterwards.
TEST_F(EventRoutingTest, TwoTouchesAreRoutedIndependently) {
    PointerDriver second(2);
    pointer.Down(Screen(150, 150));
    second.Down(Screen(350, 350));
    second.Up(Screen(350, 350));
    pointer.Up(Screen(150, 150));
    EXPECT_THAT(log, ElementsAre("Back:down", "Front:down", "Front:up", "Front:click", "Back:up",
                                 "Back:click"));
}

TEST_F(UiTest, ButtonClicksOnlyWhenInteractable) {
    tw::GameObject* canvas = MakeCanvas("Canvas");
    tw::GameObject* go = MakeImage("Button", canvas, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}});
    auto* button = go->AddComponent<tw::Button>();
    // The colours are for the normal, pressed and disabled looks, in that order, as the checks
    // below show.
    button->SetColors(tw::Color(1, 1, 1), tw::Color(0.5f, 0.5f, 0.5f),
                      tw::Color(0.2f, 0.2f, 0.2f, 0.5f));
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    PointerDriver pointer;
    // Canvas (50, 50), the middle of the button, with y already flipped.
    glm::vec2 at{50, 1030};

    pointer.Down(at);
    EXPECT_EQ(go->GetComponent<tw::Image>()->color(), tw::Color(0.5f, 0.5f, 0.5f));
    pointer.Up(at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(go->GetComponent<tw::Image>()->color(), tw::Color(1, 1, 1));

    button->SetInteractable(false);
    pointer.Tap(at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->look(), tw::ButtonLook::Disabled);
    EXPECT_EQ(go->GetComponent<tw::Image>()->color(), tw::Color(0.2f, 0.2f, 0.2f, 0.5f));

    // An uninteractable group above disables it as well.
    button->SetInteractable(true);
    // The button's own switch is back on, so only the group on its ancestor can block this click.
    // Both must allow interaction, and turning the group on again lets the count reach 2.
    auto* group = canvas->AddComponent<tw::CanvasGroup>();
    group->SetInteractable(false);
    pointer.Tap(at);
    EXPECT_EQ(clicks, 1);
    group->SetInteractable(true);
    pointer.Tap(at);
    EXPECT_EQ(clicks, 2);
}

}  // namespace
