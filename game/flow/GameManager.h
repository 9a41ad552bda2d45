// The spine of the game: the top-level state, every scene change as one ordered
// sequence of awaited steps, and the battle phase requests (deploy, start, end)
// routed between the screens, the battlefield and the sides.
//
// Only one scene change runs at a time: a second one requested while another is
// running (a double tap on a restart or home button) is refused with a warning.
//
// An error that ends the start-up or a scene change is caught here: the full error goes
// to the log, the player gets a message box whose OK goes back home (or quits when there
// is no home left to go back to), and a headless run quits at once; nothing is left
// waiting on the splash or the loading screen.
#pragma once

#include "config/ConfigRef.h"
#include "config/Identifiers.h"
#include "engine/async/Task.h"
#include "engine/base/EnumInfo.h"
#include "engine/core/AssetRef.h"
#include "util/Singleton.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIManager;
class Wingman;
class Battlefield;
class GameConfig;
class CameraManager;
class IslandMetadata;
class ProgressTeam;
class SplashWindow;

// What stopped the start-up or a scene change, as the player and the log get it.
struct FlowError {
    // One sentence for the player: "The island could not be loaded."
    std::string headline;
    // The first line of the error.
    std::string detail;
    // The whole error, for the log.
    std::string full;
    // Before the game first reached home.
    bool atStartup = false;
    // A home scene can still be loaded: OK goes back home instead of quitting.
    bool canGoHome = false;
};

class GameManager : public Orvel::Util::Singleton<GameManager> {
public:
    enum class State : int32_t { None = 0, Home = 1, Loading = 2, Battle = 3, End = 4 };

    static constexpr const char* kStartFailed = "The game could not start.";
    static constexpr const char* kIslandFailed = "The island could not be loaded.";
    static constexpr const char* kRestartFailed = "The island could not be restarted.";
    static constexpr const char* kHomeFailed = "The home screen could not be loaded.";

    // What the command line asks of the start-up.
    struct StartOptions {
        bool debug = false;       // --debug: the debug window is up from the start
        bool fullScreen = false;  // --fullscreen: full screen whatever the settings say
    };
    static void SetStartOptions(StartOptions options) { startOptions_ = options; }

    void Awake() override;
    void OnDestroy() override;
    void Serialize(tw::Archive& ar) override;
    // Desktop keys of the whole game: F3 shows or hides the debug window, F11 (which the
    // window loop has already turned) keeps the full-screen setting in step.
    void Update() override;
    void ToggleDebugWindow();
    // The window went to or left full screen (F11): the settings follow and are saved.
    void OnFullScreenToggled();

    // splash -> home; the splash screen starts it when its object starts.
    static tw::Task<> LoadHomeFromSplash(SplashWindow* splashWindow, tw::AssetRef homeSceneAR);
    // One-time set-up of the services and the UI.
    tw::Task<> Setup();
    // home -> island, ends in deployment.
    tw::Task<> LoadBattleFromHome(int iCampaign, IslandMetadata* islandMeta);
    // island -> home; forceEndBattle stops a battle that has no result yet.
    tw::Task<> LoadHomeFromBattle(bool forceEndBattle);
    // island -> the same island again, ends in deployment.
    tw::Task<> LoadBattleFromBattle(bool forceEndBattle);

    void UserStartDeploy();
    void UserDeployDone(std::vector<ProgressTeam*> teams);
    void RequestStartBattle();
    // Only in the Battle state: the first report of a battle counts.
    void RequestEndBattle(bool isWin);
    void ForceEndBattle();
    void ChangeState(State newState);

    ::UIManager* UIManager() const { return uiManager; }
    ::Wingman* Wingman() const { return wingman; }
    ::Battlefield* Battlefield() const { return battlefield; }
    const GameConfig* Config() const { return config.get(); }
    ::CameraManager* CameraManager() const { return cameraManager; }
    State state() const { return _state; }
    bool IsBattling() const { return _state == State::Battle; }
    int iCampaign() const { return _iCampaign; }
    // The game manager's own copy of the island being played: it outlives the home
    // scene the campaign map's metadata belongs to.
    IslandMetadata* islandMeta() const { return _islandMeta; }

    // True while a scene change runs; screens can check it before committing anything.
    static bool isTransitioning() { return transitionRunning_; }

    // Logs the error, keeps it as flowError() and shows it to the player (see above).
    static void ReportFlowError(const char* headline, std::exception_ptr error, bool atStartup,
                                bool canGoHome);
    // The error that stopped the game last and is not dealt with yet (the player pressed
    // no OK that brought the game home again).
    static const std::optional<FlowError>& flowError() { return flowError_; }
    // Called with every reported error, after the message box is up; empty: nobody.
    // The start-up sets it to quit headless runs.
    static void SetFlowErrorListener(std::function<void(const FlowError&)> listener) {
        flowErrorListener_ = std::move(listener);
    }
    // Forgets the error and the listener (tests, a new start-up).
    static void ResetFlowError();
    // The message box's OK: back home when the error allows it and nothing else is
    // running, else quit.
    static void OnErrorAcknowledged();
    // Any state after Setup -> home, whatever scenes are loaded: the way back after an
    // error.
    tw::Task<> RecoverHome();

    // The configuration root, for a game manager built in code (tests, tools).
    void SetConfig(ConfigRef<GameConfig> cfg) { config = std::move(cfg); }

private:
    // Marks a scene change as running for the lifetime of the coroutine frame, so an
    // error or a cancellation that ends the change also frees the next one.
    class TransitionScope {
    public:
        TransitionScope() { transitionRunning_ = true; }
        ~TransitionScope() { transitionRunning_ = false; }
        TransitionScope(const TransitionScope&) = delete;
        TransitionScope& operator=(const TransitionScope&) = delete;
    };
    // False (and a warning naming the request) when a scene change is already running.
    static bool TryBeginTransition(const char* request);

    // The steps of each scene change; the public operations run them and catch what
    // they throw.
    static tw::Task<> LoadHomeFromSplashSteps(SplashWindow* splashWindow, tw::AssetRef homeSceneAR);
    tw::Task<> LoadBattleFromHomeSteps(int iCampaign, IslandMetadata* islandMeta);
    tw::Task<> LoadHomeFromBattleSteps(bool forceEndBattle);
    tw::Task<> LoadBattleFromBattleSteps(bool forceEndBattle);
    tw::Task<> RecoverHomeSteps();
    // Awaits steps; an error they end with is reported and the task ends normally.
    static tw::Task<> Guarded(tw::Task<> steps, const char* headline, bool atStartup,
                              bool canGoHome);
    tw::Task<> ClearHome();
    tw::Task<> ClearBattle();
    void StoreIslandMeta(IslandMetadata* islandMeta);
    void PlayMenuMusic();
    void PlayBattleMusic();

    ::UIManager* uiManager = nullptr;
    ::Wingman* wingman = nullptr;
    ::Battlefield* battlefield = nullptr;
    ConfigRef<GameConfig> config;
    ::CameraManager* cameraManager = nullptr;
    State _state = State::None;
    int _iCampaign = 0;
    IslandMetadata* _islandMeta = nullptr;

    static inline bool transitionRunning_ = false;
    static StartOptions startOptions_;
    static inline std::optional<FlowError> flowError_;
    static inline std::function<void(const FlowError&)> flowErrorListener_;
};

template <>
struct tw::EnumInfo<GameManager::State> {
    static constexpr bool defined = true;
    static const char* Name(GameManager::State v) {
        switch (v) {
            case GameManager::State::None:
                return "None";
            case GameManager::State::Home:
                return "Home";
            case GameManager::State::Loading:
                return "Loading";
            case GameManager::State::Battle:
                return "Battle";
            case GameManager::State::End:
                return "End";
        }
        return nullptr;
    }
    static bool IsValid(int v) { return v >= 0 && v <= 4; }
    static const char* TypeName() { return "GameManager.State"; }
};
