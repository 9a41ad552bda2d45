// The tables that turn an animation group into a concrete animation: the types each
// group stands for and the animator state hash of every type (the hash of its name).
// Built once, on first use, and only read afterwards.
#pragma once

#include "troops/AnimIdentifiers.h"

#include <map>
#include <utility>
#include <vector>

class AnimHashHolder {
public:
    AnimHashHolder() { Setup(); }
    void Setup();

    // A uniformly drawn type of the group and its state hash. A value that is not a
    // group is a programming error (std::out_of_range).
    std::pair<int, AnimType> GetAnimHash(AnimGroup group) const;
    int HashOf(AnimType type) const { return anim2Hash.at(type); }

    std::map<AnimGroup, std::vector<AnimType>> animGroups;
    std::map<AnimType, int> anim2Hash;
};
