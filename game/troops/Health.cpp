#include "troops/Health.h"

#include <algorithm>

void Health::Setup(Troop* troop, const Key& key, float totalHealth) {
    _troop = troop;
    _troopKey = key;
    _totalHealth = totalHealth;
    _remainHealth = totalHealth;
    // A troop configured with no health would divide by zero; it has no share left.
    _totalHealth_1 = totalHealth > 0.f ? 1.f / totalHealth : 0.f;
}

void Health::ReduceHealth(const Key& key, float amount) {
    if (!_troopKey || *_troopKey != key) return;
    if (_remainHealth <= 0.f) return;
    _remainHealth = std::max(0.f, _remainHealth - amount);
}
