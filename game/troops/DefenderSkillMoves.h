// The leap and the charge as both a class member and its commander perform them: one
// timed sequence each, owned by the performing troop (killed when it starts to die), that
// hands the troop to the brain's Skill state and gives it back at the end.
//
// A sequence only acts for the Skill entry it began itself: a troop knocked back, killed
// or given a new cast meanwhile is neither moved on, nor strikes, nor is sent back.
#pragma once

#include "troops/Troop.h"

#include "engine/base/Log.h"
#include "engine/core/AssetRef.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Sequence.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <typeinfo>

class AttackConfig;
class Defender;
class DefenderInfantrySEC;
class DefenderPikeSEC;
class EffectUnit;
class GatherArea;

namespace Battle::TroopFSM {
class DefenderBrain;
}

class DefenderSkillMoves {
public:
    // Radius of the war hammer's blast, fixed for every hammer.
    static constexpr float kWarhammerBlastRange = 3.f;
    // How far around a point the nearest walkable point is looked for.
    static constexpr float kWalkableSearch = 100.f;
    // The pike's trail is carried this high above its feet.
    static constexpr float kTrailHeight = 1.f;

    // The horizontal part of a uniformly random point inside a sphere of the radius.
    static glm::vec3 RandomFlatOffset(float radius);
    // The nearest walkable point to source, or source itself when there is none.
    static glm::vec3 NearestWalkable(glm::vec3 source);
    // Every damageable troop of a copy of the opposing side's list within range of the
    // source takes damage from it; returns how many were struck.
    static int DamageAround(Troop& source, float range, const AttackConfig& attack);
    // The defender brain of the troop, null for another kind of brain or none.
    static Battle::TroopFSM::DefenderBrain* BrainOf(const Troop& troop);
    // Turns toward the point, heights ignored.
    static void TurnToward(Troop& troop, glm::vec3 point);

    // param: the target area, the troop's anchor offset in it. Wait up to StartDelayMax,
    // Skill, hop to the landing point, strike within AoeRange with attack and show the
    // grounding effect, wait up to EndDelayMax, leave Skill.
    static tw::Sequence Leap(Defender& jumper, const DefenderInfantrySEC& config,
                             const AttackConfig& attack, const SkillParams& param);

    // param: the target area, the anchor offset, the team's largest-group centre. Skill,
    // wait the start delay, charge in a straight line for |centre - area centre| /
    // Velocity striking on every update, wait up to EndDelayMax, leave Skill. With stance
    // the pike shows its ready and charge clips and a trail; trailFX receives the trail
    // (stopped when the charge ends or the troop dies).
    static tw::Sequence Charge(Defender& pike, const DefenderPikeSEC& config,
                               const AttackConfig& attack, const SkillParams& param,
                               bool withStance, EffectUnit** trailFX);

    // The one-jump hop of a tween shortcut, but moving the troop only while the entry in
    // token is current: a troop knocked back meanwhile stays where the push carries it.
    // The jump starts from wherever the troop is when the tween begins; its apex rises
    // height above the straight path halfway.
    static tw::Tween Hop(Troop& troop, glm::vec3 end, float height, float duration,
                         std::shared_ptr<const Battle::TroopFSM::StateToken> token);
    // A straight, even move to end, on the same terms; onStep runs after every step.
    static tw::Tween Dash(Troop& troop, glm::vec3 end, float duration,
                          std::shared_ptr<const Battle::TroopFSM::StateToken> token,
                          std::function<void()> onStep);

    // The Skill entry running now, for a sequence to end only its own.
    static Battle::TroopFSM::StateToken EnterSkill(Troop& troop);
    // Leaves Skill only when token is still the brain's current entry.
    static void LeaveSkill(Troop& troop, const Battle::TroopFSM::StateToken& token);

    // A pooled instance of the template: from the asset loader when the battle loaded
    // it, otherwise loaded at once, so the first throw of a battle still flies. Null
    // (logged) when it cannot be had.
    template <typename T>
    static T* TakePooled(const tw::AssetRef& ref) {
        tw::GameObject* go = TakePooledObject(ref);
        T* component = go ? go->GetComponent<T>() : nullptr;
        if (go && !component) tw::LogError("{0} has no {1}", ref.path, typeid(T).name());
        return component;
    }
    static tw::GameObject* TakePooledObject(const tw::AssetRef& ref);

    // The area, a point at index, or null / zero when the cast gave none.
    static GatherArea* AreaParam(const SkillParams& param);
    static glm::vec3 PointParam(const SkillParams& param, size_t index);
};
