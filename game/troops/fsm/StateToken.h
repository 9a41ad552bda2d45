// Proof that a callback belongs to one entry of one state of one brain. Callbacks outlive
// what started them (a tween, an animation clip, an agent's walk); the token lets them
// find out, without touching the brain, whether that entry is still the current one.
// Once the brain is gone (its troop went back to the pool) no token of it is current.
#pragma once

#include <cstdint>
#include <memory>

namespace Battle::TroopFSM {

class State;

// Shared by a brain and its tokens; dies with the brain.
struct BrainLife {
    const State* state = nullptr;  // the current state
    uint64_t entry = 0;            // the current entry, unique across all brains
};

class StateToken {
public:
    StateToken() = default;

    // The entry is still the brain's current one.
    bool IsCurrent() const {
        auto life = _life.lock();
        return life && _entry != 0 && life->entry == _entry;
    }

private:
    friend class Brain;
    StateToken(std::weak_ptr<const BrainLife> life, uint64_t entry)
        : _life(std::move(life)), _entry(entry) {}

    std::weak_ptr<const BrainLife> _life;
    uint64_t _entry = 0;
};

}  // namespace Battle::TroopFSM
