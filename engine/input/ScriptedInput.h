// Scripted input for tests: pointer, pinch, wheel and key events queued on frame
// numbers (Time::frameCount) and fed to Input at the start of those frames.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace tw {

class ScriptedInput {
public:
    ScriptedInput() = default;
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    void PointerDown(int64_t frame, glm::vec2 position, int id = 0);
    void PointerMove(int64_t frame, glm::vec2 position, int id = 0);
    void PointerUp(int64_t frame, glm::vec2 position, int id = 0);
    // Down on frame, up on frame + 1 at the same point.
    void Tap(int64_t frame, glm::vec2 position, int id = 0);
    // Down at from on frame, moves evenly over steps frames, up at to on the frame after.
    void Drag(int64_t frame, glm::vec2 from, glm::vec2 to, int steps, int id = 0);
    // Two fingers (ids 1 and 2) on a horizontal line through center: down at startDistance
    // pixels apart on frame, spread evenly to endDistance over steps frames, both up after.
    void Pinch(int64_t frame, glm::vec2 center, float startDistance, float endDistance, int steps);
    void Wheel(int64_t frame, glm::vec2 steps);
    void Key(int64_t frame, int keyCode);

    // Feeds the events of that frame to Input (after Input::BeginFrame(frame)).
    void ApplyFrame(int64_t frame);
    // Hooks ApplyFrame into the world's EarlyUpdate phase (first of all) until Detach
    // or destruction.
    void Attach();
    void Detach();

    // Frame of the last queued event, -1 when empty.
    int64_t lastFrame() const;
    bool finishedAt(int64_t frame) const { return frame >= lastFrame(); }

private:
    enum class Kind { Down, Move, Up, Wheel, Key };
    struct Event {
        int64_t frame;
        Kind kind;
        int id;
        glm::vec2 value;
        int key;
    };
    void Push(Event e);

    std::vector<Event> events_;  // sorted by frame, stable for one frame
    int callbackId_ = 0;
};

}  // namespace tw
