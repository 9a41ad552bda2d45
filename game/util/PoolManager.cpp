/*
 * Hands out recycled instances of templates, keeping one pool per template in a map keyed by the
 * template's address. The first request for a template builds its pool and later ones reuse it;
 * each instance handed out carries a pointer to its pool, which is how it finds its way back. That
 * pointer is borrowed from the map, so it must be cleared before the pools are freed. A reset does
 * this first and then destroys the manager's children.
 */
#include "util/PoolManager.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace Orvel::Util {

void PoolManager::Start() {
    RequestReset();
}

void PoolManager::OnDestroy() {
    ForgetPools();
    Singleton<PoolManager>::OnDestroy();
}

Poolable::PoolType* PoolManager::MakePool(const void* key,
                                          std::unique_ptr<Poolable::PoolType> pool) {
    auto* raw = pool.get();
    m_Pools[key] = std::move(pool);
    // The raw pointer outlives the move: the map owns the pool through a unique_ptr, so later
    // insertions do not relocate it.
    return raw;
}

Poolable* PoolManager::GetPoolable(Poolable& poolablePrefab) {
    const void* key = &poolablePrefab;
    Poolable::PoolType* pool = nullptr;
    if (auto it = m_Pools.find(key); it != m_Pools.end()) {
        pool = it->second.get();
    } else {
        pool = MakePool(key, std::make_unique<Core::Utilities::AutoComponentPrefabPool<Poolable>>(
                                 &poolablePrefab, [this](Poolable* p) { Initialize(p); },
                                 Poolable::PoolType::Action{}, poolablePrefab.initialPoolCapacity));
        // Parked copies know their pool too, so one destroyed unused is forgotten.
        for (Poolable* p : pool->all()) p->pool = pool;
    }
    Poolable* item = pool->Get();
    // Set on every take as well as at creation, because ReturnPoolable refuses an instance without
    // it.
    item->pool = pool;
    return item;
}

Poolable* PoolManager::GetPoolable(const std::shared_ptr<tw::ObjectTemplate>& prefab) {
    if (!prefab) return nullptr;
    const void* key = prefab.get();
    Poolable::PoolType* pool = nullptr;
    if (auto it = m_Pools.find(key); it != m_Pools.end()) {
        pool = it->second.get();
    } else {
        // The key is a bare address; holding the template keeps that address from being reused by
        // another one while the pool exists.
        m_Templates[key] = prefab;
        std::shared_ptr<tw::ObjectTemplate> tmpl = prefab;
        auto factory = [this, tmpl]() -> Poolable* {
            tw::GameObject* copy = tw::Instantiate(*tmpl, &transform());
            Poolable* p = copy->GetComponent<Poolable>();
            if (!p) p = copy->AddComponent<Poolable>();
            Initialize(p);
            return p;
        };
        // The template's capacity is read from a first copy, which the pool keeps.
        auto made = std::make_unique<Poolable::PoolType>(factory, 1);
        // The pool starts with one copy, so a capacity of 5 grows it by 4, and a capacity of 1 or
        // less adds nothing.
        int extra = made->all().empty() ? 0 : made->all().front()->initialPoolCapacity - 1;
        if (extra > 0) made->Grow(extra);
        pool = MakePool(key, std::move(made));
        for (Poolable* p : pool->all()) p->pool = pool;
    }
    Poolable* item = pool->Get();
    item->pool = pool;
    return item;
}

void PoolManager::ReturnPoolable(Poolable& poolable) {
    // A reset nulls this pointer too, so an instance that was out at that time ends here if
    // returned directly.
    if (!poolable.pool) throw std::logic_error("Trying to return an item that came from no pool");
    poolable.pool->Return(&poolable);
}

void PoolManager::Initialize(Poolable* poolable) {
    poolable->transform().SetParent(&transform(), false);
}

void PoolManager::ForgetPools() {
    // Instances still out (in a scene) become plain objects: TryPool destroys them.
    for (auto& [key, pool] : m_Pools)
        for (Poolable* p : pool->all()) p->pool = nullptr;
    // Frees the pools, so the loop above has to run first.
    m_Pools.clear();
    m_Templates.clear();
}

void PoolManager::RequestReset() {
    // Must come before the destruction below, so that no child goes away still pointing at a pool.
    ForgetPools();
    // Outside a frame a destroy takes effect at once and leaves the list it came from.
    const std::vector<tw::Transform*> children = transform().children();
    for (tw::Transform* child : children) tw::GameObject::Destroy(&child->gameObject());
}

void PoolManager::RequestResetIfAny() {
    if (PoolManager* manager = Ins(); manager && !manager->isDestroying()) manager->RequestReset();
}

}  // namespace Orvel::Util

TW_COMPONENT_NAMED(Orvel::Util::PoolManager, "PoolManager")
