// A fight on the first real island with the two teams of a new game, the wave schedule
// stopped so no raider comes: the defence teams, their houses and areas on a real
// navigation mesh, and the battle trace captured.
#pragma once

#include "../../flow/FlowFixture.h"

#include "battle/Battlefield.h"
#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/sides/AttackSide.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/DefenseTeam.h"
#include "engine/base/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "flow/BattleTrace.h"
#include "troops/Defender.h"
#include "troops/DefenderCommander.h"
#include "troops/fsm/DefenderBrain.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

class DefendersFixture : public FlowFixture {
protected:
    // A fixed seed makes a failure repeat; TW_TEST_SEED picks another to sweep many.
    static uint32_t Seed() {
        const char* text = std::getenv("TW_TEST_SEED");
        return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20240611u;
    }
    void SetUp() override {
        FlowFixture::SetUp();
        tw::Random::Seed(Seed());
        BattleTrace::Capture();
        BootToHome();
        HomeToBattle();
        PrepareTeams(FormationTeams());
        DeployAndFight();
        bf()->AttackSide()->OnEndGame();  // no waves
        ASSERT_EQ(bf()->DefenseSide()->Teams().size(), 2u);
    }
    void TearDown() override {
        BattleTrace::Close();
        FlowFixture::TearDown();
    }

    // Class, item or levels of the teams, before they are deployed.
    virtual void PrepareTeams(const std::vector<ProgressTeam*>& /*teams*/) {}

    Battlefield* bf() const { return gm()->Battlefield(); }
    Island* island() const { return bf()->Island(); }
    DefenseTeam* TeamAt(size_t i) const {
        return static_cast<DefenseTeam*>(bf()->DefenseSide()->Teams().at(i));
    }
    // Game seconds of frames of 1/60 s.
    void RunSeconds(double seconds) {
        const double end = tw::Time::time() + seconds;
        while (tw::Time::time() < end - 1e-9) RunFrames(1);
    }
    // Every troop in formation on the team's area.
    bool Formed(const DefenseTeam* team) const {
        return team->state() == DefenseTeam::State::Idle && team->IsInline() &&
               team->gatherArea() && team->gatherArea()->state() == GatherArea::State::Holded;
    }
    // What each troop is doing, for failure messages.
    static std::string Describe(const DefenseTeam* team) {
        std::string out = "team state " + std::to_string(static_cast<int>(team->state()));
        if (team->gatherArea())
            out += " area " + std::to_string(static_cast<int>(team->gatherArea()->state()));
        for (Troop* t : team->troops()) {
            auto* b = BrainOf(t);
            out += "\n " + t->traceName() + " " +
                   (b->currentState() ? tw::EnumName(b->currentState()->eState()) : "-") + "/" +
                   std::to_string(b->currentSubState()) +
                   " d=" + std::to_string(glm::distance(t->Position(), b->gatherPosition()));
        }
        return out;
    }
    GatherArea* FreeAreaFarFrom(glm::vec3 p) const {
        GatherArea* best = nullptr;
        for (GatherArea* a : island()->GatherAreas())
            if (a->isEmpty() &&
                (!best || glm::distance(a->center(), p) > glm::distance(best->center(), p)))
                best = a;
        return best;
    }
    // The free house whose door is nearest the point.
    House* NearHouse(glm::vec3 p) const {
        House* best = nullptr;
        for (House* h : island()->GetAllFreeHouses())
            if (!best || glm::distance(h->door()->transform().position(), p) <
                             glm::distance(best->door()->transform().position(), p))
                best = h;
        return best;
    }
    // The order of a recover tap.
    void Retreat(DefenseTeam* team, House* house) {
        house->OnDefenseTeamSetAsTarget(team);
        team->RetreatToHouse(house);
    }
    // Kills members (never the commander) from the end of the list until n troops are left.
    static void KillDownTo(DefenseTeam* team, int n) {
        while (static_cast<int>(team->troops().size()) > n) {
            Troop* victim = nullptr;
            for (Troop* t : team->troops())
                if (!t->IsCommander()) victim = t;
            if (!victim) return;
            victim->Kill(Troop::DeathCause::Hit);
        }
    }
    static std::vector<nlohmann::json> Events(const std::string& ev) {
        std::vector<nlohmann::json> out;
        for (const std::string& line : BattleTrace::Lines()) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j.value("ev", "") == ev) out.push_back(j);
        }
        return out;
    }
    static Battle::TroopFSM::DefenderBrain* BrainOf(Troop* t) {
        return static_cast<Defender*>(t)->defenderBrain();
    }
};
