// The real first island, prepared for a battle (its navigation mesh built, the
// battlefield's sides prepared and the templates of its waves loaded), with the deploy
// screen still open: no wave is launched unless a test launches one. Attack teams made
// here are the test's own; it runs their update after every frame, as the attack side
// would.
#pragma once

#include "../../flow/FlowFixture.h"

#include "battle/Battlefield.h"
#include "battle/Boat.h"
#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/sides/AttackSide.h"
#include "battle/sides/AttackTeam.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/DefenseTeam.h"
#include "config/WavesConfig.h"
#include "engine/base/Random.h"
#include "flow/BattleTrace.h"
#include "troops/Attacker.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class RaidFixture : public FlowFixture {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    // One throttle period of the team's update, plus a frame.
    static constexpr double kThrottle = 17.0 / 60.0;

    void SetUp() override {
        FlowFixture::SetUp();
        BattleTrace::Capture();
        BootToHome();
        HomeToBattle();
        tw::Random::Seed(77);
    }
    void TearDown() override {
        teams.clear();
        BattleTrace::Close();
        FlowFixture::TearDown();
    }

    Battlefield* bf() const { return gm()->Battlefield(); }
    Island* island() const { return bf()->Island(); }
    AttackSide* attack() const { return bf()->AttackSide(); }
    DefenseSide* defense() const { return bf()->DefenseSide(); }

    // The island's first wave with some fields replaced (JSON names of WaveConfig).
    WaveConfig IslandWave(const nlohmann::json& changes = nlohmann::json::object()) const {
        WaveConfig wave = island()->WavesConfig()->Waves().at(0);
        tw::Json json;
        tw::Archive writer = tw::Archive::Writer(json);
        writer.Value(wave);
        for (auto it = changes.begin(); it != changes.end(); ++it) json[it.key()] = it.value();
        WaveConfig changed;
        tw::Archive reader = tw::Archive::Reader(json, "test-wave");
        reader.Value(changed);
        return changed;
    }

    AttackTeam* Launch(const WaveConfig& wave) {
        teams.push_back(std::make_unique<AttackTeam>());
        AttackTeam* team = teams.back().get();
        team->Setup(attack(), wave, 90 + static_cast<int>(teams.size()));
        return team;
    }

    // One frame, then every test team's update, as the attack side runs them.
    void Step() {
        tw::World::Get().Frame(1.f / 60.f);
        for (auto& team : teams)
            if (!team->isDead()) team->OnUpdate();
    }
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void StepSeconds(double seconds) {
        const double end = tw::Time::time() + seconds;
        while (tw::Time::time() < end) Step();
    }

    bool Docked(const AttackTeam* team) const {
        return team->boat() && team->boat()->phase() == Boat::Phase::Docked;
    }
    static std::vector<Attacker*> Crew(const AttackTeam* team) {
        std::vector<Attacker*> crew;
        for (Troop* troop : team->troops()) crew.push_back(static_cast<Attacker*>(troop));
        return crew;
    }
    // What an attacker's walk off the boat reports when it ends.
    static void ReportAshore(AttackTeam* team, Attacker* attacker) {
        if (!team->IsAshore(attacker)) team->OnTroopDepartDone(attacker);
    }
    void LandAll(AttackTeam* team) {
        for (Attacker* attacker : Crew(team)) ReportAshore(team, attacker);
    }

    // The defence side's teams, deployed on the start areas (the fight is not started).
    void DeployDefence(size_t count = 2) {
        tw::Task<> task = defense()->Deploy(FormationTeams(count));
        ASSERT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
        ASSERT_TRUE(task.IsSucceeded());
    }

    static std::vector<nlohmann::json> Events(const std::string& ev) {
        std::vector<nlohmann::json> out;
        for (const std::string& line : BattleTrace::Lines()) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j.value("ev", "") == ev) out.push_back(j);
        }
        return out;
    }

    std::vector<std::unique_ptr<AttackTeam>> teams;
};
