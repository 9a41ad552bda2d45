// A scripted player for headless battles: a JSON list of commands, each run at a time
// since the fight started, and each turned into the taps and button presses a player
// would make (see BattleTapper for how a command reaches the battlefield).
//
//   [ {"at": 0.5, "select": 0}, {"at": 0.6, "gather": "Area-3-4"},
//     {"atReal": 2, "speed": 2}, {"at": 9, "pause": true} ]
//
// `at` counts game seconds, `atReal` unscaled seconds. Commands run in list order: each
// waits for its own time and for the one before it to finish. A skill, item or recover
// command presses its button, then taps its target kTargetTapFrames frames later.
//
// A flow script (Mode::Flow, see FlowRunner) walks through the screens from the start of
// the game: times are optional and count unscaled seconds since the start, and it also
// takes {"waitUI": PATH, "timeout": S}, {"wait": S}, {"autoplay": true} and {"quit": true}.
#pragma once

#include <nlohmann/json.hpp>

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ScriptCommand {
    enum class Kind {
        Select, Gather, Skill, Item, Recover, Tap, Speed, Pause,
        // Screen commands, for window runs: through the real pointer input and UI.
        Press, TapScreen, Drag, Pinch, Wheel, Screenshot,
        // Flow script commands.
        WaitUI, Wait, Autoplay, Quit
    };

    Kind kind = Kind::Tap;
    double at = 0.0;
    // `at` counts unscaled seconds (the entry said "atReal").
    bool real = false;
    int slot = 0;          // Select
    std::string target;    // Gather, Skill, Item, Recover: a scene object name; Press: a UI
                           // object path; Screenshot: the file
    glm::vec3 point{0.f};  // Tap
    glm::vec2 from{0.f}, to{0.f};  // TapScreen (from), Drag: window pixels, y down; Pinch:
                                   // the centre (from) and the finger gap from, to (to);
                                   // Wheel: the steps (from)
    double seconds = 0.0;          // Drag, Pinch, Wait; WaitUI: the timeout
    bool on = false;       // Speed (double speed on), Pause, Autoplay
    // The entry as written, for the trace.
    nlohmann::ordered_json source;

    // A command that ends in a tap on a named target pressed after a command button.
    bool HasButton() const {
        return kind == Kind::Skill || kind == Kind::Item || kind == Kind::Recover;
    }
};

// What a script's commands do in the game; BattleTapper is the real one.
class ScriptInput {
public:
    virtual ~ScriptInput() = default;
    // Taps the team of the deploy slot. False (the tap is not made) when the slot has no
    // living team.
    virtual bool SelectSlot(int slot) = 0;
    // Taps the named area's or house's collider, or a world point.
    virtual void TapTarget(const std::string& name) = 0;
    virtual void TapPoint(glm::vec3 point) = 0;
    // The command buttons; false (nothing pressed) while no team is selected, as the
    // buttons are only offered then.
    virtual bool PressButton(ScriptCommand::Kind kind) = 0;
    virtual void SetDoubleSpeed(bool on) = 0;
    virtual void SetPause(bool on) = 0;
    // Screen commands. Press taps the centre of the UI object at that path below the UI
    // frame; false with the reason when it is missing or hidden.
    virtual bool PressUI(const std::string& path, std::string& why) {
        why = "no screen here for \"" + path + "\"";
        return false;
    }
    virtual void TapScreen(glm::vec2) {}
    // A finger from one point to the other over that many seconds.
    virtual void DragScreen(glm::vec2, glm::vec2, double) {}
    // Two fingers on a line through the centre, their gap going from one width to the
    // other over that many seconds; the mouse wheel turned by the steps.
    virtual void PinchScreen(glm::vec2, float, float, double) {}
    virtual void WheelScreen(glm::vec2) {}
    virtual void Screenshot(const std::string&) {}
    // A screen tap or drag is still being played out (its finger moves frame by frame, so
    // a slow frame rate stretches it): the next command waits.
    virtual bool ScreenBusy() const { return false; }
    // Flow script commands. UIShown: the UI object at that path is shown and no scene
    // change is running.
    virtual bool UIShown(const std::string&) const { return false; }
    virtual void SetAutoplay(bool) {}
    virtual void Quit() {}
};

class BattleScript {
public:
    enum class Mode { Battle, Flow };

    // The battlefield gathers the targets a button offers on the frame after the button
    // (its refresh runs in the frame's update, after input); a tap one frame after the
    // button would land before that and find no tappable house. So the target tap comes on
    // the frame after the refresh, the earliest a player's second tap could count.
    static constexpr int kTargetTapFrames = 2;
    // How long a waitUI waits when it names no timeout, in unscaled seconds.
    static constexpr double kDefaultWaitTimeout = 30.0;

    // Which names the island has, for CheckNames.
    struct Names {
        std::function<bool(const std::string&)> isArea;
        std::function<bool(const std::string&)> isHouse;
    };

    // Reads and checks the file. On failure nullopt and a message naming the file, the
    // entry and the reason.
    static std::optional<BattleScript> Load(const std::string& path, std::string& error,
                                            Mode mode = Mode::Battle);
    // The same for a text already read; `file` names it in messages.
    static std::optional<BattleScript> Parse(const std::string& text, const std::string& file,
                                             std::string& error, Mode mode = Mode::Battle);

    // Adds one entry at the end, read and checked as an entry of a script file is. False
    // with the message a file would get when it is refused.
    bool Append(const nlohmann::ordered_json& entry, std::string& error);

    // Every area and house name the commands use must exist on the loaded island.
    bool CheckNames(const Names& names, std::string& error) const;

    // Runs the commands that are due: called exactly once a frame with the seconds since the
    // fight started. `onRun(index, command)` is told about each command it runs.
    void Update(double gameSeconds, double realSeconds, ScriptInput& input,
                const std::function<void(size_t, const ScriptCommand&)>& onRun);

    const std::vector<ScriptCommand>& commands() const { return _commands; }
    const std::string& file() const { return _file; }
    // Commands run so far (a two-step command counts once its button is pressed).
    size_t next() const { return _next; }
    bool finished() const { return _next >= _commands.size() && !_pendingTarget; }
    // A flow script gave up (a screen that did not come in time, a button that was not
    // there): the message names the file, the entry and the reason. Nothing runs after it.
    const std::string& failure() const { return _failure; }
    Mode mode() const { return _mode; }

private:
    std::string EntryError(size_t index, const std::string& reason) const;
    bool ReadEntry(size_t index, const nlohmann::ordered_json& entry, ScriptCommand& cmd,
                   std::string& error) const;

    void Fail(size_t index, const std::string& reason);

    std::string _file;
    Mode _mode = Mode::Battle;
    std::vector<ScriptCommand> _commands;
    size_t _next = 0;
    // The command whose button was pressed and whose target tap is next, and the frames
    // (Update calls) left until that tap.
    std::optional<size_t> _pendingTarget;
    int _pendingFrames = 0;
    // A drag holds the next commands until its finger has lifted.
    double _busyUntilReal = 0.0;
    // When the running waitUI began to wait, in unscaled seconds; negative while none waits.
    double _waitingSince = -1.0;
    std::string _failure;
};
