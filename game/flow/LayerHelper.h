// Physics layer names of the game and the masks its casts use. Setup names the game's
// layers in the physics layer table (scene files store the numbers) and resolves the
// masks once at start-up.
#pragma once

#include <string_view>

class LayerHelper {
public:
    static constexpr const char* defaultName = "Default";
    static constexpr const char* defenderName = "Defender";
    static constexpr const char* attackerName = "Attacker";
    static constexpr const char* mapName = "Map";
    static constexpr const char* homeStageName = "HomeStage";
    // Drawn only by the fog camera, which lays the fog over the battle view.
    static constexpr const char* fogName = "Fog";
    static constexpr int fogLayer = 12;
    // Arrows, axes, spears, torches, bombs and mines. Not Default: a troop's body is on
    // Default and never meets its hit volume, so nothing on Default can hit a troop.
    static constexpr const char* projectileName = "Projectile";
    // Where a projectile flies once a troop of a side has fired it: it passes through the
    // hit volumes of the shooter's own side, which no projectile ever hurts, so they are
    // never tested against it (a volley leaves through its own archers).
    static constexpr const char* attackerProjectileName = "AttackerProjectile";
    static constexpr const char* defenderProjectileName = "DefenderProjectile";

    static inline int defenderMask = 0;
    static inline int attackerMask = 0;
    static inline int mapMask = 0;
    static inline int mapDefaultMask = 0;
    static inline int defenderMapMask = 0;
    static inline int defenderMapDefaultMask = 0;
    static inline int attackerMapMask = 0;
    static inline int defaultMask = 0;
    static inline int mapLayer = -1;
    static inline int defenderLayer = -1;
    static inline int attackerLayer = -1;
    static inline int homeStageLayer = -1;
    static inline int projectileLayer = -1;
    static inline int attackerProjectileLayer = -1;
    static inline int defenderProjectileLayer = -1;

    static void Setup();
    // 1 shifted by the layer modulo 32 (layer numbers wrap).
    static int LayerToMask(int layer);
    // Names the game's layers in the physics layer table where they are not named yet.
    static void RegisterLayerNames();
    // The physics layer number of a name, -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // Mask with the bits of every named layer that exists.
    static int GetMask(std::initializer_list<std::string_view> names);
};
