// The two ways a troop picks an enemy from the opposing side's troop list: the nearest
// one it can reach, or the least hunted one it has a clear shot at. One pass over the
// list with the cheap tests (alive, distance, height, boat), then rays only for the
// survivors, best first, until one passes; the answer is the one a plain walk in list
// order would keep (ties go to the earlier troop), for far fewer rays.
//
// When the list has a TroopIndex (a side's troops do), the pass covers only the troops
// its grid reports near the scan's point, a superset of those within range; the cheap
// tests, the order of the survivors (by key, then list position) and so the rays and
// the answer are the same as over the whole list.
//
// A candidate offers IsAlive, Position, ColliderHittable, HunterCount and onBoat, as a
// troop does. The rays object answers FirstTroopHit(from, to, mask) (the troop whose
// collider the segment meets first, or null) and AnyHit(from, to, mask).
#pragma once

#include "troops/fsm/FireLine.h"
#include "troops/fsm/TroopGrid.h"
#include "util/GeoUtil.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <concepts>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Battle::TroopFSM {

template <typename T>
concept ScanCandidate = requires(const T& t) {
    { t.IsAlive() } -> std::convertible_to<bool>;
    { t.Position() } -> std::convertible_to<glm::vec3>;
    { t.ColliderHittable() } -> std::convertible_to<glm::vec3>;
    { t.HunterCount() } -> std::convertible_to<int>;
    { t.onBoat() } -> std::convertible_to<bool>;
};

template <typename R, typename T>
concept ScanRays = requires(const R& r, glm::vec3 a, int mask) {
    { r.FirstTroopHit(a, a, mask) } -> std::convertible_to<const T*>;
    { r.AnyHit(a, a, mask) } -> std::convertible_to<bool>;
};

struct ReachQuery {
    glm::vec3 source{0.f};   // distances and heights are taken from here
    glm::vec3 rayFrom{0.f};  // the reach ray starts here, toward the candidate's hittable point
    float range = 0.f;
    std::optional<float> maxHeightDifference;  // none: any height
    bool includeOnBoat = true;
    int rayMask = 0;
};

struct FireQuery {
    glm::vec3 origin{0.f};
    float range = 0.f;
    // Bounds of origin height minus candidate height, inclusive; none: any.
    std::optional<glm::vec2> heightWindow;
    int mapMask = 0;
};

template <ScanCandidate T>
class TargetScan {
public:
    // Nearest candidate (squared distance from the source) in range and height whose
    // reach ray meets that candidate first.
    template <ScanRays<T> Rays>
    static T* NearestReachable(std::span<T* const> candidates, const ReachQuery& q,
                               const Rays& rays) {
        auto& order = Scratch<float>();
        order.clear();
        ForEachCandidate(candidates, q.source, q.range, [&](int i) {
            const T* c = candidates[i];
            if (!c || !c->IsAlive()) return;
            if (!q.includeOnBoat && c->onBoat()) return;
            const glm::vec3 p = c->Position();
            if (Orvel::Util::GeoUtil::DistanceCompare(q.source, p, q.range) > 0) return;
            if (q.maxHeightDifference && std::abs(p.y - q.source.y) > *q.maxHeightDifference)
                return;
            const glm::vec3 d = p - q.source;
            order.emplace_back(glm::dot(d, d), i);
        });
        std::sort(order.begin(), order.end());
        for (const auto& [key, i] : order) {
            T* c = candidates[i];
            if (rays.FirstTroopHit(q.rayFrom, c->ColliderHittable(), q.rayMask) == c) return c;
        }
        return nullptr;
    }

    // Candidate in range (and height window) with the fewest hunters whose lobbed line
    // of fire is clear of the map.
    template <ScanRays<T> Rays>
    static T* LeastHuntedInLine(std::span<T* const> candidates, const FireQuery& q,
                                const Rays& rays) {
        auto& order = Scratch<int>();
        order.clear();
        ForEachCandidate(candidates, q.origin, q.range, [&](int i) {
            const T* c = candidates[i];
            if (!c || !c->IsAlive()) return;
            const glm::vec3 p = c->Position();
            if (Orvel::Util::GeoUtil::DistanceCompare(q.origin, p, q.range) > 0) return;
            if (q.heightWindow) {
                const float dy = q.origin.y - p.y;
                if (dy < q.heightWindow->x || dy > q.heightWindow->y) return;
            }
            order.emplace_back(static_cast<int>(c->HunterCount()), i);
        });
        std::sort(order.begin(), order.end());
        for (const auto& [key, i] : order) {
            T* c = candidates[i];
            const auto [middle, end] = FireLine::CalculateFakeMiddleEnd(q.origin, c->Position());
            if (!rays.AnyHit(q.origin, middle, q.mapMask) && !rays.AnyHit(middle, end, q.mapMask))
                return c;
        }
        return nullptr;
    }

    // Calls test(list position) for every candidate that may lie within `range` of
    // `center`: those the list's grid reports, or the whole list when it has none.
    template <typename F>
    static void ForEachCandidate(std::span<T* const> candidates, glm::vec3 center, float range,
                                 F&& test) {
        if (const TroopGrid<T>* grid = TroopIndex<T>::Find(candidates);
            grid && grid->ForEachNear(center, range, test))
            return;
        for (int i = 0; i < static_cast<int>(candidates.size()); ++i) test(i);
    }

private:
    // Reused between scans (main thread only); a scan never runs inside another.
    template <typename K>
    static std::vector<std::pair<K, int>>& Scratch() {
        static std::vector<std::pair<K, int>> order;
        return order;
    }
};

}  // namespace Battle::TroopFSM
