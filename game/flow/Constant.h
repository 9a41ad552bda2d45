// Game-wide constants every part reads.
#pragma once

#include "config/Identifiers.h"

#include <glm/glm.hpp>

struct Constant {
    static constexpr int maxCampaign = 2;
    // Commander included; sizes the formation anchor tables.
    static constexpr int maxTeamTroop = 18;
    // World units; a gather area's origin is its corner.
    static constexpr glm::vec3 areaSize{5.f, 0.f, 5.f};
    static constexpr glm::vec3 areaHalfSize{2.5f, 0.f, 2.5f};
    static constexpr int enumNone = kEnumNone;
    static constexpr int defenseTeamSlotInBattle = 4;

    // Game speed factors; effects multiply.
    struct Timescale {
        static constexpr float normal = 1.0f;
        static constexpr float select = 0.1f;
        static constexpr float pause = 0.0f;
        static constexpr float debugX2 = 2.0f;
    };

    struct Progress {
        static constexpr int maxClassLevel = 3;
        static constexpr int maxItemLevel = 3;
        static constexpr int maxSkillLevel = 3;
        static constexpr int maxEnergy = 3;
    };
};
