// What a brain and its states need of the troop that owns them. The names and signatures
// are the troop's own, so a troop serves as the host by deriving from this and nothing
// more; tests host a brain without building a whole troop.
#pragma once

#include "config/Identifiers.h"
#include "engine/tween/Tween.h"
#include "troops/AnimIdentifiers.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <variant>
#include <vector>

class AgentHandler;
class GatherArea;
class Key;
class Side;
class Team;
class Troop;
class TroopAnimator;
class TroopStatConfig;
namespace tw {
class Transform;
enum class HumanBone;
}  // namespace tw

// One value a skill is cast with: the target troop of an attacker's skill, the target
// area of a defence team's skill, or a point (a troop's anchor offset, the team's
// largest-group centre).
using SkillParam = std::variant<Troop*, GatherArea*, glm::vec3>;
using SkillParams = std::vector<SkillParam>;

namespace Battle::TroopFSM {

class BrainHost {
public:
    virtual ::Side* Side() const = 0;
    virtual ::Team* Team() const = 0;
    virtual const TroopStatConfig* Stat() const = 0;
    virtual glm::vec3 Position() const = 0;
    virtual glm::vec3 Forward() const = 0;
    // The troop's name in the battle trace.
    virtual const std::string& traceName() const = 0;
    // The whole troop; null for a test host.
    virtual ::Troop* AsTroop() = 0;
    virtual ::TroopAnimator* Animator() const = 0;
    virtual ::AgentHandler* agentHandler() = 0;
    virtual tw::Transform* GetBone(tw::HumanBone bone) const = 0;
    virtual bool IsAlive() const = 0;
    virtual int HunterCount() const = 0;
    virtual glm::vec3 ColliderHittable() const = 0;

    // Key-guarded requests; the troop ignores a foreign key.
    virtual void RequestChangeAnim(AnimGroup animGroup, const Key& key) = 0;
    virtual void RequestSetTransformParent(tw::Transform* parent, const Key& key) = 0;
    virtual void RequestSetPosition(glm::vec3 position, const Key& key, bool isLocalPosition) = 0;
    virtual void RequestRotationTo(glm::vec3 forward, const Key& key) = 0;
    virtual void RequestChangeMoveMethod(const Key& key, MoveMethod moveMethod) = 0;
    virtual void RequestMoveAgent(const Key& key, glm::vec3 destination, float stopRange) = 0;
    virtual void RequestMoveAgent(const Key& key, const tw::Transform* target, float stopRange) = 0;
    virtual void RequestStopAgent(const Key& key) = 0;
    virtual void RequestSetBackwardMode(const Key& key, bool isBackwarding, float backwardSpeed) = 0;
    virtual void RequestMoveManual(const Key& key, const std::vector<glm::vec3>& path,
                                   std::function<void()> onDone, float customSpeed) = 0;
    virtual void RequestPerformAttack(const Key& key, ::Troop* target) = 0;
    virtual void StartCastSkill(const SkillParams& param) = 0;
    virtual void OnDieAnimEnd(const Key& key) = 0;

    // Hunters register while they chase, attack or cast at this troop.
    virtual void SetAsTargetNotify(::Troop* hunter) = 0;
    virtual void RemoveAsTargetNotify(::Troop* hunter) = 0;

    // Timed sequences of this life (skill and item sequences, delayed calls): killed
    // without completing when death begins, so none can act on a dead troop.
    virtual void TrackSequence(tw::Tween sequence) = 0;
    virtual void TrackStop(std::function<void()> stop) = 0;

protected:
    ~BrainHost() = default;
};

}  // namespace Battle::TroopFSM
