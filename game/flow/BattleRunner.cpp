/*
 * Plays one island's battle from the command line options through to a result line. Read checks
 * the options, Prepare loads the script and opens the trace, and Start registers two frame
 * callbacks that move a single phase from waiting at home through loading, deploying and fighting
 * to done. EarlyFrame starts the load, chooses the teams and feeds in the commands, while
 * EndOfFrame notices when the fight begins and when the game leaves the battle. Refuse, Fail and
 * the normal end all set the done phase and ask the run loop to quit. Prepare has to come before
 * Start, because the callbacks expect the script to be loaded.
 */
#include "flow/BattleRunner.h"

#include "battle/Battlefield.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/IslandMetadata.h"
#include "battle/sides/AttackSide.h"
#include "battle/sides/AttackTeam.h"
#include "battle/sides/DefenseSide.h"
#include "config/GameConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/RunLoop.h"
#include "engine/core/World.h"
#include "flow/BattleTrace.h"
#include "flow/Constant.h"
#include "flow/GameManager.h"
#include "flow/SceneHelper.h"
#include "progress/Progress.h"
#include "ui/screens/UIManager.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <exception>

namespace {

// Empty pieces are kept, so that Read can reject them: "A,,B" gives "A", "" and "B", and an empty
// string gives one empty piece. The last piece is pushed before the loop returns, so the result is
// never empty.
std::vector<std::string> SplitCommas(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t comma = s.find(',', start);
        out.push_back(
            s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// The match is exact, upper and lower case included. An unknown or empty name gives no value, and
// Read turns that into an error.
std::optional<CommanderID> CommanderByName(const std::string& name) {
    for (const auto& entry : tw::EnumInfo<CommanderID>::entries)
        if (name == entry.name) return entry.value;
    return std::nullopt;
}

const char* ResultName(BattleRunner::Result r) {
    switch (r) {
        case BattleRunner::Result::Win:
            return "Win";
        case BattleRunner::Result::Lose:
            return "Lose";
        case BattleRunner::Result::None:
            return "None";
    }
    // Reached only by a value outside the enumeration; it keeps every path returning a string.
    return "None";
}

// What the run ends with when the game gave up on the start-up or the island's load;
// empty while nothing failed.
std::string FlowFailure(bool loadingIsland, const std::string& islandId) {
    // The error belongs to the game manager as a whole, so the caller's flag decides the wording:
    // while the island loads, any error is reported as that island's.
    const std::optional<FlowError>& error = GameManager::flowError();
    if (!error) return "";
    if (loadingIsland) return "the island " + islandId + " could not be loaded: " + error->detail;
    return (error->atStartup ? "start-up failed: " : "scene change failed: ") + error->detail;
}

}  // namespace

void BattleRunOptions::Register() {
    tw::AppOptions::RegisterOption("--battle", "ISLAND_ID",
                                   "play that island's battle from the campaign map");
    tw::AppOptions::RegisterOption(
        "--teams", "C1,C2,...",
        "deploy these commanders' teams (default: as the deploy screen offers)");
    tw::AppOptions::RegisterOption("--script", "FILE",
                                   "play the JSON list of commands as the player's taps");
    tw::AppOptions::RegisterOption("--autoplay", "",
                                   "let a simple player give the orders (not with --script)");
    tw::AppOptions::RegisterOption("--trace", "FILE", "write the battle's events, one per line");
    tw::AppOptions::RegisterOption("--trace-states", "",
                                   "also trace every troop state change (with --trace)");
}

bool BattleRunOptions::Read(const tw::AppOptions& options, BattleRunOptions& out,
                            std::string& error) {
    // Starts from defaults, so nothing from an earlier call survives in the result.
    out = BattleRunOptions();
    // Without a battle the options that depend on it are refused instead of silently ignored.
    // Success then leaves islandId empty, which tells the caller that no battle was asked for.
    if (!options.Has("--battle")) {
        for (const char* name :
             {"--teams", "--script", "--autoplay", "--trace", "--trace-states"}) {
            // A flow script traces the battles it plays (see FlowRunner).
            if (std::string(name) == "--trace" && options.Has("--flow-script")) continue;
            if (options.Has(name)) {
                error = std::string(name) + " needs --battle ISLAND_ID";
                return false;
            }
        }
        return true;
    }
    out.islandId = options.Value("--battle");
    if (out.islandId.empty()) {
        error = "--battle needs an island identifier";
        return false;
    }
    if (options.Has("--teams")) {
        // An option given without a value also ends up here as a single empty name and is rejected
        // below.
        std::vector<std::string> names = SplitCommas(options.Value("--teams"));
        for (const std::string& name : names) {
            std::optional<CommanderID> id = CommanderByName(name);
            if (!id) {
                error = name.empty() ? "--teams: an empty commander name"
                                     : "--teams: no commander named \"" + name + "\"";
                return false;
            }
            // A commander stands for one team, and the same team cannot fill two slots.
            if (std::find(out.teams.begin(), out.teams.end(), *id) != out.teams.end()) {
                error = "--teams: " + name + " is named twice";
                return false;
            }
            out.teams.push_back(*id);
        }
        if (out.teams.size() > static_cast<size_t>(Constant::defenseTeamSlotInBattle)) {
            error = fmt::format("--teams: at most {0} teams go into a battle, {1} given",
                                Constant::defenseTeamSlotInBattle, out.teams.size());
            return false;
        }
    }
    out.scriptPath = options.Value("--script");
    // Has separates an option given with an empty value, which is an error, from one not given at
    // all. The trace file below is tested the same way.
    if (options.Has("--script") && out.scriptPath.empty()) {
        error = "--script needs a file";
        return false;
    }
    out.autoplay = options.Has("--autoplay");
    // Both would send taps through the same tapper and change each other's selection.
    if (out.autoplay && options.Has("--script")) {
        error = "--autoplay and --script both give the orders: use one";
        return false;
    }
    out.tracePath = options.Value("--trace");
    if (options.Has("--trace") && out.tracePath.empty()) {
        error = "--trace needs a file";
        return false;
    }
    out.traceStates = options.Has("--trace-states");
    // Tests the path read above, so this check has to follow the one for the trace file.
    if (out.traceStates && out.tracePath.empty()) {
        error = "--trace-states needs --trace FILE";
        return false;
    }
    return true;
}

BattleRunner::BattleRunner(BattleRunOptions options) : _options(std::move(options)) {}

// The callbacks capture this object, so they must be gone before it is. The handles are tested
// because a runner that was never started has none to remove.
BattleRunner::~BattleRunner() {
    if (_earlyCallback) tw::World::Get().RemoveFrameCallback(_earlyCallback);
    if (_endCallback) tw::World::Get().RemoveFrameCallback(_endCallback);
    // Closes the trace only if this runner opened it.
    if (_traceOpen) BattleTrace::Close();
}

// On false, the reason is in error and Start should not be called. Options that were not given are
// skipped, so a plain battle run always succeeds here.
bool BattleRunner::Prepare(std::string& error) {
    if (!_options.scriptPath.empty()) {
        _script = BattleScript::Load(_options.scriptPath, error);
        if (!_script) return false;
    }
    if (_options.autoplay) _autoplayer.emplace();
    if (!_options.tracePath.empty()) {
        if (!BattleTrace::Open(_options.tracePath, _options.traceStates)) {
            error = "--trace: cannot write " + _options.tracePath;
            return false;
        }
        // Set only after the trace has opened, because the destructor relies on it.
        _traceOpen = true;
    }
    return true;
}

void BattleRunner::Start() {
    _phase = Phase::WaitHome;
    // Commands act where a player's input does, at the start of a frame; what the frame
    // did is looked at once it is over.
    _earlyCallback =
        tw::World::Get().AddFrameCallback(tw::FramePhase::EarlyUpdate, [this] { EarlyFrame(); });
    _endCallback =
        tw::World::Get().AddFrameCallback(tw::FramePhase::EndOfFrame, [this] { EndOfFrame(); });
}

int BattleRunner::CampaignOf(const std::string& islandId) {
    // Identifiers that begin with a campaign number name their campaign directly, counted from one
    // in the text and from zero in the result: "c2-5" gives 1. The dash is part of the prefix, so
    // "c1-" does not match "c10-3".
    for (int c = 0; c < Constant::maxCampaign; ++c)
        if (islandId.rfind(fmt::format("c{0}-", c + 1), 0) == 0) return c;
    GameManager* gm = GameManager::Ins();
    const IslandsOutsideConfig* outside =
        gm && gm->Config() ? gm->Config()->IslandsOutside() : nullptr;
    // Other islands are spread over the campaigns in equal runs by their place in the list. With 8
    // islands and 4 campaigns, index 5 gives 5 * 4 / 8 = 2. Multiplying before dividing matters,
    // since 5 / 8 would already be 0.
    if (outside && !outside->Islands().empty()) {
        const auto& islands = outside->Islands();
        for (size_t i = 0; i < islands.size(); ++i)
            if (islands[i].ID() == islandId)
                return static_cast<int>(i * Constant::maxCampaign / islands.size());
    }
    // An island found in neither way, or asked for before the configuration is there, counts as
    // part of the first campaign.
    return 0;
}

// Returns the island on the map, or null with the identifiers that could have been asked for in
// known. On a match known is left untouched.
IslandMetadata* BattleRunner::FindMapIsland(const std::string& islandId, std::string* known) {
    std::vector<IslandMetadata*> all;
    tw::World::Get().FindObjectsOfType(all, true);
    // The scene name of an empty identifier is the part that all island names are expected to
    // start with, so the naming rule stays in SceneHelper.
    const std::string prefix = SceneHelper::GetIslandSceneName("");
    const std::string wanted = SceneHelper::GetIslandSceneName(islandId);
    std::vector<std::string> ids;
    for (IslandMetadata* meta : all) {
        const std::string& name = meta->gameObject().name();
        // The game manager's own copy of the last island played is not on the map.
        if (name.rfind(prefix, 0) != 0) continue;
        // Object name and metadata must both agree before the island is taken.
        if (name == wanted && meta->IslandId() == islandId) return meta;
        ids.push_back(meta->IslandId());
    }
    if (known) *known = fmt::format("{0}", fmt::join(ids, ", "));
    return nullptr;
}

// For requests that cannot be met, such as an unknown island or a team the player does not own;
// Fail is for trouble in the game itself. Both end the run, so callers must return right after
// calling either.
void BattleRunner::Refuse(std::string message) {
    _refusal = std::move(message);
    _phase = Phase::Done;
    tw::RunLoop::RequestQuit();
}

void BattleRunner::Fail(std::string message) {
    _failure = std::move(message);
    _phase = Phase::Done;
    tw::RunLoop::RequestQuit();
}

// Names are looked up among the colliders of the loaded island, so this cannot run any earlier
// than the deploy screen. When it returns false, the run has already been refused.
bool BattleRunner::CheckScriptNames() {
    if (!_script) return true;
    BattleScript::Names names{
        [](const std::string& n) { return BattleTapper::FindAreaCollider(n) != nullptr; },
        [](const std::string& n) { return BattleTapper::FindHouseCollider(n) != nullptr; }};
    std::string error;
    if (_script->CheckNames(names, error)) return true;
    Refuse(error);
    return false;
}

// An empty result means that Refuse or Fail has already ended the run, so the caller only has to
// return. The pointers refer to teams inside the player's formation, not to copies.
std::vector<ProgressTeam*> BattleRunner::ChooseTeams() {
    std::vector<ProgressTeam*> chosen;
    ProgressData* data = Progress::data();
    if (!data) {
        Fail("no player progress to take the teams from");
        return chosen;
    }
    Formation& formation = data->formation();
    if (!_options.teams.empty()) {
        // Teams are taken in the order they were named, and the first one that cannot be deployed
        // ends the run.
        for (CommanderID id : _options.teams) {
            ProgressTeam* found = nullptr;
            for (ProgressTeam& team : formation.teams())
                if (team.commanderID() == id) found = &team;
            if (!found) {
                std::vector<std::string> owned;
                // The message lists what the player owns, so a wrong choice can be corrected from
                // the output alone.
                for (const ProgressTeam& team : formation.teams())
                    owned.push_back(tw::EnumName(team.commanderID()));
                Refuse(fmt::format("--teams: the player does not own {0} (owned: {1})", id,
                                   fmt::join(owned, ", ")));
                return {};
            }
            // The deploy screen does not let a team without energy into a slot.
            if (found->energy() <= 0) {
                Refuse(fmt::format("--teams: {0} has no energy left", id));
                return {};
            }
            chosen.push_back(found);
        }
        return chosen;
    }
    // As the deploy screen fills its slots: the most recently played teams with energy.
    const size_t slots = Constant::defenseTeamSlotInBattle;
    const std::vector<int> recent = formation.recentPlayTeams();
    // Walks the list from its end, where the latest entry is: for 4, 7, 2 it tries 2, then 7, then
    // 4, and stops as soon as the slots are full.
    for (auto it = recent.rbegin(); it != recent.rend() && chosen.size() < slots; ++it) {
        ProgressTeam* team = formation.GetTeam(*it);
        // An entry may no longer lead to a team, and a team without energy is passed over in
        // favour of the next most recent.
        if (team && team->energy() > 0) chosen.push_back(team);
    }
    // With nothing played yet the player would pick from the selector, in formation order.
    for (ProgressTeam& team : formation.teams()) {
        if (!chosen.empty()) break;
        if (team.energy() > 0) chosen.push_back(&team);
        if (chosen.size() == slots) break;
    }
    if (chosen.empty()) Refuse("no team with energy left to deploy");
    return chosen;
}

// Each phase returns early until its condition holds, so it is tried again on the next frame, and
// changing the phase is what makes each step happen only once.
void BattleRunner::EarlyFrame() {
    GameManager* gm = GameManager::Ins();
    switch (_phase) {
        case Phase::WaitHome: {
            // Loading may begin only when the home state has been reached and no scene change is
            // still under way.
            if (!gm || gm->state() != GameManager::State::Home || GameManager::isTransitioning())
                return;
            std::string known;
            IslandMetadata* meta = FindMapIsland(_options.islandId, &known);
            if (!meta) {
                Refuse(fmt::format("--battle: no island \"{0}\" on the campaign map (islands: {1})",
                                   _options.islandId, known.empty() ? "none" : known));
                return;
            }
            _phase = Phase::Loading;
            // The task is kept in a member because the load goes on over many frames; the Loading
            // phase watches the game manager's state, not the task.
            _load = gm->LoadBattleFromHome(CampaignOf(_options.islandId), meta);
            return;
        }
        case Phase::Loading: {
            // Looked at before the wait below, since after a failed load the battle state might
            // never be reached.
            if (std::string failed = FlowFailure(true, _options.islandId); !failed.empty()) {
                Fail(std::move(failed));
                return;
            }
            // The deploy screen is up once the game manager has entered deployment.
            if (!gm || gm->state() != GameManager::State::Battle || !gm->UIManager() ||
                !gm->UIManager()->IsWindowOpen(WindowID::Deploy))
                return;
            // The script is checked before any team is deployed, so a misspelled name ends the run
            // at once and not in the middle of the fight.
            if (!CheckScriptNames()) return;
            std::vector<ProgressTeam*> teams = ChooseTeams();
            if (teams.empty()) return;
            // From here EndOfFrame takes over and waits for the battle screen.
            _phase = Phase::Deploying;
            gm->UserDeployDone(std::move(teams));
            return;
        }
        case Phase::Fighting: {
            auto traceCommand = [](size_t index, const ScriptCommand& cmd) {
                BattleTrace::EmitScriptCommand(index, cmd.source);
            };
            // Both clocks count from the start of the fight. Game time follows the game's own
            // pace, while real time runs on regardless, and commands may be timed by either.
            const double game = tw::Time::time() - _fightTime;
            const double real = tw::Time::unscaledTime() - _fightRealTime;
            // Read admits only one of the two, so the tapper never gets commands from both.
            if (_script) _script->Update(game, real, _tapper, traceCommand);
            if (_autoplayer) _autoplayer->Update(game, real, _tapper, traceCommand);
            return;
        }
        // Nothing to do at the start of a frame: EndOfFrame moves Deploying on, and the other two
        // wait for nothing.
        case Phase::Idle:
        case Phase::Deploying:
        case Phase::Done:
            return;
    }
}

void BattleRunner::EndOfFrame() {
    // The game gave up on the start-up or the island's load: a headless run quits on this
    // very frame, so it is looked at here too.
    if (_phase == Phase::WaitHome || _phase == Phase::Loading) {
        // The flag tells the two phases apart, so the message names the island only if its load
        // had begun.
        if (std::string failed = FlowFailure(_phase == Phase::Loading, _options.islandId);
            !failed.empty()) {
            Fail(std::move(failed));
            return;
        }
    }
    GameManager* gm = GameManager::Ins();
    // Leaving on Done as well keeps the result from being set, and the quit from being requested,
    // a second time.
    if (!gm || (_phase != Phase::Deploying && _phase != Phase::Fighting)) return;
    if (_phase == Phase::Deploying && gm->UIManager() &&
        gm->UIManager()->IsWindowOpen(WindowID::Battle)) {
        // The battle screen appears when the fight starts; script times count from here.
        _phase = Phase::Fighting;
        // Both clocks are read at the end of this frame, so the first commands are considered at
        // the start of the next one, about one frame into the fight.
        _fightTime = tw::Time::time();
        _fightRealTime = tw::Time::unscaledTime();
    }
    // Comes before the test for the battle's end, so crews that landed on the last frame are still
    // traced.
    if (_phase == Phase::Fighting) TraceLandings();
    // This also covers Deploying: if the game leaves the battle before the battle screen ever
    // opens, the run ends here too.
    if (gm->state() == GameManager::State::Battle) return;
    // The game manager left the battle: the result screen tells which way it went.
    UIManager* ui = gm->UIManager();
    // When neither result screen is open, _result keeps the value it had, and the run still ends.
    if (ui && ui->IsWindowOpen(WindowID::Win))
        _result = Result::Win;
    else if (ui && ui->IsWindowOpen(WindowID::Lose))
        _result = Result::Lose;
    _phase = Phase::Done;
    tw::RunLoop::RequestQuit();
}

void BattleRunner::TraceLandings() {
    // Without a trace the scan over all the crews is skipped.
    if (!BattleTrace::On()) return;
    GameManager* gm = GameManager::Ins();
    Battlefield* bf = gm ? gm->Battlefield() : nullptr;
    if (!bf || !bf->AttackSide()) return;
    for (const Team* team : bf->AttackSide()->Teams()) {
        const auto* raiders = dynamic_cast<const AttackTeam*>(team);
        if (!raiders || raiders->state() != AttackTeam::State::OnLand) continue;
        // A crew stays ashore for many frames but is reported once. Crews are remembered by trace
        // name, so two with the same name would count as one.
        if (std::find(_landed.begin(), _landed.end(), raiders->traceName()) != _landed.end())
            continue;
        _landed.push_back(raiders->traceName());
        BattleTrace::Fields f;
        f["team"] = raiders->traceName();
        // The crew's size on the first frame it is seen ashore, which may be below what it set out
        // with.
        f["troops"] = raiders->troops().size();
        BattleTrace::Emit("raiders_ashore", f);
    }
}

// Can be called at any time, also after a refused run: whatever is not there counts as 0, so a run
// that never reached an island reads houses=0/0.
std::string BattleRunner::SummaryLine(long frames) const {
    size_t alive = 0, total = 0, defenders = 0, attackers = 0;
    GameManager* gm = GameManager::Ins();
    if (Battlefield* bf = gm ? gm->Battlefield() : nullptr) {
        if (::Island* island = bf->Island()) {
            // Standing houses against all houses: an island that lost two of its five reads
            // houses=3/5.
            alive = island->AliveHouses().size();
            total = island->Houses().size();
        }
        if (bf->DefenseSide()) defenders = bf->DefenseSide()->troops().size();
        if (bf->AttackSide()) attackers = bf->AttackSide()->troops().size();
    }
    return fmt::format(
        "tidewatch: battle={0} result={1} time={2:.3f} frames={3} houses={4}/{5} defenders={6} "
        "attackers={7}",
        _options.islandId, ResultName(_result), BattleTrace::GameSeconds(), frames, alive, total,
        defenders, attackers);
}
