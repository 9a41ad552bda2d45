/*
 * Throws an axe as a skill paced by the animator: the cast enters the skill state and subscribes
 * to two clip events, the middle one fires a pooled axe at the stored target, and the end one
 * leaves the state. Both handlers ask the brain for its state first, because an event may arrive
 * after the cast was broken off.
 */
#include "troops/AttackerHuscarl.h"

#include "config/GameConfig.h"
#include "config/SkillExtraConfig.h"
#include "config/TroopStatConfig.h"
#include "engine/core/ComponentRegistry.h"
#include "flow/Shortcut.h"
#include "troops/TroopAnimator.h"
#include "troops/fsm/AttackerBrain.h"
#include "troops/projectiles/Axe.h"
#include "util/PoolHelper.h"

#include <stdexcept>

using Battle::TroopFSM::EState;

void AttackerHuscarl::StartCastSkill(const SkillParams& param) {
    Attacker::StartCastSkill(param);
    _skillTarget = SkillTarget(param);
    _skillConfig = dynamic_cast<const AttackerHuscarlSEC*>(_stat ? _stat->skillExtra() : nullptr);
    if (!_skillConfig) throw std::logic_error("AttackerHuscarl needs an AttackerHuscarlSEC skill");
    if (!_skillTarget || !attackerBrain()) return;
    // The state is entered before the handlers are added, as both of them act only while the brain
    // is in Skill.
    attackerBrain()->OnSkillStart(_skillTarget);
    RequestRotationTo(_skillTarget->Position() - Position(), selfKey());
    if (_animator) {
        _animator->skillMid.Add(this, &AttackerHuscarl::OnSkillMid);
        _animator->skillEnd.Add(this, &AttackerHuscarl::OnSkillEnd);
    }
}

void AttackerHuscarl::OnSkillMid() {
    // The clip may still play out after a knock-back or death: only a cast in progress
    // throws.
    if (!attackerBrain() || !attackerBrain()->InState(EState::Skill) || !_skillTarget) return;
    const GameConfig* config = Shortcut::Config();
    if (Axe* axe = config ? Orvel::Util::PoolHelper::GetPoolableObject<Axe>(config->AxePrefab())
                          : nullptr)
        axe->SetupAndFire(this, &_stat->attackSkill(), _skillTarget);
}

void AttackerHuscarl::OnSkillEnd() {
    if (attackerBrain() && attackerBrain()->InState(EState::Skill)) attackerBrain()->OnSkillStop();
}

TW_COMPONENT(AttackerHuscarl)
