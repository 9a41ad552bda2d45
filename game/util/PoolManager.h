// Keeps one pool per poolable template. Parked instances are inactive children of
// the manager's object; RequestReset forgets every pool and destroys what is parked
// (the game does it whenever it clears the home or a battle).
#pragma once

#include "util/Poolable.h"
#include "util/Singleton.h"

#include <map>
#include <memory>

namespace tw {
class ObjectTemplate;
}

namespace Orvel::Util {

class PoolManager : public Singleton<PoolManager> {
public:
    void Start() override;
    void OnDestroy() override;

    // An instance taken from the template's pool (made on first use).
    Poolable* GetPoolable(Poolable& poolablePrefab);
    Poolable* GetPoolable(const std::shared_ptr<tw::ObjectTemplate>& prefab);
    void ReturnPoolable(Poolable& poolable);
    // Parks a new copy under the manager.
    void Initialize(Poolable* poolable);
    void RequestReset();
    // RequestReset on the instance, when there is one.
    static void RequestResetIfAny();

    size_t poolCount() const { return m_Pools.size(); }

private:
    Poolable::PoolType* MakePool(const void* key, std::unique_ptr<Poolable::PoolType> pool);
    void ForgetPools();

    std::map<const void*, std::unique_ptr<Poolable::PoolType>> m_Pools;
    // Templates whose pools exist, kept loaded while their pool lives.
    std::map<const void*, std::shared_ptr<tw::ObjectTemplate>> m_Templates;
};

}  // namespace Orvel::Util
