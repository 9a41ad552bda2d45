// A fresh world with the game's physics layers, the formation tables and a captured
// battle trace, and builders for the island pieces (gather areas, houses) described the
// way island scenes describe them.
#pragma once

#include "battle/GatherArea.h"
#include "battle/GatherAreaAnchor.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/sides/DefenseTeam.h"
#include "config/TroopStatConfig.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "flow/BattleTrace.h"
#include "flow/LayerHelper.h"
#include "troops/DefenderCommander.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// A commander with statistics of its own (a real one takes them from its team's).
class StatCommander : public DefenderCommander {
public:
    // The recover time goes into the statistics before SetupDefender receives their address, so
    // the commander is set up with the value already in place.
    void SetupWith(DefenseTeam* team, float recoverTime) {
        _ownStat.CommanderExtraStat().SetRecoverTime(recoverTime);
        SetupDefender(team, DefenderID::Commander, &_ownStat);
    }

private:
    // A member, so the pointer passed to SetupDefender stays valid as long as the commander
    // itself.
    TroopStatConfig _ownStat;
};

// World, scheduler, tweens, clock, physics layers and trace are global, so they are reset both
// before and after a test; otherwise one test's fades or time scale would leak into the next.
class IslandFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    // Old state is cleared first and then built up: the layers are reset before LayerHelper sets
    // them, and the scene is created after the world was cleared, since clearing would remove it.
    void SetUp() override {
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        tw::TweenManager::KillAll();
        tw::Time::Reset();
        tw::Physics::ResetLayers();
        LayerHelper::Setup();
        GatherAreaAnchor::Setup();
        // A fixed seed makes random choices, such as the order of burn points, the same on each
        // run.
        tw::Random::Seed(1234);
        BattleTrace::Capture();
        scene = tw::World::Get().CreateScene("IslandTest");
        tw::World::Get().SetActiveScene(scene);
    }
    void TearDown() override {
        BattleTrace::Close();
        // Tweens and the world go before the scheduler, clock and layers are reset, so no fade is
        // left to act on a removed object.
        tw::TweenManager::KillAll();
        tw::World::Get().Clear();
        tw::TaskScheduler::Clear();
        tw::Time::Reset();
        tw::Physics::ResetLayers();
    }

    static void RunFrames(int n) {
        // Each step advances the world by 1/60 s of real time; game time follows the current time
        // scale.
        for (int i = 0; i < n; ++i) tw::World::Get().Frame(kFrame);
    }
    // Frames of 1/60 s real time until `seconds` of real time have passed.
    static void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds * 60.f + 0.5f)); }

    tw::GameObject* Build(const nlohmann::ordered_json& desc) {
        std::vector<tw::SerialError> errors;
        // Activation waits until the whole tree is built, so a component does not wake up before
        // the children it refers to by id exist.
        tw::World::Get().SuspendActivation();
        tw::GameObject* go = tw::ObjectBuilder::Build(desc, "test", nullptr, scene, errors);
        tw::World::Get().ResumeActivation(go);
        // Reports each description error as a test failure but does not stop, so the object is
        // still returned to the caller.
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        return go;
    }

    // An area at its corner `position`; its square (drawn and tappable) on a child.
    GatherArea* MakeArea(const std::string& name, glm::vec3 position,
                         glm::vec3 arrow = {0.f, 0.f, 1.f}) {
        // `_renderer` names the child by its id, "square", and not by its name. The child sits at
        // (2.5, 0, 2.5) because a 5 by 5 square is placed by its middle, which makes the area's
        // own position its corner. Its layer must be one that the map's tap mask includes.
        nlohmann::ordered_json desc = {
            {"name", name},
            {"position", {position.x, position.y, position.z}},
            {"components",
             {{{"type", "GatherArea"},
               {"_arrow", {arrow.x, arrow.y, arrow.z}},
               {"_renderer", "square"}}}},
            {"children",
             {{{"id", "square"},
               {"name", "Square"},
               {"layer", 10},
               {"position", {2.5, 0.0, 2.5}},
               {"components",
                {{{"type", "MeshRenderer"}, {"mesh", "plane"}},
                 {{"type", "BoxCollider"}, {"size", {5.0, 0.1, 5.0}}}}}}}}};
        return Build(desc)->GetComponent<GatherArea>();
    }

    // A 4 x 3 x 4 house standing on `position`, its door in front (+z), burn points on the roof.
    House* MakeHouse(const std::string& name, glm::vec3 position, int coins = 10,
                     float health = 5.f, int burnPoints = 6) {
        // Kept apart from the house's description because burn points are appended below. The ids
        // are what the House fields refer to, while the names are what tests pass to Find, so
        // changing either breaks a different user. The hitbox has the size of the walls and is
        // raised by 1.5 to stand on the ground; the ruin starts switched off.
        nlohmann::ordered_json children = {
            {{"name", "Hitbox"},
             {"layer", 10},
             {"position", {0.0, 1.5, 0.0}},
             {"components", {{{"type", "BoxCollider"}, {"size", {4.0, 3.0, 4.0}}}}}},
            {{"id", "body"},
             {"name", "BodyNormal"},
             {"children",
              {{{"name", "Walls"},
                {"position", {0.0, 1.5, 0.0}},
                {"scale", {4.0, 3.0, 4.0}},
                {"components", {{{"type", "MeshRenderer"}, {"mesh", "box"}}}}},
               {{"name", "Roof"},
                {"position", {0.0, 3.25, 0.0}},
                {"scale", {4.0, 0.5, 4.0}},
                {"components",
                 {{{"type", "MeshRenderer"},
                   {"mesh", "box"},
                   {"color", {0.6, 0.2, 0.1, 1.0}}}}}}}}},
            {{"id", "ruin"}, {"name", "BodyDestroyed"}, {"active", false}},
            {{"id", "door"},
             {"name", "Door"},
             {"position", {0.0, 0.5, 2.0}},
             {"components",
              {{{"type", "BoxCollider"},
                {"isTrigger", true},
                {"center", {0.0, 0.0, 0.5}},
                {"size", {1.2, 1.0, 1.0}}}}}},
            {{"id", "label"},
             {"name", "RecoverText"},
             {"position", {0.0, 4.0, 0.0}},
             {"components", {{{"type", "TextLabel"}}}}},
        };
        // The points lie in a row on top of the roof, at height 3.5: the default six run from x =
        // -1.5 to 1.5. A seventh would be at 2.1, beyond the roof's edge at 2.
        for (int i = 0; i < burnPoints; ++i) {
            children.push_back(
                {{"name", "Burn" + std::to_string(i)}, {"position", {-1.5 + 0.6 * i, 3.5, 0.0}}});
        }
        // `_door`, `_recoverTxt`, `_bodyNormal` and `_bodyDestroyed` must match the ids given to
        // the children above.
        nlohmann::ordered_json desc = {{"name", name},
                                       {"position", {position.x, position.y, position.z}},
                                       {"components",
                                        {{{"type", "House"},
                                          {"_door", "door"},
                                          {"_recoverTxt", "label"},
                                          {"_bodyNormal", "body"},
                                          {"_bodyDestroyed", "ruin"},
                                          {"_coinReward", coins},
                                          {"_totalHealth", health}}}},
                                       {"children", children}};
        tw::GameObject* go = Build(desc);
        // Object lists are covered by the island scene test; here the points are handed over.
        std::vector<tw::GameObject*> points;
        // Finds the points by the names given above, so both loops have to use the same prefix and
        // count.
        for (int i = 0; i < burnPoints; ++i)
            points.push_back(&go->transform().Find("Burn" + std::to_string(i))->gameObject());
        House* house = go->GetComponent<House>();
        // Has to happen before the island prepares the battle, which is when the house offers its
        // points anew.
        house->SetBurnPoints(points);
        return house;
    }

    // Sets the content but does not prepare the battle; the caller does that with PrepareBattle
    // before using areas or houses. The parts these tests do not need are passed as empty or null.
    Island* MakeIsland(std::vector<GatherArea*> areas, std::vector<House*> houses) {
        tw::GameObject* go = tw::World::Get().CreateObject("Island");
        auto* island = go->AddComponent<Island>();
        island->SetContent(areas, {}, std::move(houses), nullptr, nullptr);
        return island;
    }

    // The commander keeps to `team` by address, so the team must live at least as long as the
    // commander does in the world.
    StatCommander* MakeCommander(DefenseTeam& team, float recoverTime) {
        auto* c = tw::World::Get().CreateObject("Commander")->AddComponent<StatCommander>();
        c->SetupWith(&team, recoverTime);
        return c;
    }

    // Trace lines of one event.
    static std::vector<nlohmann::json> Events(const std::string& ev) {
        std::vector<nlohmann::json> out;
        for (const std::string& line : BattleTrace::Lines()) {
            auto j = nlohmann::json::parse(line);
            // A line without "ev" reads as an empty string and is skipped, whereas a line that is
            // not valid JSON makes parse throw and fails the test.
            if (j.value("ev", "") == ev) out.push_back(j);
        }
        return out;
    }

    // Build places its objects here. A test that clears the world midway must assign a new scene,
    // because the old one is gone with it.
    tw::Scene* scene = nullptr;
};
