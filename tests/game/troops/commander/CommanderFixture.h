// A real battle on the first island with one team of a chosen class and item, and
// raiders of its first waves taken off their boats and frozen where a test puts them:
// targets that stand still, so reach and timing can be measured exactly.
#pragma once

#include "../../flow/FlowFixture.h"

#include "battle/Battlefield.h"
#include "battle/GatherArea.h"
#include "battle/Island.h"
#include "battle/Boat.h"
#include "battle/sides/AttackSide.h"
#include "battle/sides/AttackTeam.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/DefenseTeam.h"
#include "engine/base/Random.h"
#include "engine/core/Transform.h"
#include "progress/ProgressTeam.h"
#include "troops/Attacker.h"
#include "troops/DefenderCommander.h"
#include "troops/fsm/DefenderBrain.h"
#include "util/NavMeshUtil.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <vector>

using Battle::TroopFSM::EState;

class CommanderFixture : public FlowFixture {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    // Home, then the first island with the first team only, of this class and item.
    void StartFight(DefenderID classID, ItemID itemID = static_cast<ItemID>(kEnumNone)) {
        BootToHome();
        ProgressTeam& team = Progress::data()->formation().teams()[0];
        team.SetClass(classID);
        if (static_cast<int>(itemID) != kEnumNone) team.SetEquip(itemID);
        HomeToBattle();
        gm()->UserDeployDone(FormationTeams(1));
        ASSERT_TRUE(RunUntil([&] {
            return std::find(calls.begin(), calls.end(), "Battlefield.StartBattle") != calls.end();
        }));
        ASSERT_NE(Team(), nullptr);
        // Standing in formation on the start area.
        ASSERT_GE(SecondsUntil([&] { return Team()->state() == DefenseTeam::State::Idle; }, 15.f),
                  0.f);
        tw::Random::Seed(20240611u);
    }

    Battlefield* bf() const { return gm()->Battlefield(); }
    DefenseTeam* Team() const {
        const auto& teams = bf()->DefenseSide()->Teams();
        return teams.empty() ? nullptr : static_cast<DefenseTeam*>(teams.front());
    }
    DefenderCommander* Commander() const { return Team()->commander(); }
    std::vector<Troop*> Members() const {
        std::vector<Troop*> out;
        for (Troop* t : Team()->troops())
            if (!t->IsCommander()) out.push_back(t);
        return out;
    }
    static Battle::TroopFSM::DefenderBrain* BrainOf(const Troop* troop) {
        return dynamic_cast<Battle::TroopFSM::DefenderBrain*>(troop->brain());
    }
    static bool In(const Troop* troop, EState state) {
        return troop->brain() && troop->brain()->InState(state);
    }

    // A free area other than the team's, at least minDistance from the team.
    GatherArea* OtherArea(float minDistance = 6.f) const {
        const glm::vec3 at = Team()->GetCentroid();
        GatherArea* best = nullptr;
        float bestDistance = 1e9f;
        for (GatherArea* a : bf()->Island()->GatherAreas()) {
            if (!a->isEmpty() || a == Team()->gatherArea()) continue;
            const float d = glm::length(a->center() - at);
            if (d >= minDistance && d < bestDistance) {
                best = a;
                bestDistance = d;
            }
        }
        return best;
    }

    // Every raider of the waves launched so far, taken off its boat and switched off (so
    // it neither moves nor thinks) far below the island, where nothing reaches it; still
    // listed by its side and still damageable. Their boats are switched off too.
    void FreezeRaiders() {
        // Their boats stay out at sea: nobody lands, nobody comes for the frozen crews.
        for (::Team* team : bf()->AttackSide()->Teams())
            if (auto* raid = dynamic_cast<AttackTeam*>(team))
                if (raid->boat() && raid->boat()->gameObject().activeSelf())
                    raid->boat()->gameObject().SetActive(false);
        for (Troop* t : bf()->AttackSide()->troops()) {
            auto* a = dynamic_cast<Attacker*>(t);
            if (!a || std::find(_frozen.begin(), _frozen.end(), a) != _frozen.end()) continue;
            _frozen.push_back(a);
            a->transform().SetParent(nullptr, true);
            a->gameObject().SetActive(false);
            a->transform().SetPosition(kParking + glm::vec3(3.f * _frozen.size(), 0.f, 0.f));
        }
    }

    // A frozen raider standing at the point.
    Attacker* Dummy(glm::vec3 at) {
        Attacker* found = nullptr;
        RunUntil(
            [&] {
                FreezeRaiders();
                for (Attacker* a : _frozen)
                    if (a->IsDamageable() &&
                        std::find(_dummies.begin(), _dummies.end(), a) == _dummies.end()) {
                        found = a;
                        return true;
                    }
                return false;
            },
            3000);
        if (!found) return nullptr;
        _dummies.push_back(found);
        found->transform().SetPosition(at);
        return found;
    }

    // Runs frames until the condition holds; the seconds of game time that took, or a
    // negative number when it never held.
    float SecondsUntil(const std::function<bool()>& done, float maxSeconds = 10.f) {
        float t = 0.f;
        while (t <= maxSeconds) {
            if (done()) return t;
            FreezeRaiders();
            tw::World::Get().Frame(kFrame);
            t += kFrame;
        }
        return -1.f;
    }

    static constexpr glm::vec3 kParking{0.f, -60.f, 0.f};
    std::vector<Attacker*> _frozen;
    std::vector<Attacker*> _dummies;

    // Frames of game time, the raiders kept frozen.
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            FreezeRaiders();
            tw::World::Get().Frame(kFrame);
        }
    }
};
