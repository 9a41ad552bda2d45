// Uniform choice of one element, for the configuration's "one of these clips" lookups.
#pragma once

#include "engine/base/Log.h"

#include <vector>

// A uniform index in [0, count); -1 for count <= 0.
int RandomPickIndex(int count);

// One element drawn uniformly; null (with an error logged) for an empty list.
template <typename T>
const T* RandomPick(const std::vector<T>& list) {
    if (list.empty()) {
        tw::LogError("OvRandomElement fail because the list is empty!");
        return nullptr;
    }
    return &list[RandomPickIndex(static_cast<int>(list.size()))];
}
