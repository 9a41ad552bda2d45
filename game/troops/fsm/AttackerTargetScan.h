// An attacker's choice of a defender to fight, and of when to cast its class skill.
// The raider fills a view of itself for each scan and runs the four scans through one of
// these. The brain's own entry point (AttackerBrain::ScanSkillOrNormal) keeps the skill
// budget for the battle and gives the decision to the skill only once the skill has
// really started; ScanSkillOrNormal here is the bare choice, without starting anything.
#pragma once

#include "config/SkillExtraConfig.h"
#include "config/TroopExtraAI.h"
#include "troops/fsm/SkillCastBudget.h"
#include "troops/fsm/TargetScan.h"

#include <fmt/format.h>
#include <glm/glm.hpp>

#include <span>
#include <stdexcept>

namespace Battle::TroopFSM {

// The scanning attacker as the scans see it.
template <typename T>
struct AttackerScanView {
    std::span<T* const> opponents;  // the opposing side's troops, in list order
    glm::vec3 position{0.f};
    glm::vec3 hittable{0.f};  // its ColliderHittable
    glm::vec3 leftHand{0.f};  // where its shots start
    bool onBoat = false;
    int enemyMask = 0;
    int enemyMapMask = 0;
    int mapMask = 0;
    ScanType scanType = ScanType::Melee;
    const SkillExtraConfig* skill = nullptr;  // none for kinds without a class skill
    bool allHousesDestroyed = false;
    double now = 0.0;  // game seconds
};

template <ScanCandidate T, ScanRays<T> Rays>
class AttackerTargetScan {
public:
    static constexpr float kMeleeHeightLimit = 2.f;
    // Range of the free-for-all once every house has fallen.
    static constexpr float kAllHousesDestroyedRange = 100.f;

    struct Choice {
        // The skill branch owns this decision: the caller makes no transition of its own.
        // With a target too, the cast has been booked and the caller starts it.
        bool skill = false;
        T* target = nullptr;
    };

    explicit AttackerTargetScan(const Rays& rays) : _rays(&rays) {}

    Choice ScanSkillOrNormal(const AttackerScanView<T>& v, float normalRange) {
        if (_budget.CanCast(v.skill, v.now, v.onBoat)) {
            T* target = SkillScanTarget(v, v.skill->ScanXZDistance().y, v.skill->ScanYDistance());
            if (target) _budget.OnCast(v.now);
            return {true, target};
        }
        if (v.allHousesDestroyed)
            return {false, MeleeCombativeScanTarget(v, kAllHousesDestroyedRange)};
        switch (v.scanType) {
            case ScanType::Range:
                return {false, RangeScanTarget(v, normalRange)};
            case ScanType::MeleeCombative:
                return {false, MeleeCombativeScanTarget(v, normalRange)};
            case ScanType::Melee:
                return {false, MeleeScanTarget(v, normalRange)};
        }
        throw std::logic_error(fmt::format("Not implement for {0}", v.scanType));
    }

    T* MeleeScanTarget(const AttackerScanView<T>& v, float range) const {
        return TargetScan<T>::NearestReachable(
            v.opponents, {v.position, v.hittable, range, kMeleeHeightLimit, true, v.enemyMapMask},
            *_rays);
    }

    // No height limit, and terrain does not block the reach ray.
    T* MeleeCombativeScanTarget(const AttackerScanView<T>& v, float range) const {
        return TargetScan<T>::NearestReachable(
            v.opponents, {v.position, v.hittable, range, std::nullopt, true, v.enemyMask}, *_rays);
    }

    T* RangeScanTarget(const AttackerScanView<T>& v, float range) const {
        return TargetScan<T>::LeastHuntedInLine(
            v.opponents, {v.leftHand, range, std::nullopt, v.mapMask}, *_rays);
    }

    T* SkillScanTarget(const AttackerScanView<T>& v, float range, glm::vec2 yDistanceRange) const {
        return TargetScan<T>::LeastHuntedInLine(
            v.opponents, {v.leftHand, range, yDistanceRange, v.mapMask}, *_rays);
    }

    const SkillCastBudget& budget() const { return _budget; }

private:
    const Rays* _rays;
    SkillCastBudget _budget;
};

}  // namespace Battle::TroopFSM
