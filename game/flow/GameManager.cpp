/*
 * Runs the top-level state and the scene changes as coroutines. Each public change is refused
 * while another runs, holds a TransitionScope and awaits its steps through Guarded, which turns an
 * exception into a ReportFlowError. After the splash, the steps share one shape: open the loading
 * window, clear what was on screen, swap the scenes, prepare the new screens, await the fill and
 * enter the new state. Battle requests are passed on to the UI manager and the battlefield from
 * here. Setup has to run first, as the steps use the services and the UI it sets up.
 */
#include "flow/GameManager.h"

#include "battle/Battlefield.h"
#include "battle/IslandMetadata.h"
#include "config/GameConfig.h"
#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/RunLoop.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Window.h"
#include "engine/render/WindowApp.h"
#include "flow/AudioService.h"
#include "flow/BattleTrace.h"
#include "flow/CameraManager.h"
#include "flow/FlowTrace.h"
#include "flow/SceneHelper.h"
#include "flow/SplashWindow.h"
#include "flow/TimescaleService.h"
#include "flow/Wingman.h"
#include "progress/Settings.h"
#include "ui/screens/BattleWindow.h"
#include "ui/screens/DebugWindow.h"
#include "ui/screens/ErrorBox.h"
#include "ui/screens/UIManager.h"
#include "util/PoolManager.h"

#include <SDL_keycode.h>

#include <stdexcept>
#include <typeinfo>

// Static because BootGame fills it in before the home scene brings a game manager; Setup reads it
// later.
GameManager::StartOptions GameManager::startOptions_;

void GameManager::Serialize(tw::Archive& ar) {
    ar.Field("uiManager", uiManager);
    ar.Field("wingman", wingman);
    ar.Field("battlefield", battlefield);
    ar.Field("config", config);
    ar.Field("cameraManager", cameraManager);
}

void GameManager::Awake() {
    Singleton<GameManager>::Awake();
    // A second manager stops here and loads no configuration of its own.
    if (isDuplicate()) return;
    // A scene file names the configuration root by path; load it with the manager.
    if (!config && !config.ref().empty()) {
        std::vector<tw::SerialError> errors;
        std::shared_ptr<GameConfig> loaded = GameConfig::Load(config.ref(), errors);
        for (const tw::SerialError& e : errors) tw::LogError("{0}", e.ToString());
        // Load errors are logged, not thrown. The path is kept beside whatever was loaded, and the
        // scene changes check config before they ask it for a scene.
        config = ConfigRef<GameConfig>(config.ref(), std::move(loaded));
    }
}

void GameManager::OnDestroy() {
    Singleton<GameManager>::OnDestroy();
}

bool GameManager::TryBeginTransition(const char* request) {
    // Only tests the flag; the caller's TransitionScope sets it. Nothing may be awaited between
    // the two, or a second request could slip through.
    if (!transitionRunning_) return true;
    tw::LogWarning("{0} refused: another scene change is still running", request);
    return false;
}

void GameManager::ChangeState(State newState) {
    // Asking for the current state again leaves no note in the trace.
    if (_state == newState) return;
    _state = newState;
    FlowTrace::Note(fmt::format("State.{0}", newState));
}

// Copies the island into an object below the game manager, made on the first call and used again
// afterwards. Null, or the manager's own copy on a replay, leaves the stored data as it was.
void GameManager::StoreIslandMeta(IslandMetadata* islandMeta) {
    if (!_islandMeta) {
        tw::GameObject* holder = tw::World::Get().CreateObject("CurrentIsland", &transform());
        _islandMeta = holder->AddComponent<IslandMetadata>();
    }
    if (islandMeta && islandMeta != _islandMeta) _islandMeta->CopyFrom(*islandMeta);
}

tw::Task<> GameManager::Setup() {
    // Set and noted directly: ChangeState would say nothing when the state is None already.
    _state = State::None;
    FlowTrace::Note("State.None");
    wingman->Setup();
    uiManager->Setup();
    // The settings file is read only now: applying it needs the audio service and the
    // UI frame. A full screen asked for on the command line wins for this run.
    SettingsStore::Setup();
    // Changes the settings in memory and applies them without the Commit that OnFullScreenToggled
    // makes.
    if (startOptions_.fullScreen && !SettingsStore::data().fullScreen) {
        SettingsStore::data().fullScreen = true;
        SettingsStore::Apply();
    }
    if (startOptions_.debug) uiManager->RequestOpenWindow(WindowID::Debug);
    battlefield->Setup(this);
    co_return;
}

void GameManager::Update() {
    // Two managers answering the same F3 would open the debug window and hide it again at once.
    if (isDuplicate()) return;
    if (tw::Input::GetKeyDown(SDLK_F3)) ToggleDebugWindow();
    if (tw::Input::GetKeyDown(SDLK_F11)) OnFullScreenToggled();
}

void GameManager::ToggleDebugWindow() {
    if (!uiManager) return;
    DebugWindow* debug = uiManager->debugWindow();
    if (!debug) return;
    if (debug->IsOpen())
        uiManager->RequestHideWindow(WindowID::Debug);
    else
        uiManager->RequestOpenWindow(WindowID::Debug);
    // The double-speed toggle of a battle on screen comes and goes with the window.
    if (BattleWindow* battle = uiManager->battleWindow()) battle->RefreshDebugZone();
}

void GameManager::OnFullScreenToggled() {
    Settings& settings = SettingsStore::data();
    // The window has already switched when this runs, so its real state is copied, not inverted.
    // Only without a window is the setting itself flipped.
    if (tw::Window* window = tw::WindowApp::window())
        settings.fullScreen = window->fullscreen();
    else
        settings.fullScreen = !settings.fullScreen;
    SettingsStore::Commit();
}

namespace {

// The first line of what an error says; its type when it says nothing.
std::string FirstLine(const std::string& what) {
    // Without a line break find returns npos and substr takes the whole text. "Bad file \r\nline
    // 3" becomes "Bad file".
    std::string line = what.substr(0, what.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// Rethrows the error to get at its text. A null pointer, or something thrown that is no
// std::exception, falls through to "unknown error".
std::string Describe(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::string what = e.what();
        return what.empty() ? typeid(e).name() : what;
    } catch (...) {
    }
    return "unknown error";
}

}  // namespace

void GameManager::ReportFlowError(const char* headline, std::exception_ptr error, bool atStartup,
                                  bool canGoHome) {
    FlowError report;
    report.headline = headline;
    report.full = Describe(error);
    report.detail = FirstLine(report.full);
    // The full text can be filled while its first line is empty, as in "\nmore", and the message
    // box still needs something to show.
    if (report.detail.empty()) report.detail = "unknown error";
    report.atStartup = atStartup;
    report.canGoHome = canGoHome;
    tw::LogError("{0} {1}", report.headline, report.full);
    // Stored before any box goes up, because OnErrorAcknowledged decides by it. A newer error
    // replaces an older one.
    flowError_ = report;
    GameManager* gm = Ins();
    // Before the home scene is loaded there is no game manager, so the box is then shown without
    // the UI manager.
    if (gm && gm->uiManager)
        gm->uiManager->ShowErrorBox(report.headline, report.detail, &OnErrorAcknowledged);
    else if (!ErrorBox::Show(report.headline, report.detail, &OnErrorAcknowledged))
        // Nothing can tell the player: end the run rather than leave it waiting.
        tw::RunLoop::RequestQuit();
    // A copy: the listener may replace itself.
    if (auto listener = flowErrorListener_) listener(report);
}

void GameManager::ResetFlowError() {
    flowError_.reset();
    flowErrorListener_ = nullptr;
}

void GameManager::OnErrorAcknowledged() {
    GameManager* gm = Ins();
    // A scene change still running holds scenes half loaded: no clean way home.
    if (flowError_ && flowError_->canGoHome && gm && !transitionRunning_) {
        // Cleared before the recovery starts: an error during the recovery is then stored as a new
        // one, and a recovery that works leaves nothing for StartupFailure to tell.
        flowError_.reset();
        gm->RecoverHome().Forget();
        return;
    }
    tw::RunLoop::RequestQuit();
}

tw::Task<> GameManager::Guarded(tw::Task<> steps, const char* headline, bool atStartup,
                                bool canGoHome) {
    // Carries the exception out of the handler, so the report runs after the handler has closed.
    // The caller's TransitionScope is still held at that point, and an OK handled right inside the
    // report would therefore quit.
    std::exception_ptr error;
    try {
        co_await steps;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) ReportFlowError(headline, error, atStartup, canGoHome);
}

tw::Task<> GameManager::LoadHomeFromSplash(SplashWindow* splashWindow, tw::AssetRef homeSceneAR) {
    if (!TryBeginTransition("LoadHomeFromSplash")) co_return;
    TransitionScope scope;
    co_await Guarded(LoadHomeFromSplashSteps(splashWindow, std::move(homeSceneAR)), kStartFailed,
                     true, false);
}

tw::Task<> GameManager::LoadBattleFromHome(int iCampaign, IslandMetadata* islandMeta) {
    if (!TryBeginTransition("LoadBattleFromHome")) co_return;
    TransitionScope scope;
    // A failure does not roll the state back: it stays as the steps left it, for example Loading.
    // OK may go home, since RecoverHome copes with whatever is loaded.
    co_await Guarded(LoadBattleFromHomeSteps(iCampaign, islandMeta), kIslandFailed, false, true);
}

tw::Task<> GameManager::LoadHomeFromBattle(bool forceEndBattle) {
    if (!TryBeginTransition("LoadHomeFromBattle")) co_return;
    TransitionScope scope;
    // The home scene is what failed: there is nothing to go back to.
    co_await Guarded(LoadHomeFromBattleSteps(forceEndBattle), kHomeFailed, false, false);
}

tw::Task<> GameManager::LoadBattleFromBattle(bool forceEndBattle) {
    if (!TryBeginTransition("LoadBattleFromBattle")) co_return;
    TransitionScope scope;
    co_await Guarded(LoadBattleFromBattleSteps(forceEndBattle), kRestartFailed, false, true);
}

tw::Task<> GameManager::RecoverHome() {
    if (!TryBeginTransition("RecoverHome")) co_return;
    TransitionScope scope;
    co_await Guarded(RecoverHomeSteps(), kHomeFailed, false, false);
}

tw::Task<> GameManager::LoadHomeFromSplashSteps(SplashWindow* splashWindow,
                                                tw::AssetRef homeSceneAR) {
    // Held as a task and awaited further down, so home is entered only when both the fill and the
    // loading are through.
    tw::Task<> fill = splashWindow->StartFill();
    tw::Scene* splashScene = SceneHelper::GetActiveScene();
    tw::Scene* homeScene = co_await SceneHelper::LoadScene(homeSceneAR);
    // The manager arrives with the home scene, which is why this method is static and looks it up
    // only after the load.
    GameManager* gm = GameManager::Ins();
    if (!gm) throw std::runtime_error("The home scene holds no GameManager");
    co_await gm->Setup();
    gm->ChangeState(State::Loading);
    co_await gm->uiManager->PrepareHome();
    co_await fill;
    SceneHelper::SetActiveScene(homeScene);
    // Not awaited: the home scene is active already, and entering it need not wait for the splash
    // to go.
    SceneHelper::UnloadScene(splashScene).Forget();
    gm->PlayMenuMusic();
    gm->ChangeState(State::Home);
    gm->uiManager->OnEnterHome();
}

tw::Task<> GameManager::LoadBattleFromHomeSteps(int iCampaign, IslandMetadata* islandMeta) {
    ChangeState(State::Loading);
    _iCampaign = iCampaign;
    // Has to come before the home scene is unloaded, because islandMeta belongs to it. From here
    // on only the manager's own copy is used.
    StoreIslandMeta(islandMeta);
    tw::Task<> loadFill = uiManager->OpenLoadWindowAndFill();
    co_await ClearHome();
    // Fetched before the battle scene becomes the active one; afterwards this call would return
    // the wrong scene to unload.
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

tw::Task<> GameManager::LoadHomeFromBattleSteps(bool forceEndBattle) {
    tw::Task<> loadFill = uiManager->OpenLoadWindowAndFill();
    // Without the flag the battle is expected to have ended through RequestEndBattle, which has
    // made this call already.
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

tw::Task<> GameManager::LoadBattleFromBattleSteps(bool forceEndBattle) {
    tw::Task<> loadFill = uiManager->OpenLoadWindowAndFill();
    if (forceEndBattle) ForceEndBattle();
    co_await ClearBattle();
    tw::Scene* battleScene = SceneHelper::GetActiveScene();
    tw::AssetRef emptySceneAR = config ? config->EmptyScene() : tw::AssetRef();
    // An empty scene bridges the gap, so the old island is gone before the same one is loaded
    // again and two copies never stand side by side.
    tw::Scene* emptyScene = co_await SceneHelper::LoadScene(emptySceneAR);
    co_await SceneHelper::UnloadScene(battleScene);
    // The copy is made only by LoadBattleFromHome, so a null here means no island was ever
    // entered.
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

tw::Task<> GameManager::RecoverHomeSteps() {
    // The failed change may have left the loading screen, a battle, an island or a
    // second home scene behind; a fresh home scene replaces every scene there is.
    uiManager->HideLoadWindowIfOpen();
    tw::Task<> loadFill = uiManager->OpenLoadWindowAndFill();
    // In the End state the battle has been stopped already, and in the other states none is under
    // way.
    if (_state == State::Battle) ForceEndBattle();
    co_await ClearBattle();
    tw::AssetRef homeSceneAR = config ? config->HomeScene() : tw::AssetRef();
    tw::Scene* homeScene = co_await SceneHelper::LoadScene(homeSceneAR);
    SceneHelper::SetActiveScene(homeScene);
    // The scenes are collected first, because unloading changes the world's list while the loop
    // would still be walking it. The new home scene and the persistent scene stay.
    std::vector<tw::Scene*> stale;
    tw::World& world = tw::World::Get();
    const tw::Scene* persistent = world.persistentScene();
    for (const auto& scene : world.scenes())
        if (scene.get() != homeScene && scene.get() != persistent) stale.push_back(scene.get());
    for (tw::Scene* scene : stale) co_await SceneHelper::UnloadScene(scene);
    ChangeState(State::Loading);
    co_await uiManager->PrepareHome();
    co_await loadFill;
    PlayMenuMusic();
    uiManager->HideLoadWindow();
    ChangeState(State::Home);
    uiManager->OnEnterHome();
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
    // The state is Battle from deployment on, not just from StartBattle, so RequestEndBattle
    // already accepts a result while teams are being placed.
    ChangeState(State::Battle);
    uiManager->OnDeploy();
    battlefield->WaitDeploy();
}

void GameManager::UserDeployDone(std::vector<ProgressTeam*> teams) {
    uiManager->RequestHideWindow(WindowID::Deploy);
    // Runs on by itself after this returns; the list of teams is handed over to it.
    battlefield->Deploy(std::move(teams)).Forget();
}

void GameManager::RequestStartBattle() {
    uiManager->OnStartBattle();
    battlefield->StartBattle();
}

void GameManager::RequestEndBattle(bool isWin) {
    // ForceEndBattle below moves the state to End. If a win and then a loss are reported, the loss
    // stops here, and the trace and the screens get one result.
    if (_state != State::Battle) return;
    tw::Log("RequestEndBattle isWin {0}", isWin ? "True" : "False");
    if (BattleTrace::On()) BattleTrace::Emit("battle_end", {{"result", isWin ? "Win" : "Lose"}});
    ForceEndBattle();
    uiManager->OnBattleEnd(isWin);
}

// Stops the battle without a result: no check of the state, no battle_end in the trace and no call
// to the UI manager, which RequestEndBattle adds around it.
void GameManager::ForceEndBattle() {
    wingman->timeScale()->Reset(this, nullptr);
    ChangeState(State::End);
    battlefield->OnEndGame();
}

void GameManager::PlayMenuMusic() {
    // Without an audio service the game goes on in silence.
    if (AudioService* audio = wingman->AudioService()) audio->PlayMusic(audio->MenuMusic(Config()));
}

void GameManager::PlayBattleMusic() {
    if (AudioService* audio = wingman->AudioService())
        audio->PlayMusic(audio->BattleMusic(Config()));
}

TW_COMPONENT(GameManager)
