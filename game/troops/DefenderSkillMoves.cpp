/*
 * Builds the timed sequences for a defender's leap and charge, with the helpers they share for
 * aiming, area damage, entering and leaving the Skill state, and taking pooled objects. Leap and
 * Charge read the area and offsets from the skill parameters, draw their random delays and end
 * point at once, then chain delay, movement, blows and exit. A StateToken from EnterSkill ties the
 * steps to one Skill entry: once it is no longer current, movement, blows and the exit do nothing,
 * so an old sequence cannot disturb a newer state.
 */
#include "troops/DefenderSkillMoves.h"

#include "battle/GatherArea.h"
#include "battle/sides/Side.h"
#include "config/AttackConfig.h"
#include "config/PresentationConfig.h"
#include "config/SkillExtraConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Assets.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "flow/AssetLoader.h"
#include "flow/GameManager.h"
#include "flow/Wingman.h"
#include "presentation/EffectHelper.h"
#include "presentation/EffectUnit.h"
#include "troops/Defender.h"
#include "troops/DefenderPike.h"
#include "troops/fsm/DefenderBrain.h"
#include "troops/fsm/DefenderSkill.h"
#include "util/GeoUtil.h"
#include "util/NavMeshUtil.h"
#include "util/Poolable.h"

#include <memory>
#include <vector>

using Battle::TroopFSM::DefenderBrain;
using Battle::TroopFSM::EState;
using Battle::TroopFSM::StateToken;
using Orvel::Util::GeoUtil;

namespace {

// The in-state clip of a pike's charge, only while its own Skill entry runs.
void PikeStance(Troop& pike, const StateToken& token, AnimGroup anim) {
    // A token that has lapsed means the clip would land on some other state, so the request is
    // dropped.
    DefenderBrain* brain = DefenderSkillMoves::BrainOf(pike);
    if (brain && token.IsCurrent() && brain->Skill()) brain->Skill()->RequestSkillAnim(anim);
}

}  // namespace

// A point in a sphere with its height removed, so the offset is no longer than radius and leaves
// the height alone.
glm::vec3 DefenderSkillMoves::RandomFlatOffset(float radius) {
    const glm::vec3 p = tw::Random::InsideUnitSphere() * radius;
    return glm::vec3(p.x, 0.f, p.z);
}

glm::vec3 DefenderSkillMoves::NearestWalkable(glm::vec3 source) {
    return Orvel::Util::NavMeshUtil::GetNearestWalkable(source, kWalkableSearch);
}

// Returns how many opponents were struck, 0 when the source has no side or no opposing side.
int DefenderSkillMoves::DamageAround(Troop& source, float range, const AttackConfig& attack) {
    ::Side* side = source.Side();
    ::Side* opponents = side ? side->OpponentSide() : nullptr;
    if (!opponents) return 0;
    // A copy: a struck troop that dies leaves the side's list while we walk it.
    const std::vector<Troop*> troops = opponents->troops();
    const glm::vec3 center = source.Position();
    int struck = 0;
    for (Troop* troop : troops) {
        // Asked just before each blow, so a troop that stopped being damageable earlier in the
        // same pass is skipped.
        if (!troop->IsDamageable()) continue;
        // A troop at exactly the range is still struck.
        if (GeoUtil::DistanceCompare(center, troop->Position(), range) > 0) continue;
        troop->TakeDamageFrom(&source, attack);
        ++struck;
    }
    return struck;
}

// Null when the troop has no brain or one of another type, such as a raider's.
DefenderBrain* DefenderSkillMoves::BrainOf(const Troop& troop) {
    return dynamic_cast<DefenderBrain*>(troop.brain());
}

void DefenderSkillMoves::TurnToward(Troop& troop, glm::vec3 point) {
    glm::vec3 direction = point - troop.Position();
    direction.y = 0.f;
    // A point closer than 0.0001 on the flat gives no usable direction, and normalising a zero
    // vector would yield NaN.
    if (glm::dot(direction, direction) < 1e-8f) return;
    troop.RequestRotationTo(glm::normalize(direction), troop.selfKey());
}

// The brain's state is checked after OnSkillStart. If it is not in Skill, a default token is
// returned, so the caller does not take another state's entry for its own.
StateToken DefenderSkillMoves::EnterSkill(Troop& troop) {
    DefenderBrain* brain = BrainOf(troop);
    if (!brain || !troop.IsAlive()) return {};
    brain->OnSkillStart();
    return brain->InState(EState::Skill) ? brain->EntryToken() : StateToken();
}

// Both checks matter: a sequence left from an earlier cast must not end a Skill entry it did not
// begin.
void DefenderSkillMoves::LeaveSkill(Troop& troop, const StateToken& token) {
    DefenderBrain* brain = BrainOf(troop);
    if (brain && token.IsCurrent() && brain->InState(EState::Skill)) brain->OnSkillStop();
}

tw::GameObject* DefenderSkillMoves::TakePooledObject(const tw::AssetRef& ref) {
    if (ref.empty()) {
        tw::LogError("No template to take from the pool");
        return nullptr;
    }
    std::shared_ptr<tw::ObjectTemplate> tmpl;
    GameManager* gm = GameManager::Ins();
    // The game's asset loader is asked first; loading directly covers a run without a game manager
    // and an asset the loader does not supply.
    if (gm && gm->Wingman()) tmpl = gm->Wingman()->assetLoader()->GetInstantAsset(ref);
    if (!tmpl) {
        std::vector<tw::SerialError> errors;
        tmpl = tw::Assets::LoadTemplate(ref, &errors);
        if (!tmpl) {
            tw::LogError("{0} cannot be loaded: {1}", ref.path,
                         errors.empty() ? std::string("missing") : errors.front().ToString());
            return nullptr;
        }
    }
    return Orvel::Util::Poolable::TryGetPoolable(tmpl);
}

// Null when the list is empty, when its first entry is of another type, or when the stored pointer
// is null.
GatherArea* DefenderSkillMoves::AreaParam(const SkillParams& param) {
    if (param.empty()) return nullptr;
    GatherArea* const* area = std::get_if<GatherArea*>(&param[0]);
    return area ? *area : nullptr;
}

// A missing entry or one of another type counts as the zero vector, so an absent offset simply
// adds nothing.
glm::vec3 DefenderSkillMoves::PointParam(const SkillParams& param, size_t index) {
    if (index >= param.size()) return glm::vec3(0.f);
    const glm::vec3* point = std::get_if<glm::vec3>(&param[index]);
    return point ? *point : glm::vec3(0.f);
}

// Adds an arc to the straight line from start to end. With height 2 the lift is 4 * 2 * 0.25 *
// 0.75 = 1.5 a quarter of the way, 2 at the middle and 0 at both ends. The token must not be null.
tw::Tween DefenderSkillMoves::Hop(Troop& troop, glm::vec3 end, float height, float duration,
                                  std::shared_ptr<const StateToken> token) {
    Troop* self = &troop;
    // Shared by both callbacks because the real start is known only when the tween begins: the
    // troop may have moved during the delay before it.
    auto from = std::make_shared<glm::vec3>(troop.Position());
    return tw::Tweens::To([] { return 0.f; },
                          [self, from, end, height, token](float t) {
                              if (!token->IsCurrent()) return;
                              glm::vec3 p = *from + (end - *from) * t;
                              p.y += 4.f * height * t * (1.f - t);
                              self->transform().SetPosition(p);
                          },
                          1.f, duration)
        .SetEase(tw::Ease::Linear)
        .OnStart([self, from] {
            *from = self->Position();
            self->SetInHop(true);
        })
        // Inside a sequence a hop hears only of its end; a killed sequence ends it too
        // (Troop::KillSequences).
        .OnComplete([self] { self->SetInHop(false); });
}

// Like Hop, but without the arc and the hop mark.
tw::Tween DefenderSkillMoves::Dash(Troop& troop, glm::vec3 end, float duration,
                                   std::shared_ptr<const StateToken> token,
                                   std::function<void()> onStep) {
    Troop* self = &troop;
    auto from = std::make_shared<glm::vec3>(troop.Position());
    return tw::Tweens::To([] { return 0.f; },
                          [self, from, end, token, onStep](float t) {
                              if (!token->IsCurrent()) return;
                              self->transform().SetPosition(*from + (end - *from) * t);
                              // Called after the move, so a blow in onStep is measured from the
                              // troop's new position.
                              if (onStep) onStep();
                          },
                          1.f, duration)
        .SetEase(tw::Ease::Linear)
        .OnStart([self, from] { *from = self->Position(); });
}

// Without a target area it logs an error and returns an empty sequence, and the Skill state is not
// entered.
tw::Sequence DefenderSkillMoves::Leap(Defender& jumper, const DefenderInfantrySEC& config,
                                      const AttackConfig& attack, const SkillParams& param) {
    GatherArea* area = AreaParam(param);
    if (!area) {
        tw::LogError("{0} cast its leap without a target area", jumper.traceName());
        return {};
    }
    // The area's position plus the troop's anchor keeps the formation, the random offset loosens
    // it, and the search then brings the sum onto walkable ground.
    const glm::vec3 landing = NearestWalkable(area->position() + PointParam(param, 1) +
                                              RandomFlatOffset(config.JumpOffsetMax()));
    const glm::vec2 heights = config.JumpForceRange();
    const float hopHeight = tw::Random::Range(heights.x, heights.y);
    const float startDelay = tw::Random::Range(0.f, config.StartDelayMax());
    const float endDelay = tw::Random::Range(0.f, config.EndDelayMax());
    const float reach = config.AoeRange();
    TurnToward(jumper, landing);

    Troop* self = &jumper;
    // Kept as a pointer until the landing, so the attack configuration must outlive the sequence.
    const AttackConfig* strike = &attack;
    // Still empty here: the callback after the start delay fills it. Hop holds the same shared
    // object; a copy made now would stay empty and the jump would not move the troop.
    auto token = std::make_shared<StateToken>();
    tw::Sequence leap = tw::Sequence::Create();
    leap.AppendInterval(startDelay);
    leap.AppendCallback([self, token] { *token = EnterSkill(*self); });
    leap.Append(Hop(jumper, landing, hopHeight, config.JumpDuration(), token));
    leap.AppendCallback([self, strike, reach, token] {
        // A leap broken off in the air brings neither the blow nor the landing effect.
        if (!token->IsCurrent()) return;
        DamageAround(*self, reach, *strike);
        if (const EffectsConfig* effects = EffectHelper::Config())
            EffectHelper::PlayVFX(effects->SkillInfantryGrounding(), self->Position());
    });
    // The troop stays in the Skill state for this pause, so a team does not break out of it all at
    // once.
    leap.AppendInterval(endDelay);
    leap.AppendCallback([self, token] { LeaveSkill(*self, *token); });
    jumper.TrackSequence(leap);
    return leap;
}

// Sends the pike along a straight line, striking as it goes. Without withStance there are no
// stance clips and no trail. A given trailFX is the caller's slot for the running trail and must
// outlive the sequence, since the callbacks write to it.
tw::Sequence DefenderSkillMoves::Charge(Defender& pike, const DefenderPikeSEC& config,
                                        const AttackConfig& attack, const SkillParams& param,
                                        bool withStance, EffectUnit** trailFX) {
    GatherArea* area = AreaParam(param);
    if (!area) {
        tw::LogError("{0} cast its charge without a target area", pike.traceName());
        return {};
    }
    const glm::vec3 end = NearestWalkable(area->position() + PointParam(param, 1) +
                                          RandomFlatOffset(config.OffsetMax()));
    const glm::vec2 startDelays = config.StartDelayRange();
    const float startDelay = tw::Random::Range(startDelays.x, startDelays.y);
    const float endDelay = tw::Random::Range(0.f, config.EndDelayMax());
    // Timed from centre to centre, not along this pike's own path, so the team arrives in step.
    // With centres 12 apart and a velocity of 6 it takes 2 seconds, and a pike with 15 to go
    // covers it at 7.5.
    const float chargeSeconds =
        DefenderPike::ChargeDuration(PointParam(param, 2), area->center(), config.Velocity());
    const float reach = config.AoeRange();
    TurnToward(pike, end);

    Troop* self = &pike;
    const AttackConfig* strike = &attack;
    // Unlike the leap, the charge enters Skill at once, so the start delay is spent in the ready
    // stance.
    auto token = std::make_shared<StateToken>(EnterSkill(pike));
    if (withStance) PikeStance(pike, *token, AnimGroup::ReadyFight);

    // The trail lives as long as the charge: stopped at its end or when the troop dies.
    auto stopTrail = [trailFX] {
        // Clearing the slot makes a repeated call harmless, and an effect no longer in use is not
        // stopped again.
        if (!trailFX || !*trailFX) return;
        if ((*trailFX)->inUse()) (*trailFX)->StopLoopEffect();
        *trailFX = nullptr;
    };
    tw::Sequence charge = tw::Sequence::Create();
    charge.AppendInterval(startDelay);
    if (withStance)
        charge.AppendCallback([self, token, trailFX, stopTrail] {
            PikeStance(*self, *token, AnimGroup::Skill);
            // A trail still in the slot is stopped first, or overwriting the pointer would leave
            // it running with nobody to stop it.
            stopTrail();
            const EffectsConfig* effects = EffectHelper::Config();
            if (effects && trailFX)
                *trailFX =
                    EffectHelper::PlayVFX(effects->SkillPikeTrail(), &self->transform(),
                                          self->Position() + glm::vec3(0.f, kTrailHeight, 0.f));
        });
    // The blow is dealt at every step of the dash, which is what catches raiders along the line
    // and not only at its end.
    charge.Append(Dash(pike, end, chargeSeconds, token,
                       [self, strike, reach] { DamageAround(*self, reach, *strike); }));
    if (withStance)
        charge.AppendCallback([self, token] { PikeStance(*self, *token, AnimGroup::ReadyFight); });
    charge.AppendInterval(endDelay);
    // The trail is stopped even when the token has lapsed and LeaveSkill does nothing.
    charge.AppendCallback([self, token, stopTrail] {
        LeaveSkill(*self, *token);
        stopTrail();
    });
    if (withStance) pike.TrackStop(stopTrail);
    pike.TrackSequence(charge);
    return charge;
}
