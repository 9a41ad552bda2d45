// Plays one battle through the real game flow, for tests, benchmarks and `./play
// --battle`: once the game is home it starts the island from the campaign map as the map
// screen would, deploys the chosen teams as the deploy screen would, plays the script's
// commands as a player's taps, and ends when the battle has a result or time runs out.
//
//   tidewatch [--headless] --battle ISLAND_ID [--teams COMMANDER,...]
//             [--script FILE | --autoplay] [--trace FILE] [--trace-states]
#pragma once

#include "config/Identifiers.h"
#include "flow/BattleAutoplayer.h"
#include "engine/async/Task.h"
#include "engine/core/AppOptions.h"
#include "flow/BattleScript.h"
#include "flow/BattleTapper.h"

#include <optional>
#include <string>
#include <vector>

class IslandMetadata;
class ProgressTeam;

struct BattleRunOptions {
    std::string islandId;
    // Empty: the teams the deploy screen offers.
    std::vector<CommanderID> teams;
    std::string scriptPath;
    // Played by BattleAutoplayer instead of a script.
    bool autoplay = false;
    std::string tracePath;
    bool traceStates = false;

    bool active() const { return !islandId.empty(); }

    // Makes the options known to the command line parser.
    static void Register();
    // The battle options out of a parsed command line. False with a message when a value
    // is bad or a battle option comes without --battle.
    static bool Read(const tw::AppOptions& options, BattleRunOptions& out, std::string& error);
};

class BattleRunner {
public:
    enum class Result { None, Win, Lose };

    explicit BattleRunner(BattleRunOptions options);
    ~BattleRunner();
    BattleRunner(const BattleRunner&) = delete;
    BattleRunner& operator=(const BattleRunner&) = delete;

    // Before the game starts: reads and checks the script and opens the trace. False
    // with a message when either is refused.
    bool Prepare(std::string& error);
    // Follows the game from the next frame on; call once the game is booted.
    void Start();

    // The run is over: the battle ended, or the runner refused or failed.
    bool done() const { return _phase == Phase::Done; }
    // The fight is on: the battle screen is up and no result is known yet.
    bool fighting() const { return _phase == Phase::Fighting; }
    // Input the runner refused once the game knew enough to check it (the island, the
    // teams, the script's names): the run ends at once, with this message.
    const std::string& refusal() const { return _refusal; }
    // The game could not bring the battle up (the island's load failed).
    const std::string& failure() const { return _failure; }
    Result result() const { return _result; }

    // "tidewatch: battle=... result=... time=... frames=... houses=A/T defenders=D attackers=A"
    std::string SummaryLine(long frames) const;

    // The campaign an island belongs to: "c1-..." is 0, "c2-..." is 1; else its place in
    // the islands' outside configuration (first half 0, second half 1); else 0.
    static int CampaignOf(const std::string& islandId);
    // The map's metadata of the island (objects "Island-" + id), or null; `known` lists
    // the islands the map has.
    static IslandMetadata* FindMapIsland(const std::string& islandId, std::string* known);

private:
    enum class Phase { Idle, WaitHome, Loading, Deploying, Fighting, Done };

    void EarlyFrame();
    void EndOfFrame();
    void Refuse(std::string message);
    void Fail(std::string message);
    // The progress teams to deploy, or an empty list with a refusal.
    std::vector<ProgressTeam*> ChooseTeams();
    bool CheckScriptNames();
    // Traces each raider crew's landing once, as the fight goes.
    void TraceLandings();

    BattleRunOptions _options;
    std::optional<BattleScript> _script;
    std::optional<BattleAutoplayer> _autoplayer;
    BattleTapper _tapper;
    Phase _phase = Phase::Idle;
    Result _result = Result::None;
    std::string _refusal;
    std::string _failure;
    tw::Task<> _load;
    double _fightTime = 0.0;
    double _fightRealTime = 0.0;
    int _earlyCallback = 0;
    int _endCallback = 0;
    bool _traceOpen = false;
    // Raider crews whose landing was traced, by their trace names.
    std::vector<std::string> _landed;
};
