/*
 * Turns SDL events, or direct calls from scripts and tests, into input state that stays readable
 * for one frame. BeginFrame must come before the frame's events: it clears the flags, deltas,
 * wheel and keys, and drops ended touches. Mouse and fingers then share the same down, move and up
 * path, in drawable pixels.
 */
#include "engine/input/Input.h"

#include "engine/base/Time.h"

#include <SDL.h>

#include <algorithm>

namespace tw {

const Touch* Input::TryGetTouchById(int id) {
    for (const Touch& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

Touch* Input::Find(int id) {
    for (Touch& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

int Input::heldCount() {
    return static_cast<int>(
        std::count_if(touches_.begin(), touches_.end(), [](const Touch& t) { return t.held(); }));
}

bool Input::GetKeyDown(int keyCode) {
    return std::find(keysDown_.begin(), keysDown_.end(), keyCode) != keysDown_.end();
}

void Input::BeginFrame(int64_t frame) {
    if (frame == frame_) return;
    frame_ = frame;
    // Touches are dropped here and not on release, so a press and release within one frame is
    // still seen, with both flags set.
    std::erase_if(touches_, [](const Touch& t) { return t.up; });
    for (Touch& t : touches_) {
        t.down = false;
        t.moved = false;
        t.delta = glm::vec2(0.f);
    }
    wheel_ = glm::vec2(0.f);
    keysDown_.clear();
}

void Input::PointerDown(int id, glm::vec2 position) {
    pointer_ = position;
    Touch* t = Find(id);
    if (t && !t->up) {
        // A second down without an up (lost event): treat it as a move.
        PointerMove(id, position);
        return;
    }
    if (t) {
        // Ended and pressed again within one frame: it is a new touch.
        std::erase_if(touches_, [id](const Touch& x) { return x.id == id; });
    }
    Touch n;
    n.id = id;
    n.position = n.startPosition = position;
    n.down = true;
    // Unscaled, so hold times do not depend on the game's time scale.
    n.startTime = Time::unscaledTime();
    touches_.push_back(n);
}

void Input::PointerMove(int id, glm::vec2 position) {
    pointer_ = position;
    Touch* t = Find(id);
    if (!t || t->up) return;  // hovering mouse: only the pointer position changes
    if (position == t->position) return;
    // Several moves in one frame add up: from 10 to 14 to 20 gives a delta of 10. A touch that
    // returns to where it began has a zero delta but still counts as moved.
    t->delta += position - t->position;
    t->position = position;
    t->moved = true;
}

void Input::PointerUp(int id, glm::vec2 position) {
    pointer_ = position;
    Touch* t = Find(id);
    if (!t || t->up) return;
    // The release may carry a position no move event reported, so the last stretch is added to the
    // delta.
    if (position != t->position) {
        t->delta += position - t->position;
        t->position = position;
        t->moved = true;
    }
    t->up = true;
}

void Input::AddWheel(glm::vec2 steps) {
    wheel_ += steps;
}

void Input::KeyDown(int keyCode) {
    keysDown_.push_back(keyCode);
}

bool Input::HandleSdlEvent(const SDL_Event& e, int windowWidth, int windowHeight, int drawableWidth,
                           int drawableHeight) {
    // Mouse coordinates are in window points; on high-DPI screens the drawable has more
    // pixels than the window has points.
    float sx = windowWidth > 0 ? float(drawableWidth) / float(windowWidth) : 1.f;
    // An 800 point window with a 1600 pixel drawable gives a scale of 2, so x 100 becomes 200. A
    // zero window size falls back to 1 and avoids dividing by zero.
    float sy = windowHeight > 0 ? float(drawableHeight) / float(windowHeight) : 1.f;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Ignored mouse events still return true, because they are input events even though
            // they change nothing.
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // already seen as a finger
            if (e.button.button != SDL_BUTTON_LEFT) return true;
            PointerDown(kMouseId, {e.button.x * sx, e.button.y * sy});
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            if (e.button.button != SDL_BUTTON_LEFT) return true;
            PointerUp(kMouseId, {e.button.x * sx, e.button.y * sy});
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            PointerMove(kMouseId, {e.motion.x * sx, e.motion.y * sy});
            return true;
        case SDL_MOUSEWHEEL: {
            float dx = float(e.wheel.x), dy = float(e.wheel.y);
            // SDL reports flipped wheels with reversed signs; negating restores the usual
            // direction.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dx = -dx;
                dy = -dy;
            }
            AddWheel({dx, dy});
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger ids from SDL can be any number (0 included); keep them clear of the
            // mouse's id.
            int id = static_cast<int>(e.tfinger.fingerId % 1000000) + 1;
            // A negative finger id leaves a negative remainder, mirrored here to stay at 1 or
            // above: a remainder of -5 gives -4, then 5.
            if (id <= 0) id = -id + 1;
            // Finger coordinates are fractions of the window, so they scale by the drawable size
            // directly, without sx and sy.
            glm::vec2 p{e.tfinger.x * float(drawableWidth), e.tfinger.y * float(drawableHeight)};
            if (e.type == SDL_FINGERDOWN)
                PointerDown(id, p);
            else if (e.type == SDL_FINGERMOTION)
                PointerMove(id, p);
            else
                PointerUp(id, p);
            return true;
        }
        case SDL_KEYDOWN:
            // Auto-repeat is skipped, so a held key counts as pressed only in the frame it went
            // down.
            if (!e.key.repeat) KeyDown(e.key.keysym.sym);
            return true;
        default:
            return false;
    }
}

void Input::Reset() {
    touches_.clear();
    keysDown_.clear();
    wheel_ = glm::vec2(0.f);
    pointer_ = glm::vec2(0.f);
    // Back to the starting value, so the next BeginFrame is not mistaken for a repeat of the same
    // frame.
    frame_ = -1;
}

}  // namespace tw
