// What each kind does on contact: arrows (aimed and volley), axes, spears, torches on
// houses and bombs.
#include "ProjectileFixture.h"

#include "battle/House.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "troops/Attacker.h"
#include "troops/projectiles/Arrow.h"
#include "troops/projectiles/Axe.h"
#include "troops/projectiles/Bomb.h"
#include "troops/projectiles/Spear.h"
#include "troops/projectiles/Torch.h"

// Each test runs on the fixture's flat ground, and most end a flight by waiting for Stick or for
// the pool before they read health, since damage is dealt at contact and not at launch.
class ProjectileKindsTest : public ProjectileFixture {
protected:
    void SetUp() override {
        ProjectileFixture::SetUp();
        MakeGround();
    }

    tw::GameObject* Build(const nlohmann::ordered_json& desc) {
        std::vector<tw::SerialError> errors;
        // Activation is held back while the tree is built, so components do not wake before their
        // children and references are in place.
        tw::World::Get().SuspendActivation();
        tw::GameObject* go = tw::ObjectBuilder::Build(desc, "test", nullptr, scene, errors);
        tw::World::Get().ResumeActivation(go);
        // Each build error becomes a test failure of its own, but the object is still returned.
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        return go;
    }

    // A 4 x 3 x 4 house on the map layer with burn points on its roof.
    House* MakeHouse(const std::string& name, glm::vec3 position, float health) {
        // The hitbox is 3 high and centred at 1.5, so its walls run from the ground to 3, and the
        // burn points at 3.2 lie just above the roof. The ids "body" and "ruin" are what the House
        // component's fields refer to below.
        nlohmann::ordered_json children = {
            {{"name", "Hitbox"},
             {"layer", LayerHelper::mapLayer},
             {"position", {0.0, 1.5, 0.0}},
             {"components", {{{"type", "BoxCollider"}, {"size", {4.0, 3.0, 4.0}}}}}},
            {{"id", "body"}, {"name", "BodyNormal"}},
            {{"id", "ruin"}, {"name", "BodyDestroyed"}, {"active", false}},
        };
        std::vector<std::string> points;
        // Six points spaced 0.6 apart, from x = -1.5 to 1.5, all inside the roof's half width of
        // 2.
        for (int i = 0; i < 6; ++i)
            children.push_back(
                {{"name", "Burn" + std::to_string(i)}, {"position", {-1.5 + 0.6 * i, 3.2, 0.0}}});
        nlohmann::ordered_json desc = {{"name", name},
                                       {"position", {position.x, position.y, position.z}},
                                       {"components",
                                        {{{"type", "House"},
                                          {"_bodyNormal", "body"},
                                          {"_bodyDestroyed", "ruin"},
                                          {"_totalHealth", health}}}},
                                       {"children", children}};
        tw::GameObject* go = Build(desc);
        std::vector<tw::GameObject*> burn;
        // Looked up by the names given above, so both loops must agree on the prefix and the
        // count.
        for (int i = 0; i < 6; ++i)
            burn.push_back(&go->transform().Find("Burn" + std::to_string(i))->gameObject());
        House* house = go->GetComponent<House>();
        house->SetBurnPoints(burn);
        house->PrepareBattle(nullptr);
        return house;
    }

    // A raider that only throws: no team, no brain, standing still.
    Attacker* MakeThrower(glm::vec3 position) {
        tw::GameObject* go = tw::World::Get().CreateObject("Thrower");
        go->SetLayer(LayerHelper::attackerLayer);
        go->transform().SetPosition(position);
        Attacker* a = go->AddComponent<Attacker>();
        // Disabled so that its own updates do not run without a team or brain. It can still be
        // passed to a torch as the thrower.
        a->SetEnabled(false);
        return a;
    }

    // Fires one torch and waits until it is back in its pool.
    void ThrowTorch(Attacker* thrower, House* house) {
        // Waiting for the pool at the end means the hit has been counted when this returns, so
        // callers can read the house's health at once. An ASSERT that fails here leaves only this
        // helper, not the calling test.
        Torch* torch = Take<Torch>(kTorch);
        ASSERT_TRUE(torch);
        torch->SetupAndFire(thrower, house);
        ASSERT_EQ(torch->state(), Projectile::State::Fly);
        ASSERT_TRUE(RunUntil([&] { return Pooled(torch); }, 6.f));
    }
};

// Two launches are needed: the first gives the arrow its shooter, attack and target, the second
// replaces only the path.
TEST_F(ProjectileKindsTest, AMissedArrowStillHitsItsTargetButPassesThroughOtherEnemies) {
    TestTroop* archer = MakeDefender({0, 0, 0});
    // The other raider stands right on the line of fire, nearer than the target.
    TestTroop* bystander = MakeAttacker({0, 0, 3});
    TestTroop* target = MakeAttacker({0, 0, 6});
    Arrow* arrow = Take<Arrow>(kArrow);
    // A miss remembers its target; relaunched here along the line through both troops
    // so that the crossing is sure.
    arrow->SetupAndFire(archer, &attack, target, false);
    ASSERT_EQ(arrow->target(), target);
    // The cast reaches the base class's overload, which Arrow's own SetupAndFire hides. The path
    // runs level at height 1, inside both capsules, which end at 1.8, and goes on to z = 12,
    // beyond the target at 6.
    static_cast<Projectile*>(arrow)->SetupAndFire({0, 1, 0}, {0, 1, 12}, Projectile::Orbit::Line,
                                                  12.f);
    // Leaving Fly is the signal here, not the pool, because an arrow that hits its target stays
    // stuck in it.
    ASSERT_TRUE(RunUntil([&] { return arrow->state() != Projectile::State::Fly; }, 2.f));
    EXPECT_EQ(bystander->remainHealth(), kHealth);
    EXPECT_EQ(target->remainHealth(), kHealth - attack.damage());
    EXPECT_TRUE(arrow->transform().IsChildOf(target->transform()));
}

// Firing at a point instead of a troop leaves the arrow without a target, so any enemy may stop
// it.
TEST_F(ProjectileKindsTest, AVolleyArrowSparesItsOwnSideAndIsGoneAtTheFirstEnemy) {
    TestTroop* archer = MakeDefender({0, 0, 0});
    TestTroop* friendInFront = MakeDefender({0, 0, 9});
    TestTroop* enemy = MakeAttacker({0, 0, 10});
    // Only 0.5 behind the other enemy, with capsules of radius 0.4: they cover z 9.6 to 10.4 and
    // 10.1 to 10.9 and overlap, so the arrow can touch both at once.
    TestTroop* enemyBehind = MakeAttacker({0, 0, 10.5f});
    Arrow* arrow = Take<Arrow>(kArrow);
    arrow->SetupAndFire(archer, &attack, glm::vec3(0, 0.5f, 11), 2.f);
    ASSERT_EQ(arrow->target(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Pooled(arrow); }, 4.f));
    EXPECT_EQ(friendInFront->remainHealth(), kHealth);
    EXPECT_EQ(archer->remainHealth(), kHealth);
    // Exactly one enemy took it, and the arrow did not stick.
    const float lost = (kHealth - enemy->remainHealth()) + (kHealth - enemyBehind->remainHealth());
    // The losses are summed, so it does not matter which of the two was hit: one hit gives 10, a
    // hit on both would give 20.
    EXPECT_EQ(lost, attack.damage());
    EXPECT_EQ(Events("projectile_hit").size(), 1u);
}

// A fired projectile flies on its side's layer, which never meets that side's hit volumes;
// the same arrow taken again from the pool by the other side hurts the first side.
TEST_F(ProjectileKindsTest, AnArrowTakesItsShootersSideAndChangesSideWhenReused) {
    TestTroop* defender = MakeDefender({0, 0, 0});
    TestTroop* attacker = MakeAttacker({0, 0, 10});
    Arrow* arrow = Take<Arrow>(kArrow);
    arrow->SetupAndFire(defender, &attack, glm::vec3(0, 0.5f, 11), 2.f);
    // Read in flight, since the layer is set by the launch and the next shooter changes it.
    const int defenderShots = arrow->gameObject().layer();
    // True means the two layers ignore each other, so the first check is the shooter's own side,
    // and the two false ones are what the arrow can hit: enemies and the map.
    EXPECT_TRUE(tw::Physics::GetIgnoreLayerCollision(defenderShots, LayerHelper::defenderLayer));
    EXPECT_FALSE(tw::Physics::GetIgnoreLayerCollision(defenderShots, LayerHelper::attackerLayer));
    EXPECT_FALSE(tw::Physics::GetIgnoreLayerCollision(defenderShots, LayerHelper::mapLayer));
    // The arrow must be back before the next Take, so that the pool can hand it out again.
    ASSERT_TRUE(RunUntil([&] { return Pooled(arrow); }, 4.f));
    EXPECT_EQ(attacker->remainHealth(), kHealth - attack.damage());

    Arrow* again = Take<Arrow>(kArrow);
    // Aimed at z = -1, just behind the defender at 0, so the flight passes through its capsule.
    again->SetupAndFire(attacker, &attack, glm::vec3(0, 0.5f, -1), 2.f);
    const int attackerShots = again->gameObject().layer();
    EXPECT_NE(attackerShots, defenderShots);
    EXPECT_TRUE(tw::Physics::GetIgnoreLayerCollision(attackerShots, LayerHelper::attackerLayer));
    ASSERT_TRUE(RunUntil([&] { return Pooled(again); }, 4.f));
    EXPECT_EQ(defender->remainHealth(), kHealth - attack.damage());
    // Still 90 from the first shot: the attacker's own arrow took nothing more from it.
    EXPECT_EQ(attacker->remainHealth(), kHealth - attack.damage());
}

TEST_F(ProjectileKindsTest, AnArrowThatMissesEveryoneSticksInTheGround) {
    TestTroop* archer = MakeDefender({0, 0, 0});
    Arrow* arrow = Take<Arrow>(kArrow);
    arrow->SetupAndFire(archer, &attack, glm::vec3(0, 0, 8), 2.f);
    // An arrow in the ground stays in the Stick state for a while, so the test waits for that and
    // can still read where it landed.
    ASSERT_TRUE(RunUntil([&] { return arrow->state() == Projectile::State::Stick; }, 3.f));
    EXPECT_NEAR(arrow->transform().position().y, 0.f, 0.3f);
    // Wider than the margin for height, as the arrow comes in at a slant and stops where it
    // touches the ground, not exactly at the aimed point.
    EXPECT_NEAR(arrow->transform().position().z, 8.f, 0.6f);
}

// The friend at z = 3 stands on the straight line to the target at 8, so the axe has to pass
// through it unhurt.
TEST_F(ProjectileKindsTest, AnAxeSpinsToTheFirstEnemyAndSticksInIt) {
    TestTroop* huscarl = MakeAttacker({0, 0, 0});
    TestTroop* friendInWay = MakeAttacker({0, 0, 3});
    TestTroop* target = MakeDefender({0, 0, 8});
    Axe* axe = Take<Axe>(kAxe);
    axe->SetupAndFire(huscarl, &attack, target);
    ASSERT_EQ(axe->orbit(), Projectile::Orbit::Line);
    // A few frames of flight let the spin build up a visible tilt, while the axe is still short of
    // the target.
    RunFrames(3);
    // Tumbling end over end about its own side axis.
    EXPECT_GT(std::abs(axe->transform().forward().y), 0.1f);
    ASSERT_TRUE(RunUntil([&] { return axe->state() == Projectile::State::Stick; }, 2.f));
    EXPECT_EQ(friendInWay->remainHealth(), kHealth);
    EXPECT_EQ(target->remainHealth(), kHealth - attack.damage());
    // Being a child of the target's transform, the stuck axe moves along with the troop.
    EXPECT_TRUE(axe->transform().IsChildOf(target->transform()));
}

TEST_F(ProjectileKindsTest, ASpearThroughFourEnemiesHurtsTheFirstThreeAndVanishes) {
    TestTroop* thrower = MakeAttacker({0, 0, 0});
    TestTroop* friendInWay = MakeAttacker({0, 0, 2});
    std::vector<TestTroop*> line;
    // The gaps of 1.5 are wider than two capsule radii, 0.8, so the spear meets the enemies one
    // after another.
    for (float z : {4.f, 5.5f, 7.f, 8.5f}) line.push_back(MakeDefender({0, 0, z}));
    Spear* spear = Take<Spear>(kSpear);
    // Aimed at the last of the line, low enough to cross every chest on the way.
    spear->SetupAndFire(thrower, &attack, line.back());
    // Reaching the pool without sticking is the sign that the third hit ended the flight, although
    // the spear was aimed at the fourth enemy.
    ASSERT_TRUE(RunUntil([&] { return Pooled(spear); }, 3.f));
    EXPECT_EQ(friendInWay->remainHealth(), kHealth);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(line[i]->remainHealth(), kHealth - attack.damage()) << i;
    EXPECT_EQ(line[3]->remainHealth(), kHealth);
    // The spear spends several frames inside a capsule, yet each enemy counts once: three hits and
    // 90 health left for each of the three.
    EXPECT_EQ(Events("projectile_hit").size(), 3u);
}

// Each torch takes 1 health, so the house goes 4, 3, 2, 1 and still stands, then falls at 0.
TEST_F(ProjectileKindsTest, AHouseOfHealthFiveFallsAtItsFifthTorch) {
    House* house = MakeHouse("House-A", {0, 0, -12}, 5.f);
    Attacker* thrower = MakeThrower({0, 0, 0});
    for (int i = 1; i <= 4; ++i) {
        ThrowTorch(thrower, house);
        EXPECT_EQ(house->remainHealth(), 5.f - i);
    }
    EXPECT_TRUE(house->isAlive());
    ThrowTorch(thrower, house);
    EXPECT_FALSE(house->isAlive());
    auto thrown = Events("torch_thrown");
    ASSERT_EQ(thrown.size(), 5u);
    EXPECT_EQ(thrown[0]["house"], "House-A");
    // Exactly one event, so the fall is reported once and not for earlier torches.
    EXPECT_EQ(Events("house_destroyed").size(), 1u);
}

TEST_F(ProjectileKindsTest, ATorchClippingAnotherBuildingFliesOnToItsHouse) {
    House* target = MakeHouse("Target", {0, 0, -12}, 5.f);
    // The thrower stands against the wall of a neighbour the torch rises through.
    House* neighbour = MakeHouse("Neighbour", {0, 0, 0}, 5.f);
    // The neighbour's wall ends at z = 2, so the torch starts 0.3 outside it and has to cross the
    // whole building to reach the house at -12.
    Attacker* thrower = MakeThrower({0, 0, 2.3f});
    Torch* torch = Take<Torch>(kTorch);
    torch->SetupAndFire(thrower, target);
    // Proves that the path really went through the neighbour; without it, a torch flying clear
    // over the roof would pass the health checks as well.
    bool crossedNeighbour = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            glm::vec3 p = torch->transform().position();
            // These bounds are the neighbour's hitbox: 2 to each side of the origin and 3 high.
            // The position is sampled before the pool check on every frame.
            if (std::abs(p.x) < 2.f && std::abs(p.z) < 2.f && p.y < 3.f) crossedNeighbour = true;
            return Pooled(torch);
        },
        6.f));
    EXPECT_TRUE(crossedNeighbour);
    EXPECT_EQ(neighbour->remainHealth(), 5.f);
    EXPECT_EQ(target->remainHealth(), 4.f);
}

TEST_F(ProjectileKindsTest, ATorchAtAHouseWithoutBurnPointsLeftStillLands) {
    // Health 10 keeps the house standing through all seven torches, so the last one meets a living
    // house with its six points used up: 10 - 7 = 3.
    House* house = MakeHouse("House", {0, 0, -12}, 10.f);
    Attacker* thrower = MakeThrower({0, 0, 0});
    for (int i = 0; i < 7; ++i) ThrowTorch(thrower, house);  // six points, seven torches
    EXPECT_EQ(house->remainHealth(), 3.f);
}

// Blast range and contact are tested together: the bomb has to ignore the friend it meets and
// burst on the ground.
TEST_F(ProjectileKindsTest, ABombHurtsEnemiesWithinItsRangeOnlyAndFliesPastFriends) {
    TestTroop* thrower = MakeDefender({0, 0, 0});
    // A friend on the landing spot: a blast on its head would leave the enemy at 4.9 out
    // of range (it stands 1.8 lower), so the enemy's hurt shows the bomb flew past.
    TestTroop* friendOnSpot = MakeDefender({10, 0, 0});
    // From the ground the enemies are 4.9 and 5.1 away, either side of the range of 5. From a
    // friend's head, 1.8 up, the nearer one would be about 5.22 away and go unhurt.
    TestTroop* near = MakeAttacker({10, 0, 4.9f});
    TestTroop* far = MakeAttacker({10, 0, -5.1f});
    Bomb* bomb = Take<Bomb>(kBomb);
    // The positions above only make sense for a range of 5, so a changed template stops the test
    // here instead of failing later with a puzzling health value.
    ASSERT_EQ(bomb->explosiveRange(), 5.f);
    bomb->SetupAndFire(thrower, &attack, glm::vec3(10, 0, 0), 5.f);
    ASSERT_EQ(bomb->state(), Projectile::State::Fly);
    ASSERT_TRUE(RunUntil([&] { return Pooled(bomb); }, 4.f));
    EXPECT_EQ(near->remainHealth(), kHealth - attack.damage());
    EXPECT_EQ(far->remainHealth(), kHealth);
    EXPECT_EQ(friendOnSpot->remainHealth(), kHealth);
    auto explosions = Events("explosion");
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0]["kind"], "Bomb");
    // The friend at the centre of the blast is not counted among the hits.
    EXPECT_EQ(explosions[0]["hits"], 1);
}

TEST_F(ProjectileKindsTest, ABombBlowsUpOnTheFirstEnemyItTouches) {
    TestTroop* thrower = MakeDefender({0, 0, 0});
    // On the line from the thrower to the aimed point and 1 short of it. It loses 10 once, not a
    // second time for being both touched and within the blast.
    TestTroop* enemyInWay = MakeAttacker({9, 0, 0});
    Bomb* bomb = Take<Bomb>(kBomb);
    bomb->SetupAndFire(thrower, &attack, glm::vec3(10, 0, 0), 5.f);
    ASSERT_TRUE(RunUntil([&] { return Pooled(bomb); }, 4.f));
    EXPECT_EQ(enemyInWay->remainHealth(), kHealth - attack.damage());
    EXPECT_EQ(thrower->remainHealth(), kHealth);
}
