// The battle script: what a script file may say, what is refused and how, and the order
// and timing in which its commands reach the player's input.
#include "flow/BattleScript.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Records what the script asks of the input, one line per call.
class RecordingInput : public ScriptInput {
public:
    // Call order is part of what the tests check, so every input call goes into this one list as
    // text and is compared exactly.
    std::vector<std::string> calls;
    // Teams that can be selected. Slots 0 and 1 are alive by default, so a script that selects
    // slot 3 parses but is turned down here.
    std::set<int> livingSlots{0, 1};
    // Links the three calls: SelectSlot sets it, PressButton returns it, and a tap on a named
    // target clears it. A tap on a world point leaves it as it was.
    bool selected = false;

    // The call is recorded before the slot is checked, so a refused selection still shows in the
    // list. A refusal keeps an earlier selection.
    bool SelectSlot(int slot) override {
        calls.push_back("select " + std::to_string(slot));
        if (!livingSlots.count(slot)) return false;
        selected = true;
        return true;
    }
    void TapTarget(const std::string& name) override {
        calls.push_back("tap " + name);
        selected = false;
    }
    // Coordinates are cut to whole numbers, so 2.5 would be logged as 2; tests that compare this
    // text use whole coordinates.
    void TapPoint(glm::vec3 p) override {
        calls.push_back("tap " + std::to_string(static_cast<int>(p.x)) + "," +
                        std::to_string(static_cast<int>(p.y)) + "," +
                        std::to_string(static_cast<int>(p.z)));
    }
    // Succeeds only while a team is selected, which is how a test makes the script find no button.
    // A kind other than Skill or Item is logged as recover.
    bool PressButton(ScriptCommand::Kind kind) override {
        calls.push_back(std::string("button ") + (kind == ScriptCommand::Kind::Skill  ? "skill"
                                                  : kind == ScriptCommand::Kind::Item ? "item"
                                                                                      : "recover"));
        return selected;
    }
    void SetDoubleSpeed(bool on) override { calls.push_back(on ? "speed 2" : "speed 1"); }
    void SetPause(bool on) override { calls.push_back(on ? "pause on" : "pause off"); }
    // Refuses just the path "Hidden". The reason is written on success too, so the script has to
    // go by the return value and not by the text.
    bool PressUI(const std::string& path, std::string& why) override {
        calls.push_back("press " + path);
        why = "hidden";
        return path != "Hidden";
    }
    void TapScreen(glm::vec2 p) override {
        calls.push_back("screen " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    // Logs the two x values and the length in tenths of a second: [5, 5] to [50, 5] over 0.5 s
    // becomes "drag 5>50 5". The y values are not recorded.
    void DragScreen(glm::vec2 a, glm::vec2 b, double seconds) override {
        calls.push_back("drag " + std::to_string(int(a.x)) + ">" + std::to_string(int(b.x)) + " " +
                        std::to_string(int(seconds * 10)));
    }
    void Screenshot(const std::string& file) override { calls.push_back("shot " + file); }
    // Logs the centre's x, the finger gap at the start and end, and tenths of a second, so a
    // centre of [320, 180] with gaps 200 to 80 over 0.5 s gives "pinch 320 200>80 5".
    void PinchScreen(glm::vec2 c, float a, float b, double seconds) override {
        calls.push_back("pinch " + std::to_string(int(c.x)) + " " + std::to_string(int(a)) + ">" +
                        std::to_string(int(b)) + " " + std::to_string(int(seconds * 10)));
    }
    void WheelScreen(glm::vec2 steps) override { calls.push_back("wheel " + std::to_string(int(steps.y))); }
    // UI paths that count as visible. A test inserts a path between two updates to make a screen
    // appear at that moment.
    std::set<std::string> shown;
    bool UIShown(const std::string& path) const override { return shown.count(path) != 0; }
    void SetAutoplay(bool on) override { calls.push_back(on ? "autoplay on" : "autoplay off"); }
    void Quit() override { calls.push_back("quit"); }
};

// A failed parse is reported with its message, then an empty script is returned so that the test
// can go on without reading an empty optional. The fallback relies on "[]" being a valid script.
BattleScript MustParse(const std::string& text) {
    std::string error;
    std::optional<BattleScript> s = BattleScript::Parse(text, "s.json", error);
    EXPECT_TRUE(s) << error;
    return s ? *s : *BattleScript::Parse("[]", "s.json", error);
}

TEST(BattleScript, ReadsEveryCommand) {
    BattleScript s = MustParse(R"([
        {"at": 0, "select": 3}, {"at": 1.5, "gather": "Area-1-2"},
        {"at": 2, "skill": "Area-2-2"}, {"at": 2, "item": "House-1"},
        {"atReal": 3, "recover": "House-0"}, {"at": 4, "tap": [1, 2.5, -3]},
        {"at": 5, "speed": 2}, {"at": 5, "speed": 1}, {"at": 6, "pause": true}])");
    using K = ScriptCommand::Kind;
    const auto& c = s.commands();
    // Stops the test on a wrong count, since the checks below index up to entry 8.
    ASSERT_EQ(c.size(), 9u);
    EXPECT_EQ(c[0].kind, K::Select);
    EXPECT_EQ(c[0].slot, 3);
    EXPECT_EQ(c[1].kind, K::Gather);
    EXPECT_EQ(c[1].target, "Area-1-2");
    // The time may be fractional and is kept as a double, in seconds.
    EXPECT_DOUBLE_EQ(c[1].at, 1.5);
    EXPECT_EQ(c[2].kind, K::Skill);
    EXPECT_EQ(c[3].kind, K::Item);
    EXPECT_EQ(c[4].kind, K::Recover);
    // "atReal" marks an entry as timed by the real clock, while "at" leaves the mark off, as entry
    // 3 shows.
    EXPECT_TRUE(c[4].real);
    EXPECT_FALSE(c[3].real);
    EXPECT_EQ(c[5].kind, K::Tap);
    EXPECT_EQ(c[5].point, glm::vec3(1.f, 2.5f, -3.f));
    // Speed and pause share one flag: speed 2 sets it, speed 1 clears it, and pause stores its own
    // true or false there.
    EXPECT_TRUE(c[6].on);
    EXPECT_FALSE(c[7].on);
    EXPECT_TRUE(c[8].on);
    // The entry as written goes to the trace, keys in their order.
    EXPECT_EQ(c[1].source.dump(), R"({"at":1.5,"gather":"Area-1-2"})");
}

// Messages are compared whole, so their wording is fixed here: file name, entry index counted from
// 0, the key at fault, and the value found, written back as JSON. A change of wording in the
// parser has to be matched in this table.
TEST(BattleScript, BadScriptsAreRefusedWithTheEntryAndTheReason) {
    struct Case {
        const char* text;
        const char* message;
    };
    // One fault in an entry refuses the whole script, even when the entries before it are good:
    // the negative time in the second entry is reported as entry 1 and no script comes back. Both
    // sides of the slot range are tried, with -1 and 4, and 1.5 shows that a fraction is not
    // rounded.
    const Case cases[] = {
        {"{\"at\": 1}", "s.json: expected a list of commands"},
        {"[1]", "s.json: entry 0: expected an object, found 1"},
        {R"([{"select": 0}])", "s.json: entry 0: missing time (\"at\" or \"atReal\")"},
        {R"([{"at": 0, "select": 0}, {"at": -0.5, "select": 1}])",
         "s.json: entry 1: \"at\" must not be negative, found -0.5"},
        {R"([{"atReal": -2, "pause": true}])",
         "s.json: entry 0: \"atReal\" must not be negative, found -2"},
        {R"([{"at": "soon", "select": 0}])",
         "s.json: entry 0: \"at\" needs a number of seconds, found \"soon\""},
        {R"([{"at": 1, "atReal": 1, "select": 0}])",
         "s.json: entry 0: give either \"at\" or \"atReal\", not both"},
        {R"([{"at": 1}])", "s.json: entry 0: no command"},
        {R"([{"at": 1, "jump": "Area-1-1"}])", "s.json: entry 0: unknown command \"jump\""},
        {R"([{"at": 1, "select": 0, "gather": "Area-1-1"}])",
         "s.json: entry 0: more than one command (\"select\", \"gather\")"},
        {R"([{"at": 1, "select": 4}])",
         "s.json: entry 0: \"select\" needs a deploy slot from 0 to 3, found 4"},
        {R"([{"at": 1, "select": -1}])",
         "s.json: entry 0: \"select\" needs a deploy slot from 0 to 3, found -1"},
        {R"([{"at": 1, "select": 1.5}])",
         "s.json: entry 0: \"select\" needs a deploy slot from 0 to 3, found 1.5"},
        {R"([{"at": 1, "gather": ""}])",
         "s.json: entry 0: \"gather\" needs an area name, found \"\""},
        {R"([{"at": 1, "recover": 3}])",
         "s.json: entry 0: \"recover\" needs a house name, found 3"},
        {R"([{"at": 1, "item": null}])",
         "s.json: entry 0: \"item\" needs an area or house name, found null"},
        {R"([{"at": 1, "tap": [1, 2]}])",
         "s.json: entry 0: \"tap\" needs a world point [x, y, z], found [1,2]"},
        {R"([{"at": 1, "tap": [1, "2", 3]}])",
         "s.json: entry 0: \"tap\" needs a world point [x, y, z], found [1,\"2\",3]"},
        {R"([{"at": 1, "speed": 3}])",
         "s.json: entry 0: \"speed\" needs 2 (double speed) or 1 (normal), found 3"},
        {R"([{"at": 1, "pause": 1}])", "s.json: entry 0: \"pause\" needs true or false, found 1"},
        {R"([{"atReal": 1, "press": ""}])",
         "s.json: entry 0: \"press\" needs a UI object path, found \"\""},
        {R"([{"atReal": 1, "tapScreen": [1, 2, 3]}])",
         "s.json: entry 0: \"tapScreen\" needs a window point [x, y], found [1,2,3]"},
        {R"([{"atReal": 1, "drag": [[1, 2]]}])",
         "s.json: entry 0: \"drag\" needs two window points [[x0, y0], [x1, y1]], found [[1,2]]"},
        {R"([{"atReal": 1, "drag": [[1, 2], [3, 4]], "seconds": 0}])",
         "s.json: entry 0: \"seconds\" needs a positive number, found 0"},
        {R"([{"atReal": 1, "tapScreen": [1, 2], "seconds": 1}])",
         "s.json: entry 0: \"seconds\" belongs to a \"drag\" or a \"pinch\""},
        {R"([{"atReal": 1, "pinch": [[1, 2], 100]}])",
         "s.json: entry 0: \"pinch\" needs a centre and two finger gaps [[x, y], from, to], found [[1,2],100]"},
        {R"([{"atReal": 1, "pinch": [[1, 2], 0, 50]}])",
         "s.json: entry 0: \"pinch\" needs a centre and two finger gaps [[x, y], from, to], found [[1,2],0,50]"},
        {R"([{"atReal": 1, "wheel": 3}])", "s.json: entry 0: \"wheel\" needs the steps [x, y], found 3"},
        {R"([{"atReal": 1, "screenshot": 5}])",
         "s.json: entry 0: \"screenshot\" needs a file name, found 5"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a message left by the case before cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(BattleScript::Parse(c.text, "s.json", error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
    std::string error;
    EXPECT_FALSE(BattleScript::Parse("[{\"at\": 1,", "s.json", error));
    // rfind with position 0 can match only at the start, so this is a prefix test. What follows
    // the prefix is left open, because the detail comes from the JSON library.
    EXPECT_EQ(error.rfind("s.json: not valid JSON", 0), 0u) << error;
    // Beyond a double's range nlohmann throws out_of_range, which used to escape Parse.
    EXPECT_FALSE(BattleScript::Parse("[{\"at\": 1e999, \"select\": 0}]", "s.json", error));
    EXPECT_EQ(error.rfind("s.json: not valid JSON", 0), 0u) << error;
}

TEST(BattleScript, ScreenCommandsGoThroughTheScreenAndADragHoldsTheNextUntilItEnds) {
    BattleScript script = MustParse(R"([
        {"atReal": 0, "press": "Battle/BattleWindow/Pause"}, {"atReal": 0, "press": "Hidden"},
        {"atReal": 0, "tapScreen": [10, 20]}, {"atReal": 0, "drag": [[5, 5], [50, 5]], "seconds": 0.5},
        {"atReal": 0, "screenshot": "a.png"}])");
    RecordingInput input;
    // Has to exist before the update, so that the line logged during it is captured.
    tw::LogCapture log;
    // All entries are due at 0, so one update runs up to and including the drag. The refused press
    // does not stop a battle script: it is logged as an error and the tap after it still goes out.
    // An update without a callback is allowed.
    script.Update(0, 0, input, nullptr);
    EXPECT_EQ(input.calls, (std::vector<std::string>{"press Battle/BattleWindow/Pause", "press Hidden",
                                                     "screen 10,20", "drag 5>50 5"}));
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "s.json: entry 1: cannot press: hidden"));
    // Still dragging: the screenshot waits until the finger has lifted.
    script.Update(0, 0.4, input, nullptr);
    // The drag began at 0 and lasts 0.5 s, so at 0.4 s the list still has its four calls; at 0.6 s
    // the screenshot may run.
    EXPECT_EQ(input.calls.size(), 4u);
    script.Update(0, 0.6, input, nullptr);
    EXPECT_EQ(input.calls.back(), "shot a.png");
    EXPECT_TRUE(script.finished());
}

// Same fallback as MustParse, but in flow mode. The name "f.json" is what later appears in the
// text of failure().
BattleScript MustParseFlow(const std::string& text) {
    std::string error;
    std::optional<BattleScript> s = BattleScript::Parse(text, "f.json", error, BattleScript::Mode::Flow);
    EXPECT_TRUE(s) << error;
    return s ? *s : *BattleScript::Parse("[]", "f.json", error, BattleScript::Mode::Flow);
}

// The mode decides what is legal: waitUI and quit are turned away in battle mode, and a game-time
// "at" is turned away in flow mode. Flow entries may leave out the time altogether, so the other
// flow cases fail on their values and not on a missing time.
TEST(BattleScript, FlowCommandsAreRefusedInABattleScriptAndCheckedInAFlowScript) {
    struct Case {
        BattleScript::Mode mode;
        const char* text;
        const char* message;
    };
    using M = BattleScript::Mode;
    // Options are tied to their command as well: "timeout" is refused on a press, and on a waitUI
    // it must be above 0. A quit accepts nothing but true, so "quit": false is an error and not a
    // way to switch it off.
    const Case cases[] = {
        {M::Battle, R"([{"atReal": 1, "waitUI": "Home/MapWindow"}])",
         "s.json: entry 0: \"waitUI\" belongs in a flow script (--flow-script)"},
        {M::Battle, R"([{"atReal": 1, "quit": true}])",
         "s.json: entry 0: \"quit\" belongs in a flow script (--flow-script)"},
        {M::Flow, R"([{"at": 1, "press": "Home/MapWindow"}])",
         "s.json: entry 0: a flow script counts real seconds: use \"atReal\", not \"at\""},
        {M::Flow, R"([{"waitUI": ""}])", "s.json: entry 0: \"waitUI\" needs a UI object path, found \"\""},
        {M::Flow, R"([{"waitUI": "A", "timeout": 0}])",
         "s.json: entry 0: \"timeout\" needs a positive number, found 0"},
        {M::Flow, R"([{"press": "A", "timeout": 3}])",
         "s.json: entry 0: \"timeout\" belongs to a \"waitUI\""},
        {M::Flow, R"([{"wait": -1}])", "s.json: entry 0: \"wait\" needs a number of seconds, found -1"},
        {M::Flow, R"([{"autoplay": "yes"}])",
         "s.json: entry 0: \"autoplay\" needs true or false, found \"yes\""},
        {M::Flow, R"([{"quit": false}])", "s.json: entry 0: \"quit\" needs true, found false"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(BattleScript::Parse(c.text, "s.json", error, c.mode)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

// Waits are measured from the update in which they begin, not from the start of the script. The
// map appears at 4.5 s, so the 2 s wait ends at 6.5 s; autoplay runs in the update at 6.6 s, and
// the 10 s limit for the win window therefore ends at 16.6 s.
TEST(BattleScript, AFlowScriptWaitsForItsScreensAndGivesUpWhenOneDoesNotCome) {
    BattleScript script = MustParseFlow(R"([
        {"waitUI": "Home/MapWindow", "timeout": 5}, {"press": "Home/MapWindow/Island"},
        {"wait": 2}, {"autoplay": true}, {"waitUI": "Battle/WinWindow", "timeout": 10},
        {"quit": true}])");
    RecordingInput input;
    // The first update starts the wait for the map, with a limit of 5 s. At 4 s it is still within
    // that limit, so the script neither moves on nor fails.
    script.Update(0, 0, input, nullptr);
    script.Update(0, 4, input, nullptr);
    EXPECT_TRUE(input.calls.empty()) << "nothing runs before the map is shown";
    input.shown.insert("Home/MapWindow");
    script.Update(0, 4.5, input, nullptr);
    EXPECT_EQ(input.calls, (std::vector<std::string>{"press Home/MapWindow/Island"}));
    script.Update(0, 6, input, nullptr);
    EXPECT_EQ(input.calls.size(), 1u) << "the wait holds the next command for 2 s";
    script.Update(0, 6.6, input, nullptr);
    EXPECT_EQ(input.calls.back(), "autoplay on");
    // The win window's timeout counts from when its wait began.
    script.Update(0, 16.5, input, nullptr);
    // 16.5 s is 9.9 s into the wait and 16.7 s is 10.1 s into it, so the two updates lie on either
    // side of the limit.
    EXPECT_TRUE(script.failure().empty());
    script.Update(0, 16.7, input, nullptr);
    EXPECT_EQ(script.failure(), "f.json: entry 4: \"Battle/WinWindow\" was not shown within 10 s");
    // The window turning up late must not revive the script: once failure() has a text, later
    // updates run nothing.
    input.shown.insert("Battle/WinWindow");
    script.Update(0, 17, input, nullptr);
    EXPECT_EQ(input.calls.back(), "autoplay on") << "nothing runs after a failure";
    // A failed script never counts as finished, so whoever drives it has to look at failure() as
    // well, or it would wait forever.
    EXPECT_FALSE(script.finished());
}

TEST(BattleScript, AFlowScriptStopsAtAButtonItCannotPressAndEndsAtQuit) {
    // In flow mode a refused press ends the script with a failure, where a battle script logs the
    // error and goes on. The quit behind it is never reached.
    BattleScript stops = MustParseFlow(R"([{"press": "Hidden"}, {"quit": true}])");
    RecordingInput input;
    stops.Update(0, 0, input, nullptr);
    EXPECT_EQ(stops.failure(), "f.json: entry 0: cannot press: hidden");
    EXPECT_EQ(input.calls, (std::vector<std::string>{"press Hidden"}));

    // The quit has no time of its own, so it runs in the same update as the screenshot before it,
    // as soon as that one's 1 s has come.
    BattleScript ends = MustParseFlow(R"([{"atReal": 1, "screenshot": "a.png"}, {"quit": true}])");
    RecordingInput other;
    ends.Update(0, 0.5, other, nullptr);
    EXPECT_TRUE(other.calls.empty());
    ends.Update(0, 1, other, nullptr);
    EXPECT_EQ(other.calls, (std::vector<std::string>{"shot a.png", "quit"}));
    EXPECT_TRUE(ends.finished());
}

// The pinch starts at 0 and lasts 0.5 s, so nothing more happens at 0.4 s. At 0.6 s the wheel and
// the screenshot both go in a single update, which shows that the wheel holds nothing back.
TEST(BattleScript, APinchHoldsTheNextCommandUntilItsFingersLiftAndAWheelDoesNot) {
    BattleScript script = MustParse(R"([
        {"atReal": 0, "pinch": [[320, 180], 200, 80], "seconds": 0.5}, {"atReal": 0, "wheel": [0, -2]},
        {"atReal": 0, "screenshot": "a.png"}])");
    RecordingInput input;
    script.Update(0, 0, input, nullptr);
    EXPECT_EQ(input.calls, (std::vector<std::string>{"pinch 320 200>80 5"}));
    script.Update(0, 0.4, input, nullptr);
    EXPECT_EQ(input.calls.size(), 1u);
    script.Update(0, 0.6, input, nullptr);
    EXPECT_EQ(input.calls, (std::vector<std::string>{"pinch 320 200>80 5", "wheel -2", "shot a.png"}));
}

TEST(BattleScript, AnUnreadableFileIsRefusedByName) {
    std::string error;
    EXPECT_FALSE(BattleScript::Load("/nonexistent/dir/s.json", error));
    EXPECT_EQ(error, "/nonexistent/dir/s.json: cannot be read");

    // The process id keeps test runs going on at the same time from writing to the same file.
    auto path = std::filesystem::temp_directory_path() /
                ("tw-script-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Load opens the file.
    std::ofstream(path) << R"([{"at": 0, "select": 9}])";
    // Load applies the same checks as Parse and puts the path where Parse puts the given name.
    EXPECT_FALSE(BattleScript::Load(path.string(), error));
    EXPECT_EQ(error,
              path.string() + ": entry 0: \"select\" needs a deploy slot from 0 to 3, found 9");
    std::filesystem::remove(path);
}

TEST(BattleScript, NamesMustExistOnTheIsland) {
    // Two lookups, areas first and houses second. The island here has exactly one of each,
    // Area-1-1 and House-0.
    BattleScript::Names names{[](const std::string& n) { return n == "Area-1-1"; },
                              [](const std::string& n) { return n == "House-0"; }};
    struct Case {
        const char* text;
        const char* message;  // "" = accepted
    };
    // Gather and skill accept areas only, recover accepts houses only, and item accepts either.
    // Select carries no name, so it passes untouched.
    const Case cases[] = {
        {R"([{"at": 0, "gather": "Area-1-1"}, {"at": 0, "skill": "Area-1-1"},
             {"at": 0, "item": "Area-1-1"}, {"at": 0, "item": "House-0"},
             {"at": 0, "recover": "House-0"}, {"at": 0, "select": 2}])",
         ""},
        {R"([{"at": 0, "select": 0}, {"at": 1, "gather": "Area-9-9"}])",
         "s.json: entry 1: no area named \"Area-9-9\" on the island"},
        {R"([{"at": 0, "skill": "House-0"}])",
         "s.json: entry 0: no area named \"House-0\" on the island"},
        {R"([{"at": 0, "recover": "Area-1-1"}])",
         "s.json: entry 0: no house named \"Area-1-1\" on the island"},
        {R"([{"at": 0, "item": "House-7"}])",
         "s.json: entry 0: no area or house named \"House-7\" on the island"},
    };
    for (const Case& c : cases) {
        // Unknown names still get through the parser, so a script with a wrong name is refused
        // only when CheckNames is called with the island's names.
        BattleScript s = MustParse(c.text);
        std::string error;
        // An accepted case must return true and also leave the error text empty.
        EXPECT_EQ(s.CheckNames(names, error), std::string(c.message).empty()) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
}

TEST(BattleScript, CommandsRunInOrderWhenTheirTimeHasCome) {
    BattleScript s = MustParse(R"([
        {"at": 1, "select": 0}, {"at": 1, "gather": "Area-1-1"},
        {"atReal": 5, "speed": 2}, {"at": 2, "pause": true}])");
    RecordingInput input;
    std::vector<size_t> run;
    // The callback receives the entry's index in the list, which lets the test check which entries
    // ran and in what order.
    auto onRun = [&](size_t i, const ScriptCommand&) { run.push_back(i); };

    s.Update(0.9, 0.9, input, onRun);
    EXPECT_TRUE(input.calls.empty());
    // Both entries due at 1 s go in the same frame, in list order.
    s.Update(1.0, 1.0, input, onRun);
    EXPECT_EQ(input.calls, (std::vector<std::string>{"select 0", "tap Area-1-1"}));
    // The pause is due by game time but waits for the real-time entry before it.
    s.Update(3.0, 3.0, input, onRun);
    EXPECT_EQ(input.calls.size(), 2u);
    // Real time reaches 5 s and releases the speed entry. The pause, due since 2 s of game time,
    // follows in the same update.
    s.Update(3.1, 5.0, input, onRun);
    EXPECT_EQ(input.calls,
              (std::vector<std::string>{"select 0", "tap Area-1-1", "speed 2", "pause on"}));
    EXPECT_EQ(run, (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_TRUE(s.finished());
}

// The button and the tap on its target are separate steps in different updates. First update:
// select and button; second: nothing; third: the tap on Area-2-1, and right after it the plain tap
// that had to wait behind it.
TEST(BattleScript, AButtonCommandTapsItsTargetOnceTheTargetsAreRefreshed) {
    BattleScript s = MustParse(R"([
        {"at": 0, "select": 1}, {"at": 0, "skill": "Area-2-1"}, {"at": 0, "tap": [1, 0, 2]}])");
    RecordingInput input;
    s.Update(0, 0, input, {});
    EXPECT_EQ(input.calls, (std::vector<std::string>{"select 1", "button skill"}));
    // The battlefield refreshes the targets on the next frame; the tap comes after that.
    s.Update(0.01, 0.01, input, {});
    EXPECT_EQ(input.calls.size(), 2u);
    // The script must not report its end while a target tap is still pending, or its driver could
    // stop updating too early.
    EXPECT_FALSE(s.finished());
    s.Update(0.02, 0.02, input, {});
    EXPECT_EQ(input.calls,
              (std::vector<std::string>{"select 1", "button skill", "tap Area-2-1", "tap 1,0,2"}));
    EXPECT_TRUE(s.finished());
}

TEST(BattleScript, WithNoTeamSelectedAButtonCommandDoesNothingButIsLogged) {
    BattleScript s = MustParse(R"([
        {"at": 0, "select": 3}, {"at": 0, "recover": "House-0"}, {"at": 0, "speed": 1}])");
    RecordingInput input;  // slot 3 holds no living team
    tw::LogCapture log;
    std::vector<size_t> run;
    // The callback is told of refused commands too, so the list holds 0, 1 and 2. The next update
    // passes no callback, hence all three ran in this one; a pending target tap would have held
    // back the speed entry.
    s.Update(0, 0, input, [&](size_t i, const ScriptCommand&) { run.push_back(i); });
    s.Update(0.1, 0.1, input, {});
    // No target tap follows the refused button.
    EXPECT_EQ(input.calls, (std::vector<std::string>{"select 3", "button recover", "speed 1"}));
    EXPECT_EQ(run, (std::vector<size_t>{0, 1, 2}));
    // Both refusals are warnings that name the entry, and neither stops the script, unlike a
    // refused press in flow mode.
    EXPECT_TRUE(
        log.Contains(tw::LogLevel::Warning, "s.json: entry 0: deploy slot 3 has no living team"));
    EXPECT_TRUE(
        log.Contains(tw::LogLevel::Warning,
                     "s.json: entry 1: no team is selected, so there is no recover button"));
}

}  // namespace
