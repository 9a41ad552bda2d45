// Real raiders from the game's own templates and statistics: a booted game in battle, an
// island with a start area and a house, a deployed defence team and one launched wave per
// kind asked for. No navigation mesh: agents stand still, scripted walks and hops move.
#pragma once

#include "tests/game/battle/sides/SidesFixture.h"

#include "battle/House.h"
#include "flow/AssetLoader.h"
#include "flow/Wingman.h"
#include "troops/projectiles/Projectile.h"
#include "troops/projectiles/ProjectileTemplates.h"
#include "engine/physics/Collider.h"
#include "troops/Attacker.h"
#include "troops/Defender.h"
#include "troops/fsm/AttackerBrain.h"

#include <vector>

// Sides that know each other, as the battlefield's own do, so raiders find defenders.
template <typename S>
class LinkedSide : public S {
public:
    void Link(Side* opponent) { this->opponentSide = opponent; }
};

class RaidFixture : public SidesFixture {
protected:
    void PrepareLinkedSides(Island* isle) {
        auto a = std::make_unique<LinkedSide<AttackSide>>();
        auto d = std::make_unique<LinkedSide<DefenseSide>>();
        tw::Task<> ta = a->PrepareBattle(gm()->Battlefield(), isle);
        tw::Task<> td = d->PrepareBattle(gm()->Battlefield(), isle);
        ASSERT_TRUE(RunUntil([&] { return ta.IsCompleted() && td.IsCompleted(); }));
        ASSERT_TRUE(ta.IsSucceeded());
        ASSERT_TRUE(td.IsSucceeded());
        a->Link(d.get());
        d->Link(a.get());
        attack = std::move(a);
        defense = std::move(d);
        tw::Task<> projectiles =
            ProjectileTemplates::LoadAll(*gm()->Wingman()->assetLoader(), *gm()->Config());
        ASSERT_TRUE(RunUntil([&] { return projectiles.IsCompleted(); }));
    }

    // The island (one start area, one house at houseAt), both sides, the player's first
    // team deployed and the waves launched; the crews by wave.
    void Launch(std::vector<WaveConfig> waves, glm::vec3 houseAt = {20.f, 0.f, 20.f}) {
        house = MakeHouse(houseAt);
        std::vector<GatherArea*> areas{MakeArea("Start0", {0.f, 0.f, 0.f})};
        tw::GameObject* go = tw::World::Get().CreateObject("TestIsland");
        auto* wavesConfig = go->AddComponent<WavesConfig>();
        const int count = static_cast<int>(waves.size());
        wavesConfig->Waves() = std::move(waves);
        island = go->AddComponent<Island>();
        island->SetContent(areas, areas, {house}, nullptr, wavesConfig);
        island->PrepareBattle(nullptr);
        PrepareLinkedSides(island);
        Deploy(PlayerTeams(1));
        attack->StartBattle();
        ASSERT_FALSE(std::isnan(RunUntilLaunched(count)));
        ASSERT_EQ(static_cast<int>(attack->Teams().size()), count);
        ASSERT_FALSE(defense->Teams().empty());
    }

    // Flat walkable ground (top at y 0) around the island's middle, and the mesh built on
    // it with a battle's settings.
    void BuildGround(glm::vec3 center, float size) {
        tw::GameObject* go = tw::World::Get().CreateObject("Ground");
        go->SetLayer(10);
        go->transform().SetPosition(center - glm::vec3(0.f, 0.5f, 0.f));
        auto* box = go->AddComponent<tw::BoxCollider>();
        box->SetSize({size, 1.f, size});
        box->SetWalkable(true);
        std::string error;
        auto mesh = tw::NavMeshData::Build(tw::NavMeshGeometry::FromScene(),
                                           tw::NavMeshBuildSettings{}, &error);
        ASSERT_TRUE(mesh) << error;
        tw::NavMesh::SetCurrent(std::move(mesh));
    }

    Attacker* Raider(size_t wave, size_t i = 0) const {
        return dynamic_cast<Attacker*>(attack->Teams().at(wave)->troops().at(i));
    }
    // The members of the deployed team (its commander takes no damage while they live).
    std::vector<Defender*> Members() const {
        std::vector<Defender*> out;
        const Team* team = defense->Teams().at(0);
        for (size_t i = 0; i < team->troops().size(); ++i)
            if (static_cast<int>(i) != team->commanderIndex())
                out.push_back(dynamic_cast<Defender*>(team->troops()[i]));
        return out;
    }
    // Projectiles of the kind in flight (the pool keeps others ready).
    template <typename T>
    static std::vector<T*> Active() {
        std::vector<T*> all, out;
        tw::World::Get().FindObjectsOfType(all);
        for (T* p : all)
            if (p->state() == Projectile::State::Fly) out.push_back(p);
        return out;
    }
    static Battle::TroopFSM::AttackerBrain& BrainOf(Attacker* a) { return *a->attackerBrain(); }

    House* MakeHouse(glm::vec3 position) {
        nlohmann::ordered_json children = {
            {{"name", "Hitbox"},
             {"layer", 10},
             {"position", {0.0, 1.5, 0.0}},
             {"components", {{{"type", "BoxCollider"}, {"size", {4.0, 3.0, 4.0}}}}}},
            {{"id", "body"}, {"name", "BodyNormal"}},
            {{"id", "ruin"}, {"name", "BodyDestroyed"}, {"active", false}},
            {{"id", "door"},
             {"name", "Door"},
             {"position", {0.0, 0.5, 2.0}},
             {"components",
              {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {1.2, 1.0, 1.0}}}}}},
            {{"id", "label"}, {"name", "RecoverText"}, {"components", {{{"type", "TextLabel"}}}}},
            {{"name", "Burn0"}, {"position", {0.0, 3.5, 0.0}}},
        };
        nlohmann::ordered_json desc = {{"name", "House0"},
                                       {"position", {position.x, position.y, position.z}},
                                       {"components",
                                        {{{"type", "House"},
                                          {"_door", "door"},
                                          {"_recoverTxt", "label"},
                                          {"_bodyNormal", "body"},
                                          {"_bodyDestroyed", "ruin"},
                                          {"_coinReward", 10},
                                          {"_totalHealth", 5.0}}}},
                                       {"children", children}};
        std::vector<tw::SerialError> errors;
        tw::World::Get().SuspendActivation();
        tw::GameObject* go =
            tw::ObjectBuilder::Build(desc, "test", nullptr, tw::World::Get().activeScene(), errors);
        tw::World::Get().ResumeActivation(go);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        auto* h = go->GetComponent<House>();
        h->SetBurnPoints({&go->transform().Find("Burn0")->gameObject()});
        return h;
    }

    Island* island = nullptr;
    House* house = nullptr;
};
