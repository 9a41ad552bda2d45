/*
 * Replaces the commander and defender models when the selected team changes. Each replacement
 * writes the wanted reference into its slot, destroys the old model and waits in Spawn for the
 * template. Spawn compares the slot with its own request after the wait, so an outdated load
 * produces no model. ClearHome empties the slots and asks the loader to release what was
 * requested.
 */
#include "presentation/HomeStage.h"

#include "config/GameConfig.h"
#include "config/TroopsConfig.h"
#include "flow/AssetLoader.h"
#include "flow/GameManager.h"
#include "flow/LayerHelper.h"
#include "flow/Shortcut.h"
#include "flow/Wingman.h"
#include "progress/ProgressTeam.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"

#include <vector>

namespace {

AssetLoader* Loader() {
    GameManager* gm = GameManager::Ins();
    return gm && gm->Wingman() ? gm->Wingman()->assetLoader() : nullptr;
}

// Covers the whole tree, so child objects end up on the same layer as the root.
void SetLayerRecursively(tw::GameObject& go, int layer) {
    go.SetLayer(layer);
    for (tw::Transform* child : go.transform().children())
        SetLayerRecursively(child->gameObject(), layer);
}

}  // namespace

void HomeStage::Serialize(tw::Archive& ar) {
    ar.Field("_troopsHolder", _troopsHolder);
    ar.Field("_commanderMarker", _commanderMarker);
    ar.Field("_defenderMarker", _defenderMarker);
    ar.Field("_flagMarker", _flagMarker);
}

// The stage stays hidden until SetVisible(true).
void HomeStage::Awake() {
    gameObject().SetActive(false);
}

// With both slots empty, the next SetTeam loads both models again, even for the same team.
void HomeStage::Setup(FormationWindow* formationWindow) {
    _formationWindow = formationWindow;
    _commanderAR = {};
    _defenderAR = {};
    _commander = nullptr;
    _defender = nullptr;
    _loadedARs.clear();
}

void HomeStage::SetVisible(bool isVisible) {
    if (gameObject().activeSelf() != isVisible) gameObject().SetActive(isVisible);
}

// The team is kept by pointer, not copied, so it must stay alive while the stage uses it.
void HomeStage::SetTeam(ProgressTeam* team) {
    _team = team;
    ChangeVisual().Forget();
}

tw::Task<> HomeStage::ChangeVisual() {
    std::vector<tw::Task<>> both;
    both.push_back(ReplaceCommander());
    both.push_back(ReplaceDefender());
    // Waiting for both together keeps a slow load of one model from holding up the other.
    co_await tw::WhenAll(std::move(both));
}

// slot points at _commanderAR or _defenderAR and is read again after the wait, while ref is this
// request's own copy. If B is requested while A is loading, the slot holds B, so A's task returns
// null and B's task creates the model.
tw::Task<tw::GameObject*> HomeStage::Spawn(tw::AssetRef ref, tw::GameObject* marker,
                                           const tw::AssetRef* slot) {
    AssetLoader* loader = Loader();
    if (!loader) co_return nullptr;
    // Recorded before the wait, so ClearHome also releases a reference whose load is still
    // running.
    _loadedARs.insert(ref);
    std::shared_ptr<tw::ObjectTemplate> tmpl = co_await loader->GetAsset(ref);
    // A later request has taken the slot over, or the stage was cleared meanwhile.
    if (!tmpl || *slot != ref) co_return nullptr;
    tw::GameObject* model = tw::Instantiate(*tmpl);
    if (!model) co_return nullptr;
    if (marker)
        model->transform().SetPositionAndRotation(marker->transform().position(),
                                                  marker->transform().rotation());
    if (_troopsHolder) model->transform().SetParent(&_troopsHolder->transform(), true);
    // A negative layer is not applied, and the model keeps the layers of its template.
    if (LayerHelper::homeStageLayer >= 0) SetLayerRecursively(*model, LayerHelper::homeStageLayer);
    // These models are only for show: with the agent off and the body kinematic, neither
    // navigation nor physics moves them off their markers.
    if (auto* agent = model->GetComponent<tw::NavMeshAgent>()) agent->SetEnabled(false);
    if (auto* body = model->GetComponent<tw::Rigidbody>()) body->SetKinematic(true);
    co_return model;
}

tw::Task<> HomeStage::ReplaceCommander() {
    const GameConfig* config = Shortcut::Config();
    // Leaves before the slot is touched, so the model already shown stays.
    if (!_team || !config || !config->TroopsAsset()) co_return;
    const tw::AssetRef ref = config->TroopsAsset()->GetCommanderAR(_team->commanderID());
    // The same reference is already shown or on its way, so nothing is reloaded.
    if (ref == _commanderAR) co_return;
    // Must be set before Spawn is awaited, because Spawn compares its request with this slot.
    _commanderAR = ref;
    if (_commander) tw::GameObject::Destroy(_commander);
    // Cleared before the wait, so commander() does not hand out the destroyed model meanwhile.
    _commander = nullptr;
    tw::GameObject* model = co_await Spawn(ref, _commanderMarker, &_commanderAR);
    // Null must not be written to _commander: a later request may already have put its model
    // there.
    if (!model) co_return;
    _commander = model;
    tw::Transform* flag = nullptr;
    // Looks at direct children only, for names that begin with "Flag": "FlagRed" matches,
    // "RedFlag" does not. The loop runs on, so the last match is used.
    for (tw::Transform* child : model->transform().children())
        if (child->gameObject().name().rfind("Flag", 0) == 0) flag = child;
    if (!flag)
        tw::LogError("Flag not found!");
    else if (_flagMarker)
        flag->SetPosition(_flagMarker->transform().position());
}

tw::Task<> HomeStage::ReplaceDefender() {
    const GameConfig* config = Shortcut::Config();
    if (!_team || !config || !config->TroopsAsset()) co_return;
    const tw::AssetRef ref =
        config->TroopsAsset()->GetDefenderAR(_team->classID(), _team->classLevel());
    // Teams whose class and level give the same reference share the model, so switching between
    // them leaves the defender standing.
    if (ref == _defenderAR) co_return;
    _defenderAR = ref;
    if (_defender) tw::GameObject::Destroy(_defender);
    _defender = nullptr;
    tw::GameObject* model = co_await Spawn(ref, _defenderMarker, &_defenderAR);
    // As for the commander, a null result leaves a newer request's model in place.
    if (model) _defender = model;
}

tw::Task<> HomeStage::ClearHome() {
    // Emptying the slots makes loads still under way fail the check in Spawn, so no model appears
    // after the stage is cleared.
    _commanderAR = {};
    _defenderAR = {};
    if (AssetLoader* loader = Loader())
        for (const tw::AssetRef& ref : _loadedARs) loader->RequestReleaseAsset(ref);
    co_return;
}

TW_COMPONENT(HomeStage)
