/*
 * Feeds pointer, wheel and key events into the static Input state and checks what a game would see
 * in each frame. Events arrive by direct calls, as SDL events through HandleSdlEvent, or from a
 * ScriptedInput that plays them back by frame number. BeginFrame opens a frame and clears what
 * belongs to the last one, so it has to come before that frame's events. The state outlives a
 * test, so the fixture resets it before and after.
 */
#include "engine/base/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace tw {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Clear();
        Time::Reset();
        Input::Reset();
    }
    void TearDown() override {
        World::Get().Clear();
        Input::Reset();
    }
};

TEST_F(InputTest, PointerLivesFromDownThroughUpAndIsGoneTheFrameAfter) {
    Input::BeginFrame(1);
    Input::PointerDown(0, {10, 20});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetTouch(0).down);
    EXPECT_FALSE(Input::GetTouch(0).up);
    EXPECT_EQ(Input::heldCount(), 1);

    // A new frame clears the down flag but keeps the touch, which stays in the list for as long as
    // the pointer is held.
    Input::BeginFrame(2);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_FALSE(Input::GetTouch(0).down);
    EXPECT_FALSE(Input::GetTouch(0).moved);
    Input::PointerMove(0, {15, 18});
    // The delta covers the whole frame and not just the last move: (16, 30) minus the (10, 20) at
    // the frame's start is (6, 10). The start position never follows the moves.
    Input::PointerMove(0, {16, 30});
    EXPECT_TRUE(Input::GetTouch(0).moved);
    EXPECT_EQ(Input::GetTouch(0).delta, glm::vec2(6, 10));
    EXPECT_EQ(Input::GetTouch(0).startPosition, glm::vec2(10, 20));

    Input::BeginFrame(3);
    EXPECT_EQ(Input::GetTouch(0).delta, glm::vec2(0, 0));
    // A released touch stays listed for the rest of its frame so that readers can see the up flag,
    // but it no longer counts as held. That is why touchCount is 1 while heldCount is 0.
    Input::PointerUp(0, {16, 30});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetTouch(0).up);
    EXPECT_EQ(Input::heldCount(), 0);

    Input::BeginFrame(4);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::TryGetTouchById(0), nullptr);
}

TEST_F(InputTest, BeginFrameTwiceForOneFrameKeepsTheFramesEvents) {
    Input::BeginFrame(7);
    Input::PointerDown(0, {1, 1});
    Input::AddWheel({0, 2});
    // Repeating the current frame number must change nothing. If it cleared the state, events that
    // came in before the second call would be lost.
    Input::BeginFrame(7);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetTouch(0).down);
    EXPECT_EQ(Input::wheelDelta(), glm::vec2(0, 2));
    Input::BeginFrame(8);
    EXPECT_EQ(Input::wheelDelta(), glm::vec2(0, 0));
}

TEST_F(InputTest, HoverMovesAndStrayUpsChangeNoTouch) {
    Input::BeginFrame(1);
    Input::PointerMove(0, {50, 60});
    // No pointer with this id is down, so the release creates no touch. It still moves the pointer
    // position, which ends at (1, 1) instead of the hover point.
    Input::PointerUp(3, {1, 1});
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(1, 1));
}

TEST_F(InputTest, TapWithinOneFrameIsSeenAsDownAndUp) {
    Input::BeginFrame(1);
    Input::PointerDown(0, {5, 5});
    // Both flags are set on one touch here, so code that treats down and up as exclusive would
    // miss half of a quick tap.
    Input::PointerUp(0, {5, 5});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetTouch(0).down);
    EXPECT_TRUE(Input::GetTouch(0).up);
}

SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, unlike mouse positions, which
// are in window points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST_F(InputTest, SdlMouseIsTouchZeroInDrawablePixels) {
    Input::BeginFrame(1);
    // A high-DPI window: 640x360 points, 1280x720 pixels.
    SDL_Event down = MouseButton(SDL_MOUSEBUTTONDOWN, 100, 50);
    // The sizes are the window in points, then the drawable in pixels. The click is scaled by
    // their ratio: 100 * 1280 / 640 = 200 and 50 * 720 / 360 = 100.
    EXPECT_TRUE(Input::HandleSdlEvent(down, 640, 360, 1280, 720));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).id, Input::kMouseId);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(200, 100));
    // Right button and the mouse events SDL synthesises from fingers are not touches.
    SDL_Event right = MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT);
    SDL_Event fromTouch = MouseButton(SDL_MOUSEBUTTONUP, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    Input::HandleSdlEvent(right, 640, 360, 1280, 720);
    Input::HandleSdlEvent(fromTouch, 640, 360, 1280, 720);
    ASSERT_EQ(Input::touchCount(), 1);
    // The release that SDL made from a finger names the left button too. Without the check on its
    // source it would end the real mouse touch.
    EXPECT_FALSE(Input::GetTouch(0).up);
}

TEST_F(InputTest, SdlFingersAreSeparateTouchesAndNeverIdZero) {
    Input::BeginFrame(1);
    // SDL may number a finger 0, which must not be taken for the mouse's id. The position is the
    // fraction times the drawable size: 0.25 * 1280 = 320 and 0.5 * 720 = 360.
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 0, 0.25f, 0.5f), 1280, 720, 1280, 720);
    Input::HandleSdlEvent(Finger(SDL_FINGERDOWN, 1, 0.75f, 0.5f), 1280, 720, 1280, 720);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_NE(Input::GetTouch(0).id, Input::kMouseId);
    EXPECT_NE(Input::GetTouch(0).id, Input::GetTouch(1).id);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(320, 360));
    EXPECT_EQ(Input::GetTouch(1).position, glm::vec2(960, 360));
    Input::BeginFrame(2);
    Input::HandleSdlEvent(Finger(SDL_FINGERMOTION, 1, 0.8f, 0.5f), 1280, 720, 1280, 720);
    // The finger moves from 0.75 to 0.8 of 1280 pixels, which is 64. Index 1 still means the
    // second finger, as touches keep their places between frames.
    EXPECT_FLOAT_EQ(Input::GetTouch(1).delta.x, 64.f);
    Input::HandleSdlEvent(Finger(SDL_FINGERUP, 0, 0.25f, 0.5f), 1280, 720, 1280, 720);
    EXPECT_TRUE(Input::GetTouch(0).up);
    EXPECT_EQ(Input::heldCount(), 1);
}

TEST_F(InputTest, SdlWheelHonoursFlippedDirection) {
    Input::BeginFrame(1);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Input::HandleSdlEvent(e, 1, 1, 1, 1);
    // Flipped events count with the opposite sign, and the wheel adds up within a frame: 2 - 1 =
    // 1.
    e.wheel.y = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Input::HandleSdlEvent(e, 1, 1, 1, 1);
    EXPECT_EQ(Input::wheelDelta(), glm::vec2(0, 1));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    Input::HandleSdlEvent(key, 1, 1, 1, 1);
    EXPECT_TRUE(Input::GetKeyDown(SDLK_F11));
    // A key press is reported for one frame only, even though no key-up event was sent.
    Input::BeginFrame(2);
    EXPECT_FALSE(Input::GetKeyDown(SDLK_F11));
}

TEST_F(InputTest, ScriptedTapReachesInputOnItsFramesThroughTheWorld) {
    ScriptedInput script;
    script.Tap(3, {100, 200});
    script.Wheel(5, {0, -1});
    // Once attached, the script is played by the world's own frames, so this test never calls
    // ApplyFrame.
    script.Attach();
    struct Seen {
        int64_t frame;
        int count;
        bool down, up;
        float wheel;
    };
    std::vector<Seen> seen;
    World::Get().AddFrameCallback(FramePhase::Update, [&] {
        const Touch* t = Input::TryGetTouchById(0);
        // The lookup gives null on frames without the touch, so the pointer is tested before its
        // flags are read.
        seen.push_back({Time::frameCount(), Input::touchCount(), t && t->down, t && t->up,
                        Input::wheelDelta().y});
    });
    // Frames count from 1 after the clock reset, so seen[i] holds frame i + 1.
    for (int i = 0; i < 6; ++i) World::Get().Frame(1.f / 60.f);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[1].count, 0);  // frame 2
    EXPECT_EQ(seen[2].frame, 3);
    EXPECT_EQ(seen[2].count, 1);
    EXPECT_TRUE(seen[2].down);
    EXPECT_FALSE(seen[2].up);
    EXPECT_EQ(seen[3].count, 1);  // frame 4: released
    EXPECT_FALSE(seen[3].down);
    EXPECT_TRUE(seen[3].up);
    EXPECT_EQ(seen[4].count, 0);  // frame 5
    EXPECT_EQ(seen[4].wheel, -1.f);
    EXPECT_EQ(seen[5].wheel, 0.f);
    EXPECT_TRUE(script.finishedAt(5));
}

TEST_F(InputTest, ScriptedPinchGivesTwoHeldTouchesSpreadingApart) {
    ScriptedInput script;
    // The fingers go down 100 apart on frame 1, spread over the next four frames to 300 on frame
    // 5, and lift on frame 6.
    script.Pinch(1, {640, 360}, 100.f, 300.f, 4);
    std::vector<float> distances;
    std::vector<int> held;
    for (int64_t f = 1; f <= 6; ++f) {
        // No BeginFrame call is needed: the touches are gone at frame 7, so ApplyFrame must open
        // the frame itself.
        script.ApplyFrame(f);
        held.push_back(Input::heldCount());
        if (Input::touchCount() == 2)
            distances.push_back(
                glm::distance(Input::GetTouch(0).position, Input::GetTouch(1).position));
    }
    EXPECT_EQ(held, (std::vector<int>{2, 2, 2, 2, 2, 0}));
    // On frame 6 nothing is held, but the released touches are still listed, which gives a sixth
    // distance. The growth check below stops before it, because the fingers no longer move.
    ASSERT_EQ(distances.size(), 6u);
    EXPECT_FLOAT_EQ(distances.front(), 100.f);
    EXPECT_FLOAT_EQ(distances[4], 300.f);
    for (size_t i = 1; i < 5; ++i) EXPECT_GT(distances[i], distances[i - 1]);
    script.ApplyFrame(7);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, ScriptedDragMovesEvenlyAndEndsAtTheTarget) {
    ScriptedInput script;
    // The press is at 0 on frame 1, four steps of 100 / 4 = 25 follow, and the release on frame 6
    // repeats the end point. That makes six positions for four steps.
    script.Drag(1, {0, 0}, {100, 0}, 4);
    std::vector<float> xs;
    for (int64_t f = 1; f <= 6; ++f) {
        script.ApplyFrame(f);
        if (const Touch* t = Input::TryGetTouchById(0)) xs.push_back(t->position.x);
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 25, 50, 75, 100, 100}));
    EXPECT_TRUE(Input::GetTouch(0).up);
}

}  // namespace
}  // namespace tw
