// A fresh world running the real content from the splash scene on, with progress
// saved to a temporary folder and every flow call recorded in order.
#pragma once

#include "battle/IslandMetadata.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/AppOptions.h"
#include "engine/core/Assets.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "flow/FlowTrace.h"
#include "flow/GameBoot.h"
#include "flow/GameManager.h"
#include "progress/Formation.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "progress/save/LumoSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The world, scheduler, clock, assets and progress are global, so state left by one test would
// leak into the next. SetUp and TearDown both clear them, and tests drive the game only by running
// frames.
class FlowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        tw::Time::Reset();
        tw::Assets::ReleaseAll();
        Progress::Clear();
        // The process id and test name together give each test its own save folder.
        dataDir = std::filesystem::temp_directory_path() /
                  ("tw-flow-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        // The sink holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed. The text is copied, as a string_view does not own it.
        FlowTrace::SetSink([this](std::string_view call) { calls.emplace_back(call); });
    }
    void TearDown() override {
        FlowTrace::SetSink(nullptr);
        // A save still pending is written while the progress data and the folder both exist.
        Progress::FlushPendingSave();
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        Progress::Clear();
        tw::Time::Reset();
        std::filesystem::remove_all(dataDir);
    }

    void Boot() {
        tw::AppOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        BootGame(options);
    }
    // Frames of 1/60 s until the condition holds; false when it never did.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        // The condition is tested before each frame and once more after the last. One that already
        // holds runs no frame at all, and 2000 frames cover about 33 s of game time.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            tw::World::Get().Frame(1.f / 60.f);
        }
        return done();
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) tw::World::Get().Frame(1.f / 60.f);
    }
    GameManager* gm() const { return GameManager::Ins(); }
    // The manager may not exist yet, in which case no state matches.
    bool InState(GameManager::State s) const { return gm() && gm()->state() == s; }
    // The state alone is not enough to wait for: it switches to Home or Battle before the last
    // calls of the transition have been made.
    bool Idle(GameManager::State s) const { return InState(s) && !GameManager::isTransitioning(); }
    // The calls recorded since the last Take, then forgotten.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    // Looks among the objects now in the world, so the result is null unless the home map is
    // loaded.
    IslandMetadata* MapIsland() const {
        std::vector<IslandMetadata*> all;
        tw::World::Get().FindObjectsOfType(all);
        for (IslandMetadata* m : all)
            if (m->gameObject().name() == "Island-c1-island-01") return m;
        return nullptr;
    }
    void BootToHome() {
        Boot();
        ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Home); }));
    }
    // The first teams of the formation, as the deploy screen offers them.
    std::vector<ProgressTeam*> FormationTeams(size_t count = 2) const {
        std::vector<ProgressTeam*> teams;
        auto& all = Progress::data()->formation().teams();
        // Gives fewer teams than asked for when the formation is smaller. The pointers lead into
        // the formation's own list.
        for (size_t i = 0; i < count && i < all.size(); ++i) teams.push_back(&all[i]);
        return teams;
    }
    // Deploys the teams and runs until the fight has started.
    void DeployAndFight() {
        // The wait searches the recorded calls, so a StartBattle from an earlier fight must have
        // been removed with Take first.
        gm()->UserDeployDone(FormationTeams());
        ASSERT_TRUE(RunUntil([&] {
            return std::find(calls.begin(), calls.end(), "Battlefield.StartBattle") != calls.end();
        }));
    }
    void HomeToBattle() {
        IslandMetadata* meta = MapIsland();
        ASSERT_NE(meta, nullptr);
        // The load runs as a task nobody awaits; the frames run by the next line carry it forward.
        gm()->LoadBattleFromHome(0, meta).Forget();
        ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Battle); }));
    }

    std::filesystem::path dataDir;
    std::vector<std::string> calls;
};
