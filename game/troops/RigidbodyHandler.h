// Drives one troop's physics body while it is pushed: the knock-back impulse and
// noticing when the push is over. Owned by the troop, which calls OnUpdate every frame;
// every mutating call carries the troop's key and is ignored for any other.
#pragma once

#include "config/Key.h"
#include "troops/MoveOwner.h"

#include <glm/glm.hpp>

#include <optional>

namespace tw {
class Rigidbody;
}  // namespace tw

class RigidbodyHandler {
public:
    void Setup(MoveOwner* troop, tw::Rigidbody* rigidbody, const Key& troopKey);

    // extraAlpha: launch elevation in degrees (0 for a flat push).
    void TakeForce(const Key& key, glm::vec3 sourcePosition, float force, float extraAlpha);
    void SetRigidbodyActive(const Key& key, bool isActive);
    void OnUpdate(bool allowHeavyTask);

    // Whether a troop that came to rest at position after a push has to die: 2 or more
    // below sea level, out of health, or (when checkMesh) off the walkable ground.
    static bool DiesAtRest(glm::vec3 position, float seaLevel, float remainHealth, bool checkMesh);
    // Walkable ground lies within kOnMeshRadius across of position. Up and down the
    // test allows kOnMeshHeight: the mesh is built from voxels and floats a little above
    // the real ground (about 0.16 with the default cells), more than the radius itself.
    static bool IsOnWalkableGround(glm::vec3 position);
    static constexpr float kOnMeshRadius = 0.1f;
    static constexpr float kOnMeshHeight = 0.35f;
    // The impulse TakeForce applies for a troop at troopPosition.
    static glm::vec3 PushImpulse(glm::vec3 troopPosition, glm::vec3 sourcePosition, float force,
                                 float extraAlpha);

    bool isSimulating() const { return _isSimulating; }
    bool onBoat() const { return _onBoat; }
    float seaLevel() const { return _seaLevel; }

    MoveEvent onRigidbodyStop;

    // How long a body must lie still before it counts as asleep (game seconds).
    static constexpr float kRestSeconds = 0.5f;

private:
    bool RestsOnItsOwn();
    void EndPush();

    MoveOwner* _troop = nullptr;
    bool _setupOnce = false;
    tw::Rigidbody* _rigidbody = nullptr;
    std::optional<Key> _troopKey;
    float _seaLevel = 0.f;
    bool _isSimulating = false;
    bool _onBoat = false;
    bool _onBoatBudge = false;
    float _restSeconds = 0.f;
};
