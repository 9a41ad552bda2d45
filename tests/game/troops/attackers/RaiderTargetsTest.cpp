// Raiders look only at the defenders on the field: one inside a house is switched off
// until it comes out, and no raider sees, chases or shoots it meanwhile. Aiming at it
// would keep an archer shooting at a troop it can never hit, and never going for the
// houses again.
#include "tests/game/troops/attackers/RaidFixture.h"

#include "battle/Boat.h"
#include "battle/sides/AttackTeam.h"
#include "troops/TroopAnimator.h"
#include "troops/fsm/AttackerAttack.h"

using Battle::TroopFSM::AttackerAttack;
using Battle::TroopFSM::EState;

namespace {

constexpr float kAnywhere = 1000.f;

void HideAll(const Side& side, House* house) {
    for (Troop* t : side.troops()) static_cast<Defender*>(t)->OnEnterHouse(house);
}

// The raider's boat stopped and the raider right beside the member, in reach of any
// scan.
Defender* Beside(Attacker* raider, Defender* member) {
    if (Boat* boat = raider->attackTeam()->boat()) boat->ClearBattle();
    raider->transform().SetPosition(member->Position() + glm::vec3(1.5f, 0.f, 0.f));
    return member;
}

}  // namespace

TEST_F(RaidFixture, ADefenderInsideAHouseIsNeitherSeenNorAimedAt) {
    Launch({Wave(0.1f, 1, true, AttackerID::Archer)});
    Attacker* archer = Raider(0);
    Troop* seen = Beside(archer, Members().at(0));
    ASSERT_EQ(archer->RangeScanTarget(kAnywhere), seen);
    ASSERT_NE(archer->MeleeCombativeScanTarget(kAnywhere), nullptr);
    ASSERT_FALSE(archer->LivingEnemiesWithin(kAnywhere, false).empty());

    HideAll(*defense, house);
    EXPECT_EQ(archer->RangeScanTarget(kAnywhere), nullptr);
    EXPECT_EQ(archer->MeleeCombativeScanTarget(kAnywhere), nullptr);
    EXPECT_EQ(archer->MeleeScanTarget(kAnywhere), nullptr);
    EXPECT_TRUE(archer->LivingEnemiesWithin(kAnywhere, false).empty());
    EXPECT_FALSE(archer->IsTargetAlive(seen));
    EXPECT_TRUE(seen->IsAlive());  // still alive and in its team, only out of reach

    // Out again, it is a target like any other.
    static_cast<Defender*>(seen)->OnLeaveHouse();
    EXPECT_EQ(archer->RangeScanTarget(kAnywhere), seen);
    EXPECT_TRUE(archer->IsTargetAlive(seen));
    EXPECT_EQ(archer->LivingEnemiesWithin(kAnywhere, false).size(), 1u);
}

TEST_F(RaidFixture, AnArcherWhoseTargetWentIntoAHouseStopsShootingAtIt) {
    Launch({Wave(0.1f, 1, true, AttackerID::Archer)});
    Attacker* archer = Raider(0);
    Troop* target = Beside(archer, Members().at(0));
    ASSERT_EQ(archer->RangeScanTarget(kAnywhere), target);
    auto& brain = BrainOf(archer);
    brain.TransitionTo(EState::Attack, static_cast<int>(AttackerAttack::ESubState::Enemy), false,
                       Battle::TroopFSM::MakeInject<Troop*>(target));
    archer->Animator()->AttackEnd();
    ASSERT_TRUE(brain.InState(EState::Attack, static_cast<int>(AttackerAttack::ESubState::EnemyIdle)));

    HideAll(*defense, house);
    // Past the attack delay it does not shoot again at the target still in range; it
    // looks again, finds nobody and, on its boat, stands idle.
    bool shotAgain = false;
    EXPECT_TRUE(RunUntil(
        [&] {
            shotAgain |= brain.InState(EState::Attack, static_cast<int>(AttackerAttack::ESubState::Enemy));
            return !brain.InState(EState::Attack);
        },
        60 * 5));
    EXPECT_FALSE(shotAgain);
    EXPECT_TRUE(brain.InState(EState::Idle));
    EXPECT_EQ(target->HunterCount(), 0);
}
