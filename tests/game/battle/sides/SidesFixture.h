// A booted game in its Battle state (deploy screen open) with a small island built in
// code: start areas in a row, the waves asked for, and both sides prepared on it. The
// battle trace is captured from the start. There is no navigation mesh (troops stay
// where they are put) unless a test builds one.
#pragma once

#include "../../flow/FlowFixture.h"

#include "battle/Battlefield.h"
#include "battle/GatherArea.h"
#include "battle/Island.h"
#include "battle/sides/AttackSide.h"
#include "battle/sides/AttackTeam.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/DefenseTeam.h"
#include "config/WavesConfig.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/nav/NavMesh.h"
#include "flow/BattleTrace.h"
#include "progress/ProgressData.h"
#include "troops/Troop.h"
#include "ui/screens/UIManager.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <string>
#include <vector>

class SidesFixture : public FlowFixture {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    // A wait that falls due inside a frame ends in the first frame after it.
    static constexpr double kSlack = kFrame + 1e-6;

    void SetUp() override {
        FlowFixture::SetUp();
        BootToHome();
        HomeToBattle();
        tw::NavMesh::ReleaseCurrent();
        BattleTrace::Capture();
        BattleTrace::MarkBattleStart();
    }
    void TearDown() override {
        attack.reset();
        defense.reset();
        tw::NavMesh::ReleaseCurrent();
        BattleTrace::Close();
        FlowFixture::TearDown();
    }

    static WaveConfig Wave(float delaySeconds, int quantity, bool final = false,
                           AttackerID kind = AttackerID::Militia) {
        WaveConfig wave;
        wave.Set(final, delaySeconds, kind, quantity);
        return wave;
    }

    GatherArea* MakeArea(const std::string& name, glm::vec3 position) {
        nlohmann::ordered_json desc = {
            {"name", name},
            {"position", {position.x, position.y, position.z}},
            {"components", {{{"type", "GatherArea"}, {"_renderer", "square"}}}},
            {"children",
             {{{"id", "square"},
               {"name", "Square"},
               {"position", {2.5, 0.0, 2.5}},
               {"components", {{{"type", "MeshRenderer"}, {"mesh", "plane"}}}}}}}};
        std::vector<tw::SerialError> errors;
        tw::World::Get().SuspendActivation();
        tw::GameObject* go =
            tw::ObjectBuilder::Build(desc, "test", nullptr, tw::World::Get().activeScene(), errors);
        tw::World::Get().ResumeActivation(go);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        return go->GetComponent<GatherArea>();
    }

    // Start areas 10 apart on x (no two are neighbours) and the given waves.
    Island* MakeIsland(int startAreas, std::vector<WaveConfig> waves) {
        std::vector<GatherArea*> areas;
        for (int i = 0; i < startAreas; ++i)
            areas.push_back(MakeArea("Start" + std::to_string(i), {10.f * i, 0.f, 0.f}));
        tw::GameObject* go = tw::World::Get().CreateObject("TestIsland");
        auto* wavesConfig = go->AddComponent<WavesConfig>();
        wavesConfig->Waves() = std::move(waves);
        auto* island = go->AddComponent<Island>();
        island->SetContent(areas, areas, {}, nullptr, wavesConfig);
        island->PrepareBattle(nullptr);
        return island;
    }

    // Both sides prepared on the island (the attack side loads its templates).
    void PrepareSides(Island* island) {
        attack = std::make_unique<AttackSide>();
        defense = std::make_unique<DefenseSide>();
        tw::Task<> a = attack->PrepareBattle(gm()->Battlefield(), island);
        tw::Task<> d = defense->PrepareBattle(gm()->Battlefield(), island);
        ASSERT_TRUE(RunUntil([&] { return a.IsCompleted() && d.IsCompleted(); }));
        ASSERT_TRUE(a.IsSucceeded());
        ASSERT_TRUE(d.IsSucceeded());
    }

    // The player's teams of the new game (CommanderBasic0, CommanderBasic1), plus
    // CommanderBasic2 when three are asked for.
    std::vector<ProgressTeam*> PlayerTeams(int count) {
        Formation& formation = Progress::data()->formation();
        if (count > 2) formation.CreateNewTeam(CommanderID::CommanderBasic2);
        std::vector<ProgressTeam*> out;
        for (int i = 0; i < count; ++i) out.push_back(&formation.teams()[static_cast<size_t>(i)]);
        return out;
    }

    void Deploy(std::vector<ProgressTeam*> teams) {
        tw::Task<> task = defense->Deploy(std::move(teams));
        ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
        ASSERT_TRUE(task.IsSucceeded());
    }

    // The members first: a commander takes no damage while any of them lives.
    static void KillAll(const Team& team) {
        const std::vector<Troop*> troops = team.troops();
        for (bool commanders : {false, true})
            for (Troop* troop : troops)
                if (troop->IsCommander() == commanders) troop->OnAttacked(glm::vec3(0.f), 1e9f);
    }

    // Frames until the attack side has launched `count` waves; the game time then.
    double RunUntilLaunched(int count) {
        if (!RunUntil([&] { return attack->launchedWaves() >= count; }, 100000))
            return std::numeric_limits<double>::quiet_NaN();
        return tw::Time::time();
    }

    static std::vector<nlohmann::json> Events(const std::string& ev) {
        std::vector<nlohmann::json> out;
        for (const std::string& line : BattleTrace::Lines()) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j.value("ev", "") == ev) out.push_back(j);
        }
        return out;
    }

    bool WindowOpen(WindowID id) const { return gm()->UIManager()->IsWindowOpen(id); }

    std::unique_ptr<AttackSide> attack;
    std::unique_ptr<DefenseSide> defense;
};
