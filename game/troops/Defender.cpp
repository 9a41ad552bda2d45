/*
 * Sets up a team's troop with its configuration, animation and brain, passes the team's orders on
 * to that brain, and decides when the troop can be hurt. The brain is handed to the Troop base and
 * only borrowed here. Being in a house is a flag that changes together with the object's active
 * state, and the renderers' own materials are recorded at setup so that a selection can be undone.
 */
#include "troops/Defender.h"

#include "battle/GatherArea.h"
#include "battle/sides/DefenseTeam.h"
#include "config/GameConfig.h"
#include "config/TeamStat.h"
#include "config/TroopsConfig.h"
#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "flow/Shortcut.h"
#include "troops/TroopAnimConfig.h"
#include "troops/TroopAnimator.h"
#include "troops/fsm/DefenderBrain.h"
#include "troops/fsm/DefenderPassive.h"

#include <limits>

using Battle::TroopFSM::DefenderBrain;
using Battle::TroopFSM::DefenderPassive;
using Battle::TroopFSM::EState;

namespace {

// Where a defender killed inside a destroyed house goes: out of sight below the island.
constexpr glm::vec3 kBelowIsland{0.f, -10.f, 0.f};
constexpr float kBelowIslandSpread = 5.f;

}  // namespace

void Defender::Setup(DefenseTeam* team, DefenderID classID) {
    const TeamStat* stat = team ? team->runtimeStat() : nullptr;
    SetupDefender(team, classID, stat ? stat->Member() : nullptr);
}

void Defender::SetupDefender(DefenseTeam* team, DefenderID defenderID,
                             const TroopStatConfig* stat) {
    // Set before KindConfig() is called, as that looks the configuration up by this identifier.
    _defenderID = defenderID;
    _inHouse = false;
    // A troop that is set up again may still be switched off from OnEnterHouse.
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
    const TroopConfig* kind = KindConfig();
    std::shared_ptr<const TroopAnimConfig> anims;
    if (kind && !kind->animation().empty()) anims = TroopAnimConfig::Load(kind->animation());
    auto brain = std::make_unique<DefenderBrain>();
    // The typed pointer is taken before the move below gives the brain away.
    _defenderBrain = brain.get();
    Troop::Setup(team, stat, std::move(anims), std::move(brain));

    // Both lists are emptied and refilled together, so index i names the same renderer in each;
    // OnSelectedByTap relies on that.
    _renderers.clear();
    _baseMaterials.clear();
    tw::GameObject& look = _animator ? _animator->gameObject() : gameObject();
    look.GetComponentsInChildren<tw::MeshRenderer>(_renderers, true);
    if (_renderers.empty()) tw::LogError("Not found any renderer!");
    for (tw::MeshRenderer* r : _renderers) _baseMaterials.push_back(r->sharedMaterial());
    _baseMaterial = _baseMaterials.empty() ? nullptr : _baseMaterials.front();
}

DefenseTeam* Defender::defenseTeam() const {
    // The cast is unchecked and holds because both setup methods accept nothing but a DefenseTeam.
    return static_cast<DefenseTeam*>(_team);
}

void Defender::GatherTo(GatherArea* gatherArea, glm::vec3 anchor) {
    if (_defenderBrain && IsAlive()) _defenderBrain->GatherTo(gatherArea, anchor);
}

void Defender::RetreatTo(House* house) {
    if (_defenderBrain && IsAlive()) _defenderBrain->RetreatTo(house);
}

bool Defender::IsInline() const {
    return _defenderBrain && _defenderBrain->InState(EState::Idle);
}

bool Defender::IsDamageable() const {
    if (!_defenderBrain || !IsAlive() || _inHouse) return false;
    if (_defenderBrain->InState(EState::Die)) return false;
    // Of the passive sub-states Stun alone leaves the troop open to damage; the others shield it.
    if (_defenderBrain->InState(EState::Passive))
        return _defenderBrain->InState(EState::Passive,
                                       static_cast<int>(DefenderPassive::ESubState::Stun));
    return true;
}

void Defender::OnEnterHouse(House*) {
    if (_inHouse) return;
    _inHouse = true;
    gameObject().SetActive(false);
}

void Defender::OnLeaveHouse() {
    _inHouse = false;
    gameObject().SetActive(true);
}

void Defender::OnSelectedByTap(bool isSelected,
                               const std::shared_ptr<tw::Material>& selectedMaterial) {
    // Selecting with a null material falls back to each renderer's own one, as deselecting does.
    for (size_t i = 0; i < _renderers.size(); ++i) {
        const std::shared_ptr<tw::Material>& wanted =
            isSelected && selectedMaterial ? selectedMaterial : _baseMaterials[i];
        if (_renderers[i]->sharedMaterial() != wanted) _renderers[i]->SetSharedMaterial(wanted);
    }
}

void Defender::GetKilledByHouseDestroyed() {
    // The troop is switched on and warped before Kill, so it dies at the hidden point and not in
    // the house. That point lies at height -10, with x and z each drawn between -5 and 5.
    _inHouse = false;
    gameObject().SetActive(true);
    RequestChangeMoveMethod(_selfKey, MoveMethod::Manual);
    const glm::vec3 spread(tw::Random::Range(-kBelowIslandSpread, kBelowIslandSpread), 0.f,
                           tw::Random::Range(-kBelowIslandSpread, kBelowIslandSpread));
    CommandWarpToPosition(kBelowIsland + spread);
    Kill(DeathCause::House);
}

std::string Defender::KindName() const {
    return tw::EnumName(_defenderID);
}

const TroopConfig* Defender::KindConfig() const {
    const GameConfig* config = Shortcut::Config();
    return config && config->Troops() ? config->Troops()->TryGetTroop(_defenderID) : nullptr;
}

TW_COMPONENT(Defender)
