/*
 * Builds a script of input events sorted by frame number and replays it into Input. The gesture
 * methods break down into single events that all go through Push, which keeps the order that
 * ApplyFrame relies on. Attach registers a world callback that passes the current frame count to
 * ApplyFrame. Events stay in the list after delivery, so one queued for a frame already past is
 * simply skipped.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/base/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <climits>

namespace tw {

ScriptedInput::~ScriptedInput() {
    Detach();
}

void ScriptedInput::Push(Event e) {
    // upper_bound finds the place after all events of the same frame, so these replay in the order
    // they were pushed. With frames 3, 5, 5 queued, a new 5 goes last and a new 4 goes right after
    // the 3.
    auto it = std::upper_bound(events_.begin(), events_.end(), e.frame,
                               [](int64_t f, const Event& x) { return f < x.frame; });
    events_.insert(it, e);
}

void ScriptedInput::PointerDown(int64_t frame, glm::vec2 position, int id) {
    Push({frame, Kind::Down, id, position, 0});
}
void ScriptedInput::PointerMove(int64_t frame, glm::vec2 position, int id) {
    Push({frame, Kind::Move, id, position, 0});
}
void ScriptedInput::PointerUp(int64_t frame, glm::vec2 position, int id) {
    Push({frame, Kind::Up, id, position, 0});
}

void ScriptedInput::Tap(int64_t frame, glm::vec2 position, int id) {
    PointerDown(frame, position, id);
    PointerUp(frame + 1, position, id);
}

void ScriptedInput::Drag(int64_t frame, glm::vec2 from, glm::vec2 to, int steps, int id) {
    // At least one move is queued, so the pointer reaches the end point before it is released. A
    // drag on frame 10 with 4 steps moves on 11 to 14 and lifts on 15.
    if (steps < 1) steps = 1;
    PointerDown(frame, from, id);
    for (int i = 1; i <= steps; ++i)
        PointerMove(frame + i, from + (to - from) * (float(i) / float(steps)), id);
    PointerUp(frame + steps + 1, to, id);
}

void ScriptedInput::Pinch(int64_t frame, glm::vec2 center, float startDistance, float endDistance,
                          int steps) {
    if (steps < 1) steps = 1;
    // Finger 1 is the left one: for center x 100 and distance 40 the fingers are at 80 and 120.
    auto at = [&](float d, int finger) {
        return center + glm::vec2(finger == 1 ? -d * 0.5f : d * 0.5f, 0.f);
    };
    PointerDown(frame, at(startDistance, 1), 1);
    PointerDown(frame, at(startDistance, 2), 2);
    for (int i = 1; i <= steps; ++i) {
        float d = startDistance + (endDistance - startDistance) * (float(i) / float(steps));
        PointerMove(frame + i, at(d, 1), 1);
        PointerMove(frame + i, at(d, 2), 2);
    }
    PointerUp(frame + steps + 1, at(endDistance, 1), 1);
    PointerUp(frame + steps + 1, at(endDistance, 2), 2);
}

void ScriptedInput::Wheel(int64_t frame, glm::vec2 steps) {
    Push({frame, Kind::Wheel, 0, steps, 0});
}

void ScriptedInput::Key(int64_t frame, int keyCode) {
    Push({frame, Kind::Key, 0, glm::vec2(0.f), keyCode});
}

void ScriptedInput::ApplyFrame(int64_t frame) {
    Input::BeginFrame(frame);
    for (const Event& e : events_) {
        if (e.frame < frame) continue;
        // The list is sorted, so the first later event ends the scan.
        if (e.frame > frame) break;
        switch (e.kind) {
            case Kind::Down:
                Input::PointerDown(e.id, e.value);
                break;
            case Kind::Move:
                Input::PointerMove(e.id, e.value);
                break;
            case Kind::Up:
                Input::PointerUp(e.id, e.value);
                break;
            case Kind::Wheel:
                Input::AddWheel(e.value);
                break;
            case Kind::Key:
                Input::KeyDown(e.key);
                break;
        }
    }
}

void ScriptedInput::Attach() {
    if (callbackId_) return;
    // The callback captures this, so it must be gone before the object is; the destructor detaches
    // for that reason.
    callbackId_ = World::Get().AddFrameCallback(
        FramePhase::EarlyUpdate, [this] { ApplyFrame(Time::frameCount()); }, INT_MIN);
}

void ScriptedInput::Detach() {
    // Id 0 stands for not attached, which makes repeated calls harmless.
    if (!callbackId_) return;
    World::Get().RemoveFrameCallback(callbackId_);
    callbackId_ = 0;
}

int64_t ScriptedInput::lastFrame() const {
    return events_.empty() ? -1 : events_.back().frame;
}

}  // namespace tw
