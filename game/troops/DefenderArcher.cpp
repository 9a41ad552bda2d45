/*
 * Shoots pooled arrows, either one at a target for a normal attack or a volley that walks along a
 * line across an area. A cast gives the archer its own line by its place among the team's
 * non-commanders and resets the arrow counter. The animator's middle events then shoot and count
 * one arrow each, and an end event leaves the skill once the counter has reached the configured
 * number. A token taken at the cast ties these events to it, so late ones do nothing.
 */
#include "troops/DefenderArcher.h"

#include "battle/GatherArea.h"
#include "battle/sides/Team.h"
#include "config/SkillExtraConfig.h"
#include "config/TroopStatConfig.h"
#include "engine/core/ComponentRegistry.h"
#include "troops/DefenderSkillMoves.h"
#include "troops/TroopAnimator.h"
#include "troops/projectiles/Arrow.h"
#include "config/GameConfig.h"
#include "engine/base/Random.h"
#include "flow/Shortcut.h"
#include "flow/AudioService.h"
#include "config/AudioConfig.h"
#include "troops/fsm/DefenderBrain.h"
#include "util/GeoUtil.h"

#include <algorithm>
#include <stdexcept>

using Battle::TroopFSM::EState;
using Orvel::Util::GeoUtil;

namespace {

// One of the kind's attack sounds, as the melee blow of every troop plays it.
void PlayAttackSound(const TroopStatConfig* stat) {
    const GameConfig* config = Shortcut::Config();
    // Sound is optional: a missing configuration or clip ends this quietly, and the shot is not
    // affected.
    if (!config || !config->Audio() || !stat) return;
    const TroopsSoundConfig* troops = config->Audio()->sound.troops.get();
    const tw::AssetRef* clip = troops ? troops->GetTroop(stat->Classify()).Attack() : nullptr;
    if (!clip || clip->empty()) return;
    if (AudioService* audio = Shortcut::Audio()) audio->PlaySound(*clip);
}

}  // namespace

DefenderArcher::ShootLine DefenderArcher::CalculateSkillShootParams(glm::vec3 source,
                                                                    glm::vec3 areaCenter,
                                                                    int index, int count,
                                                                    float shootWidth,
                                                                    float shootLenght) {
    // Example: source (0,0,-10), centre (0,0,0), width 4, length 6, index 1 of 4. The near edge is
    // at z = -3, edgeA is (2,0,-3) and edgeB (-2,0,-3); a fraction of 0.25 puts the start at
    // (1,0,-3) and the end at (1,0,3).
    const glm::vec3 towardShooters = GeoUtil::Normalized(source - areaCenter);
    const glm::vec3 nearEdge = areaCenter + towardShooters * (shootLenght / 2.f);
    const glm::vec3 alongFire = areaCenter - nearEdge;
    // A quarter turn to the right about the vertical (+z forward becomes +x right).
    const glm::vec3 across = GeoUtil::Normalized(glm::vec3(alongFire.z, 0.f, -alongFire.x));
    const float halfWidth = shootWidth / 2.f;
    // The divisor is count, so four archers stand at 0, 0.25, 0.5 and 0.75 of the width and none
    // on edgeB. A count of zero gives 0 instead of a division by zero.
    const float fraction =
        count > 0 ? std::clamp(static_cast<float>(index) / static_cast<float>(count), 0.f, 1.f)
                  : 0.f;
    const glm::vec3 edgeA = nearEdge + across * halfWidth;
    const glm::vec3 edgeB = nearEdge - across * halfWidth;
    ShootLine line;
    line.start = edgeA + (edgeB - edgeA) * fraction;
    line.end = line.start + GeoUtil::Normalized(alongFire) * shootLenght;
    return line;
}

glm::vec3 DefenderArcher::VolleyPoint(const ShootLine& line, int shot, int numberArrow) {
    // Five arrows land at 0, 0.2, 0.4, 0.6 and 0.8 of the line: the first on its start, the last
    // short of its end.
    const float t = numberArrow > 0
                        ? std::clamp(static_cast<float>(shot) / static_cast<float>(numberArrow),
                                     0.f, 1.f)
                        : 0.f;
    return line.start + (line.end - line.start) * t;
}

void DefenderArcher::StartCastSkill(const SkillParams& param) {
    Defender::StartCastSkill(param);
    if (!IsAlive()) return;
    _skillConfig = Stat() ? dynamic_cast<const DefenderArcherSEC*>(Stat()->skillExtra()) : nullptr;
    if (!_skillConfig)
        throw std::logic_error(traceName() + ": the skill configuration is not a DefenderArcherSEC");
    GatherArea* area = DefenderSkillMoves::AreaParam(param);
    if (!area) {
        tw::LogError("{0} cast its volley without a target area", traceName());
        return;
    }
    _skillToken = DefenderSkillMoves::EnterSkill(*this);
    DefenderSkillMoves::TurnToward(*this, area->center());

    // The team's archers in team order, its commander left out.
    int index = 0;
    // Doubles as the running position. With a commander followed by three archers, the second
    // archer gets index 1 and the final count is 3.
    int count = 0;
    if (::Team* team = Team())
        for (Troop* troop : team->troops()) {
            if (troop->IsCommander()) continue;
            if (troop == this) index = count;
            ++count;
        }
    // Archers given the same point and area work on the same rectangle and differ by index alone.
    const ShootLine line =
        CalculateSkillShootParams(DefenderSkillMoves::PointParam(param, 2), area->center(), index,
                                  count, _skillConfig->ShootWidth(), _skillConfig->ShootLenght());
    _skillShootStart = line.start;
    _skillShootEnd = line.end;
    _skillArrowShooted = 0;
    if (_animator) {
        // Removed before being added, so repeated casts keep one subscription each; a second one
        // would shoot two arrows per middle event.
        _animator->skillMid.Remove(this, &DefenderArcher::OnSkillMid);
        _animator->skillEnd.Remove(this, &DefenderArcher::OnSkillEnd);
        _animator->skillMid.Add(this, &DefenderArcher::OnSkillMid);
        _animator->skillEnd.Add(this, &DefenderArcher::OnSkillEnd);
    }
}

bool DefenderArcher::InOwnSkill() const {
    auto* brain = DefenderSkillMoves::BrainOf(*this);
    // The state alone would also accept a later Skill entry; the token narrows it to the one this
    // cast made.
    return brain && _skillToken.IsCurrent() && brain->InState(EState::Skill);
}

void DefenderArcher::OnSkillMid() {
    if (!_skillConfig || _skillArrowShooted >= _skillConfig->NumberArrow() || !InOwnSkill()) return;
    const glm::vec3 point = VolleyPoint({_skillShootStart, _skillShootEnd}, _skillArrowShooted,
                                        _skillConfig->NumberArrow());
    ShootVolleyArrow(point, _skillConfig->ShootHeight());
    ++_skillArrowShooted;
}

void DefenderArcher::OnSkillEnd() {
    // With five arrows to shoot, an end event after the third is ignored, and the skill lasts
    // until an end event finds all five shot.
    if (!_skillConfig || _skillArrowShooted < _skillConfig->NumberArrow() || !InOwnSkill()) return;
    DefenderSkillMoves::LeaveSkill(*this, _skillToken);
}

void DefenderArcher::ShootVolleyArrow(glm::vec3 point, float shootHeight) {
    const GameConfig* config = Shortcut::Config();
    if (!config) return;
    if (auto* arrow = DefenderSkillMoves::TakePooled<Arrow>(config->ArrowPrefab()))
        arrow->SetupAndFire(this, &Stat()->attackSkill(), point, shootHeight);
}

void DefenderArcher::RequestPerformAttack(const Key& key, Troop* target) {
    if (key != selfKey() || !Stat()) return;
    const GameConfig* config = Shortcut::Config();
    if (target && config)
        if (auto* arrow = DefenderSkillMoves::TakePooled<Arrow>(config->ArrowPrefab())) {
            // With a hit rate of 0.7, a draw of 0.65 makes forceHit true and a draw of 0.8 makes
            // it false.
            const bool forceHit = tw::Random::Value() < Stat()->ArcherExtraStat().HitTargetRate();
            arrow->SetupAndFire(this, &Stat()->attackNormal(), target, forceHit);
        }
    PlayAttackSound(Stat());
}

TW_COMPONENT(DefenderArcher)
