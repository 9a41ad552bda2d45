/*
 * Drives a particle system by hand with fixed 10 ms steps, so results do not depend on real time.
 * A test changes the settings, calls Play, steps with Simulate and then reads the particle count,
 * the particles, the stopped callback or the quads given to a DrawList. Settings are changed
 * through a live reference, so they have to be in place before Play for the burst to use them. The
 * last test fills the settings from JSON instead.
 */
#include "engine/core/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// The system starts playing as soon as it is added, so SetUp stops and clears it; each test then
// begins with no particles and its own settings. The world owns the object and the component, and
// both pointers are dead once it is cleared.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Clear();
        go_ = World::Get().CreateObject("Fx");
        ps_ = go_->AddComponent<ParticleSystem>();  // plays on awake with the defaults
        ps_->Stop(true);
    }
    void TearDown() override { World::Get().Clear(); }
    // Steps of 10 ms up to the given time.
    void Run(ParticleSystem& ps, float seconds) {
        // Adding 0.5 rounds to the nearest step count, because a float product slightly under a
        // whole number would otherwise lose a step. For 0.2 s the sum is about 20.5, which is cut
        // to 20 steps.
        for (int i = 0; i < int(seconds * 100.f + 0.5f); ++i) ps.Simulate(0.01f);
    }
    GameObject* go_ = nullptr;
    ParticleSystem* ps_ = nullptr;
};

TEST_F(ParticleTest, OnceSystemReportsStoppedOnceAfterItsLastParticleDied) {
    auto& s = ps_->settings();
    s.looping = false;
    s.duration = 0.5f;
    s.emissionRate = 20.f;
    s.burst = 3;
    s.lifetimeMin = s.lifetimeMax = 0.3f;
    int stopped = 0;
    double stoppedAt = -1;
    double t = 0;
    // The callback runs inside Simulate, before t is advanced, so stoppedAt holds the time at the
    // start of the step in which the system stopped.
    ps_->SetStoppedCallback([&](ParticleSystem&) {
        ++stopped;
        stoppedAt = t;
    });
    ps_->Play();
    // The burst is emitted by Play itself, so its three particles exist before the first step.
    EXPECT_EQ(ps_->particleCount(), 3);
    for (int i = 0; i < 200; ++i) {
        ps_->Simulate(0.01f);
        t += 0.01;
    }
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(ps_->isPlaying());
    // Emission ends at 0.5 s; the last particle, born at most one emission interval
    // (0.05 s) before, lives 0.3 s more.
    EXPECT_GE(stoppedAt, 0.75 - 1e-6);
    // Latest case: a particle born at 0.5 s dies at 0.8 s, with one step of 0.01 s allowed on top.
    EXPECT_LE(stoppedAt, 0.81 + 1e-6);
    ps_->Play();  // a pooled effect plays again and reports again
    Run(*ps_, 1.f);
    EXPECT_EQ(stopped, 2);
}

TEST_F(ParticleTest, LoopingSystemRunsUntilStoppedThenDrainsBeforeReporting) {
    auto& s = ps_->settings();
    s.looping = true;
    s.duration = 0.2f;
    s.emissionRate = 50.f;
    s.lifetimeMin = s.lifetimeMax = 0.5f;
    int stopped = 0;
    ps_->SetStoppedCallback([&](ParticleSystem&) { ++stopped; });
    ps_->Play();
    // Three seconds is fifteen cycles of 0.2 s, so a system that ignored looping would have run
    // dry long before. The count settles at 50 per second x 0.5 s = 25.
    Run(*ps_, 3.f);
    EXPECT_TRUE(ps_->isPlaying());
    EXPECT_NEAR(ps_->particleCount(), 25, 2);  // rate x lifetime
    // A plain Stop ends emission only. The youngest particle has up to 0.5 s left, so some are
    // still alive after 0.4 s and none after 0.6 s, and the report waits for the last one.
    ps_->Stop();
    EXPECT_FALSE(ps_->isEmitting());
    Run(*ps_, 0.4f);
    EXPECT_EQ(stopped, 0);
    EXPECT_GT(ps_->particleCount(), 0);
    Run(*ps_, 0.2f);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(ps_->particleCount(), 0);
}

TEST_F(ParticleTest, StopWithClearReportsAtOnce) {
    ps_->settings().looping = true;
    int stopped = 0;
    ps_->SetStoppedCallback([&](ParticleSystem&) { ++stopped; });
    ps_->Play();
    Run(*ps_, 0.5f);
    // Passing true drops the live particles, so nothing is left to wait for and the callback fires
    // before Stop returns.
    ps_->Stop(true);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(ps_->isPlaying());
}

TEST_F(ParticleTest, GravityAndSpeedMoveParticlesAndTheCapHolds) {
    auto& s = ps_->settings();
    s.coneAngle = 0.f;  // straight up
    s.speedMin = s.speedMax = 10.f;
    s.gravityModifier = 1.f;
    s.lifetimeMin = s.lifetimeMax = 5.f;
    s.emissionRate = 0.f;
    s.burst = 1;
    s.duration = 10.f;  // no second cycle (and burst) within the run
    go_->transform().SetPosition({1, 2, 3});
    ps_->Play();
    Run(*ps_, 1.f);
    ASSERT_EQ(ps_->particleCount(), 1);
    // Updating speed before position adds up 1 + 2 + ... + 100 = 5050 steps of 9.81 x 0.0001, a
    // fall of about 4.954 instead of 4.905. The error of 0.05 fits the tolerance of 0.06. The
    // reference points into the system's particles, so do not use it after the next Play.
    const auto& p = ps_->particles()[0];
    // Semi-implicit Euler at 10 ms: close to 2 + 10 - 9.81 / 2.
    EXPECT_NEAR(p.position.y, 2.f + 10.f - 4.905f, 0.06f);
    EXPECT_NEAR(p.position.x, 1.f, 1e-4f);
    EXPECT_NEAR(p.position.z, 3.f, 1e-4f);

    // The burst asks for far more than the cap, and emission must stop at exactly 100 in total,
    // whatever was alive before.
    s.burst = 5000;
    s.maxParticles = 100;
    ps_->Play();
    EXPECT_EQ(ps_->particleCount(), 100);
}

TEST_F(ParticleTest, ColourAndSizeChangeOverLifeInTheDrawnQuads) {
    auto& s = ps_->settings();
    s.burst = 1;
    s.emissionRate = 0.f;
    s.lifetimeMin = s.lifetimeMax = 1.f;
    s.speedMin = s.speedMax = 0.f;
    s.startSize = 2.f;
    s.endSize = 0.f;
    s.startColor = {1, 0, 0, 1};
    s.endColor = {0, 0, 1, 0};
    ps_->Play();
    // A quarter of the 1 s life has passed, so red is 1 - 0.25 = 0.75, blue 0.25, alpha 0.75 and
    // size 2 x 0.75 = 1.5. The length of the model matrix's first column is the drawn width.
    Run(*ps_, 0.25f);
    DrawList list;
    CameraView view;  // camera looking along +z
    ps_->Collect(list, view);
    ASSERT_EQ(list.batches().size(), 1u);
    ASSERT_EQ(list.batches()[0].instances.size(), 1u);
    const InstanceData& d = list.batches()[0].instances[0];
    EXPECT_NEAR(d.color.r, 0.75f, 1e-4f);
    EXPECT_NEAR(d.color.b, 0.25f, 1e-4f);
    EXPECT_NEAR(d.color.a, 0.75f, 1e-4f);
    EXPECT_NEAR(glm::length(glm::vec3(d.model[0])), 1.5f, 1e-4f);
    EXPECT_TRUE(list.batches()[0].flags & kDrawTransparent);
}

TEST_F(ParticleTest, SettingsReadFromDataWithRangeChecks) {
    Json j = Json::parse(R"({"looping": false, "duration": 2, "coneAngle": 200,
                             "startColor": [1, 0.5, 0], "burst": 4})");
    Archive ar = Archive::Reader(j, "fx.json");
    ar.ReadRecord(j, *ps_);
    // Only the angle is refused, and it keeps its default. Reading goes on after the fault, since
    // colour and burst are still taken; the colour has three numbers and gets alpha 1.
    ASSERT_EQ(ar.errors().size(), 1u);
    EXPECT_EQ(ar.errors()[0].path, "coneAngle");
    EXPECT_FALSE(ps_->settings().looping);
    EXPECT_EQ(ps_->settings().duration, 2.f);
    EXPECT_EQ(ps_->settings().coneAngle, 25.f);  // default kept
    EXPECT_EQ(ps_->settings().startColor, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(ps_->settings().burst, 4);
}

}  // namespace
}  // namespace tw
