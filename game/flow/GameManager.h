// The spine of the game: the top-level state, every scene change as one ordered
// sequence of awaited steps, and the battle phase requests (deploy, start, end)
// routed between the screens, the battlefield and the sides.
//
// Only one scene change runs at a time: a second one requested while another is
// running (a double tap on a restart or home button) is refused with a warning.
#pragma once

#include "config/ConfigRef.h"
#include "config/Identifiers.h"
#include "engine/async/Task.h"
#include "engine/base/EnumInfo.h"
#include "engine/core/AssetRef.h"
#include "util/Singleton.h"

#include <cstdint>
#include <memory>
#include <vector>

class UIManager;
class Wingman;
class Battlefield;
class GameConfig;
class CameraManager;
class IslandMetadata;
class ProgressTeam;
class SplashWindow;

class GameManager : public Orvel::Util::Singleton<GameManager> {
public:
    enum class State : int32_t { None = 0, Home = 1, Loading = 2, Battle = 3, End = 4 };

    void Awake() override;
    void OnDestroy() override;
    void Serialize(tw::Archive& ar) override;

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
