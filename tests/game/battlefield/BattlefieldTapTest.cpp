// Taps on the battle view of a real island, through the real game flow: which tap
// selects, which gives an order, which ends the selection, and what the slow-down and
// the tappable refresh do meanwhile.
#include "../flow/FlowFixture.h"

#include "battle/Battlefield.h"
#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/sides/AttackSide.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/DefenseTeam.h"
#include "battle/sides/Team.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "flow/BattleTrace.h"
#include "flow/CameraManager.h"
#include "flow/TimescaleService.h"
#include "flow/Wingman.h"
#include "progress/Formation.h"
#include "progress/ProgressData.h"
#include "troops/DefenderCommander.h"
#include "ui/screens/UIManager.h"

#include <glm/glm.hpp>

#include <algorithm>

using State = GameManager::State;
using TapMove = Battlefield::TapMove;

namespace {

constexpr const char* kIsland = "Island-c1-island-01";

}  // namespace

class BattlefieldTapTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        BattleTrace::Capture();
    }
    void TearDown() override {
        BattleTrace::Close();
        FlowFixture::TearDown();
    }

    IslandMetadata* FirstIsland() const {
        std::vector<IslandMetadata*> all;
        tw::World::Get().FindObjectsOfType(all);
        for (IslandMetadata* m : all)
            if (m->gameObject().name() == kIsland) return m;
        return nullptr;
    }

    // Home, the first island, and a fight with the two teams of a new game.
    void StartFight(int teamCount = 2) {
        BootToHome();
        IslandMetadata* meta = FirstIsland();
        ASSERT_NE(meta, nullptr);
        gm()->LoadBattleFromHome(0, meta).Forget();
        ASSERT_TRUE(RunUntil([&] { return Idle(State::Battle); }));
        std::vector<ProgressTeam*> teams;
        auto& all = Progress::data()->formation().teams();
        for (int i = 0; i < teamCount && i < static_cast<int>(all.size()); ++i) teams.push_back(&all[i]);
        gm()->UserDeployDone(teams);
        ASSERT_TRUE(RunUntil([&] { return Fought(); }, 600));
        bf()->OnUserTap(tw::Ray{});  // nothing selected yet: a tap at nothing changes nothing
        ASSERT_EQ(bf()->tapMode(), TapMove::Nothing);
    }
    bool Fought() const {
        const auto& lines = BattleTrace::Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("\"fight_started\"") != std::string::npos; });
    }

    Battlefield* bf() const { return gm()->Battlefield(); }
    Island* island() const { return bf()->Island(); }
    float scale() const { return gm()->Wingman()->timeScale()->CurrentScale(); }
    DefenseTeam* TeamAt(int slot) const {
        for (::Team* t : bf()->DefenseSide()->Teams()) {
            auto* d = static_cast<DefenseTeam*>(t);
            if (d->slot() == slot) return d;
        }
        return nullptr;
    }

    // A tap as the battle screen makes it: along the camera's view, through `point`.
    tw::Ray RayThrough(glm::vec3 point) const {
        glm::vec3 forward = glm::normalize(gm()->CameraManager()->cameraForward());
        return tw::Ray{point - forward * 60.f, forward};
    }
    // Through a point `offset` units beside a troop, across the view. With `outward` the
    // troop is the team's outermost on that side and the point lies away from the team.
    void TapBeside(DefenseTeam* team, float offset, bool outward = false) {
        glm::vec3 forward = glm::normalize(gm()->CameraManager()->cameraForward());
        glm::vec3 side = glm::normalize(glm::cross(forward, glm::vec3(0.f, 1.f, 0.f)));
        Troop* troop = team->commander();
        if (outward) {
            // Away from every other team, so only this team's troops are near the ray.
            glm::vec3 others(0.f);
            for (::Team* t : bf()->DefenseSide()->Teams())
                if (t != team) others += t->GetCentroid() - team->GetCentroid();
            if (glm::dot(others, side) > 0.f) side = -side;
            for (Troop* t : team->troops())
                if (glm::dot(t->Position(), side) > glm::dot(troop->Position(), side)) troop = t;
        }
        glm::vec3 chest = troop->Position() + glm::vec3(0.f, 1.f, 0.f);
        bf()->OnUserTap(RayThrough(chest + side * offset));
    }
    void Select(DefenseTeam* team) {
        TapBeside(team, 0.f);
        ASSERT_EQ(bf()->selectTeam(), team);
    }
    glm::vec3 CenterOf(tw::Collider* c) const {
        tw::Bounds b = c->bounds();
        return (b.min + b.max) * 0.5f;
    }
    tw::Collider* TapCollider(GatherArea* area) const {
        return area->gameObject().GetComponentInChildren<tw::Collider>(true);
    }
    tw::Collider* BodyCollider(House* house) const {
        std::vector<tw::Collider*> all;
        house->gameObject().GetComponentsInChildren(all, true);
        for (tw::Collider* c : all)
            if (c != house->door()) return c;
        return nullptr;
    }
    GatherArea* FreeArea() const {
        for (GatherArea* a : island()->GatherAreas())
            if (a->isEmpty()) return a;
        return nullptr;
    }
    // Real seconds of frames at whatever the game speed is.
    void RunReal(float seconds) { RunFrames(static_cast<int>(seconds * 60.f + 0.5f)); }
};

TEST_F(BattlefieldTapTest, ATapWithinOneUnitOfADefenderSelectsItsTeamAndSlowsTheGame) {
    StartFight();
    DefenseTeam* team = TeamAt(0);
    ASSERT_NE(team, nullptr);

    TapBeside(team, 2.f, true);  // beyond the sphere and the troop's own radius
    EXPECT_EQ(bf()->selectTeam(), nullptr);
    EXPECT_EQ(bf()->tapMode(), TapMove::Nothing);

    TapBeside(team, 0.9f, true);  // the ray itself passes beside the troop
    EXPECT_EQ(bf()->selectTeam(), team);
    EXPECT_EQ(bf()->tapMode(), TapMove::Troop);
    EXPECT_FLOAT_EQ(scale(), 0.1f);
    EXPECT_TRUE(gm()->UIManager()->battleCommandUIOn());
    for (GatherArea* a : island()->GatherAreas()) {
        if (a->state() == GatherArea::State::Free) {
            EXPECT_TRUE(a->gameObject().activeSelf());
        }
    }
}

TEST_F(BattlefieldTapTest, ASkyTapKeepsTheSelectionAndTheSlowDown) {
    StartFight();
    DefenseTeam* team = TeamAt(0);
    Select(team);
    glm::vec3 high = island()->cameraAdjust().center() + glm::vec3(0.f, 30.f, 0.f);
    bf()->OnUserTap(tw::Ray{high, glm::vec3(0.f, 1.f, 0.f)});
    EXPECT_EQ(bf()->selectTeam(), team);
    EXPECT_EQ(bf()->tapMode(), TapMove::Troop);
    EXPECT_FLOAT_EQ(scale(), 0.1f);
}

TEST_F(BattlefieldTapTest, ATapOnSomethingThatIsNoAreaDeselectsWithoutAnOrder) {
    StartFight();
    DefenseTeam* team = TeamAt(0);
    GatherArea* before = team->gatherArea();
    Select(team);
    House* house = island()->Houses().front();
    bf()->OnUserTap(RayThrough(CenterOf(BodyCollider(house))));
    EXPECT_EQ(bf()->selectTeam(), nullptr);
    EXPECT_EQ(bf()->tapMode(), TapMove::Nothing);
    EXPECT_EQ(team->gatherArea(), before);
    EXPECT_FLOAT_EQ(scale(), 1.f);
    EXPECT_FALSE(gm()->UIManager()->battleCommandUIOn());
}

TEST_F(BattlefieldTapTest, ATapOnAFreeAreaSendsTheTeamThereAndDeselects) {
    StartFight();
    DefenseTeam* team = TeamAt(0);
    Select(team);
    GatherArea* target = FreeArea();
    ASSERT_NE(target, nullptr);
    // Shown areas fade in on real time, whatever the game speed.
    RunReal(0.3f);
    bf()->OnUserTap(RayThrough(CenterOf(TapCollider(target))));
    EXPECT_EQ(team->gatherArea(), target);
    EXPECT_EQ(target->state(), GatherArea::State::Targeted);
    EXPECT_EQ(bf()->selectTeam(), nullptr);
    EXPECT_FLOAT_EQ(scale(), 1.f);
}

TEST_F(BattlefieldTapTest, RecoverOnAHouseAnotherTeamTookSendsNobodyButDeselects) {
    StartFight();
    DefenseTeam* first = TeamAt(0);
    DefenseTeam* second = TeamAt(1);
    ASSERT_NE(second, nullptr);
    House* house = island()->Houses().front();

    Select(second);
    bf()->OnUserTapRecover();
    RunFrames(1);  // the free houses are offered on the next frame
    EXPECT_NE(std::find(bf()->tapableHouses().begin(), bf()->tapableHouses().end(), house),
              bf()->tapableHouses().end());
    bf()->OnUserTap(RayThrough(CenterOf(BodyCollider(house))));
    ASSERT_EQ(house->defenseTeam(), second);
    EXPECT_EQ(second->house(), house);

    Select(first);
    bf()->OnUserTapRecover();
    RunFrames(1);
    EXPECT_EQ(std::find(bf()->tapableHouses().begin(), bf()->tapableHouses().end(), house),
              bf()->tapableHouses().end());
    bf()->OnUserTap(RayThrough(CenterOf(BodyCollider(house))));
    EXPECT_EQ(house->defenseTeam(), second);
    EXPECT_EQ(first->house(), nullptr);
    EXPECT_EQ(bf()->selectTeam(), nullptr);
    EXPECT_EQ(bf()->tapMode(), TapMove::Nothing);
    EXPECT_TRUE(bf()->tapableHouses().empty());
}

TEST_F(BattlefieldTapTest, TheTapTargetsAreRefreshedOnRealTimeWhileTheGameIsSlowed) {
    StartFight();
    DefenseTeam* first = TeamAt(0);
    DefenseTeam* second = TeamAt(1);
    House* house = island()->Houses().front();
    Select(first);
    bf()->OnUserTapRecover();
    EXPECT_TRUE(bf()->tapableHouses().empty());  // not before the next frame
    RunFrames(1);
    size_t offered = bf()->tapableHouses().size();
    ASSERT_GT(offered, 0u);
    // Another team takes a house meanwhile: within a tenth of a real second the choice
    // shrinks, although the selection holds the game at a tenth of its speed.
    house->OnDefenseTeamSetAsTarget(second);
    RunReal(0.12f);
    EXPECT_FLOAT_EQ(scale(), 0.1f);
    EXPECT_EQ(bf()->tapableHouses().size(), offered - 1);
}

TEST_F(BattlefieldTapTest, TheDeathOfTheSelectedTeamDropsTheSelectionAndItsArea) {
    StartFight();
    DefenseTeam* team = TeamAt(0);
    GatherArea* area = team->gatherArea();
    ASSERT_NE(area, nullptr);
    Select(team);
    bf()->OnUserTapSkill();
    std::vector<Troop*> troops = team->troops();
    for (Troop* t : troops) t->Kill(Troop::DeathCause::Hit);
    EXPECT_EQ(bf()->selectTeam(), nullptr);
    EXPECT_EQ(bf()->tapMode(), TapMove::Nothing);
    EXPECT_FLOAT_EQ(scale(), 1.f);
    EXPECT_FALSE(gm()->UIManager()->battleCommandUIOn());
    EXPECT_TRUE(area->isEmpty());
    // The next tap starts afresh: no order can reach the dead team.
    bf()->OnUserTap(RayThrough(CenterOf(TapCollider(area))));
    EXPECT_EQ(bf()->selectTeam(), nullptr);
}

TEST_F(BattlefieldTapTest, ADeploymentThatPlacesNoTeamLosesTheBattle) {
    BootToHome();
    IslandMetadata* meta = FirstIsland();
    ASSERT_NE(meta, nullptr);
    gm()->LoadBattleFromHome(0, meta).Forget();
    ASSERT_TRUE(RunUntil([&] { return Idle(State::Battle); }));
    gm()->UserDeployDone({});
    ASSERT_TRUE(RunUntil([&] { return InState(State::End); }, 120));
    EXPECT_TRUE(gm()->UIManager()->IsWindowOpen(WindowID::Lose));
    EXPECT_FALSE(Fought());
}
