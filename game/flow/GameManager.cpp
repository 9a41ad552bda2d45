#include "flow/GameManager.h"

#include "battle/Battlefield.h"
#include "battle/IslandMetadata.h"
#include "config/GameConfig.h"
#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "flow/AudioService.h"
#include "flow/BattleTrace.h"
#include "flow/CameraManager.h"
#include "flow/FlowTrace.h"
#include "flow/SceneHelper.h"
#include "flow/SplashWindow.h"
#include "flow/TimescaleService.h"
#include "flow/Wingman.h"
#include "ui/screens/UIManager.h"
#include "util/PoolManager.h"

#include <stdexcept>

void GameManager::Serialize(tw::Archive& ar) {
    ar.Field("uiManager", uiManager);
    ar.Field("wingman", wingman);
    ar.Field("battlefield", battlefield);
    ar.Field("config", config);
    ar.Field("cameraManager", cameraManager);
}

void GameManager::Awake() {
    Singleton<GameManager>::Awake();
    if (isDuplicate()) return;
    // A scene file names the configuration root by path; load it with the manager.
    if (!config && !config.ref().empty()) {
        std::vector<tw::SerialError> errors;
        std::shared_ptr<GameConfig> loaded = GameConfig::Load(config.ref(), errors);
        for (const tw::SerialError& e : errors) tw::LogError("{0}", e.ToString());
        config = ConfigRef<GameConfig>(config.ref(), std::move(loaded));
    }
}

void GameManager::OnDestroy() {
    Singleton<GameManager>::OnDestroy();
}

bool GameManager::TryBeginTransition(const char* request) {
    if (!transitionRunning_) return true;
    tw::LogWarning("{0} refused: another scene change is still running", request);
    return false;
}

void GameManager::ChangeState(State newState) {
    if (_state == newState) return;
    _state = newState;
    FlowTrace::Note(fmt::format("State.{0}", newState));
}

void GameManager::StoreIslandMeta(IslandMetadata* islandMeta) {
    if (!_islandMeta) {
        tw::GameObject* holder = tw::World::Get().CreateObject("CurrentIsland", &transform());
        _islandMeta = holder->AddComponent<IslandMetadata>();
    }
    if (islandMeta && islandMeta != _islandMeta) _islandMeta->CopyFrom(*islandMeta);
}

tw::Task<> GameManager::Setup() {
    _state = State::None;
    FlowTrace::Note("State.None");
    wingman->Setup();
    uiManager->Setup();
    battlefield->Setup(this);
    co_return;
}

tw::Task<> GameManager::LoadHomeFromSplash(SplashWindow* splashWindow, tw::AssetRef homeSceneAR) {
    if (!TryBeginTransition("LoadHomeFromSplash")) co_return;
    TransitionScope scope;
    tw::Task<> fill = splashWindow->StartFill();
    tw::Scene* splashScene = SceneHelper::GetActiveScene();
    tw::Scene* homeScene = co_await SceneHelper::LoadScene(homeSceneAR);
    GameManager* gm = GameManager::Ins();
    if (!gm) throw std::runtime_error("The home scene holds no GameManager");
    co_await gm->Setup();
    gm->ChangeState(State::Loading);
    co_await gm->uiManager->PrepareHome();
    co_await fill;
    SceneHelper::SetActiveScene(homeScene);
    SceneHelper::UnloadScene(splashScene).Forget();
    gm->PlayMenuMusic();
    gm->ChangeState(State::Home);
    gm->uiManager->OnEnterHome();
}

tw::Task<> GameManager::LoadBattleFromHome(int iCampaign, IslandMetadata* islandMeta) {
    if (!TryBeginTransition("LoadBattleFromHome")) co_return;
    TransitionScope scope;
    ChangeState(State::Loading);
    _iCampaign = iCampaign;
    StoreIslandMeta(islandMeta);
    tw::Task<> loadFill = uiManager->OpenLoadWindowAndFill();
    co_await ClearHome();
    tw::Scene* homeScene = SceneHelper::GetActiveScene();
    tw::Scene* battleScene = co_await SceneHelper::LoadScene(_islandMeta->IslandSceneAR());
    SceneHelper::SetActiveScene(battleScene);
    co_await SceneHelper::UnloadScene(homeScene);
    co_await uiManager->PrepareBattle();
    co_await battlefield->PrepareBattle(_islandMeta);
    cameraManager->PrepareBattle(false);
    co_await loadFill;
    PlayBattleMusic();
    uiManager->HideLoadWindow();
    UserStartDeploy();
}

tw::Task<> GameManager::LoadHomeFromBattle(bool forceEndBattle) {
    if (!TryBeginTransition("LoadHomeFromBattle")) co_return;
    TransitionScope scope;
    tw::Task<> loadFill = uiManager->OpenLoadWindowAndFill();
    if (forceEndBattle) ForceEndBattle();
    co_await ClearBattle();
    tw::Scene* battleScene = SceneHelper::GetActiveScene();
    tw::AssetRef homeSceneAR = config ? config->HomeScene() : tw::AssetRef();
    tw::Scene* homeScene = co_await SceneHelper::LoadScene(homeSceneAR);
    SceneHelper::SetActiveScene(homeScene);
    co_await SceneHelper::UnloadScene(battleScene);
    ChangeState(State::Loading);
    co_await uiManager->PrepareHome();
    co_await loadFill;
    PlayMenuMusic();
    uiManager->HideLoadWindow();
    ChangeState(State::Home);
    uiManager->OnEnterHome();
}

tw::Task<> GameManager::LoadBattleFromBattle(bool forceEndBattle) {
    if (!TryBeginTransition("LoadBattleFromBattle")) co_return;
    TransitionScope scope;
    tw::Task<> loadFill = uiManager->OpenLoadWindowAndFill();
    if (forceEndBattle) ForceEndBattle();
    co_await ClearBattle();
    tw::Scene* battleScene = SceneHelper::GetActiveScene();
    tw::AssetRef emptySceneAR = config ? config->EmptyScene() : tw::AssetRef();
    tw::Scene* emptyScene = co_await SceneHelper::LoadScene(emptySceneAR);
    co_await SceneHelper::UnloadScene(battleScene);
    if (!_islandMeta) throw std::runtime_error("LoadBattleFromBattle with no island played");
    tw::Scene* newBattleScene = co_await SceneHelper::LoadScene(_islandMeta->IslandSceneAR());
    SceneHelper::SetActiveScene(newBattleScene);
    co_await SceneHelper::UnloadScene(emptyScene);
    ChangeState(State::Loading);
    co_await uiManager->ReloadBattle();
    co_await battlefield->PrepareBattle(_islandMeta);
    cameraManager->PrepareBattle(false);
    co_await loadFill;
    PlayBattleMusic();
    uiManager->HideLoadWindow();
    UserStartDeploy();
}

tw::Task<> GameManager::ClearHome() {
    co_await uiManager->ClearHome();
    Orvel::Util::PoolManager::RequestResetIfAny();
}

tw::Task<> GameManager::ClearBattle() {
    co_await battlefield->ClearBattle();
    Orvel::Util::PoolManager::RequestResetIfAny();
}

void GameManager::UserStartDeploy() {
    ChangeState(State::Battle);
    uiManager->OnDeploy();
    battlefield->WaitDeploy();
}

void GameManager::UserDeployDone(std::vector<ProgressTeam*> teams) {
    uiManager->RequestHideWindow(WindowID::Deploy);
    battlefield->Deploy(std::move(teams)).Forget();
}

void GameManager::RequestStartBattle() {
    uiManager->OnStartBattle();
    battlefield->StartBattle();
}

void GameManager::RequestEndBattle(bool isWin) {
    if (_state != State::Battle) return;
    tw::Log("RequestEndBattle isWin {0}", isWin ? "True" : "False");
    if (BattleTrace::On()) BattleTrace::Emit("battle_end", {{"result", isWin ? "Win" : "Lose"}});
    ForceEndBattle();
    uiManager->OnBattleEnd(isWin);
}

void GameManager::ForceEndBattle() {
    wingman->timeScale()->Reset(this, nullptr);
    ChangeState(State::End);
    battlefield->OnEndGame();
}

void GameManager::PlayMenuMusic() {
    if (AudioService* audio = wingman->AudioService()) audio->PlayMusic(audio->MenuMusic(Config()));
}

void GameManager::PlayBattleMusic() {
    if (AudioService* audio = wingman->AudioService())
        audio->PlayMusic(audio->BattleMusic(Config()));
}

TW_COMPONENT(GameManager)
