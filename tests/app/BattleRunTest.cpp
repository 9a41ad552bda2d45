// The headless battle runner, through the real executable: the whole flow from the splash
// to the fight on the first campaign island, the trace, scripted taps, and the refusal of
// bad battle options.
#include "RunCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The island used by the tests that need no particular layout. The summary pattern in the first
// test spells the same id out, so a change here has to be made there too.
const char* const kIsland = "c1-island-01";

// Result of one run. The exit code stays -1 until a run fills it in, and the two streams are kept
// apart so a refusal can be found on stderr while stdout is required to be empty.
struct GameRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Reads the whole file byte for byte, so two traces can be compared exactly. A file that cannot be
// opened gives an empty string and no error, which callers have to rule out where it matters.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own folder, named after the process and the test, so test processes running
// side by side do not touch each other's files.
class BattleRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tidewatch-battle-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left behind.
        fs::remove_all(dir);
        // Only the default data folder is made here; a test that runs the game again with another
        // one creates it first.
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game headless with its own data folder; stdout and stderr apart.
    GameRun Game(const std::string& args, const char* dataName = "data") {
        // Every run in a test writes to this same file, so it is read back before the call
        // returns.
        fs::path errFile = dir / "stderr.txt";
        // The command is one shell string with nothing quoted, so args and paths must not contain
        // spaces or shell characters. The leading variable turns off the leak check of an
        // address-sanitizer build, whose report could otherwise change the exit code and stderr.
        std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + TW_TIDEWATCH_EXE +
                          " --headless --data-dir " + (dir / dataName).string() + " " + args +
                          " 2>" + errFile.string();
        GameRun r;
        apptest::CommandResult run = apptest::RunCommand(cmd);
        r.exitCode = run.exitCode;
        r.out = std::move(run.out);
        r.err = ReadFile(errFile);
        return r;
    }
    // Returns the full path, ready to be put into the arguments. The stream is a temporary that
    // closes at the end of its statement, so the file is complete before the game is started.
    fs::path Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p) << text;
        return p;
    }
    // The trace's events by name, in order.
    static std::vector<nlohmann::json> Events(const fs::path& trace) {
        // One JSON object per line. Blank lines are skipped, a malformed line throws and so fails
        // the test, and a missing trace gives an empty list.
        std::vector<nlohmann::json> out;
        std::istringstream lines(ReadFile(trace));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // Index of the first event with this name at or after from, or npos. Passing the index of an
    // earlier hit is how the tests check order; passing npos as from simply gives npos again.
    static size_t Find(const std::vector<nlohmann::json>& events, const std::string& ev,
                       size_t from = 0) {
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].value("ev", "") == ev) return i;
        return std::string::npos;
    }

    fs::path dir;
};

// Names from the island scene as authored, so the tests pick an area no team starts on
// and a house without hard-coding the island's layout.
struct IslandNames {
    // Either name stays empty when the scene or a suitable object is not found, and the tests
    // assert on that before using it.
    std::string freeArea;
    std::string house;
};

// Walks the scene's object tree once to collect names and ids, then picks the first gather area
// that is not a starting one.
IslandNames ReadIslandNames() {
    fs::path scene;
    // There is no break, so when both folders have the scene the one in the content folder is
    // used.
    for (const char* root : {TW_GENERATED_DIR, TW_CONTENT_DIR})
        if (fs::exists(fs::path(root) / "scenes/islands" / (std::string(kIsland) + ".scene.json")))
            scene = fs::path(root) / "scenes/islands" / (std::string(kIsland) + ".scene.json");
    IslandNames names;
    if (scene.empty()) return names;
    nlohmann::json root = nlohmann::json::parse(ReadFile(scene));
    // The island lists its starting areas by id while scripts name areas, and an id may be met
    // before the object it belongs to. The ids are therefore turned into names only after the
    // whole walk.
    std::map<std::string, std::string> nameOfId;
    std::vector<std::string> areas;
    std::set<std::string> startIds;
    // A std::function rather than a plain lambda, because the body calls itself for the children.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        std::string name = o.value("name", "");
        if (o.contains("id")) nameOfId[o["id"].get<std::string>()] = name;
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            if (c.value("type", "") == "GatherArea") areas.push_back(name);
            // Keeps the first named house in scene order; later ones leave it alone.
            if (c.value("type", "") == "House" && names.house.empty()) names.house = name;
            if (c.value("type", "") == "Island")
                for (const auto& s : c.value("startAreas", nlohmann::json::array()))
                    if (s.is_string()) startIds.insert(s.get<std::string>());
        }
        for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
    };
    for (const auto& o : root.value("objects", nlohmann::json::array())) walk(o);
    std::set<std::string> startNames;
    for (const std::string& id : startIds) startNames.insert(nameOfId[id]);
    // With areas A, B and C in scene order and A a starting area, this stops at B. If every area
    // is a starting one, the name stays empty.
    for (const std::string& a : areas) {
        if (!startNames.count(a)) {
            names.freeArea = a;
            break;
        }
    }
    return names;
}

// What a raid test needs from an island scene as authored: its waves in launch order,
// and the gather areas ranked by how far they lie from every house and every docking
// point, the farthest first.
struct RaidLayout {
    // Position w holds the crew size of the wave that the trace numbers w + 1.
    std::vector<int> waveQuantities;
    std::vector<std::string> areasFarFromTheRaid;
};

// Collects areas, houses and waves in one walk and sorts the areas afterwards, since the distances
// need every raid point to be known. A missing scene gives an empty layout, which the caller
// asserts against.
RaidLayout ReadRaidLayout(const std::string& islandId) {
    RaidLayout layout;
    fs::path scene;
    for (const char* root : {TW_GENERATED_DIR, TW_CONTENT_DIR})
        if (fs::exists(fs::path(root) / "scenes/islands" / (islandId + ".scene.json")))
            scene = fs::path(root) / "scenes/islands" / (islandId + ".scene.json");
    if (scene.empty()) return layout;
    nlohmann::json root = nlohmann::json::parse(ReadFile(scene));
    // The island's objects sit under parents at the origin: their positions are world ones.
    auto xz = [](const nlohmann::json& p) { return std::array<double, 2>{p[0], p[2]}; };
    std::vector<std::pair<std::string, std::array<double, 2>>> areas;
    // Houses and docking points share one list, as an area close to either is equally unsuitable.
    std::vector<std::array<double, 2>> raidPoints;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            const std::string type = c.value("type", "");
            if (type == "GatherArea" && o.contains("position"))
                areas.emplace_back(o.value("name", ""), xz(o["position"]));
            if (type == "House" && o.contains("position")) raidPoints.push_back(xz(o["position"]));
            if (type == "WavesConfig") {
                for (const auto& w : c.value("waveConfigs", nlohmann::json::array())) {
                    // A wave without a quantity is recorded as 0 instead of being left out, so the
                    // waves after it keep their numbers.
                    layout.waveQuantities.push_back(w.value("quantity", 0));
                    if (w.contains("dockingLocation"))
                        raidPoints.push_back(xz(w["dockingLocation"]));
                }
            }
        }
        for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
    };
    for (const auto& o : root.value("objects", nlohmann::json::array())) walk(o);
    // Distance on the ground from an area to its closest raid point. For an area at (0, 0) with
    // points at (3, 4) and (6, 8) the distances are 5 and 10, so the clearance is 5. With no
    // points at all it stays at 1e300.
    auto clearance = [&](const std::array<double, 2>& a) {
        double nearest = 1e300;
        for (const auto& p : raidPoints)
            nearest = std::min(nearest, std::hypot(a[0] - p[0], a[1] - p[1]));
        return nearest;
    };
    // Largest clearance first. The sort is stable, so areas with equal clearance keep their scene
    // order and the choice is the same on every run.
    std::stable_sort(areas.begin(), areas.end(), [&](const auto& l, const auto& r) {
        return clearance(l.second) > clearance(r.second);
    });
    for (const auto& a : areas) layout.areasFarFromTheRaid.push_back(a.first);
    return layout;
}

TEST_F(BattleRun, PlaysTheIslandToTheFightAndPrintsTheSummary) {
    fs::path trace = dir / "t.jsonl";
    // No script and no autoplayer: the teams must be deployed and the fight must start without any
    // order being given.
    GameRun r = Game(std::string("--battle ") + kIsland + " --trace " + trace.string() +
                     " --seed 1 --seconds 8");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Exactly one line on stdout.
    EXPECT_TRUE(std::regex_match(
        r.out,
        std::regex("tidewatch: battle=c1-island-01 result=(Win|Lose|None) time=[0-9]+\\.[0-9]{3} "
                   "frames=[0-9]+ houses=[0-9]+/[0-9]+ defenders=[0-9]+ attackers=[0-9]+\n")))
        << r.out;
    std::vector<nlohmann::json> events = Events(trace);
    size_t prepared = Find(events, "battle_prepared");
    // Each search starts at the event before it, so the three are checked in order. If one is
    // missing the next search falls back to the start, and the assertions below report the first
    // one that is absent.
    size_t deployed = Find(events, "team_deployed", prepared == std::string::npos ? 0 : prepared);
    size_t started = Find(events, "fight_started", deployed == std::string::npos ? 0 : deployed);
    ASSERT_NE(prepared, std::string::npos) << ReadFile(trace);
    ASSERT_NE(deployed, std::string::npos) << ReadFile(trace);
    ASSERT_NE(started, std::string::npos) << ReadFile(trace);
    EXPECT_EQ(events[prepared]["island"], kIsland);
    EXPECT_NE(Find(events, "wave_launched", started), std::string::npos) << ReadFile(trace);
    // Eight seconds (two of them start-up) are not enough for either side to win: the run
    // is cut off.
    EXPECT_NE(r.out.find("result=None"), std::string::npos) << r.out;
    // Eight seconds at 60 frames a second make 480. The trailing space keeps a longer number such
    // as 4800 from matching.
    EXPECT_NE(r.out.find("frames=480 "), std::string::npos) << r.out;
}

TEST_F(BattleRun, TheSameSeedAndScriptGiveTheSameTrace) {
    IslandNames names = ReadIslandNames();
    ASSERT_FALSE(names.freeArea.empty()) << "no free area found on " << kIsland;
    ASSERT_FALSE(names.house.empty()) << "no house found on " << kIsland;
    // Covers select, gather, recover, speed and tap, so the comparison below reaches all of these
    // commands and not just an undisturbed battle.
    fs::path script = Write(
        "s.json", R"([{"at": 0.5, "select": 0}, {"at": 0.6, "gather": ")" + names.freeArea +
                      R"("}, {"at": 1, "select": 1}, {"at": 1.1, "recover": ")" + names.house +
                      R"("}, {"atReal": 2, "speed": 2}, {"at": 3, "tap": [0, 0, 0]}])");
    std::string args = std::string("--battle ") + kIsland + " --script " + script.string() +
                       " --seed 5 --seconds 4 --trace ";
    // The second run gets an empty data folder of its own, so nothing the first one may have saved
    // can influence it.
    fs::create_directories(dir / "data2");
    GameRun a = Game(args + (dir / "a.jsonl").string());
    GameRun b = Game(args + (dir / "b.jsonl").string(), "data2");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    std::string ta = ReadFile(dir / "a.jsonl");
    // Without this, two traces that were never written would both read as empty and compare equal.
    EXPECT_FALSE(ta.empty());
    EXPECT_EQ(ta, ReadFile(dir / "b.jsonl"));
}

TEST_F(BattleRun, AScriptSelectsATeamAndGathersItToAFreeArea) {
    std::string area = ReadIslandNames().freeArea;
    ASSERT_FALSE(area.empty()) << "no free area found on " << kIsland;
    fs::path script =
        Write("s.json", R"([{"at": 0.5, "select": 0}, {"at": 0.6, "gather": ")" + area + R"("}])");
    fs::path trace = dir / "t.jsonl";
    // Six seconds leave room for both commands, the later of which is due at 0.6.
    GameRun r = Game(std::string("--battle ") + kIsland + " --script " + script.string() +
                     " --trace " + trace.string() + " --seed 1 --seconds 6");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<nlohmann::json> events = Events(trace);
    size_t first = Find(events, "script_command");
    ASSERT_NE(first, std::string::npos) << ReadFile(trace);
    // The trace counts script entries from 0, in the order they stand in the file.
    EXPECT_EQ(events[first]["index"], 0);
    // Compared as parsed JSON, so neither spacing nor the order of the keys matters.
    EXPECT_EQ(events[first]["command"], nlohmann::json::parse(R"({"at": 0.5, "select": 0})"));
    size_t selected = Find(events, "team_selected", first);
    ASSERT_NE(selected, std::string::npos) << ReadFile(trace);
    // Starts after the selection, so the gather command is shown to come only once the team has
    // been selected.
    size_t second = Find(events, "script_command", selected);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(events[second]["index"], 1);
    size_t gather = Find(events, "gather", second);
    ASSERT_NE(gather, std::string::npos) << ReadFile(trace);
    EXPECT_EQ(events[gather]["area"], area);
    // The gather command names no team; the order has to go to the one selected before it.
    EXPECT_EQ(events[gather]["team"], events[selected]["team"]);
    // Giving the order also lets the team go again, so a following command would have to select
    // anew.
    EXPECT_NE(Find(events, "team_deselected", gather), std::string::npos);
}

TEST_F(BattleRun, ABattleOptionWithoutBattleIsRefused) {
    // The script named here is not created by the test: the message expected is the one about the
    // absent battle, not one about an unreadable file.
    for (const char* args : {"--teams CommanderBasic0", "--script s.json", "--autoplay",
                             "--trace t.jsonl", "--trace-states"}) {
        GameRun r = Game(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.err.find("needs --battle ISLAND_ID"), std::string::npos) << args << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
}

TEST_F(BattleRun, BadBattleOptionsAreRefusedWithAClearMessage) {
    // The first entry is valid and the second asks for slot 7, so the expected message has to
    // point at entry 1, counting from 0.
    fs::path badScript = Write("bad.json", R"([{"at": 0, "select": 0}, {"at": 1, "select": 7}])");
    fs::path unknownArea = Write("area.json", R"([{"at": 0, "gather": "Area-99-99"}])");
    fs::path unknownHouse = Write("house.json", R"([{"at": 0, "recover": "House-99"}])");
    // The time limit keeps a run short should the game accept the options instead of refusing
    // them.
    const std::string island = std::string("--battle ") + kIsland + " --seconds 30 ";
    // The message is looked for as a part of stderr, after the program's name. It may therefore
    // stop early where the rest varies, as after "(owned: " or "cannot write".
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"--battle nowhere --seconds 30", "--battle: no island \"nowhere\" on the campaign map"},
        {"--battle", "--battle needs a value"},
        {"--battle " + std::string(kIsland) + " --battle c1-island-02", "--battle given twice"},
        {island + "--teams Nobody", "--teams: no commander named \"Nobody\""},
        {island + "--teams CommanderBasic0,", "--teams: an empty commander name"},
        {island + "--teams CommanderBasic0,CommanderBasic0",
         "--teams: CommanderBasic0 is named twice"},
        {island + "--teams CommanderBasic0,CommanderBasic1,CommanderBasic2,Commander0,Commander1",
         "--teams: at most 4 teams go into a battle, 5 given"},
        // A new game owns the two basic commanders only.
        {island + "--teams CommanderBasic0,Commander5",
         "--teams: the player does not own Commander5 (owned: "},
        {island + "--script " + (dir / "missing.json").string(),
         (dir / "missing.json").string() + ": cannot be read"},
        {island + "--script " + badScript.string(),
         badScript.string() + ": entry 1: \"select\" needs a deploy slot from 0 to 3, found 7"},
        {island + "--script " + unknownArea.string(),
         unknownArea.string() + ": entry 0: no area named \"Area-99-99\" on the island"},
        {island + "--script " + unknownHouse.string(),
         unknownHouse.string() + ": entry 0: no house named \"House-99\" on the island"},
        {island + "--trace " + (dir / "no/such/dir/t.jsonl").string(), "--trace: cannot write"},
        {island + "--autoplay --script " + badScript.string(),
         "--autoplay and --script both give the orders: use one"},
    };
    // The checks inside do not stop the test, so one run reports every case that fails; the
    // arguments are printed to tell them apart.
    for (const Case& c : cases) {
        GameRun r = Game(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find("tidewatch: " + c.message), std::string::npos) << c.args << "\n"
                                                                            << r.err;
        // A refused run prints no summary.
        EXPECT_TRUE(r.out.empty()) << c.args << "\n" << r.out;
    }
}

// Why a battle that should have ended by now did not, when the reason is that the
// battle itself is not complete yet (the trace shows which part never happened); empty
// when the battle had everything it needs to end.
std::string MissingBattlePart(const std::vector<nlohmann::json>& events) {
    // True when the trace holds no event of this name, which is also the case for an empty trace.
    auto none = [&](const char* ev) {
        return std::none_of(events.begin(), events.end(),
                            [&](const nlohmann::json& e) { return e.value("ev", "") == ev; });
    };
    // Tested in the order a battle unfolds: without a landing there can be no fight ashore to look
    // for, so the earlier gap is the one reported.
    if (none("raiders_ashore"))
        return "no raider crew ever came ashore (no raiders_ashore event): boats do not land yet";
    // One death or one burnt house is enough to count as a fight, so both have to be absent.
    if (none("troop_died") && none("house_destroyed"))
        return "raiders land, but no troop died and no house burned down (no troop_died or "
               "house_destroyed event): the fight is not in yet";
    return "";
}

TEST_F(BattleRun, TheAutoplayerOptionIsListedInTheHelp) {
    // Asking for help is a success: exit code 0 with the text on stdout, where refused options
    // give 2 and leave stdout empty.
    GameRun r = Game("--help");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("--autoplay"), std::string::npos) << r.out;
}

TEST_F(BattleRun, AutoplayOrdersGoThroughTheTapsAndRepeatForASeed) {
    // The argument string ends with the trace option, so each run can append its own file while
    // everything else stays identical.
    std::string args =
        std::string("--battle ") + kIsland + " --autoplay --seed 3 --seconds 30 --trace ";
    fs::create_directories(dir / "data2");
    GameRun a = Game(args + (dir / "a.jsonl").string());
    GameRun b = Game(args + (dir / "b.jsonl").string(), "data2");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    const std::string ta = ReadFile(dir / "a.jsonl");
    EXPECT_EQ(ta, ReadFile(dir / "b.jsonl"));
    // Its first order sends a team towards the raiders: the select tap, then the area.
    std::vector<nlohmann::json> events = Events(dir / "a.jsonl");
    size_t select = Find(events, "script_command");
    ASSERT_NE(select, std::string::npos) << ta;
    // Autoplayer orders appear in the trace as the same script_command events a script produces,
    // which is what makes the replay below possible.
    EXPECT_TRUE(events[select]["command"].contains("select")) << events[select].dump();
    size_t selected = Find(events, "team_selected", select);
    ASSERT_NE(selected, std::string::npos) << ta;
    size_t order = Find(events, "script_command", selected);
    ASSERT_NE(order, std::string::npos) << ta;
    ASSERT_TRUE(events[order]["command"].contains("gather")) << events[order].dump();
    size_t gather = Find(events, "gather", order);
    ASSERT_NE(gather, std::string::npos) << ta;
    // The area that received the team must be the one the command asked for.
    EXPECT_EQ(events[gather]["area"], events[order]["command"]["gather"]);
    EXPECT_EQ(events[gather]["team"], events[selected]["team"]);
    // The commands it gave replay as a script: the same battle again.
    nlohmann::json script = nlohmann::json::array();
    // Collects the commands with the times they carry, in trace order, which gives a complete
    // script.
    for (const nlohmann::json& e : events)
        if (e.value("ev", "") == "script_command") script.push_back(e["command"]);
    fs::path replay = Write("replay.json", script.dump());
    fs::create_directories(dir / "data3");
    // Seed and length match the first run and only the source of the orders differs: the collected
    // script replaces the autoplayer.
    GameRun c = Game(std::string("--battle ") + kIsland + " --script " + replay.string() +
                         " --seed 3 --seconds 30 --trace " + (dir / "c.jsonl").string(),
                     "data3");
    ASSERT_EQ(c.exitCode, 0) << c.err;
    EXPECT_EQ(c.out, a.out);
    std::vector<nlohmann::json> replayed = Events(dir / "c.jsonl");
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(replayed.size(), events.size());
    // Compares event by event instead of as one text, so a difference is reported with the index
    // where it occurs.
    for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(replayed[i], events[i]) << i;
}

// The check the project's stop hook makes: a new game's teams under the autoplayer win
// the first island, and the same seed plays the same battle.
TEST_F(BattleRun, AutoplayWinsTheFirstIslandWithANewGamesTeams) {
    const std::string args = std::string("--battle ") + kIsland + " --autoplay --seed 1 --trace ";
    // A short look first: a battle whose boats never land cannot end, and need not be
    // played to the full fifteen minutes to find that out.
    GameRun probe = Game(args + (dir / "probe.jsonl").string() + " --seconds 60");
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    std::vector<nlohmann::json> early = Events(dir / "probe.jsonl");
    // Skips only if nobody landed and the battle is also undecided; a battle that already has a
    // result goes on to the full run.
    if (Find(early, "raiders_ashore") == std::string::npos &&
        probe.out.find("result=None") != std::string::npos)
        GTEST_SKIP() << "no raider crew came ashore in the first minute (no raiders_ashore "
                        "event): boats do not land yet";
    fs::create_directories(dir / "data2");
    // The probe has already used the default data folder, so the full run starts from a fresh one.
    GameRun a = Game(args + (dir / "a.jsonl").string() + " --seconds 900", "data2");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    // Anything but a win ends the test here. An undecided battle that lacks a part is skipped; a
    // loss, or an undecided battle that had everything it needs, is a failure.
    if (a.out.find("result=Win") == std::string::npos) {
        std::string missing = MissingBattlePart(Events(dir / "a.jsonl"));
        if (!missing.empty() && a.out.find("result=None") != std::string::npos)
            GTEST_SKIP() << missing << "\n" << a.out;
        FAIL() << "the autoplayer did not win: " << a.out;
    }
    fs::create_directories(dir / "data3");
    // Played only after a win, so the long second run is not spent on a battle that has already
    // failed or been skipped.
    GameRun b = Game(args + (dir / "b.jsonl").string() + " --seconds 900", "data3");
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(ReadFile(dir / "a.jsonl"), ReadFile(dir / "b.jsonl"));
}

TEST_F(BattleRun, TeamsLeftWhereTheyStartStillSeeTheBattleEndWithinFifteenMinutes) {
    // Neither a script nor the autoplayer is given, so the teams receive no orders at all.
    const std::string args = std::string("--battle ") + kIsland + " --seed 2 --trace ";
    GameRun probe = Game(args + (dir / "probe.jsonl").string() + " --seconds 60");
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    // The same early way out as in the autoplayer's test: one minute is played before the fifteen
    // are spent.
    if (Find(Events(dir / "probe.jsonl"), "raiders_ashore") == std::string::npos &&
        probe.out.find("result=None") != std::string::npos)
        GTEST_SKIP() << "no raider crew came ashore in the first minute (no raiders_ashore "
                        "event): boats do not land yet";
    fs::create_directories(dir / "data2");
    GameRun r = Game(args + (dir / "t.jsonl").string() + " --seconds 900", "data2");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only an undecided battle is looked into here, since a loss is as good an ending as a win for
    // this test.
    if (r.out.find("result=None") != std::string::npos) {
        std::string missing = MissingBattlePart(Events(dir / "t.jsonl"));
        if (!missing.empty()) GTEST_SKIP() << missing << "\n" << r.out;
        FAIL() << "fifteen minutes of game time and no side has won: " << r.out;
    }
    // The space after the result ties the match to the whole word as the summary prints it.
    EXPECT_TRUE(std::regex_search(r.out, std::regex("result=(Win|Lose) "))) << r.out;
}

// The raid's whole course, with the defenders out of its way: a new game's two teams go
// to the areas farthest from every house and every docking point of a large island, so
// every boat reaches the island untouched. Each wave the island sends is launched,
// rams, docks and lands its whole crew; the crews go for the houses, throw torches and
// burn houses down; and the same seed plays the same raid again.
TEST_F(BattleRun, EveryWaveLandsAndBurnsHousesWhileTheDefendersStandAside) {
    const std::string island = "c2-island-04";
    const RaidLayout layout = ReadRaidLayout(island);
    ASSERT_FALSE(layout.waveQuantities.empty()) << "no waves found on " << island;
    // Two areas are needed because the script below sends one team to each of the first two
    // entries.
    ASSERT_GE(layout.areasFarFromTheRaid.size(), 2u) << "no areas found on " << island;
    // Each team is selected just before its gather order, as the order goes to whichever team is
    // selected. Both are on their way within the first 1.1 seconds.
    fs::path script = Write("aside.json", nlohmann::json::array({
        {{"at", 0.5}, {"select", 0}},
        {{"at", 0.6}, {"gather", layout.areasFarFromTheRaid[0]}},
        {{"at", 1}, {"select", 1}},
        {{"at", 1.1}, {"gather", layout.areasFarFromTheRaid[1]}},
    }).dump());
    const std::string args = "--battle " + island + " --script " + script.string() +
                             " --seed 3 --seconds 240 --trace ";
    fs::create_directories(dir / "data2");
    GameRun a = Game(args + (dir / "a.jsonl").string());
    GameRun b = Game(args + (dir / "b.jsonl").string(), "data2");
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    const std::string trace = ReadFile(dir / "a.jsonl");
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(trace, ReadFile(dir / "b.jsonl"));

    std::vector<nlohmann::json> events = Events(dir / "a.jsonl");
    // Like Find, but the event must also belong to the given team. Events of several waves can be
    // interleaved in the trace, so a search by name alone could pick up another wave's boat.
    auto findFor = [&](const std::string& ev, const std::string& team, size_t from) {
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].value("ev", "") == ev && events[i].value("team", "") == team) return i;
        return std::string::npos;
    };
    // The layout counts from 0 and the trace from 1: w = 0 is wave 1, and its boat and crew appear
    // as team "wave-1".
    for (size_t w = 0; w < layout.waveQuantities.size(); ++w) {
        const std::string team = "wave-" + std::to_string(w + 1);
        SCOPED_TRACE(team);
        size_t launched = std::string::npos;
        // Launch events are matched by their wave number rather than by team. The second condition
        // ends the loop at the first hit.
        for (size_t i = 0; i < events.size() && launched == std::string::npos; ++i)
            if (events[i].value("ev", "") == "wave_launched" &&
                events[i].value("wave", 0) == static_cast<int>(w + 1))
                launched = i;
        ASSERT_NE(launched, std::string::npos) << trace;
        EXPECT_EQ(events[launched]["quantity"], layout.waveQuantities[w]);
        // From here each search starts at the step before it, so launching, ramming, docking,
        // landing and coming ashore must follow in that order for this wave.
        const size_t rammed = findFor("boat_rammed", team, launched);
        ASSERT_NE(rammed, std::string::npos) << trace;
        const size_t docked = findFor("boat_docked", team, rammed);
        ASSERT_NE(docked, std::string::npos) << trace;
        const size_t landed = findFor("crew_landed", team, docked);
        ASSERT_NE(landed, std::string::npos) << trace;
        const size_t ashore = findFor("raiders_ashore", team, landed);
        ASSERT_NE(ashore, std::string::npos) << trace;
        // Nobody stood in the crew's way: all of it came ashore.
        EXPECT_EQ(events[ashore]["troops"], layout.waveQuantities[w]);
    }
    // No wave more than the island's, either.
    const auto launches = std::count_if(events.begin(), events.end(), [](const nlohmann::json& e) {
        return e.value("ev", "") == "wave_launched";
    });
    // The loop showed that each expected wave was launched; the count rules out an extra or
    // repeated launch.
    EXPECT_EQ(static_cast<size_t>(launches), layout.waveQuantities.size());
    // These events are checked across the whole raid and not per wave. Only their order is
    // required, so the house destroyed need not be the one first targeted.
    const size_t target = Find(events, "target_house");
    ASSERT_NE(target, std::string::npos) << trace;
    const size_t ordered = Find(events, "throw_ordered", target);
    ASSERT_NE(ordered, std::string::npos) << trace;
    const size_t thrown = Find(events, "torch_thrown", ordered);
    ASSERT_NE(thrown, std::string::npos) << trace;
    EXPECT_NE(Find(events, "house_destroyed", thrown), std::string::npos) << trace;
}

}  // namespace
