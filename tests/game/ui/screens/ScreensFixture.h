// The real game from the splash scene on, headless, for the screens: progress saved to
// a temporary folder, optional content files laid over the game's own, and helpers to
// reach a battle, its teams and their troops on screen.
#pragma once

#include "battle/Battlefield.h"
#include "battle/IslandMetadata.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/DefenseTeam.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/AppOptions.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "flow/CameraManager.h"
#include "flow/FlowTrace.h"
#include "flow/GameBoot.h"
#include "flow/GameManager.h"
#include "flow/TimescaleService.h"
#include "flow/Wingman.h"
#include "progress/Formation.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "troops/DefenderCommander.h"
#include "troops/Troop.h"
#include "ui/screens/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// World, time, input, assets and progress are shared by the whole process, so each test starts and
// ends with them reset. The usual order is an optional overlay, then BootToHome, HomeToBattle and
// DeployAndFight; ToFight does the last three. The accessors for the interface, battlefield and
// time scale go through the game manager, so they need a booted game.
class ScreensFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        tw::Time::Reset();
        tw::Assets::ReleaseAll();
        tw::Input::Reset();
        tw::EventSystem::Get().Reset();
        Progress::Clear();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The process id and the test name keep runs side by side out of each other's folders.
        // What an earlier run may have left there is deleted before the folder is made again.
        dataDir = std::filesystem::temp_directory_path() /
                  ("tw-screens-" + std::to_string(::getpid()) + "-" + name);
        overlay = dataDir.string() + "-content";
        std::filesystem::remove_all(dataDir);
        std::filesystem::remove_all(overlay);
        std::filesystem::create_directories(dataDir);
        // Kept before any overlay changes them, both as the base for the overlay's root list and
        // for TearDown to put back.
        savedRoots = tw::Assets::roots();
        // The sink captures this fixture, so TearDown takes it away first, before anything it
        // tears down can report into a dying object.
        FlowTrace::SetSink([this](std::string_view call) { calls.emplace_back(call); });
    }
    void TearDown() override {
        FlowTrace::SetSink(nullptr);
        // A save still waiting is written while the progress and its folder exist. Later it could
        // land after the folder was deleted or carry the next test's data.
        Progress::FlushPendingSave();
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        Progress::Clear();
        tw::Time::Reset();
        tw::Input::Reset();
        tw::EventSystem::Get().Reset();
        tw::Assets::SetRoots(savedRoots);
        // Released after the roots are restored, so content loaded from the overlay does not stay
        // for the next test.
        tw::Assets::ReleaseAll();
        std::filesystem::remove_all(dataDir);
        std::filesystem::remove_all(overlay);
    }

    // A content file that replaces the game's own of that path; before Boot.
    void OverlayContent(const std::string& ref, const std::string& text) {
        const std::filesystem::path path = std::filesystem::path(overlay) / ref;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the roots point to it.
        std::ofstream(path) << text;
        std::vector<std::filesystem::path> roots{overlay};
        // The overlay goes first so that its files win over those of the same path. The list is
        // built from savedRoots each time, so a second overlay file does not add the folder twice.
        roots.insert(roots.end(), savedRoots.begin(), savedRoots.end());
        tw::Assets::SetRoots(roots);
    }
    // The team statistics every team starts from, with these values changed.
    void OverlayTeamStat(int itemCastMaxTime, int bonusCoinPerWin = 0) {
        OverlayContent("config/team-stat.json",
                       "{\"_skillUpgradeCostScale\": 1, \"_itemUpgradeCostScale\": 1, "
                       "\"_troopCount\": 9, \"_bonusCoinPerWin\": " +
                           std::to_string(bonusCoinPerWin) +
                           ", \"_itemCastMaxTime\": " + std::to_string(itemCastMaxTime) +
                           ", \"_energyMax\": 3, \"_winGem\": 0, \"_warHornMaxRecoverTroop\": 3}");
    }

    // Checks before each frame, so a condition already true costs no frame, and once more after
    // the last. The default limit of 2000 frames at 1/60 s is about 33 seconds of game time. The
    // condition may run many times, so any side effect in it repeats.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            tw::World::Get().Frame(1.f / 60.f);
        }
        return done();
    }
    void RunFrames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) tw::World::Get().Frame(dt);
    }
    GameManager* gm() const { return GameManager::Ins(); }
    UIManager* ui() const { return gm()->UIManager(); }
    Battlefield* bf() const { return gm()->Battlefield(); }
    TimescaleService* timeScale() const { return gm()->Wingman()->timeScale(); }
    // Usable before the boot, since a missing game manager just gives false. A state reached while
    // a transition still runs does not count as idle.
    bool Idle(GameManager::State s) const {
        return gm() && gm()->state() == s && !GameManager::isTransitioning();
    }
    bool Called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    void BootToHome() {
        tw::AppOptions options;
        options.headless = true;
        options.dataDir = dataDir.string();
        BootGame(options);
        ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Home); }));
    }
    // Finds the island by its object name among the loaded ones, so it gives null when the home
    // map is not in the world.
    IslandMetadata* MapIsland() const {
        std::vector<IslandMetadata*> all;
        tw::World::Get().FindObjectsOfType(all);
        for (IslandMetadata* m : all)
            if (m->gameObject().name() == "Island-c1-island-01") return m;
        return nullptr;
    }
    void HomeToBattle() {
        IslandMetadata* meta = MapIsland();
        ASSERT_NE(meta, nullptr);
        // The task is not awaited here; the frames run by the next line carry it to its end.
        gm()->LoadBattleFromHome(0, meta).Forget();
        ASSERT_TRUE(RunUntil([&] { return Idle(GameManager::State::Battle); }));
    }
    std::vector<ProgressTeam*> FormationTeams(size_t count = 2) const {
        std::vector<ProgressTeam*> teams;
        auto& all = Progress::data()->formation().teams();
        // Pointers into the formation's own list, so tests can compare teams by identity. Asking
        // for more teams than exist gives fewer, without an error.
        for (size_t i = 0; i < count && i < all.size(); ++i) teams.push_back(&all[i]);
        return teams;
    }
    void DeployAndFight(size_t count = 2) {
        // Cleared first, or the StartBattle call of an earlier round would end the wait at once.
        calls.clear();
        gm()->UserDeployDone(FormationTeams(count));
        ASSERT_TRUE(RunUntil([&] { return Called("Battlefield.StartBattle"); }));
    }
    // Home, the island, the teams deployed and the fight on.
    void ToFight(size_t teams = 2) {
        BootToHome();
        HomeToBattle();
        DeployAndFight(teams);
    }
    DefenseTeam* TeamInBattle(const ProgressTeam* progress) const {
        for (Team* team : bf()->DefenseSide()->Teams()) {
            // A team of another type is skipped, and the match is by the identity of its progress
            // entry.
            auto* defense = dynamic_cast<DefenseTeam*>(team);
            if (defense && defense->progressData() == progress) return defense;
        }
        return nullptr;
    }
    // Every troop of the team, commander included, falls.
    void KillTeam(DefenseTeam* team) {
        // A copy, so the loop stays valid even if a death changes the team's own list. The largest
        // float as damage is meant to exceed any health.
        std::vector<Troop*> troops = team->troops();
        for (Troop* troop : troops)
            troop->OnAttacked(troop->Position(), nullptr, nullptr,
                              std::numeric_limits<float>::max());
    }
    // Where a troop of the team shows on the screen (pixels, y down).
    glm::vec2 ScreenPointOf(const DefenseTeam* team) const {
        // The commander stands for the team, so it must exist and have a collider. The depth in z
        // is dropped.
        const Troop* through = team->commander();
        tw::Camera* camera = gm()->CameraManager()->MainCamera();
        const glm::vec3 p = camera->WorldToScreenPoint(through->collider()->bounds().center());
        return {p.x, p.y};
    }

    std::filesystem::path dataDir;
    std::string overlay;
    std::vector<std::filesystem::path> savedRoots;
    std::vector<std::string> calls;
};
