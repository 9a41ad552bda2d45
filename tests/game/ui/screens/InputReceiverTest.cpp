// The battle screen's touch surface in a real battle: which touches become battlefield
// taps, and what slides, flings and pinches ask of the camera. Gestures go through the
// engine's scripted input and event system, as a finger would.
#include "ScreensFixture.h"

#include "ui/screens/BattleWindow.h"
#include "ui/screens/InputReceiver.h"

#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIRect.h"

#include <cmath>

namespace {

// Signed difference of two angles in degrees, in (-180, 180].
float AngleDelta(float from, float to) {
    float d = std::fmod(to - from, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

class InputReceiverTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        tw::EventSystem::Get().Attach();
        input.Attach();
    }
    void TearDown() override {
        input.Detach();
        tw::EventSystem::Get().Detach();
        ScreensFixture::TearDown();
    }
    void Fight() {
        ToFight(1);
        receiver = ui()->battleWindow()->inputReceiver();
        ASSERT_NE(receiver, nullptr);
        scroll = receiver->gameObject().GetComponent<tw::ScrollView>();
        ASSERT_NE(scroll, nullptr);
        team = TeamInBattle(FormationTeams(1)[0]);
        ASSERT_NE(team, nullptr);
        camera = gm()->CameraManager();
    }
    int64_t Next(int64_t after = 1) const { return tw::Time::frameCount() + after; }
    // Runs until every queued event has been fed, then that many frames more.
    void Play(int extra = 1) {
        while (!input.finishedAt(tw::Time::frameCount())) RunFrames(1);
        RunFrames(extra);
    }
    float ContentX() const { return scroll->content()->anchoredPosition().x; }

    tw::ScriptedInput input;
    InputReceiver* receiver = nullptr;
    tw::ScrollView* scroll = nullptr;
    DefenseTeam* team = nullptr;
    CameraManager* camera = nullptr;
};

}  // namespace

TEST_F(InputReceiverTest, TapSoonAfterAPinchOrAtTheEndOfADragDoesNotReachTheBattlefield) {
    Fight();
    const glm::vec2 at = ScreenPointOf(team);
    ASSERT_EQ(tw::EventSystem::Get().RaycastTop(at), &receiver->gameObject());

    // Two fingers close around the team, still: their release would be a tap on it.
    input.Pinch(Next(), at, 4.f, 4.f, 3);
    // A tap two frames after the last two-finger frame (well inside 0.15 s).
    input.Tap(input.lastFrame() + 2, at);
    Play();
    EXPECT_EQ(bf()->selectTeam(), nullptr);

    // A drag that ends on the team: its release is not a tap. Short and slow, so the
    // camera neither turns nor keeps sliding.
    input.Drag(Next(20), at + glm::vec2(24.f, 0.f), at, 12);
    Play();
    EXPECT_EQ(bf()->selectTeam(), nullptr);
    EXPECT_FALSE(receiver->isDraging());

    // Once the guard has passed, the same tap selects the team.
    input.Tap(Next(), at);
    Play();
    EXPECT_EQ(bf()->selectTeam(), team);
}

TEST_F(InputReceiverTest, FingersLiftingFromAPinchAreNoTapHoweverLongTheLastFrameTook) {
    Fight();
    const glm::vec2 at = ScreenPointOf(team);
    // Two fingers pinching in onto the team (each finger drags), lifting on it.
    input.Pinch(Next(), at, 160.f, 6.f, 12);
    Play(2);
    EXPECT_EQ(bf()->selectTeam(), nullptr);
    // The same, with a frame longer than the pinch guard (a slow device, a loaded
    // machine) before they lift.
    input.Pinch(Next(20), at, 160.f, 6.f, 12);
    while (tw::Time::frameCount() + 1 < input.lastFrame()) RunFrames(1);
    tw::World::Get().Frame(0.4f);
    Play(2);
    EXPECT_EQ(bf()->selectTeam(), nullptr);
    // A finger of its own afterwards is a tap again.
    input.Tap(Next(20), at);
    Play();
    EXPECT_EQ(bf()->selectTeam(), team);
}

TEST_F(InputReceiverTest, SlideInsideTheDeadZoneDoesNotTurnTheCameraPastItEveryFrameDoes) {
    Fight();
    ASSERT_GT(receiver->horizontalThreshold, 30.f);
    struct Sample {
        int64_t frame;
        float x, alpha;
    };
    std::vector<Sample> samples;
    const int cb = tw::World::Get().AddFrameCallback(tw::FramePhase::Update, [&] {
        samples.push_back({tw::Time::frameCount(), ContentX(), camera->horizontalAlpha()});
    });

    // 30 pixels of pointer travel: the content moves less than the dead zone.
    const float alpha0 = camera->horizontalAlpha();
    const float x0 = ContentX();
    input.Drag(Next(), {500.f, 500.f}, {530.f, 500.f}, 15);
    Play(30);
    EXPECT_NE(ContentX(), x0);
    EXPECT_LT(std::abs(ContentX() - x0), receiver->horizontalThreshold);
    EXPECT_EQ(camera->horizontalAlpha(), alpha0);

    // A fast fling: once out of the dead zone every frame's motion turns the camera,
    // also while the content glides on after the finger has lifted.
    samples.clear();
    const int64_t start = Next();
    input.Drag(start, {300.f, 500.f}, {700.f, 500.f}, 16);
    const int64_t release = input.lastFrame();
    Play(40);
    tw::World::Get().RemoveFrameCallback(cb);

    int turning = 0, afterRelease = 0;
    float motionInZone = 0.f;
    bool left = false;
    for (size_t i = 1; i < samples.size(); ++i) {
        const float diff = samples[i].x - samples[i - 1].x;
        const float turned = AngleDelta(samples[i - 1].alpha, samples[i].alpha);
        if (!left) {
            motionInZone += diff;
            left = std::abs(motionInZone) > receiver->horizontalThreshold;
            if (!left) {
                EXPECT_EQ(turned, 0.f) << "frame " << samples[i].frame;
                continue;
            }
        }
        if (std::abs(diff * receiver->anglePerPixel) <= 0.01f) continue;
        EXPECT_NEAR(turned, diff * receiver->anglePerPixel, 1e-3f) << "frame " << samples[i].frame;
        ++turning;
        if (samples[i].frame > release) ++afterRelease;
    }
    EXPECT_TRUE(left);
    EXPECT_GT(turning, 10);
    EXPECT_GT(afterRelease, 5);
}

TEST_F(InputReceiverTest, InertiaAtReleaseFollowsTheDragsDirectionAndSpeed) {
    Fight();
    struct Case {
        const char* what;
        float stepX;    // pixels per frame
        float wobbleY;  // up and down by this much every frame
        bool keepsInertia;
    };
    const Case cases[] = {
        {"fast horizontal fling", 14.f, 0.f, true},
        {"slow horizontal slide", 4.f, 0.f, false},
        {"fast and partly vertical", 14.f, 42.f, true},   // 42 / 14 < 5
        {"fast but mostly vertical", 14.f, 90.f, false},  // 90 / 14 > 5
    };
    const float fling = 0.75f * static_cast<float>(tw::Screen::height());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scroll->StopMovement();  // whatever glided before
        RunFrames(2);
        glm::vec2 p{300.f, 400.f};
        int64_t f = Next();
        input.PointerDown(f, p);
        for (int i = 1; i <= 24; ++i) {
            p.x += c.stepX;
            p.y = 400.f + (i % 2 ? c.wobbleY : 0.f);
            input.PointerMove(f + i, p);
        }
        const int64_t up = f + 25;
        while (tw::Time::frameCount() < up - 1) RunFrames(1);
        const float speedBeforeUp = std::abs(scroll->velocity().x);
        input.PointerUp(up, p);
        RunFrames(1);
        if (c.stepX > 10.f) {
            ASSERT_GT(speedBeforeUp, fling);  // fast enough to keep it
        }
        const float x = ContentX();
        EXPECT_EQ(scroll->velocity() != glm::vec2(0.f), c.keepsInertia);
        RunFrames(3);
        EXPECT_EQ(ContentX() != x, c.keepsInertia);
    }
}

TEST_F(InputReceiverTest, VerticalDragWithTwoFingersDownDoesNotMoveTheCamera) {
    Fight();
    input.Detach();  // touches set by hand below
    tw::Input::PointerDown(1, {200.f, 200.f});
    tw::Input::PointerDown(2, {900.f, 200.f});
    RunFrames(2);
    const float radius0 = camera->radius();
    // Towards the middle of the allowed range, so a pan would show.
    const float dy = radius0 < 50.f ? -30.f : 30.f;
    tw::PointerEventData e;
    e.pointerId = 2;
    receiver->OnBeginDrag(e);
    for (int i = 0; i < 3; ++i) {
        e.delta = {0.f, dy};
        receiver->OnDrag(e);
    }
    EXPECT_EQ(camera->radius(), radius0);

    // The second finger lifts: the same drag pans.
    tw::Input::PointerUp(2, {900.f, 200.f});
    for (int i = 0; i < 3; ++i) {
        e.delta = {0.f, dy};
        receiver->OnDrag(e);
    }
    EXPECT_NE(camera->radius(), radius0);
    receiver->OnEndDrag(e);
}

TEST_F(InputReceiverTest, PinchZoomsFromItsSecondFrame) {
    Fight();
    input.Detach();
    const float zoom0 = camera->zoom();
    ASSERT_GT(camera->orthoSizeMax(), camera->orthoSizeMin());
    // Fingers 300 pixels apart: the first frame only records.
    tw::Input::PointerDown(1, {400.f, 300.f});
    tw::Input::PointerDown(2, {700.f, 300.f});
    RunFrames(1);
    EXPECT_EQ(camera->zoom(), zoom0);
    // Spread to 400: the view zooms in by 300/400.
    tw::Input::PointerMove(2, {800.f, 300.f});
    RunFrames(1);
    const float zoom1 = camera->zoom();
    EXPECT_FLOAT_EQ(
        zoom1, std::clamp(zoom0 * 300.f / 400.f, camera->orthoSizeMin(), camera->orthoSizeMax()));
    EXPECT_TRUE(receiver->IsPinching());

    // Both lift; a new pinch starts over from its own first frame.
    tw::Input::Reset();
    RunFrames(1);
    EXPECT_FALSE(receiver->IsPinching());
    tw::Input::PointerDown(1, {300.f, 300.f});
    tw::Input::PointerDown(2, {900.f, 300.f});
    RunFrames(1);
    EXPECT_EQ(camera->zoom(), zoom1);
    tw::Input::PointerMove(2, {600.f, 300.f});
    RunFrames(1);
    EXPECT_FLOAT_EQ(camera->zoom(),
                    std::clamp(zoom1 * 2.f, camera->orthoSizeMin(), camera->orthoSizeMax()));
}
