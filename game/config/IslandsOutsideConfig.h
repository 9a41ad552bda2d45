// The campaign islands as the map and deploy screens see them before a scene loads.
#pragma once

#include "config/ConfigRef.h"
#include "config/Identifiers.h"
#include "config/IslandRewardConfig.h"

#include "engine/core/Archive.h"

#include <string>
#include <vector>

// One island's entry, with its id, display name, attacker kinds and first-win reward.
class IslandOutsideConfig {
public:
    IslandOutsideConfig() = default;
    // The strings and the list are taken by value and moved into place, so a caller that passes
    // temporaries pays for no copy.
    IslandOutsideConfig(std::string id, std::string name, std::vector<AttackerID> attackers,
                        IslandRewardConfig reward)
        : _id(std::move(id)),
          _name(std::move(name)),
          _attackers(std::move(attackers)),
          _reward(reward) {}

    const std::string& ID() const { return _id; }
    const std::string& Name() const { return _name; }
    const std::vector<AttackerID>& Attackers() const { return _attackers; }
    const IslandRewardConfig& Reward() const { return _reward; }

    void Serialize(tw::Archive& ar) {
        ar.Field("_id", _id);
        ar.Field("_name", _name);
        ar.Field("_attackers", _attackers);
        ar.Field("_reward", _reward);
    }

private:
    std::string _id;
    std::string _name;
    std::vector<AttackerID> _attackers;
    IslandRewardConfig _reward;
};

class IslandsOutsideConfig : public ConfigAsset {
public:
    const std::vector<IslandOutsideConfig>& Islands() const { return _islands; }
    // Writable access for building the list. Adding or removing entries can move them, which
    // leaves pointers obtained from GetIsland dangling.
    std::vector<IslandOutsideConfig>& Islands() { return _islands; }

    // The last entry with this id (exact comparison), or null.
    const IslandOutsideConfig* GetIsland(const std::string& id) const {
        // The loop does not stop at a match, so a later entry replaces an earlier one: with the
        // ids a, b, a the third entry is returned. The pointer refers into _islands and is not
        // owned by the caller.
        const IslandOutsideConfig* found = nullptr;
        for (auto& island : _islands)
            if (island.ID() == id) found = &island;
        return found;
    }

    void Serialize(tw::Archive& ar) { ar.Field("_islands", _islands); }

private:
    std::vector<IslandOutsideConfig> _islands;
};
