// An island's attack waves, in launch order, and its first-win reward. A component of
// the island scene.
#pragma once

#include "config/Identifiers.h"
#include "config/IslandRewardConfig.h"

#include "engine/core/Archive.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <vector>

// One boat: one attacker kind, 1 to 12 troops.
class WaveConfig {
public:
    // Both bounds accompany quantity into the archive in Serialize; Set stores its count as given,
    // so its callers keep to this range themselves.
    static constexpr int kMinQuantity = 1;
    static constexpr int kMaxQuantity = 12;

    bool IsFinal() const { return isFinal; }
    float Delay() const { return delay; }  // seconds after the previous wave's launch
    AttackerID AttackerId() const { return attackerId; }
    int Quantity() const { return quantity; }
    float BoatSpeed() const { return boatSpeed; }  // distance per second
    glm::vec3 DepartureLocation() const { return departureLocation; }
    glm::vec3 DockingLocation() const { return dockingLocation; }
    float WaitOtherTeam() const { return waitOtherTeam; }  // seconds

    // Changes four values only. Boat speed, both locations and waitOtherTeam keep what they had,
    // whether a default or a loaded value.
    void Set(bool final, float delaySeconds, AttackerID kind, int count) {
        isFinal = final;
        delay = delaySeconds;
        attackerId = kind;
        quantity = count;
    }

    // The quoted names identify the values to the archive, so they are part of the stored format
    // and don't follow a rename of the C++ member.
    void Serialize(tw::Archive& ar) {
        ar.Field("isFinal", isFinal);
        ar.Field("delay", delay, 0.f, 3600.f);
        ar.Field("attackerId", attackerId);
        ar.Field("quantity", quantity, kMinQuantity, kMaxQuantity);
        ar.Field("boatSpeed", boatSpeed, 0.f, 1000.f);
        ar.Field("departureLocation", departureLocation);
        ar.Field("dockingLocation", dockingLocation);
        ar.Field("waitOtherTeam", waitOtherTeam, 0.f, 3600.f);
    }

private:
    // A wave left at its defaults is six Militia sailing from (30, 0, 30) to (19, 0, 19): about
    // 15.6 in a straight line, so roughly 1.6 seconds at speed 10.
    bool isFinal = false;
    float delay = 1;
    AttackerID attackerId = AttackerID::Militia;
    int quantity = 6;
    float boatSpeed = 10;
    glm::vec3 departureLocation{30, 0, 30};
    glm::vec3 dockingLocation{19, 0, 19};
    float waitOtherTeam = 0;
};

class WavesConfig : public tw::Component {
public:
    const std::vector<WaveConfig>& Waves() const { return waveConfigs; }
    // For editing in place. Position in the vector is the launch order, and adding or removing
    // waves can invalidate references to the others.
    std::vector<WaveConfig>& Waves() { return waveConfigs; }
    const IslandRewardConfig& Reward() const { return _reward; }
    void SetReward(const IslandRewardConfig& reward) { _reward = reward; }

    void Serialize(tw::Archive& ar) override {
        ar.Field("_reward", _reward);
        ar.Field("waveConfigs", waveConfigs);
    }

private:
    IslandRewardConfig _reward;
    std::vector<WaveConfig> waveConfigs;
};
