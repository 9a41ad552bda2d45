/*
 * Names the physics layers and turns names into layer numbers and bit masks. Setup registers the
 * names first and then stores each mask and number, so it has to run before those are read, and a
 * name changed later is not picked up.
 */
#include "flow/LayerHelper.h"

#include "engine/physics/Physics.h"

#include <array>
#include <string>
#include <cstdint>
#include <utility>

namespace {
// The project's layers. Scene and template files store these numbers, so they never change.
constexpr std::array<std::pair<std::string_view, int>, 9> kLayers{{
    {"Default", 0},
    {"Defender", 8},
    {"Attacker", 9},
    {"Map", 10},
    {"HomeStage", 11},
    {"Fog", 12},
    {"Projectile", 13},
    {"AttackerProjectile", 14},
    {"DefenderProjectile", 15},
}};
}  // namespace

int LayerHelper::NameToLayer(std::string_view name) {
    return tw::Physics::NameToLayer(name);
}

void LayerHelper::RegisterLayerNames() {
    // A name physics already knows keeps its number, so a second call changes nothing.
    for (auto& [name, layer] : kLayers)
        if (tw::Physics::NameToLayer(name) < 0) tw::Physics::SetLayerName(layer, std::string(name));
}

int LayerHelper::LayerToMask(int layer) {
    // The remainder of a negative layer stays negative; wrap it into 0..31 as well.
    int bit = ((layer % 32) + 32) % 32;
    // Layer 40 wraps to bit 8, which gives 256, and -1 to bit 31. The shift is unsigned because
    // bit 31 is the sign bit of an int.
    return static_cast<int>(static_cast<uint32_t>(1) << bit);
}

int LayerHelper::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names) {
        int layer = NameToLayer(n);
        // An unknown name is left out; its negative number would otherwise wrap to a real bit.
        // Layers 8 and 10 together give 256 + 1024 = 1280.
        if (layer >= 0) mask |= LayerToMask(layer);
    }
    return mask;
}

void LayerHelper::Setup() {
    RegisterLayerNames();
    defenderMask = GetMask({defenderName});
    attackerMask = GetMask({attackerName});
    mapMask = GetMask({mapName});
    mapDefaultMask = GetMask({mapName, defaultName});
    defenderMapMask = GetMask({defenderName, mapName});
    defenderMapDefaultMask = GetMask({defenderName, mapName, defaultName});
    attackerMapMask = GetMask({attackerName, mapName});
    defaultMask = GetMask({defaultName});
    mapLayer = NameToLayer(mapName);
    defenderLayer = NameToLayer(defenderName);
    attackerLayer = NameToLayer(attackerName);
    homeStageLayer = NameToLayer(homeStageName);
    projectileLayer = NameToLayer(projectileName);
    attackerProjectileLayer = NameToLayer(attackerProjectileName);
    defenderProjectileLayer = NameToLayer(defenderProjectileName);
}
