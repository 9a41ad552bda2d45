// The content check over the shipped configuration and over broken copies of it.
#include "config/ContentCheck.h"
#include "config/GameConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "config/TroopsConfig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A private copy of content/config that a test may break.
class ContentCopy {
public:
    ContentCopy() {
        // The process id keeps test processes that run side by side apart, and the counter keeps
        // copies inside one process apart: in process 4711 the first two copies are
        // tw-content-4711-0 and tw-content-4711-1.
        dir_ = fs::temp_directory_path() /
               ("tw-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        // A process that was killed may have left a folder of the same name. It has to go first,
        // because fs::copy without an overwrite option throws on a file that already exists, and
        // stray files would show up in the check's output.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Just the config folder is copied. Scenes and templates are absent from the copy, so a
        // test that needs a scene creates its folder first.
        fs::copy(fs::path(TW_CONTENT_DIR) / "config", dir_ / "config", fs::copy_options::recursive);
    }
    // The tree lives exactly as long as this object, so a path built from dir() must not be used
    // after the copy leaves its scope.
    ~ContentCopy() { fs::remove_all(dir_); }

    // Rewrites one JSON file in place through a callback. The path is relative to the content
    // root, as in "config/common.json". The file must exist and hold valid JSON, since a parse
    // failure here throws and fails the test before any check runs.
    void Edit(const std::string& file, const std::function<void(tw::Json&)>& change) {
        fs::path p = dir_ / file;
        std::ifstream in(p);
        tw::Json json = tw::Json::parse(in);
        // Reading ends before the same path is opened again below, where opening for output
        // truncates the file.
        in.close();
        change(json);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a Check() that follows reads the complete file.
        std::ofstream(p) << json.dump(2);
    }
    // Writes raw text, so it can also produce files that are not valid JSON. It replaces an
    // existing file or creates a new one, but it does not create folders: with a missing parent
    // folder the stream fails without a word and nothing is written.
    void WriteText(const std::string& file, const std::string& text) {
        std::ofstream(dir_ / file) << text;
    }
    std::string dir() const { return dir_.string(); }

    // Returns the exit code with the complete output, warnings included. Each call has its own
    // stream, so a second call after another change shows none of the first run's lines. Callers
    // pass the text through Errors() when a warning must not count as a match.
    std::pair<int, std::string> Check() const {
        std::ostringstream out;
        int rc = RunContentCheck(dir(), out);
        return {rc, out.str()};
    }

private:
    fs::path dir_;
    // Shared by all copies in the process; it only goes up, so a name is not reused even after its
    // copy has been deleted.
    static inline int counter_ = 0;
};

// Filters the output down to the lines that start with "error: " and puts back the newline that
// getline removes. An empty result therefore means that no error was printed, whatever warnings
// there were.
std::string Errors(const std::string& output) {
    std::string errors, line;
    std::istringstream in(output);
    while (std::getline(in, line))
        if (line.starts_with("error: ")) errors += line + "\n";
    return errors;
}

TEST(ContentCheck, ShippedContentPasses) {
    // Exit code, error lines and the summary are tested separately, so a check that prints an
    // error but still returns 0, or counts wrongly in its summary, fails here too.
    std::ostringstream out;
    EXPECT_EQ(RunContentCheck(TW_CONTENT_DIR, out), 0) << Errors(out.str());
    EXPECT_EQ(Errors(out.str()), "");
    EXPECT_NE(out.str().find("content check: 0 error(s)"), std::string::npos);
}

TEST(ContentCheck, TheExecutableRunsTheCheck) {
    // The quotes keep a path with spaces in one piece for the shell. The output is thrown away
    // because the exit status is all that this test looks at.
    std::string cmd = std::string("\"") + TW_TIDEWATCH_EXE + "\" --check-content > /dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // -1 means that no child process could be started. Any other value is an encoded wait status,
    // not an exit code: WIFEXITED tells a normal end from death by a signal, and WEXITSTATUS has a
    // meaning just for a normal end.
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ContentCheck, ShippedContentHasWhatTheGameNeeds) {
    std::vector<tw::SerialError> errors;
    auto config = GameConfig::Load(tw::AssetRef(GameConfig::kDefaultPath), errors, TW_CONTENT_DIR);
    ASSERT_TRUE(config);
    // The message is evaluated only when the assertion fails, that is when the list has an
    // element, so errors[0] is in range.
    ASSERT_TRUE(errors.empty()) << errors[0].ToString();
    // Two campaigns of six islands, distinct ids, at least one attacker each.
    const auto& islands = config->IslandsOutside()->Islands();
    int first = 0, second = 0;
    for (auto& i : islands) {
        // starts_with gives a bool, which adds 1 for a match and 0 otherwise.
        first += i.ID().starts_with("c1-");
        second += i.ID().starts_with("c2-");
        EXPECT_FALSE(i.Attackers().empty()) << i.ID();
        // Compares addresses, which is how distinct ids are proved: if two islands shared an id,
        // the lookup would return the same entry for both and one of the two comparisons would
        // fail.
        EXPECT_EQ(config->IslandsOutside()->GetIsland(i.ID()), &i);
    }
    EXPECT_EQ(first, 6);
    EXPECT_EQ(second, 6);
    EXPECT_EQ(config->IslandsOutside()->GetIsland("nowhere"), nullptr);
    // Commanders differ in colour.
    std::set<std::tuple<float, float, float>> colours;
    for (CommanderID id : EnumValues<CommanderID>()) {
        glm::vec4 c = config->Troops()->GetTroop(id).stat()->CommanderExtraStat().Color();
        // Alpha is left out on purpose of the key: two commanders that differ in nothing but alpha
        // count as the same colour.
        colours.insert({c.r, c.g, c.b});
    }
    // A set drops duplicates, so the sizes are equal only if no two commanders share a colour.
    EXPECT_EQ(colours.size(), EnumValues<CommanderID>().size());
    // Files named twice are one object: both attacks of the militia share their effect.
    const TroopStatConfig* militia = config->Troops()->GetTroop(AttackerID::Militia).stat();
    EXPECT_EQ(militia->attackNormal().effect(), militia->attackSkill().effect());
}

// One way to break the content. The expected text is searched as a substring, so a message may go
// on after it. The file that is edited need not be the one blamed: swapping two entries of
// config/chests.json is reported against the chest file that ends up in the wrong place.
struct BrokenCase {
    const char* name;
    const char* file;
    std::function<void(tw::Json&)> change;
    const char* expected;  // what the error line must contain (file: path: reason)
};

TEST(ContentCheck, BrokenCopiesFailNamingFileAndField) {
    // The last entry is judged on a derived value, not on the number written: a count of 16 is
    // reported as 19 troops, because the check adds the best upgrades before it compares with what
    // a formation can hold.
    const BrokenCase cases[] = {
        {"unknown field", "config/common.json", [](tw::Json& j) { j["_houseThrowDelayy"] = 2; },
         "config/common.json: _houseThrowDelayy: unknown field"},
        {"wrong type", "config/team-stat.json", [](tw::Json& j) { j["_troopCount"] = "nine"; },
         "config/team-stat.json: _troopCount: expected an integer"},
        {"energy out of range", "config/team-stat.json", [](tw::Json& j) { j["_energyMax"] = 5; },
         "config/team-stat.json: _energyMax: expected a value from 1 to 3"},
        {"probability above 1", "config/troops/defender-archer.json",
         [](tw::Json& j) { j["_archerExtraStat"]["hitTargetRate"] = 1.5; },
         "config/troops/defender-archer.json: _archerExtraStat.hitTargetRate: expected a value "
         "from 0 to 1"},
        {"nested in a list", "config/upgrades/class.json",
         [](tw::Json& j) { j["_archerLevels"][1]["_affects"][0]["_addType"] = 7; },
         "config/upgrades/class.json: _archerLevels[1]._affects[0]._addType: 7 is not a value of "
         "AddType"},
        {"commander without step", "config/upgrades/commander.json",
         [](tw::Json& j) {
             // m_keys and m_values are parallel arrays, so the same index is removed from both.
             // Removing it from one alone would leave unequal lengths, which is a different error
             // with its own case below.
             j["_commanders"]["m_keys"].erase(j["_commanders"]["m_keys"].begin() + 4);
             j["_commanders"]["m_values"].erase(j["_commanders"]["m_values"].begin() + 4);
         },
         "config/upgrades/commander.json: _commanders: Commander1 has no upgrade step"},
        {"item without upgrade list", "config/upgrades/item.json",
         [](tw::Json& j) { j.erase("_bomb"); },
         "config/upgrades/item.json: _bomb: expected at least 3 upgrade steps"},
        {"unequal dictionary", "config/items.json",
         [](tw::Json& j) { j["_items"]["m_keys"].push_back(9); },
         "config/items.json: _items: \"m_keys\" has 10 entries but \"m_values\" has 9"},
        {"missing sub-file", "config/game-config.json",
         [](tw::Json& j) { j["fogsConfig"] = "config/fogz.json"; },
         "config/game-config.json: fogsConfig: \"config/fogz.json\" could not be loaded"},
        {"wrong skill kind", "config/troops/defender-pike.json",
         [](tw::Json& j) { j["_skillExtra"] = "config/skills/defender-archer.json"; },
         "config/troops/defender-pike.json: _skillExtra: Pike needs a DefenderPikeSEC skill"},
        {"chest order", "config/chests.json",
         [](tw::Json& j) { std::swap(j["chestConfigs"][0], j["chestConfigs"][1]); },
         "config/chests/chest-item.json: _chestID: chestConfigs[0] must be the Gem chest"},
        {"island listed twice", "config/islands-outside.json",
         [](tw::Json& j) { j["_islands"][3]["_id"] = j["_islands"][1]["_id"]; },
         "config/islands-outside.json: _islands[3]._id: \"c1-island-02\" is listed twice"},
        {"team grows past a formation", "config/team-stat.json",
         [](tw::Json& j) { j["_troopCount"] = 16; },
         "config/team-stat.json: _troopCount: with the best commander, class and item upgrades a "
         "team reaches 19 troops"},
    };
    // The loop uses EXPECT, not ASSERT, so one failing case does not hide the cases after it; the
    // case name in the message tells which one failed.
    for (const BrokenCase& c : cases) {
        // A new copy per case keeps the breaks apart. With a shared copy, an earlier case's damage
        // would still make the exit code 1 for the later ones.
        ContentCopy copy;
        copy.Edit(c.file, c.change);
        auto [rc, out] = copy.Check();
        EXPECT_EQ(rc, 1) << c.name;
        EXPECT_NE(Errors(out).find(c.expected), std::string::npos)
            << c.name << "\nexpected: " << c.expected << "\ngot:\n"
            << Errors(out);
    }
}

// A number beyond a double's range is out_of_range to nlohmann, not a parse_error; the
// configuration loader used to let it escape and end the program.
TEST(ContentCheck, ANumberTooLargeForADoubleIsReportedNotACrash) {
    ContentCopy copy;
    // The largest double is about 1.8e308. The number has to be written as text, since a Json
    // value cannot carry it: it would become infinity, which nlohmann writes out as null.
    copy.WriteText("config/common.json", "{ \"_houseThrowDelay\": 1e999 }");
    std::vector<tw::SerialError> errors;
    auto config = GameConfig::Load(tw::AssetRef(GameConfig::kDefaultPath), errors, copy.dir());
    // One bad file does not stop the whole load. The root object comes back and the part that
    // failed is null, so a caller has to look at the error list and not just at the returned
    // pointer.
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->Common(), nullptr);
    bool reported = false;
    // Searches the whole list, as the position of the entry is not fixed. find(...) == 0 asks that
    // the message begins with the phrase, not merely contains it.
    for (const auto& e : errors)
        reported |= e.file == "config/common.json" && e.message.find("not valid JSON") == 0;
    EXPECT_TRUE(reported);
    // The same file goes through the check as well, to show that the loader's error ends up as an
    // error line and in the exit code.
    auto [rc, out] = copy.Check();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(Errors(out).find("error: config/common.json: not valid JSON"), std::string::npos)
        << out;
}

TEST(ContentCheck, UnreadableFilesAndUnreachedFiles) {
    ContentCopy copy;
    // The object is cut off after a comma, so the parser runs into the end of the file.
    copy.WriteText("config/common.json", "{ \"_houseThrowDelay\": 3, ");
    // This file is valid JSON, but no other file refers to it. That is worth a warning, not an
    // error.
    copy.WriteText("config/old-notes.json", "{}");
    auto [rc, out] = copy.Check();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(Errors(out).find("error: config/common.json: not valid JSON"), std::string::npos)
        << out;
    // Searched in the full output, because Errors() would have dropped the warning.
    EXPECT_NE(out.find("warning: config/old-notes.json: not reached"), std::string::npos);
    // The UI setting is read by the UI frame itself, not through the root.
    EXPECT_EQ(out.find("config/ui-setting.json: not reached"), std::string::npos) << out;
    // A missing root is reported, not a crash.
    fs::remove(fs::path(copy.dir()) / "config/game-config.json");
    // common.json is still broken in this copy, so an exit code of 1 proves little by itself; the
    // root's name in an error line is what shows that its absence was noticed.
    auto [rc2, out2] = copy.Check();
    EXPECT_EQ(rc2, 1);
    EXPECT_NE(Errors(out2).find("config/game-config.json"), std::string::npos);
}

TEST(ContentCheck, MissingTemplatesAreWarningsOnly) {
    ContentCopy copy;
    // The path is well formed but leads to no file. Unlike a missing sub-file of the
    // configuration, which is an error, a missing template must leave the exit code at 0.
    copy.Edit("config/game-config.json",
              [](tw::Json& j) { j["arrowPrefab"] = "templates/nothing-here.template.json"; });
    auto [rc, out] = copy.Check();
    EXPECT_EQ(rc, 0) << Errors(out);
    EXPECT_NE(out.find("warning: config/game-config.json: arrowPrefab: "
                       "\"templates/nothing-here.template.json\" does not exist yet"),
              std::string::npos);
}

}  // namespace

namespace {

TEST(ContentCheck, WavesInIslandScenesAreChecked) {
    ContentCopy copy;
    // The copy starts without a scenes folder, and WriteText would fail silently if it were not
    // made here.
    fs::create_directories(fs::path(copy.dir()) / "scenes");
    // The first wave, with 6 raiders, is within the limit and the second, with 13, is one over it,
    // so the error must point at waveConfigs[1]. The scene has no Island component and is not
    // refused for that: it lies directly in scenes, not in scenes/islands.
    copy.WriteText("scenes/island-test.scene.json", R"({"name": "Island-TEST", "objects": [
      {"name": "Island", "components": [
        {"type": "WavesConfig", "_reward": {"_type": 1, "_gemQuantity": 4},
         "waveConfigs": [{"attackerId": 1000, "quantity": 6},
                         {"attackerId": 2000, "quantity": 13, "isFinal": true}]}]}]})");
    auto [rc, out] = copy.Check();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(Errors(out).find("error: scenes/island-test.scene.json: "
                               "objects[0].components[0].waveConfigs[1].quantity: expected a value "
                               "from 1 to 12, found 13"),
              std::string::npos)
        << out;

    // Replaces the scene from above. A quantity of 12 is the highest allowed, so this run tests
    // the limit from the inside. The missing final mark is reported too, but the exit code of 0
    // shows that it is a warning.
    copy.WriteText("scenes/island-test.scene.json", R"({"name": "Island-TEST", "objects": [
      {"name": "Island", "components": [
        {"type": "WavesConfig", "waveConfigs": [{"attackerId": 7000, "quantity": 12}]}]}]})");
    auto [rc2, out2] = copy.Check();
    EXPECT_EQ(rc2, 0) << Errors(out2);
    EXPECT_NE(out2.find("waveConfigs[0].isFinal: the last wave is not marked final"),
              std::string::npos);
}

}  // namespace

// Island scenes: a small good island passes; copies of it broken one way each are refused
// with the file, the field and why.
TEST(ContentCheck, BrokenIslandScenesAreRefused) {
    // Serves both as the path to write to inside the copy and as the name the check prints for the
    // scene.
    const std::string ref = "scenes/islands/test-small.scene.json";
    const fs::path fixture = fs::path(TW_TEST_DATA_DIR) / "islands" / "test-small.scene.json";
    // Parses the fixture anew on each call, so a change made for one case cannot reach the next.
    auto load = [&] {
        std::ifstream in(fixture);
        return tw::Json::parse(in);
    };
    // Puts a scene into the copy under the fixed name above. create_directories accepts folders
    // that already exist.
    auto withIsland = [&](ContentCopy& copy, const tw::Json& scene) {
        fs::create_directories(fs::path(copy.dir()) / "scenes" / "islands");
        copy.WriteText(ref, scene.dump(2));
    };
    {
        // The baseline for the cases below: if the untouched scene already gave an error, a broken
        // one could fail for the wrong reason.
        ContentCopy copy;
        withIsland(copy, load());
        auto [rc, out] = copy.Check();
        EXPECT_EQ(rc, 0) << Errors(out);
        // Looks at the full output, so the good island may not cause a warning either.
        EXPECT_EQ(out.find(ref), std::string::npos) << out;
    }
    // objects[0] is the island root; its children: Ground, four areas, the house, sea, waves.
    struct Case {
        const char* name;
        std::function<void(tw::Json&)> change;
        // Some entries leave out the file name and begin at "objects[0]"; the substring search
        // accepts both forms.
        const char* expected;
    };
    // The child indices follow from the order above: Ground is 0, the areas are 1 to 4, the house
    // is 5, the sea 6 and the waves 7. Inserting a child in the fixture shifts them, and both the
    // changes and the expected paths must then follow.
    const Case cases[] = {
        {"no waves",
         [](tw::Json& s) {
             // The list is emptied, not erased, so that the rule about the number of waves is
             // tested and not the one about a missing field.
             s["objects"][0]["children"][7]["components"][0]["waveConfigs"] = tw::Json::array();
         },
         "scenes/islands/test-small.scene.json: objects[0].children[7].components[0].waveConfigs: "
         "an island needs at least one wave"},
        {"no waves object",
         [](tw::Json& s) { s["objects"][0]["components"][0].erase("wavesConfig"); },
         "scenes/islands/test-small.scene.json: objects[0].components[0].wavesConfig: missing"},
        {"three start areas",
         [](tw::Json& s) {
             s["objects"][0]["components"][0]["startAreas"] = {"a0", "a1", "a2"};
         },
         "scenes/islands/test-small.scene.json: objects[0].components[0].startAreas: expected at "
         "least 4 start areas (one per deploy slot), found 3"},
        {"start area not gathered",
         [](tw::Json& s) {
             // startAreas keeps its four entries while the gather list loses the last, so the
             // fault appears at startAreas[3]. The message shows the object's name, not the id
             // used in the file.
             s["objects"][0]["components"][0]["gatherAreas"] = {"a0", "a1", "a2"};
         },
         "scenes/islands/test-small.scene.json: objects[0].components[0].startAreas[3]: "
         "\"Area-1-1\" is not one of the gather areas"},
        {"house without burn points",
         [](tw::Json& s) {
             // A house needs at least as many burn points as health. This case has 0 points for 2
             // health; the next one breaks the same rule from the other side, with 2 points for 5
             // health.
             s["objects"][0]["children"][5]["components"][0]["_burnPoints"] = tw::Json::array();
         },
         "scenes/islands/test-small.scene.json: objects[0].children[5].components[0]._burnPoints: "
         "0 burn points for a health of 2"},
        {"fewer burn points than health",
         [](tw::Json& s) { s["objects"][0]["children"][5]["components"][0]["_totalHealth"] = 5; },
         "objects[0].children[5].components[0]._burnPoints: 2 burn points for a health of 5"},
        {"house without door",
         [](tw::Json& s) { s["objects"][0]["children"][5]["components"][0].erase("_door"); },
         "objects[0].children[5].components[0]._door: missing"},
        {"house without ruined look",
         [](tw::Json& s) {
             s["objects"][0]["children"][5]["components"][0].erase("_bodyDestroyed");
         },
         "objects[0].children[5].components[0]._bodyDestroyed: missing: a house needs both looks"},
        {"wave of thirteen",
         [](tw::Json& s) {
             s["objects"][0]["children"][7]["components"][0]["waveConfigs"][0]["quantity"] = 13;
         },
         "objects[0].children[7].components[0].waveConfigs[0].quantity: expected a value from 1 "
         "to 12"},
        {"no island", [](tw::Json& s) { s["objects"][0]["components"] = tw::Json::array(); },
         "scenes/islands/test-small.scene.json: objects: an island scene holds one Island "
         "component, found 0"},
        {"misnamed", [](tw::Json& s) { s["name"] = "Small"; },
         "scenes/islands/test-small.scene.json: name: the scene is named \"Small\""},
        {"not loadable", [](tw::Json& s) { s["objects"][0]["children"][1]["layer"] = "map"; },
         "scenes/islands/test-small.scene.json: objects[0].children[1].layer"},
    };
    for (const Case& c : cases) {
        // Adds the case name to any failure reported until the end of this iteration.
        SCOPED_TRACE(c.name);
        ContentCopy copy;
        tw::Json scene = load();
        c.change(scene);
        withIsland(copy, scene);
        auto [rc, out] = copy.Check();
        EXPECT_EQ(rc, 1);
        EXPECT_NE(Errors(out).find(c.expected), std::string::npos) << Errors(out);
    }
}

// The campaign's reward is shown on the map from config/islands-outside.json; an island
// scene that grants another is refused.
TEST(ContentCheck, IslandRewardMustMatchTheMap) {
    ContentCopy copy;
    std::ifstream in(fs::path(TW_TEST_DATA_DIR) / "islands" / "test-small.scene.json");
    tw::Json scene = tw::Json::parse(in);
    // The scene's name and the file name below both carry the id of an island on the map, so there
    // is an entry to compare the reward with. The name is checked as well, so it has to fit.
    scene["name"] = "Island-c1-island-02";
    // Saltmarsh grants the bomb item on the map.
    scene["objects"][0]["children"][7]["components"][0]["_reward"] = {
        {"_type", 1}, {"_gemQuantity", 50}, {"_itemID", 0}, {"_commanderID", 1000}};
    fs::create_directories(fs::path(copy.dir()) / "scenes" / "islands");
    copy.WriteText("scenes/islands/c1-island-02.scene.json", scene.dump(2));
    auto [rc, out] = copy.Check();
    // Apart from its name and reward the scene is the fixture that passes above, so the mismatch
    // is the one thing left to refuse.
    EXPECT_EQ(rc, 1);
    EXPECT_NE(Errors(out).find("scenes/islands/c1-island-02.scene.json: "
                               "objects[0].children[7].components[0]._reward: the reward differs "
                               "from the island's entry in config/islands-outside.json"),
              std::string::npos)
        << Errors(out);
}
