// From a hit collider to the game object behind it: the game's colliders sit on a
// child of the object that carries the game component. The troop, gather-area and
// house lookups are GetOnParent<Troop>, <GatherArea> and <House>.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/GameObject.h"

namespace tw {
class Collider;
}  // namespace tw

class ColliderHelper {
public:
    // The component T on the collider's parent object, or null.
    template <typename T>
    static T* GetOnParent(const tw::Collider* collider) {
        tw::GameObject* parent = ParentObject(collider);
        return parent ? parent->GetComponent<T>() : nullptr;
    }
    // Whether the collider's own object is the current island's sea.
    static bool IsSea(const tw::Collider* collider);

    static tw::GameObject* ParentObject(const tw::Collider* collider);
};
