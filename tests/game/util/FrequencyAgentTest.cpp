/*
 * Checks a throttle that lets each agent act in one frame out of sixteen. An agent's turn follows
 * from its position in the throttle's list: it is allowed when position and frame number leave the
 * same remainder by 16. Stopping or destroying an agent takes it off the list and moves the later
 * ones forward, which changes their turns. Refresh sets the permissions for a given frame number,
 * and the frame loop drives the same step.
 */
#include "util/FrequencyAgent.h"

#include "engine/base/Time.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <memory>

using Orvel::Util::FrequencyAgent;
using Orvel::Util::FrequencyUpdate;

namespace {
class FrequencyTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::World::Get().Clear();
        auto* go = tw::World::Get().CreateObject("Frequency");
        update = go->AddComponent<FrequencyUpdate>();
        ASSERT_EQ(FrequencyUpdate::Ins(), update);
    }
    void TearDown() override {
        // The agents go first, so they can leave the list while the throttle still exists.
        agents.clear();
        tw::World::Get().Clear();
    }
    void MakeAgents(int n) {
        for (int i = 0; i < n; ++i) {
            agents.push_back(std::make_unique<FrequencyAgent>());
            agents.back()->StartListen();
        }
    }
    // Gives indexes into the test's own vector. They equal list positions only as long as no agent
    // has stopped listening.
    std::vector<int> Allowed() const {
        std::vector<int> out;
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i]->IsAllow()) out.push_back(static_cast<int>(i));
        return out;
    }
    FrequencyUpdate* update = nullptr;
    std::vector<std::unique_ptr<FrequencyAgent>> agents;
};
}  // namespace

TEST_F(FrequencyTest, OneInSixteenByListPosition) {
    MakeAgents(40);
    // 37 leaves 5 by 16, so positions 5, 21 and 37 have their turn.
    update->Refresh(37);
    EXPECT_EQ(Allowed(), (std::vector<int>{5, 21, 37}));

    agents.resize(20);  // destroyed agents leave the list
    update->Refresh(37);
    EXPECT_EQ(Allowed(), (std::vector<int>{5}));
}

TEST_F(FrequencyTest, EachAgentOnceInSixteenFramesNeighboursConsecutive) {
    MakeAgents(3);
    std::vector<int> timesAllowed(3, 0);
    std::vector<long long> firstFrame(3, -1);
    // 32 frames are two full rounds; position 2, for example, is allowed in frames 2 and 18.
    for (long long frame = 0; frame < 32; ++frame) {
        update->Refresh(frame);
        for (int i = 0; i < 3; ++i)
            if (agents[i]->IsAllow()) {
                ++timesAllowed[i];
                if (firstFrame[i] < 0) firstFrame[i] = frame;
            }
    }
    EXPECT_EQ(timesAllowed, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(firstFrame, (std::vector<long long>{0, 1, 2}));
}

TEST_F(FrequencyTest, RegisterOnceAndRemovalShiftsPhases) {
    MakeAgents(3);
    agents[1]->StartListen();  // again: ignored
    EXPECT_EQ(update->Agents().size(), 3u);
    // The stopped agent stays in the vector at index 0, but agent 1 is now first in the list and
    // takes the turn of frame 0.
    agents[0]->StopListen();
    update->Refresh(0);
    EXPECT_FALSE(agents[0]->IsAllow());
    EXPECT_TRUE(agents[1]->IsAllow());  // moved to position 0
}

TEST_F(FrequencyTest, DrivenByTheFrameLoop) {
    // Sixteen agents cover every remainder, so exactly one is allowed whatever frame the count
    // started from.
    MakeAgents(16);
    for (int i = 0; i < 5; ++i) tw::World::Get().Frame(1.f / 60.f);
    auto allowed = Allowed();
    ASSERT_EQ(allowed.size(), 1u);
    EXPECT_EQ(allowed[0], static_cast<int>(tw::Time::frameCount() % 16));
}

TEST_F(FrequencyTest, SecondThrottleDestroysItself) {
    size_t before = tw::World::Get().objectCount();
    // Made during a frame, as a scene load does.
    int id = tw::World::Get().AddFrameCallback(tw::FramePhase::Update, [] {
        tw::World::Get().CreateObject("Frequency2")->AddComponent<FrequencyUpdate>();
    });
    tw::World::Get().Frame(1.f / 60.f);
    // Removed so that later frames do not create another one. The object count below shows the
    // extra object was gone by the end of its first frame.
    tw::World::Get().RemoveFrameCallback(id);
    EXPECT_EQ(FrequencyUpdate::Ins(), update);
    EXPECT_EQ(tw::World::Get().objectCount(), before);
}
