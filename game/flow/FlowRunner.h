// Plays a flow script (see BattleScript, Mode::Flow) from the start of the game: the
// taps, drags and waits a player would make through the screens, on unscaled time, for
// window tests and demonstrations of whole sessions.
//
//   tidewatch --flow-script FILE [--trace FILE]
//
// Battle commands in it act on whichever battle is up; {"autoplay": true} lets the simple
// player give the orders in every battle from then on. The run ends at {"quit": true}, or
// when a command fails (exit 1), or as any run does (--seconds, the window closed).
#pragma once

#include "engine/core/AppOptions.h"
#include "flow/BattleAutoplayer.h"
#include "flow/BattleScript.h"
#include "flow/BattleTapper.h"

#include <optional>
#include <string>

class FlowRunner {
public:
    // Makes --flow-script known to the command line parser.
    static void Register();
    // The script's path (empty without the option). False with a message when the option
    // has no file or comes with --battle.
    static bool Read(const tw::AppOptions& options, std::string& scriptPath, std::string& tracePath,
                     std::string& error);

    FlowRunner(std::string scriptPath, std::string tracePath);
    ~FlowRunner();
    FlowRunner(const FlowRunner&) = delete;
    FlowRunner& operator=(const FlowRunner&) = delete;

    // Before the game starts: reads and checks the script and opens the trace.
    bool Prepare(std::string& error);
    // Plays the script from the next frame on; call once the game is booted.
    void Start();

    // The script asked to quit, or gave up.
    bool done() const { return _done; }
    // Why the script gave up, naming the file and entry; empty while all went well.
    const std::string& failure() const;

private:
    class Input;

    void EarlyFrame();
    // The battle screen is up and the game manager is in the battle.
    static bool Fighting();

    std::string _scriptPath;
    std::string _tracePath;
    std::optional<BattleScript> _script;
    // One simple player per battle, made when its fight starts.
    std::optional<BattleAutoplayer> _autoplayer;
    bool _autoplay = false;
    double _startReal = 0.0, _startGame = 0.0;
    double _fightReal = 0.0, _fightGame = 0.0;
    bool _done = false;
    bool _traceOpen = false;
    int _earlyCallback = 0;
    std::unique_ptr<Input> _input;
};
