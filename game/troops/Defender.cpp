/*
 * Fits a pooled troop out as a member of a player's team, dresses it in the team's colour or the
 * selected look, and hides it while it is in a house. SetupDefender has to run first: it fills the
 * renderer and material lists that OnSelectedByTap later walks by a common index. Orders to gather
 * or retreat go on to the DefenderBrain, and questions about the troop's condition are answered
 * from that brain's state together with _inHouse.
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

// Without a team or its runtime statistics the member statistics are passed on as null.
void Defender::Setup(DefenseTeam* team, DefenderID classID) {
    const TeamStat* stat = team ? team->runtimeStat() : nullptr;
    SetupDefender(team, classID, stat ? stat->Member() : nullptr);
}

void Defender::SetupDefender(DefenseTeam* team, DefenderID defenderID,
                             const TroopStatConfig* stat) {
    // Set before KindConfig() runs below, because that looks the configuration up by this
    // identifier.
    _defenderID = defenderID;
    _inHouse = false;
    // OnEnterHouse switches the object off, so a troop last used inside a house has to be switched
    // on again.
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
    const TroopConfig* kind = KindConfig();
    std::shared_ptr<const TroopAnimConfig> anims;
    if (kind && !kind->animation().empty()) anims = TroopAnimConfig::Load(kind->animation());
    auto brain = std::make_unique<DefenderBrain>();
    // The raw pointer is taken before ownership moves into Troop::Setup; it is only a typed view
    // of the brain.
    _defenderBrain = brain.get();
    Troop::Setup(team, stat, std::move(anims), std::move(brain));

    _renderers.clear();
    tw::GameObject& look = _animator ? _animator->gameObject() : gameObject();
    look.GetComponentsInChildren<tw::MeshRenderer>(_renderers, true);
    if (_renderers.empty()) tw::LogError("Not found any renderer!");
    // Taken from the renderers only when the counts differ, as on the first set-up. On a later one
    // the renderers may still wear the last team's tint, and saving that would lose the model's
    // own colours.
    if (_modelMaterials.size() != _renderers.size()) {
        _modelMaterials.clear();
        for (tw::MeshRenderer* r : _renderers) _modelMaterials.push_back(r->sharedMaterial());
    }
    // The tunic, shield face and banner in the commander's colour; the other parts keep
    // the model's shared materials, and the copies differ only in colour, which the
    // renderer draws per instance, so the team's troops still batch with each other.
    _baseMaterials = _modelMaterials;
    // Only a team whose statistics name a commander has a colour to wear; otherwise the model's
    // materials stay as they are.
    const bool tinted = team && team->runtimeStat() && team->runtimeStat()->Commander();
    const tw::Color teamColor = tinted ? team->commanderColor() : tw::Color::White();
    for (size_t i = 0; i < _renderers.size(); ++i) {
        if (!tinted || !_baseMaterials[i] || !IsTeamPart(_renderers[i]->gameObject().name()))
            continue;
        // Cloned because the model's material is shared: colouring it directly would recolour
        // other users of it. The model's alpha is kept.
        std::shared_ptr<tw::Material> own = _baseMaterials[i]->Clone();
        own->SetColor(teamColor.WithAlpha(_baseMaterials[i]->color().a));
        _baseMaterials[i] = std::move(own);
    }
    for (size_t i = 0; i < _renderers.size(); ++i) {
        if (_renderers[i]->sharedMaterial() != _baseMaterials[i])
            _renderers[i]->SetSharedMaterial(_baseMaterials[i]);
        // A troop pooled while its team was selected comes back without the ring.
        if (IsSelectedPart(_renderers[i]->gameObject().name())) ShowSelectedPart(*_renderers[i], false);
    }
    // These looks were mixed from the previous base colours, so they are dropped and the next
    // selection makes new ones.
    _selectedMaterials.clear();
    _selectedFrom.reset();
    _baseMaterial = _baseMaterials.empty() ? nullptr : _baseMaterials.front();
}

bool Defender::IsTeamPart(std::string_view partName) {
    return partName.starts_with("Team");
}

bool Defender::IsSelectedPart(std::string_view partName) {
    return partName.starts_with("Selected");
}

// The parent is switched as well only if its own name carries the prefix, so a ring placed
// directly under another part leaves that part alone.
void Defender::ShowSelectedPart(tw::MeshRenderer& part, bool show) {
    // The model keeps the ring in a child object that starts switched off.
    if (tw::Transform* holder = part.transform().parent();
        holder && IsSelectedPart(holder->gameObject().name()))
        holder->gameObject().SetActive(show);
    part.gameObject().SetActive(show);
}

// The cast is unchecked and relies on _team being the DefenseTeam that SetupDefender handed to
// Troop::Setup.
DefenseTeam* Defender::defenseTeam() const {
    return static_cast<DefenseTeam*>(_team);
}

// The order is dropped when the troop is dead or has no brain.
void Defender::GatherTo(GatherArea* gatherArea, glm::vec3 anchor) {
    if (_defenderBrain && IsAlive()) _defenderBrain->GatherTo(gatherArea, anchor);
}

void Defender::RetreatTo(House* house) {
    if (_defenderBrain && IsAlive()) _defenderBrain->RetreatTo(house);
}

bool Defender::IsInline() const {
    return _defenderBrain && _defenderBrain->InState(EState::Idle);
}

// Out of reach in a house, in the Die state, and in every Passive sub-state except Stun: a stunned
// defender can still be hit.
bool Defender::IsDamageable() const {
    if (!_defenderBrain || !IsAlive() || _inHouse) return false;
    if (_defenderBrain->InState(EState::Die)) return false;
    if (_defenderBrain->InState(EState::Passive))
        return _defenderBrain->InState(EState::Passive,
                                       static_cast<int>(DefenderPassive::ESubState::Stun));
    return true;
}

// A second call while already inside changes nothing.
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
    const bool lifted = isSelected && selectedMaterial;
    // The looks are kept between selections and remade only for another selected material or when
    // their number no longer matches the renderers.
    if (lifted && (_selectedFrom != selectedMaterial || _selectedMaterials.size() != _renderers.size())) {
        _selectedFrom = selectedMaterial;
        _selectedMaterials.clear();
        for (const std::shared_ptr<tw::Material>& base : _baseMaterials) {
            std::shared_ptr<tw::Material> look = selectedMaterial->Clone();
            if (base) {
                const tw::Color own = base->color();
                // A quarter of the way to the selected colour: a red of 0.8 with a selected red of
                // 0.4 becomes 0.7. The part's own alpha stays.
                look->SetColor(tw::Lerp(own, selectedMaterial->color(), kSelectedLift).WithAlpha(own.a));
            }
            // Added for a null base too, as a plain copy of the selected material, so that the
            // indices still match _renderers.
            _selectedMaterials.push_back(std::move(look));
        }
    }
    for (size_t i = 0; i < _renderers.size(); ++i) {
        if (IsSelectedPart(_renderers[i]->gameObject().name())) {
            ShowSelectedPart(*_renderers[i], isSelected);
            continue;
        }
        // With a null selected material the ring still shows, but the parts keep their base look.
        const std::shared_ptr<tw::Material>& wanted = lifted ? _selectedMaterials[i] : _baseMaterials[i];
        if (_renderers[i]->sharedMaterial() != wanted) _renderers[i]->SetSharedMaterial(wanted);
    }
}

// The object is switched on and moved before Kill, so the death plays out below the island and not
// at the house. The landing point has y = -10, with x and z each between -5 and 5.
void Defender::GetKilledByHouseDestroyed() {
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

// Null when the game configuration or its troop table is absent; SetupDefender then goes on
// without an animation configuration.
const TroopConfig* Defender::KindConfig() const {
    const GameConfig* config = Shortcut::Config();
    return config && config->Troops() ? config->Troops()->TryGetTroop(_defenderID) : nullptr;
}

TW_COMPONENT(Defender)
