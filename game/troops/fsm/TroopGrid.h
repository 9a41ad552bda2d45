// Where a troop list stands on the ground, so that a scan looks only at the troops near
// it instead of walking the whole list.
//
// TroopGrid buckets the positions of a list into square ground cells (x and z) and
// reports the list positions of the troops in the cells that meet a query square. It is
// a pre-filter only: the scans test every reported troop exactly, at its current
// position, as a walk over the whole list would, and sort the survivors by list
// position; a troop the grid does not report is one that cannot pass the distance test.
// For that the grid keeps a slack: each query square is widened by how far a troop may
// have gone since the positions were taken.
//
// TroopIndex ties a grid to one troop list (a side's troops): the list's owner says when
// the list changes, the grid is rebuilt on the first query of every frame and after each
// change, and scans find the index of the list they were handed with Find.
#pragma once

#include "engine/base/Time.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace Battle::TroopFSM {

template <typename T>
class TroopGrid {
public:
    // Cells are this wide unless the list is spread too far for a small table.
    static constexpr float kCellSize = 4.f;

    // Takes the current positions of the non-null troops of `troops`.
    void Build(std::span<T* const> troops, float slack) {
        _slack = std::max(0.f, slack);
        _size = troops.size();
        _everywhere.clear();
        _cellOf.assign(troops.size(), -1);
        glm::vec2 lo(0.f), hi(0.f);
        bool any = false;
        _xz.resize(troops.size());
        for (size_t i = 0; i < troops.size(); ++i) {
            if (!troops[i]) continue;
            const glm::vec3 p = troops[i]->Position();
            _xz[i] = {p.x, p.z};
            if (!std::isfinite(p.x) || !std::isfinite(p.z)) {
                _everywhere.push_back(static_cast<int>(i));
                continue;
            }
            lo = any ? glm::min(lo, _xz[i]) : _xz[i];
            hi = any ? glm::max(hi, _xz[i]) : _xz[i];
            any = true;
        }
        _origin = lo;
        _cell = kCellSize;
        // Never more than a few cells per troop, however far apart they stand.
        const double maxCells = 64.0 + 4.0 * static_cast<double>(troops.size());
        for (;;) {
            _nx = CellsAlong(hi.x - lo.x);
            _nz = CellsAlong(hi.y - lo.y);
            if (static_cast<double>(_nx) * _nz <= maxCells) break;
            _cell *= 2.f;
        }
        _start.assign(static_cast<size_t>(_nx) * _nz + 1, 0);
        for (size_t i = 0; i < troops.size(); ++i) {
            if (!troops[i] || !std::isfinite(_xz[i].x) || !std::isfinite(_xz[i].y)) continue;
            const int c = CellIndex(_xz[i]);
            _cellOf[i] = c;
            ++_start[c + 1];
        }
        for (size_t c = 1; c < _start.size(); ++c) _start[c] += _start[c - 1];
        _entries.resize(_start.back());
        _fill.assign(_start.begin(), _start.end() - 1);
        for (size_t i = 0; i < troops.size(); ++i)
            if (_cellOf[i] >= 0) _entries[_fill[_cellOf[i]]++] = static_cast<int>(i);
    }

    // The list size at the last build.
    size_t size() const { return _size; }
    float slack() const { return _slack; }

    // Calls f(list position) once for every troop whose built position lies in a cell
    // meeting the square of half-width `radius` + slack around `center` (x and z), and
    // for every troop whose built position was not finite. Returns false, calling
    // nothing, when the square itself is not finite: the caller then walks the list.
    template <typename F>
    bool ForEachNear(glm::vec3 center, float radius, F&& f) const {
        if (!std::isfinite(center.x) || !std::isfinite(center.z) || !std::isfinite(radius))
            return false;
        const float reach = std::max(0.f, radius) + _slack;
        if (!std::isfinite(reach)) return false;
        for (int i : _everywhere) f(i);
        if (_entries.empty()) return true;
        int x0, x1, z0, z1;
        if (!Span(center.x - reach - _origin.x, center.x + reach - _origin.x, _nx, x0, x1) ||
            !Span(center.z - reach - _origin.y, center.z + reach - _origin.y, _nz, z0, z1))
            return true;
        for (int x = x0; x <= x1; ++x) {
            const int row = x * _nz;
            const int* e = _entries.data() + _start[row + z0];
            const int* end = _entries.data() + _start[row + z1 + 1];
            for (; e != end; ++e) f(*e);
        }
        return true;
    }

private:
    int CellsAlong(float extent) const {
        return 1 + static_cast<int>(std::min(extent / _cell, 1.0e6f));
    }
    int CellIndex(glm::vec2 p) const {
        const float fx = std::clamp((p.x - _origin.x) / _cell, 0.f, static_cast<float>(_nx - 1));
        const float fz = std::clamp((p.y - _origin.y) / _cell, 0.f, static_cast<float>(_nz - 1));
        return static_cast<int>(fx) * _nz + static_cast<int>(fz);
    }
    // The cells [first, last] that the interval [a, b] (relative to the origin) meets.
    bool Span(float a, float b, int cells, int& first, int& last) const {
        const float fa = std::floor(a / _cell), fb = std::floor(b / _cell);
        if (fb < 0.f || fa > static_cast<float>(cells - 1)) return false;
        first = fa < 0.f ? 0 : static_cast<int>(fa);
        last = fb > static_cast<float>(cells - 1) ? cells - 1 : static_cast<int>(fb);
        return true;
    }

    float _slack = 0.f;
    float _cell = kCellSize;
    size_t _size = 0;
    glm::vec2 _origin{0.f};
    int _nx = 1, _nz = 1;
    std::vector<glm::vec2> _xz;
    std::vector<int> _cellOf;
    std::vector<int> _start;  // per cell, where its entries begin; one more at the end
    std::vector<int> _fill;
    std::vector<int> _entries;  // list positions, cell after cell, ascending in a cell
    std::vector<int> _everywhere;
};

template <typename T>
class TroopIndex {
public:
    // Fastest a troop moves (walking, charging, leaping, knocked back), metres per
    // second of game time; with kSlackBase it bounds how far a troop gets in the rest of
    // a frame after the grid was built, also one that steps out of a house at its door.
    static constexpr float kMaxTroopSpeed = 30.f;
    static constexpr float kSlackBase = 2.f;

    explicit TroopIndex(const std::vector<T*>& troops) : _troops(&troops) {
        Registry().push_back(this);
    }
    ~TroopIndex() { std::erase(Registry(), this); }
    TroopIndex(const TroopIndex&) = delete;
    TroopIndex& operator=(const TroopIndex&) = delete;

    // The owner added, removed or reordered troops.
    void MarkChanged() { _fresh = false; }

    // The grid of `troops` if they are a registered list, up to date; null otherwise.
    static const TroopGrid<T>* Find(std::span<T* const> troops) {
        if (troops.empty()) return nullptr;
        for (TroopIndex* index : Registry())
            if (index->_troops->data() == troops.data() && index->_troops->size() == troops.size())
                return &index->Current();
        return nullptr;
    }

    const TroopGrid<T>& Current() {
        const int64_t frame = tw::Time::frameCount();
        if (!_fresh || frame != _frame || _grid.size() != _troops->size()) {
            const float dt = std::max(0.f, tw::Time::deltaTime());
            _grid.Build(std::span<T* const>(_troops->data(), _troops->size()),
                        kSlackBase + kMaxTroopSpeed * dt);
            _frame = frame;
            _fresh = true;
        }
        return _grid;
    }

private:
    // Main thread only, like the scans.
    static std::vector<TroopIndex*>& Registry() {
        static std::vector<TroopIndex*> registry;
        return registry;
    }

    const std::vector<T*>* _troops;
    TroopGrid<T> _grid;
    int64_t _frame = 0;
    bool _fresh = false;
};

}  // namespace Battle::TroopFSM
