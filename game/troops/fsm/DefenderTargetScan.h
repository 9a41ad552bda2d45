// A defender's choice of an attacker to fight. Sources may be a point other than the
// defender (the centre of its gather area), so a team guards its area, not its feet.
#pragma once

#include "config/TroopExtraAI.h"
#include "troops/fsm/TargetScan.h"

#include <fmt/format.h>
#include <glm/glm.hpp>

#include <span>
#include <stdexcept>

namespace Battle::TroopFSM {

// The scanning defender as the scans see it.
template <typename T>
struct DefenderScanView {
    std::span<T* const> opponents;  // the opposing side's troops, in list order
    glm::vec3 position{0.f};
    glm::vec3 hittable{0.f};  // its ColliderHittable
    glm::vec3 leftHand{0.f};  // where its shots start
    int enemyMapMask = 0;
    int mapMask = 0;
    ScanType scanType = ScanType::Melee;
};

template <ScanCandidate T, ScanRays<T> Rays>
class DefenderTargetScan {
public:
    static constexpr float kMeleeHeightLimit = 4.f;

    explicit DefenderTargetScan(const Rays& rays) : _rays(&rays) {}

    // The zero vector as customSource stands for the defender's own point.
    static bool IsOwnSource(glm::vec3 customSource) {
        return glm::dot(customSource, customSource) < 1e-10f;
    }

    T* ScanTarget(const DefenderScanView<T>& v, float range, glm::vec3 customSource,
                  bool meleeScanOnBoat) const {
        switch (v.scanType) {
            case ScanType::Range:
                return RangeScanTarget(v, range, customSource);
            case ScanType::Melee:
                return MeleeScanTarget(v, range, customSource, meleeScanOnBoat);
            default:
                break;
        }
        throw std::logic_error(fmt::format("Not implement for {0}", v.scanType));
    }

    T* MeleeScanTarget(const DefenderScanView<T>& v, float range, glm::vec3 customSource,
                       bool includeOnBoat) const {
        const glm::vec3 source = IsOwnSource(customSource) ? v.position : customSource;
        return TargetScan<T>::NearestReachable(
            v.opponents,
            {source, v.hittable, range, kMeleeHeightLimit, includeOnBoat, v.enemyMapMask}, *_rays);
    }

    // Attackers on boats are fair game for shots.
    T* RangeScanTarget(const DefenderScanView<T>& v, float range, glm::vec3 customSource) const {
        const glm::vec3 origin = IsOwnSource(customSource) ? v.leftHand : customSource;
        return TargetScan<T>::LeastHuntedInLine(v.opponents,
                                                {origin, range, std::nullopt, v.mapMask}, *_rays);
    }

private:
    const Rays* _rays;
};

}  // namespace Battle::TroopFSM
