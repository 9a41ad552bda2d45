// Troops reduced to what the scans read, and rays over boxes: each troop is a box on its
// side's layer, walls and roofs are boxes on the map layer.
#pragma once

#include <glm/glm.hpp>

#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace scantest {

// Holds a small world of troops and boxes and answers the ray queries a scan makes against it. Add
// stores a troop and puts it on its side's list; scans are given such a list and cast segments
// through FirstTroopHit or AnyHit, which pick boxes by layer bits. Both add to one ray counter,
// which tests reset and read to see how much work a scan did.
constexpr int kDefenderMask = 1 << 1;
constexpr int kAttackerMask = 1 << 2;
constexpr int kMapMask = 1 << 3;

struct FakeTroop {
    glm::vec3 pos{0.f};
    int layerMask = kDefenderMask;
    int hunters = 0;
    bool alive = true;
    bool boat = false;

    bool IsAlive() const { return alive; }
    glm::vec3 Position() const { return pos; }
    glm::vec3 ColliderHittable() const { return pos + glm::vec3(0.f, 2.f, 0.f); }
    int HunterCount() const { return hunters; }
    bool onBoat() const { return boat; }
};

struct Box {
    glm::vec3 min, max;
};

class BoxWorld {
public:
    FakeTroop* Add(glm::vec3 pos, int layerMask = kDefenderMask) {
        troops.push_back(FakeTroop{pos, layerMask});
        // This pointer goes into a side list, which works because push_back on a deque leaves
        // existing elements in place; a growing vector would move them.
        FakeTroop* t = &troops.back();
        (layerMask == kDefenderMask ? defenders : attackers).push_back(t);
        return t;
    }
    void Wall(glm::vec3 min, glm::vec3 max) { walls.push_back({min, max}); }

    // A troop's body: 0.8 wide, 2.5 tall, standing on its position.
    static Box Body(const FakeTroop& t) {
        return {t.pos - glm::vec3(0.4f, 0.f, 0.4f), t.pos + glm::vec3(0.4f, 2.5f, 0.4f)};
    }

    // Null stands both for a miss and for a wall met first. The comparison is strict, so a troop
    // entered at the same fraction as a wall does not replace it.
    const FakeTroop* FirstTroopHit(glm::vec3 from, glm::vec3 to, int mask) const {
        ++rays;
        float best = std::numeric_limits<float>::max();
        const FakeTroop* hit = nullptr;
        if (mask & kMapMask)
            for (const Box& w : walls)
                if (auto t = Enter(w, from, to); t && *t < best) {
                    best = *t;
                    hit = nullptr;
                }
        for (const FakeTroop& tr : troops)
            if ((mask & tr.layerMask) && tr.alive)
                if (auto t = Enter(Body(tr), from, to); t && *t < best) {
                    best = *t;
                    hit = &tr;
                }
        return hit;
    }
    bool AnyHit(glm::vec3 from, glm::vec3 to, int mask) const {
        ++rays;
        if (mask & kMapMask)
            for (const Box& w : walls)
                if (Enter(w, from, to)) return true;
        for (const FakeTroop& tr : troops)
            if ((mask & tr.layerMask) && Enter(Body(tr), from, to)) return true;
        return false;
    }

    std::deque<FakeTroop> troops;
    std::vector<FakeTroop*> defenders;
    std::vector<FakeTroop*> attackers;
    std::vector<Box> walls;
    mutable int rays = 0;

private:
    // Where the segment enters the box, as a fraction of its length (0 when it starts inside).
    static std::optional<float> Enter(const Box& b, glm::vec3 from, glm::vec3 to) {
        // Each axis narrows the stretch t0 to t1 that lies inside the box. Along x from 0 to 4, a
        // wall from 2 to 2.5 gives 0.5 to 0.625.
        const glm::vec3 d = to - from;
        float t0 = 0.f, t1 = 1.f;
        for (int i = 0; i < 3; ++i) {
            // Avoids dividing by almost zero: a parallel segment either misses the box or is not
            // limited by this axis.
            if (std::abs(d[i]) < 1e-9f) {
                if (from[i] < b.min[i] || from[i] > b.max[i]) return std::nullopt;
                continue;
            }
            float a = (b.min[i] - from[i]) / d[i];
            float c = (b.max[i] - from[i]) / d[i];
            if (a > c) std::swap(a, c);
            t0 = std::max(t0, a);
            t1 = std::min(t1, c);
            if (t0 > t1) return std::nullopt;
        }
        return t0;
    }
};

}  // namespace scantest
