// A troop's health: what it started with and what is left. Only the troop that owns it
// (its key) may lower it.
#pragma once

#include "config/Key.h"

#include <optional>

class Troop;

class Health {
public:
    void Setup(Troop* troop, const Key& key, float totalHealth);
    // Lowers the remaining health by amount while any is left, never below 0.
    void ReduceHealth(const Key& key, float amount);

    bool IsRunout() const { return _remainHealth <= 0.f; }
    float totalHealth() const { return _totalHealth; }
    float remainHealth() const { return _remainHealth; }
    // Share of health left, 0..1.
    float ratio() const { return _remainHealth * _totalHealth_1; }

private:
    Troop* _troop = nullptr;
    float _totalHealth = 1.f;
    float _remainHealth = 1.f;
    float _totalHealth_1 = 1.f;
    std::optional<Key> _troopKey;
};
