/*
 * Keeps two model slots, commander and defender, in step with the chosen team. SetTeam starts both
 * replacements at once; each compares the wanted asset reference with the one its slot holds, and
 * on a difference raises the slot's request number, destroys the old model and awaits Spawn. Spawn
 * gives a model back only while that number is unchanged, so late loads drop out. Setup and
 * ClearHome raise both numbers as well, then empty the slots and release what _loadedARs
 * collected.
 */
#include "presentation/HomeStage.h"

#include "config/GameConfig.h"
#include "config/TeamStat.h"
#include "config/TroopStatConfig.h"
#include "config/TroopsConfig.h"
#include "flow/AssetLoader.h"
#include "flow/GameManager.h"
#include "flow/LayerHelper.h"
#include "flow/Shortcut.h"
#include "flow/Wingman.h"
#include "progress/ProgressTeam.h"
#include "troops/Defender.h"

#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <vector>

namespace {

AssetLoader* Loader() {
    GameManager* gm = GameManager::Ins();
    return gm && gm->Wingman() ? gm->Wingman()->assetLoader() : nullptr;
}

void SetLayerRecursively(tw::GameObject& go, int layer) {
    go.SetLayer(layer);
    for (tw::Transform* child : go.transform().children())
        SetLayerRecursively(child->gameObject(), layer);
}

// The prefix test is case-sensitive and starts at the first character: "FlagPole" matches,
// "RedFlag" does not.
bool IsFlag(const tw::Transform& t) {
    return t.gameObject().name().rfind("Flag", 0) == 0;
}

// The last direct child named "Flag…"; a model built by its renderer keeps its named
// children further down, so the nearest level that has one is searched next.
tw::Transform* FindFlag(tw::Transform& parent) {
    tw::Transform* found = nullptr;
    for (tw::Transform* child : parent.children())
        if (IsFlag(*child)) found = child;
    if (found) return found;
    for (tw::Transform* child : parent.children())
        if (tw::Transform* below = FindFlag(*child)) found = below;
    return found;
}

// Counts a load for ClearHome, also when its task ends by cancellation.
class LoadCount {
public:
    explicit LoadCount(int& count) : _count(count) { ++_count; }
    ~LoadCount() { --_count; }
    // A copy would lower the counter a second time when destroyed, and ClearHome would stop
    // waiting too early.
    LoadCount(const LoadCount&) = delete;
    LoadCount& operator=(const LoadCount&) = delete;

private:
    int& _count;
};

}  // namespace

// The list is built at its first use, so a stage can register whatever order static objects are
// initialised in.
std::vector<const HomeStage*>& HomeStage::Live() {
    static std::vector<const HomeStage*> stages;
    return stages;
}

HomeStage::HomeStage() {
    Live().push_back(this);
}

HomeStage::~HomeStage() {
    std::erase(Live(), this);
}

// Compares addresses only and never reads through the pointer, so a caller may pass one whose
// stage has been destroyed.
bool HomeStage::Exists(const HomeStage* stage) {
    return stage && std::find(Live().begin(), Live().end(), stage) != Live().end();
}

void HomeStage::Serialize(tw::Archive& ar) {
    ar.Field("_troopsHolder", _troopsHolder);
    ar.Field("_commanderMarker", _commanderMarker);
    ar.Field("_defenderMarker", _defenderMarker);
    ar.Field("_flagMarker", _flagMarker);
}

void HomeStage::Awake() {
    gameObject().SetActive(false);
}

void HomeStage::OnDestroy() {
    _cancel.Cancel();
}

void HomeStage::Setup(FormationWindow* formationWindow) {
    _formationWindow = formationWindow;
    // With the references empty, the next SetTeam loads again even for the team shown before.
    _commanderAR = {};
    _defenderAR = {};
    ++_commanderRequest;
    ++_defenderRequest;
    // A window built again finds the models of its predecessor still standing.
    for (tw::GameObject** model : {&_commander, &_defender}) {
        if (*model) tw::GameObject::Destroy(*model);
        *model = nullptr;
    }
    if (AssetLoader* loader = Loader())
        for (const tw::AssetRef& ref : _loadedARs) loader->RequestReleaseAsset(ref);
    _loadedARs.clear();
}

void HomeStage::SetVisible(bool isVisible) {
    if (gameObject().activeSelf() != isVisible) gameObject().SetActive(isVisible);
}

// Returns without waiting for the loads. A null team is stored, but the replacements then stop
// early and the models on stage stay.
void HomeStage::SetTeam(ProgressTeam* team) {
    _team = team;
    ChangeVisual().Forget();
}

tw::Task<> HomeStage::ChangeVisual() {
    std::vector<tw::Task<>> both;
    both.push_back(ReplaceCommander());
    both.push_back(ReplaceDefender());
    co_await tw::WhenAll(std::move(both));
}

tw::Task<tw::GameObject*> HomeStage::Spawn(tw::AssetRef ref, tw::GameObject* marker,
                                           const int* slotRequest) {
    // The number is copied before the wait and compared with the live counter after it: a load
    // begun as 3 finds 4 once another team was picked, and gives null.
    const int request = *slotRequest;
    AssetLoader* loader = Loader();
    if (!loader) co_return nullptr;
    // Noted before the wait, so the reference is released later even when this load is overtaken
    // or cancelled.
    _loadedARs.insert(ref);
    LoadCount counted(_loadsRunning);
    std::shared_ptr<tw::ObjectTemplate> tmpl =
        co_await loader->GetAsset(ref).WithCancellation(_cancel.Token());
    // A later request has taken the slot over, or the stage was cleared meanwhile.
    if (!tmpl || *slotRequest != request) co_return nullptr;
    tw::GameObject* model = tw::Instantiate(*tmpl);
    if (!model) co_return nullptr;
    if (marker)
        model->transform().SetPositionAndRotation(marker->transform().position(),
                                                  marker->transform().rotation());
    if (_troopsHolder) model->transform().SetParent(&_troopsHolder->transform(), true);
    // homeStageLayer is -1 until the layers are resolved; the model then keeps the layers of its
    // template.
    if (LayerHelper::homeStageLayer >= 0) SetLayerRecursively(*model, LayerHelper::homeStageLayer);
    // On display the model must stay at its marker, so neither navigation nor physics forces may
    // move it.
    if (auto* agent = model->GetComponent<tw::NavMeshAgent>()) agent->SetEnabled(false);
    if (auto* body = model->GetComponent<tw::Rigidbody>()) body->SetKinematic(true);
    co_return model;
}

tw::Task<> HomeStage::ReplaceCommander() {
    const GameConfig* config = Shortcut::Config();
    if (!_team || !config || !config->TroopsAsset()) co_return;
    const tw::AssetRef ref = config->TroopsAsset()->GetCommanderAR(_team->commanderID());
    // This also holds while the load for the same reference is still running: the slot is empty
    // then, and that load paints with whatever team is set when it ends.
    if (ref == _commanderAR) {
        // The model stays; the team it stands for may not be the same.
        if (_commander) PaintTeamParts(*_commander);
        co_return;
    }
    _commanderAR = ref;
    // Must come before Spawn, which copies the number as its own; raised afterwards, it would make
    // the new load discard its own model.
    ++_commanderRequest;
    if (_commander) tw::GameObject::Destroy(_commander);
    _commander = nullptr;
    tw::GameObject* model = co_await Spawn(ref, _commanderMarker, &_commanderRequest);
    if (!model) co_return;
    _commander = model;
    PaintTeamParts(*model);
    PlaceBanner(*model);
}

void HomeStage::PlaceBanner(tw::GameObject& commander) {
    tw::Transform* flag = FindFlag(commander.transform());
    if (!flag) {
        tw::LogError("Flag not found!");
        return;
    }
    if (_flagMarker) flag->SetPosition(_flagMarker->transform().position());
}

void HomeStage::PaintTeamParts(tw::GameObject& model) const {
    const TeamStat* stat = _team ? _team->RuntimeStat() : nullptr;
    const TroopStatConfig* commander = stat ? stat->Commander() : nullptr;
    // Without a team, its stat or its commander the parts keep the colours they have.
    if (!commander) return;
    const tw::Color color(commander->CommanderExtraStat().Color());
    std::vector<tw::MeshRenderer*> parts;
    model.GetComponentsInChildren(parts, true);
    for (tw::MeshRenderer* part : parts) {
        if (!Defender::IsTeamPart(part->gameObject().name())) continue;
        // Only the colour changes: a part at alpha 0.4 stays at 0.4 whatever alpha the commander's
        // colour has.
        tw::Material* own = part->material();
        if (own) own->SetColor(color.WithAlpha(own->color().a));
    }
}

tw::Task<> HomeStage::ReplaceDefender() {
    const GameConfig* config = Shortcut::Config();
    if (!_team || !config || !config->TroopsAsset()) co_return;
    // Class and level together choose the reference, so a level that maps to the same asset keeps
    // the model standing.
    const tw::AssetRef ref =
        config->TroopsAsset()->GetDefenderAR(_team->classID(), _team->classLevel());
    if (ref == _defenderAR) {
        if (_defender) PaintTeamParts(*_defender);
        co_return;
    }
    _defenderAR = ref;
    ++_defenderRequest;
    if (_defender) tw::GameObject::Destroy(_defender);
    _defender = nullptr;
    tw::GameObject* model = co_await Spawn(ref, _defenderMarker, &_defenderRequest);
    if (!model) co_return;
    _defender = model;
    PaintTeamParts(*model);
}

tw::Task<> HomeStage::ClearHome() {
    // A load still running must not place its model.
    _commanderAR = {};
    _defenderAR = {};
    ++_commanderRequest;
    ++_defenderRequest;
    // A load that ended after the release would leave its template cached.
    if (_loadsRunning > 0)
        co_await tw::WaitUntil([this] { return _loadsRunning == 0; }, _cancel.Token());
    for (tw::GameObject** model : {&_commander, &_defender}) {
        if (*model) tw::GameObject::Destroy(*model);
        *model = nullptr;
    }
    if (AssetLoader* loader = Loader())
        for (const tw::AssetRef& ref : _loadedARs) loader->RequestReleaseAsset(ref);
    _loadedARs.clear();
}

TW_COMPONENT(HomeStage)
