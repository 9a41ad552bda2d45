// What a brain needs of the troop that owns it. The names and signatures are the troop's
// own, so a troop serves as the host by deriving from this and nothing more; tests host a
// brain without building a whole troop.
#pragma once

#include "config/Identifiers.h"
#include "troops/AnimIdentifiers.h"

#include <glm/glm.hpp>

#include <string>

class Key;
class Side;
class Team;
class TroopStatConfig;

namespace Battle::TroopFSM {

class BrainHost {
public:
    virtual ::Side* Side() const = 0;
    virtual ::Team* Team() const = 0;
    virtual const TroopStatConfig* Stat() const = 0;
    virtual glm::vec3 Position() const = 0;
    // The troop's name in the battle trace.
    virtual const std::string& traceName() const = 0;

    // Key-guarded requests; the troop ignores a foreign key.
    virtual void RequestChangeAnim(AnimGroup animGroup, const Key& key) = 0;
    virtual void RequestChangeMoveMethod(const Key& key, MoveMethod moveMethod) = 0;
    virtual void RequestMoveAgent(const Key& key, glm::vec3 destination, float stopRange) = 0;
    virtual void RequestStopAgent(const Key& key) = 0;

protected:
    ~BrainHost() = default;
};

}  // namespace Battle::TroopFSM
