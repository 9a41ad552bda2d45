// Small collection, vector and transform chores used across the game (the Ov… family).
#pragma once

#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace tw {
class Graphic;
}

// The vector on the ground plane (y = 0).
inline glm::vec3 OvGround(const glm::vec3& v) {
    return {v.x, 0.f, v.z};
}

// The point at arc length distance along a corner polyline (a navigation path's
// corners): the first corner for distance <= 0, the last one past the end.
glm::vec3 OvSampleDistance(const std::vector<glm::vec3>& corners, float distance);

// A uniformly chosen element; null (logged) for an empty list.
template <typename T>
const T* OvRandomElement(const std::vector<T>& list) {
    if (list.empty()) {
        tw::LogError("OvRandomElement fail because the list is empty!");
        return nullptr;
    }
    return &list[static_cast<size_t>(tw::Random::Range(0, static_cast<int>(list.size())))];
}

template <typename T>
std::vector<T> OvShallowClone(const std::vector<T>& list) {
    return list;
}

template <typename Container, typename T>
bool OvContains(const Container& array, const T& value) {
    return std::find(std::begin(array), std::end(array), value) != std::end(array);
}

// The enumeration values in ascending order.
template <tw::NamedEnum E>
std::vector<E> OvEnumValues() {
    std::vector<E> values;
    for (const auto& entry : tw::EnumInfo<E>::entries) values.push_back(entry.value);
    std::sort(values.begin(), values.end());
    return values;
}

// Position of the value in its enumeration's ascending value list; -1 when it is not a
// value of it (as for -1, "none").
template <tw::NamedEnum E>
int OvIndex(E e) {
    auto values = OvEnumValues<E>();
    auto it = std::find(values.begin(), values.end(), e);
    return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

template <typename T, size_t N>
void OvFill(std::array<T, N>& array, const T& value) {
    array.fill(value);
}
template <typename T>
void OvFill(std::vector<T>& array, const T& value) {
    std::fill(array.begin(), array.end(), value);
}
// Clears the list and fills it with length copies of value.
template <typename T>
std::vector<T>& OvFill(std::vector<T>& list, int length, const T& value) {
    list.assign(static_cast<size_t>(std::max(length, 0)), value);
    return list;
}

// Keeps the element's colour and replaces its alpha.
void OvSetAlpha(tw::Graphic& image, float newAlpha);

// World position and rotation, then the new parent (keeping the world placement).
void OvSetup(tw::Transform& transform, const glm::vec3& position, const glm::quat& rotation,
             tw::Transform* parent);

// For every value of E in ascending order, adds (value -> defaultValue) when missing.
struct NormalizeHelper {
    template <tw::NamedEnum E, typename Dict>
    static void NormalizeEnumInt(Dict& enumIntDict, int defaultValue) {
        for (E value : OvEnumValues<E>())
            if (!enumIntDict.ContainsKey(value)) enumIntDict.Add(value, defaultValue);
    }
};
