// Pointer, touch, wheel and key input, as per-frame state.
//
// Offers: the touches of this frame (the mouse counts as touch id 0 while a button is
// held; SDL finger events are real touches with ids from 1), the wheel steps of this
// frame, keys pressed this frame. Needs: SDL2 (only to translate its events).
//
// Each frame the window loop (or ScriptedInput in tests) calls BeginFrame, then feeds
// events; everything read during the frame describes what happened since the last one.
// A touch that ends stays listed for the frame it ended in (up() true), then goes away.
// Positions are in pixels of the drawable, from the top-left corner, y down.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

union SDL_Event;

namespace tw {

struct Touch {
    int id = 0;
    glm::vec2 position{0.f};
    glm::vec2 startPosition{0.f};
    // Movement since the last frame, in pixels.
    glm::vec2 delta{0.f};
    bool down = false;       // went down this frame
    bool up = false;         // went up this frame (position is where it was released)
    bool moved = false;      // moved this frame
    double startTime = 0.0;  // unscaled seconds when it went down

    bool held() const { return !up; }
};

class Input {
public:
    static constexpr int kMouseId = 0;

    // Touches of this frame, held ones and those that ended this frame, in the order
    // they went down.
    static int touchCount() { return static_cast<int>(touches_.size()); }
    static const Touch& GetTouch(int index) { return touches_.at(static_cast<size_t>(index)); }
    // Null when no touch of that id is listed this frame.
    static const Touch* TryGetTouchById(int id);
    // Touches currently held (not ended), for pinch detection.
    static int heldCount();
    // Wheel steps this frame; positive when scrolled away from the user.
    static glm::vec2 wheelDelta() { return wheel_; }
    // Last known pointer position (mouse or touch), pixels.
    static glm::vec2 pointerPosition() { return pointer_; }
    // Keys use SDL key codes (SDLK_F11 …).
    static bool GetKeyDown(int keyCode);

    // Clears this frame's flags and drops touches that ended last frame. Calling it again
    // for the same frame number does nothing, so a script and the window loop can share it.
    static void BeginFrame(int64_t frame);
    static int64_t frame() { return frame_; }

    // Event feeding (window loop, scripted input, tests).
    static void PointerDown(int id, glm::vec2 position);
    static void PointerMove(int id, glm::vec2 position);
    static void PointerUp(int id, glm::vec2 position);
    static void AddWheel(glm::vec2 steps);
    static void KeyDown(int keyCode);

    // Translates one SDL event; true when it was an input event. The drawable size maps
    // normalised finger coordinates and window (logical) mouse coordinates to pixels.
    static bool HandleSdlEvent(const SDL_Event& event, int windowWidth, int windowHeight,
                               int drawableWidth, int drawableHeight);

    // Forgets everything (tests, scene restarts).
    static void Reset();

private:
    static Touch* Find(int id);

    static inline std::vector<Touch> touches_;
    static inline std::vector<int> keysDown_;
    static inline glm::vec2 wheel_{0.f};
    static inline glm::vec2 pointer_{0.f};
    static inline int64_t frame_ = -1;
};

}  // namespace tw
