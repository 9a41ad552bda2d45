// Marks a template whose instances may be recycled through the pool manager, and
// remembers the pool an instance came from.
#pragma once

#include "engine/core/Component.h"
#include "util/Pool.h"

#include <memory>

namespace tw {
class GameObject;
class ObjectTemplate;
}  // namespace tw

namespace Orvel::Util {

class Poolable : public tw::Component {
public:
    using PoolType = Core::Utilities::ComponentPool<Poolable>;

    int initialPoolCapacity = 1;
    // The pool that made this instance; null for plain copies and after a reset.
    PoolType* pool = nullptr;

    // An instance of the template: from its pool when it is poolable and a pool manager
    // exists, otherwise a plain copy.
    static tw::GameObject* TryGetPoolable(tw::GameObject& prefab);
    static tw::GameObject* TryGetPoolable(const std::shared_ptr<tw::ObjectTemplate>& prefab);
    // Back to its pool when it came from one, otherwise destroyed.
    static void TryPool(tw::GameObject* gameObject);
    // Whether the template's root carries a Poolable.
    static bool TemplateIsPoolable(const tw::ObjectTemplate& prefab);

    void Repool();

    ~Poolable() override;
    void OnDestroy() override;
    void Serialize(tw::Archive& ar) override;
};

}  // namespace Orvel::Util
