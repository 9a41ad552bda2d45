// The leash of a defender's chase is measured from its area's centre; so is the idle
// defender's decision to start one. A raider inside the troop's own chase range but
// beyond the leash is faced, ready, and not run at: a chase the leash calls off at once
// would send the troop back and forth between its anchor and the raider every few frames.
#include "../commander/CommanderFixture.h"

#include "troops/Defender.h"
#include "troops/fsm/AttackerBrain.h"
#include "troops/fsm/DefenderIdle.h"
#include "util/NavMeshUtil.h"

#include <cmath>

namespace {

struct Spot {
    Troop* member = nullptr;
    glm::vec3 at{0.f};
};

}  // namespace

class DefenderLeashTest : public CommanderFixture {
protected:
    // A member off the area's centre and a walkable point beyond it, outside the leash
    // but within the member's own chase range and outside its attack range.
    Spot JustOutsideTheLeash() const {
        const glm::vec3 centre = Team()->gatherArea()->center();
        for (Troop* t : Members()) {
            const auto& stat = static_cast<Defender*>(t)->RealtimeStat();
            glm::vec3 out = t->Position() - centre;
            out.y = 0.f;
            if (glm::length(out) < 1.f) continue;
            out = glm::normalize(out);
            for (float d = stat.rangeChase() + 0.3f; d < stat.rangeChase() + 3.f; d += 0.25f) {
                const glm::vec3 p =
                    Orvel::Util::NavMeshUtil::GetNearestWalkable(centre + out * d, 1.f);
                const float fromCentre = glm::distance(centre, p);
                const float fromTroop = glm::distance(t->Position(), p);
                if (fromCentre > stat.rangeChase() + 0.2f && fromTroop < stat.rangeChase() - 0.2f &&
                    fromTroop > stat.rangeAttack() + 0.5f && std::abs(p.y - centre.y) < 1.f)
                    return {t, p};
            }
        }
        return {};
    }
};

TEST_F(DefenderLeashTest, ADefenderOnItsAreaFacesARaiderJustOutsideTheLeashWithoutChurning) {
    StartFight(DefenderID::Militia);
    const Spot spot = JustOutsideTheLeash();
    ASSERT_NE(spot.member, nullptr) << "no such spot around the start area";
    Troop* member = spot.member;
    auto* brain = BrainOf(member);
    const glm::vec3 anchor = brain->gatherPosition();

    // A raider standing there on land, idle (it waits for its team's orders).
    Attacker* raider = Dummy(spot.at);
    ASSERT_NE(raider, nullptr);
    // Its boat stays where it is, so the crew is never sent ashore from it.
    for (::Team* t : bf()->AttackSide()->Teams())
        if (auto* raid = dynamic_cast<AttackTeam*>(t); raid && raid->boat()) raid->boat()->ClearBattle();
    raider->gameObject().SetActive(true);
    raider->attackerBrain()->OnDepartArrived();
    ASSERT_FALSE(raider->onBoat());
    ASSERT_FALSE(brain->OnLeash(raider));

    int changes = 0;
    std::string seen;
    auto* state = brain->currentState();
    int sub = brain->currentSubState();
    for (int frame = 0; frame < 60 * 10; ++frame) {
        Step(1);
        if (brain->currentState() != state || brain->currentSubState() != sub) {
            ++changes;
            state = brain->currentState();
            sub = brain->currentSubState();
            seen += " " + tw::EnumName(state->eState()) + "/" + std::to_string(sub);
        }
    }
    EXPECT_TRUE(brain->InState(EState::Idle,
                               static_cast<int>(Battle::TroopFSM::DefenderIdle::ESubState::ReadyFight)));
    EXPECT_LE(changes, 1) << "Idle -> ReadyFight, then nothing; seen:" << seen;
    EXPECT_LT(glm::distance(member->Position(), anchor), 1.f);
    EXPECT_EQ(raider->HunterCount(), 0);
}
