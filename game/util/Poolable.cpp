/*
 * Hands out instances of a template through the pool manager when the template carries this
 * component and a manager exists, and makes plain copies otherwise. The pool pointer on an
 * instance decides its way back: TryPool parks an instance that has one and destroys the rest. On
 * destruction the instance takes itself off its pool's list.
 */
#include "util/Poolable.h"

#include "engine/core/Archive.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "util/PoolManager.h"

namespace Orvel::Util {

void Poolable::Serialize(tw::Archive& ar) {
    ar.Field("initialPoolCapacity", initialPoolCapacity);
}

// Looks in the template's JSON description, so no instance has to be built just to find out. A
// missing or non-array component list counts as not poolable.
bool Poolable::TemplateIsPoolable(const tw::ObjectTemplate& prefab) {
    const tw::Json& desc = prefab.description();
    auto it = desc.find("components");
    if (it == desc.end() || !it->is_array()) return false;
    for (const tw::Json& c : *it)
        if (c.is_object() && c.value("type", std::string()) == "Poolable") return true;
    return false;
}

tw::GameObject* Poolable::TryGetPoolable(tw::GameObject& prefab) {
    Poolable* poolable = prefab.GetComponent<Poolable>();
    if (poolable && PoolManager::instanceExists())
        return &PoolManager::Ins()->GetPoolable(*poolable)->gameObject();
    return tw::Instantiate(prefab);
}

tw::GameObject* Poolable::TryGetPoolable(const std::shared_ptr<tw::ObjectTemplate>& prefab) {
    if (!prefab) return nullptr;
    if (TemplateIsPoolable(*prefab) && PoolManager::instanceExists())
        if (Poolable* p = PoolManager::Ins()->GetPoolable(prefab)) return &p->gameObject();
    return tw::Instantiate(*prefab);
}

void Poolable::TryPool(tw::GameObject* gameObject) {
    if (!gameObject) return;
    Poolable* poolable = gameObject->GetComponent<Poolable>();
    if (poolable && poolable->pool && PoolManager::instanceExists()) {
        poolable->Repool();
        return;
    }
    tw::GameObject::Destroy(gameObject);
}

void Poolable::Repool() {
    PoolManager* manager = PoolManager::Ins();
    if (!manager || !pool) {
        tw::GameObject::Destroy(&gameObject());
        return;
    }
    transform().SetParent(&manager->transform(), false);
    manager->ReturnPoolable(*this);
}

// An instance destroyed outside its pool must not stay listed there. The destructor
// covers instances that never woke (parked before their object was first active).
void Poolable::OnDestroy() {
    if (pool) pool->Forget(this);
    // Cleared so that the destructor, which runs after this, does not call Forget a second time.
    pool = nullptr;
}

Poolable::~Poolable() {
    if (pool) pool->Forget(this);
}

}  // namespace Orvel::Util

TW_COMPONENT_NAMED(Orvel::Util::Poolable, "Poolable")
