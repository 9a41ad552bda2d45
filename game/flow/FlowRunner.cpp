/*
 * Plays a flow script from a callback in each frame's early update, and runs the simple player
 * during fights while autoplay is on. Read takes the file names from the options, Prepare loads
 * the script and opens the trace, and Start sets the clocks and adds the callback, so they go in
 * that order. A quit command or a failed script ends the run.
 */
#include "flow/FlowRunner.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/RunLoop.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "flow/BattleTrace.h"
#include "flow/GameManager.h"
#include "ui/framework/UIFrame.h"
#include "ui/screens/UIManager.h"

#include <memory>

// The battle tapper's input, plus what only a flow script asks for.
class FlowRunner::Input : public BattleTapper {
public:
    explicit Input(FlowRunner& runner) : _runner(runner) {}

    bool UIShown(const std::string& path) const override {
        GameManager* gm = GameManager::Ins();
        // During a scene change nothing counts as shown, so a waitUI does not pass on a screen
        // that is about to go.
        if (!gm || GameManager::isTransitioning() || !gm->UIManager()) return false;
        Orvel::LumoUI::UIFrame* frame = gm->UIManager()->frame();
        tw::Transform* found = frame ? frame->transform().Find(path) : nullptr;
        return found && found->gameObject().activeInHierarchy();
    }
    void SetAutoplay(bool on) override { _runner._autoplay = on; }
    void Quit() override {
        // Stops EarlyFrame from the next call on, even if the loop runs some more frames before it
        // ends.
        _runner._done = true;
        tw::RunLoop::RequestQuit();
    }

private:
    FlowRunner& _runner;
};

void FlowRunner::Register() {
    tw::AppOptions::RegisterOption(
        "--flow-script", "FILE",
        "play the JSON list of screen commands from the start of the game (not with --battle)");
}

bool FlowRunner::Read(const tw::AppOptions& options, std::string& scriptPath,
                      std::string& tracePath, std::string& error) {
    scriptPath.clear();
    tracePath.clear();
    // True with an empty script path means that no flow script was asked for; --trace is then left
    // unread here.
    if (!options.Has("--flow-script")) return true;
    if (options.Has("--battle")) {
        error = "--flow-script plays the whole game: give --script with --battle";
        return false;
    }
    scriptPath = options.Value("--flow-script");
    if (scriptPath.empty()) {
        error = "--flow-script needs a file";
        return false;
    }
    tracePath = options.Value("--trace");
    if (options.Has("--trace") && tracePath.empty()) {
        error = "--trace needs a file";
        return false;
    }
    return true;
}

FlowRunner::FlowRunner(std::string scriptPath, std::string tracePath)
    : _scriptPath(std::move(scriptPath)), _tracePath(std::move(tracePath)) {}

FlowRunner::~FlowRunner() {
    // The callback holds `this`, so it must go before the runner does.
    if (_earlyCallback) tw::World::Get().RemoveFrameCallback(_earlyCallback);
    // The trace is shared by the program: close it only if this runner opened it.
    if (_traceOpen) BattleTrace::Close();
}

const std::string& FlowRunner::failure() const {
    // Gives the returned reference something to refer to before a script is loaded.
    static const std::string none;
    return _script ? _script->failure() : none;
}

bool FlowRunner::Prepare(std::string& error) {
    // Loaded before the trace is opened, so a script that is refused does not empty an existing
    // trace file.
    _script = BattleScript::Load(_scriptPath, error, BattleScript::Mode::Flow);
    if (!_script) return false;
    if (!_tracePath.empty()) {
        if (!BattleTrace::Open(_tracePath, false)) {
            error = "--trace: cannot write " + _tracePath;
            return false;
        }
        _traceOpen = true;
    }
    _input = std::make_unique<Input>(*this);
    return true;
}

void FlowRunner::Start() {
    _startReal = tw::Time::unscaledTime();
    _startGame = tw::Time::time();
    _earlyCallback =
        tw::World::Get().AddFrameCallback(tw::FramePhase::EarlyUpdate, [this] { EarlyFrame(); });
}

bool FlowRunner::Fighting() {
    GameManager* gm = GameManager::Ins();
    // The battle state alone is not enough: the battle window must be open too.
    return gm && gm->state() == GameManager::State::Battle && gm->UIManager() &&
           gm->UIManager()->IsWindowOpen(WindowID::Battle);
}

void FlowRunner::EarlyFrame() {
    if (_done || !_script) return;
    auto traceCommand = [](size_t index, const ScriptCommand& cmd) {
        BattleTrace::EmitScriptCommand(index, cmd.source);
    };
    _script->Update(tw::Time::time() - _startGame, tw::Time::unscaledTime() - _startReal, *_input,
                    traceCommand);
    if (!_script->failure().empty()) {
        _done = true;
        tw::RunLoop::RequestQuit();
        return;
    }
    // A fresh simple player for each fight, counting from its start as --autoplay does.
    const bool fighting = Fighting();
    if (!fighting) {
        // Only the player is dropped; the autoplay switch stays on for the next fight.
        _autoplayer.reset();
        return;
    }
    // Switched off in mid-fight, the player is kept but not updated, and its clocks run on.
    if (!_autoplay) return;
    if (!_autoplayer) {
        _autoplayer.emplace();
        // Zero is the first frame that has both a fight and autoplay: if that is game second 40,
        // an update at 42.5 passes 2.5.
        _fightGame = tw::Time::time();
        _fightReal = tw::Time::unscaledTime();
    }
    _autoplayer->Update(tw::Time::time() - _fightGame, tw::Time::unscaledTime() - _fightReal,
                        *_input, traceCommand);
}
