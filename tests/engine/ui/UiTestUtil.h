// Small helpers for building UI trees and driving pointers in tests.
#pragma once

#include "engine/base/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIRect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

// Builds small UI trees in the shared world and plays pointer input through them, with fixtures
// that reset the engine's shared state around each test. A test makes a canvas first, hangs
// rectangles or images under it from a RectSpec, and may add a recording component to log the
// events that arrive. PointerDriver then turns each call into one complete input frame, so results
// can be checked as soon as it returns. A default RectSpec is a 100 by 100 box centred in its
// parent.
struct RectSpec {
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.f}, size{100.f};
};

// The default reference equals the 1920 x 1080 screen that UiTest::SetUp sets, so the scale is 1
// and canvas units match pixels until a test changes either one.
inline tw::GameObject* MakeCanvas(const char* name, glm::vec2 reference = {1920, 1080},
                                  float match = 0.5f, int order = 0) {
    tw::GameObject* go = tw::World::Get().CreateObject(name);
    auto* canvas = go->AddComponent<tw::Canvas>();
    canvas->SetSortingOrder(order);
    auto* scaler = go->AddComponent<tw::CanvasScaler>();
    scaler->SetReferenceResolution(reference);
    scaler->SetMatchWidthOrHeight(match);
    return go;
}

inline tw::GameObject* MakeRect(const char* name, tw::GameObject* parent, const RectSpec& s) {
    tw::GameObject* go = tw::World::Get().CreateObject(name, &parent->transform());
    auto* r = go->AddComponent<tw::UIRect>();
    r->SetAnchors(s.anchorMin, s.anchorMax);
    r->SetPivot(s.pivot);
    r->SetAnchoredPosition(s.position);
    // The size is added to the span between the anchors. With both anchors at one point it is the
    // plain size; stretched over a 1920 wide parent, -40 gives a width of 1880.
    r->SetSizeDelta(s.size);
    return go;
}

// A rectangle with a plain image, so raycasts can hit it.
inline tw::GameObject* MakeImage(const char* name, tw::GameObject* parent, const RectSpec& s) {
    tw::GameObject* go = MakeRect(name, parent, s);
    go->AddComponent<tw::Image>();
    return go;
}

// Records every pointer event it receives as "<object>:<event>".
class Recorder : public tw::Component,
                 public tw::IPointerDownHandler,
                 public tw::IPointerUpHandler,
                 public tw::IPointerClickHandler,
                 public tw::IBeginDragHandler,
                 public tw::IDragHandler,
                 public tw::IEndDragHandler {
public:
    // The log belongs to the caller and must outlive the component, which keeps only the pointer.
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(tw::PointerEventData&) override { Add("down"); }
    void OnPointerUp(tw::PointerEventData&) override { Add("up"); }
    void OnPointerClick(tw::PointerEventData&) override { Add("click"); }
    void OnBeginDrag(tw::PointerEventData& e) override {
        Add("begin");
        // Copies the event data so that a test can read it after the dispatch has ended. The end
        // event leaves the copy from the last drag in place.
        lastDrag = e;
    }
    void OnDrag(tw::PointerEventData& e) override {
        Add("drag");
        lastDrag = e;
    }
    void OnEndDrag(tw::PointerEventData&) override { Add("end"); }
    tw::PointerEventData lastDrag;

private:
    // The object name in front lets several recorders share one log, which then shows the order of
    // events across objects.
    void Add(const char* what) { log_->push_back(gameObject().name() + ":" + what); }
    std::vector<std::string>* log_;
};

// Only takes clicks (no down handler): the press falls to the click handler.
class ClickOnly : public tw::Component, public tw::IPointerClickHandler {
public:
    explicit ClickOnly(std::vector<std::string>* log) : log_(log) {}
    void OnPointerClick(tw::PointerEventData&) override {
        log_->push_back(gameObject().name() + ":click");
    }

private:
    std::vector<std::string>* log_;
};

// Feeds one pointer through Input frame by frame and lets the event system route it.
class PointerDriver {
public:
    explicit PointerDriver(int id = 0) : id_(id) {}
    void Down(glm::vec2 p) {
        Frame([&] { tw::Input::PointerDown(id_, p); });
    }
    void Move(glm::vec2 p) {
        Frame([&] { tw::Input::PointerMove(id_, p); });
    }
    void Up(glm::vec2 p) {
        Frame([&] { tw::Input::PointerUp(id_, p); });
    }
    void Idle() {
        Frame([] {});
    }
    void Tap(glm::vec2 p) {
        // Press and release go in as two separate frames at the same point, so no movement comes
        // between them that could start a drag.
        Down(p);
        Up(p);
    }

private:
    // One counter for every driver and feed, so each call is a new input frame.
    static int64_t NextFrame() {
        static int64_t frame = 1000;
        return ++frame;
    }
    template <typename F>
    void Frame(F feed) {
        // The frame must be opened before the feed adds its event, and Process must come last so
        // that it sees that event.
        tw::Input::BeginFrame(NextFrame());
        feed();
        tw::EventSystem::Get().Process();
    }
    int id_;
};

class UiTest : public ::testing::Test {
protected:
    // Clears the singletons before the test as well, so a test does not depend on what ran earlier
    // in the same process. The drag threshold and screen size are fixed here because tests count
    // on them.
    void SetUp() override {
        tw::World::Get().Clear();
        tw::Input::Reset();
        tw::EventSystem::Get().Reset();
        tw::EventSystem::Get().SetRaycastEnabled(true);
        tw::EventSystem::Get().SetDragThreshold(10.f);
        tw::Screen::SetCurrentSize(1920, 1080);
        tw::Time::Reset();
    }
    void TearDown() override {
        tw::World::Get().Clear();
        tw::Input::Reset();
        tw::EventSystem::Get().Reset();
        // Turned back on so that a test which switched raycasts off does not affect the next user
        // of the event system.
        tw::EventSystem::Get().SetRaycastEnabled(true);
    }
};

// Checks the four edges separately without stopping, so a failure shows which of them are off and
// by how much.
inline void ExpectBox(const tw::Box2& b, glm::vec2 min, glm::vec2 max, float tol = 1e-3f) {
    EXPECT_NEAR(b.min.x, min.x, tol);
    EXPECT_NEAR(b.min.y, min.y, tol);
    EXPECT_NEAR(b.max.x, max.x, tol);
    EXPECT_NEAR(b.max.y, max.y, tol);
}

}  // namespace uitest
