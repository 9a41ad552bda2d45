// A small island for the physics and navigation tests, benchmarks and the nav demo.
//
//   x:  -50 ....... -30 ........... 0 ........ 15 ......... 30 | cliff
//        beach       low terrace     mid          high           sea
//        y 1 -> -3   y = 1           y = 3        y = 5          y = 0 (sea level)
//
// The terraces span z from -20 to 20 and are joined by ramps 6 m wide at z in [-3, 3]:
// low -> mid from x = -10 to 0, mid -> high from x = 5 to 15. A 4 x 3 x 4 box stands on
// the low terrace at (-15, 1, 0). The sea is a trigger box on the Water layer whose top
// is at y = 0; the sea bed is at y = -10. The beach is a triangle mesh.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

#include <glm/glm.hpp>

namespace tw::testisland {

inline constexpr float kSeaLevel = 0.f;
inline constexpr float kLowY = 1.f, kMidY = 3.f, kHighY = 5.f;
inline constexpr int kDefault = 0, kWater = 4, kMap = 8, kDefender = 9, kAttacker = 10;
inline const glm::vec3 kObstacleCenter{-15.f, 2.5f, 0.f};
inline const glm::vec3 kObstacleSize{4.f, 3.f, 4.f};

inline void NameLayers() {
    Physics::SetLayerName(kDefault, "Default");
    Physics::SetLayerName(kWater, "Water");
    Physics::SetLayerName(kMap, "Map");
    Physics::SetLayerName(kDefender, "Defender");
    Physics::SetLayerName(kAttacker, "Attacker");
}

inline BoxCollider* AddBox(const char* name, glm::vec3 center, glm::vec3 size, int layer,
                           bool walkable, bool trigger = false) {
    GameObject* go = World::Get().CreateObject(name);
    go->SetLayer(layer);
    go->transform().SetPosition(center);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetWalkable(walkable);
    box->SetTrigger(trigger);
    return box;
}

inline MeshCollider* AddMesh(const char* name, std::vector<glm::vec3> v, std::vector<int> i,
                             int layer) {
    GameObject* go = World::Get().CreateObject(name);
    go->SetLayer(layer);
    auto* mesh = go->AddComponent<MeshCollider>();
    mesh->SetMesh(std::move(v), std::move(i));
    mesh->SetWalkable(true);
    return mesh;
}

// A quad from four corners given counter-clockwise seen from above (so it faces up).
inline MeshCollider* AddQuad(const char* name, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d,
                             int layer) {
    return AddMesh(name, {a, b, c, d}, {0, 1, 2, 0, 2, 3}, layer);
}

// Builds the island into the active scene (creating one if needed).
inline void Build() {
    NameLayers();
    World& w = World::Get();
    if (!w.activeScene()) w.SetActiveScene(w.CreateScene("TestIsland"));
    // Terraces reach down to the sea bed, so their outer faces are the cliff walls.
    AddBox("TerraceLow", {-15.f, -4.5f, 0.f}, {30.f, 11.f, 40.f}, kMap, true);
    AddBox("TerraceMid", {7.5f, -3.5f, 0.f}, {15.f, 13.f, 40.f}, kMap, true);
    AddBox("TerraceHigh", {22.5f, -2.5f, 0.f}, {15.f, 15.f, 40.f}, kMap, true);
    // Seen from above (+y), x to the right and z up the page: counter-clockwise is
    // (x0,z0) -> (x0,z1) -> (x1,z1) -> (x1,z0) with the cross product pointing up.
    AddQuad("RampLowMid", {-10.f, kLowY, -3.f}, {-10.f, kLowY, 3.f}, {0.f, kMidY, 3.f},
            {0.f, kMidY, -3.f}, kMap);
    AddQuad("RampMidHigh", {5.f, kMidY, -3.f}, {5.f, kMidY, 3.f}, {15.f, kHighY, 3.f},
            {15.f, kHighY, -3.f}, kMap);
    // The beach: a strip of terrain falling from the low terrace into the sea.
    {
        std::vector<glm::vec3> v;
        std::vector<int> idx;
        const int rows = 5;  // along x
        for (int r = 0; r <= rows; ++r) {
            float x = -30.f - 20.f * r / rows;
            float y = kLowY - 4.f * r / rows;
            v.push_back({x, y, -20.f});
            v.push_back({x, y, 20.f});
        }
        for (int r = 0; r < rows; ++r) {
            int a = 2 * r, b = a + 1, c = a + 3, d = a + 2;  // (x0,z-), (x0,z+), (x1,z+), (x1,z-)
            idx.insert(idx.end(), {a, d, c, a, c, b});
        }
        AddMesh("Beach", v, idx, kMap);
    }
    AddBox("SeaBed", {0.f, -10.5f, 0.f}, {200.f, 1.f, 200.f}, kMap, false);
    AddBox("Sea", {0.f, -5.f, 0.f}, {200.f, 10.f, 200.f}, kWater, false, true);
    AddBox("Obstacle", kObstacleCenter, kObstacleSize, kDefault, false);
}

}  // namespace tw::testisland
