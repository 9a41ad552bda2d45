/*
 * Turns a JSON list of commands into checked script entries and plays them against a ScriptInput
 * as time passes. Load reads the text and Parse passes each list element through ReadEntry, which
 * settles the time, the command and its value; Append adds one more entry by the same route.
 * CheckNames is a separate step, as area and house names can be judged only against an island.
 * Update is then called over and over with the current game and real time and runs entries
 * strictly in list order from _next. The pending tap, the busy time and the wait start carry an
 * unfinished step from one update to the next, and a recorded failure stops playback for good.
 */
#include "flow/BattleScript.h"

#include "engine/base/Log.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// The one table of command spellings: KindOf searches it to parse a key and the messages quote
// from it, so a name changed here also changes what scripts must write.
const char* CommandName(ScriptCommand::Kind kind) {
    switch (kind) {
        case ScriptCommand::Kind::Select:
            return "select";
        case ScriptCommand::Kind::Gather:
            return "gather";
        case ScriptCommand::Kind::Skill:
            return "skill";
        case ScriptCommand::Kind::Item:
            return "item";
        case ScriptCommand::Kind::Recover:
            return "recover";
        case ScriptCommand::Kind::Tap:
            return "tap";
        case ScriptCommand::Kind::Speed:
            return "speed";
        case ScriptCommand::Kind::Pause:
            return "pause";
        case ScriptCommand::Kind::Press:
            return "press";
        case ScriptCommand::Kind::TapScreen:
            return "tapScreen";
        case ScriptCommand::Kind::Drag:
            return "drag";
        case ScriptCommand::Kind::Pinch:
            return "pinch";
        case ScriptCommand::Kind::Wheel:
            return "wheel";
        case ScriptCommand::Kind::Screenshot:
            return "screenshot";
        case ScriptCommand::Kind::WaitUI:
            return "waitUI";
        case ScriptCommand::Kind::Wait:
            return "wait";
        case ScriptCommand::Kind::Autoplay:
            return "autoplay";
        case ScriptCommand::Kind::Quit:
            return "quit";
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers that check
    // enum switches can point out a kind left out.
    return "?";
}

// Tries the listed kinds and compares the key with each one's CommandName, case included. A new
// kind must be added to this list as well as to CommandName, or its key is reported as an unknown
// command.
std::optional<ScriptCommand::Kind> KindOf(const std::string& key) {
    using K = ScriptCommand::Kind;
    for (K k : {K::Select, K::Gather, K::Skill, K::Item, K::Recover, K::Tap, K::Speed, K::Pause,
                K::Press, K::TapScreen, K::Drag, K::Pinch, K::Wheel, K::Screenshot, K::WaitUI, K::Wait, K::Autoplay,
                K::Quit})
        if (key == CommandName(k)) return k;
    return std::nullopt;
}

// Kinds that ReadEntry refuses outside Mode::Flow. Commands such as "press" or "drag" are absent
// because both modes take them.
bool FlowOnly(ScriptCommand::Kind kind) {
    using K = ScriptCommand::Kind;
    return kind == K::WaitUI || kind == K::Wait || kind == K::Autoplay || kind == K::Quit;
}

// Takes exactly two numbers, whole or fractional, and checks no range, so negative values pass.
// That lets "wheel" use it for its steps as well as "tapScreen", "drag" and "pinch" for points.
std::optional<glm::vec2> ScreenPoint(const nlohmann::ordered_json& v) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
    return glm::vec2(v[0].get<float>(), v[1].get<float>());
}

// The reason the value does not fit the command, or "" when it fits.
std::string ReadValue(ScriptCommand& cmd, const nlohmann::ordered_json& v) {
    using K = ScriptCommand::Kind;
    const std::string name = CommandName(cmd.kind);
    // ReadEntry takes an empty string as success, so a refusal must return some text. Kinds share
    // the fields of the command: target may hold an area, a house, a UI path or a file name, and
    // from may hold a point or wheel steps.
    switch (cmd.kind) {
        case K::Select: {
            // The range is tested as long long before the value is narrowed to int, so a huge
            // number cannot wrap into 0 to 3. A fractional literal such as 2.0 is refused too,
            // because it is not stored as an integer.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 3)
                return "\"select\" needs a deploy slot from 0 to 3, found " + v.dump();
            cmd.slot = v.get<int>();
            return "";
        }
        case K::Gather:
        case K::Skill:
        case K::Item:
        case K::Recover: {
            const char* what = cmd.kind == K::Recover ? "a house name"
                               : cmd.kind == K::Item  ? "an area or house name"
                                                      : "an area name";
            if (!v.is_string() || v.get<std::string>().empty())
                return "\"" + name + "\" needs " + what + ", found " + v.dump();
            cmd.target = v.get<std::string>();
            return "";
        }
        case K::Tap: {
            bool ok = v.is_array() && v.size() == 3;
            // The size test in ok comes first and stops the loop, so v[i] is read only on an array
            // of three.
            for (size_t i = 0; ok && i < 3; ++i) ok = v[i].is_number();
            if (!ok) return "\"tap\" needs a world point [x, y, z], found " + v.dump();
            cmd.point = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
            return "";
        }
        case K::Speed: {
            // Compared as double, so 2 and 2.0 are both accepted; 1.5 is refused, since the
            // command only switches double speed on or off.
            if (!v.is_number() || (v.get<double>() != 1.0 && v.get<double>() != 2.0))
                return "\"speed\" needs 2 (double speed) or 1 (normal), found " + v.dump();
            cmd.on = v.get<double>() == 2.0;
            return "";
        }
        case K::Pause: {
            if (!v.is_boolean()) return "\"pause\" needs true or false, found " + v.dump();
            cmd.on = v.get<bool>();
            return "";
        }
        case K::Press:
        case K::WaitUI:
        case K::Screenshot: {
            if (!v.is_string() || v.get<std::string>().empty())
                return "\"" + name + "\" needs " +
                       (cmd.kind == K::Screenshot ? "a file name" : "a UI object path") +
                       ", found " + v.dump();
            cmd.target = v.get<std::string>();
            return "";
        }
        case K::TapScreen: {
            auto p = ScreenPoint(v);
            if (!p) return "\"tapScreen\" needs a window point [x, y], found " + v.dump();
            cmd.from = *p;
            return "";
        }
        case K::Drag: {
            // The size is tested before v[0] and v[1] are touched, because indexing a constant
            // JSON array beyond its end is undefined.
            auto a = v.is_array() && v.size() == 2 ? ScreenPoint(v[0]) : std::nullopt;
            auto b = v.is_array() && v.size() == 2 ? ScreenPoint(v[1]) : std::nullopt;
            if (!a || !b) return "\"drag\" needs two window points [[x0, y0], [x1, y1]], found " + v.dump();
            cmd.from = *a;
            cmd.to = *b;
            return "";
        }
        case K::Pinch: {
            auto c = v.is_array() && v.size() == 3 ? ScreenPoint(v[0]) : std::nullopt;
            // When c is empty the rest is skipped, so v[1] and v[2] are read only from an array of
            // three. Both gaps must be above zero.
            if (!c || !v[1].is_number() || !v[2].is_number() || !(v[1].get<double>() > 0.0) ||
                !(v[2].get<double>() > 0.0))
                return "\"pinch\" needs a centre and two finger gaps [[x, y], from, to], found " +
                       v.dump();
            cmd.from = *c;
            // Here to is not a point: x holds the starting gap and y the final one. For [[400,
            // 300], 100, 200], from is (400, 300) and to is (100, 200), which Update hands on as
            // two separate numbers.
            cmd.to = {v[1].get<float>(), v[2].get<float>()};
            return "";
        }
        case K::Wheel: {
            auto steps = ScreenPoint(v);
            if (!steps) return "\"wheel\" needs the steps [x, y], found " + v.dump();
            cmd.from = *steps;
            return "";
        }
        case K::Wait: {
            // Zero is allowed. The negated comparison also turns down NaN, for which every ordered
            // comparison is false.
            if (!v.is_number() || !(v.get<double>() >= 0.0) || !std::isfinite(v.get<double>()))
                return "\"wait\" needs a number of seconds, found " + v.dump();
            cmd.seconds = v.get<double>();
            return "";
        }
        case K::Autoplay:
        case K::Quit: {
            // "quit" accepts only true, as a false one would have nothing to do; "autoplay" takes
            // both values, to switch on and off.
            if (!v.is_boolean() || (cmd.kind == K::Quit && !v.get<bool>()))
                return "\"" + name + "\" needs " + (cmd.kind == K::Quit ? "true" : "true or false") +
                       ", found " + v.dump();
            cmd.on = v.get<bool>();
            return "";
        }
    }
    return "unknown command";
}

}  // namespace

// The index counts from 0, so the third entry of a list is reported as "entry 2".
std::string BattleScript::EntryError(size_t index, const std::string& reason) const {
    return fmt::format("{0}: entry {1}: {2}", _file, index, reason);
}

std::optional<BattleScript> BattleScript::Load(const std::string& path, std::string& error,
                                               Mode mode) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    return Parse(text.str(), path, error, mode);
}

// All or nothing: the first bad entry ends the parse with its message and no script is returned.
// An empty list is valid and gives a script without commands. The file name is used only in
// messages, and both it and the mode must be set before ReadEntry runs, which reads them.
std::optional<BattleScript> BattleScript::Parse(const std::string& text, const std::string& file,
                                                std::string& error, Mode mode) {
    BattleScript script;
    script._file = file;
    script._mode = mode;
    nlohmann::ordered_json root;
    try {
        root = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Also out_of_range: a number too large for a double ("1e999") is not a parse_error.
        error = file + ": not valid JSON (" + e.what() + ")";
        return std::nullopt;
    }
    if (!root.is_array()) {
        error = file + ": expected a list of commands";
        return std::nullopt;
    }
    for (size_t i = 0; i < root.size(); ++i) {
        ScriptCommand cmd;
        if (!script.ReadEntry(i, root[i], cmd, error)) return std::nullopt;
        script._commands.push_back(std::move(cmd));
    }
    return script;
}

// Fills cmd from one entry, or sets error and returns false at the first rule broken. The order
// matters: the time is settled first, then the single command key, then its value, and last the
// "seconds" and "timeout" extras, which depend on the kind.
bool BattleScript::ReadEntry(size_t i, const nlohmann::ordered_json& entry, ScriptCommand& cmd,
                             std::string& error) const {
    if (!entry.is_object()) {
        error = EntryError(i, "expected an object, found " + entry.dump());
        return false;
    }
    cmd.source = entry;
    const bool flow = _mode == Mode::Flow;
    const bool hasAt = entry.contains("at");
    const bool hasReal = entry.contains("atReal");
    // Tested before the other time rules, so a flow entry with both keys is told to drop "at".
    // Past this point a flow entry has "atReal" or no time at all.
    if (flow && hasAt) {
        error = EntryError(i, "a flow script counts real seconds: use \"atReal\", not \"at\"");
        return false;
    }
    if (!hasAt && !hasReal && !flow) {
        error = EntryError(i, "missing time (\"at\" or \"atReal\")");
        return false;
    }
    if (hasAt && hasReal) {
        error = EntryError(i, "give either \"at\" or \"atReal\", not both");
        return false;
    }
    const char* timeKey = hasAt ? "at" : "atReal";
    // A flow command without a time runs as soon as the one before it is done.
    const nlohmann::ordered_json t = hasAt || hasReal ? entry[timeKey] : nlohmann::ordered_json(0.0);
    if (!t.is_number()) {
        error = EntryError(
            i, fmt::format("\"{0}\" needs a number of seconds, found {1}", timeKey, t.dump()));
        return false;
    }
    cmd.at = t.get<double>();
    // Chooses the clock Update compares at with. Flow entries count real seconds even without a
    // time, and their default of 0 is then already due.
    cmd.real = hasReal || flow;
    if (!(cmd.at >= 0.0) || !std::isfinite(cmd.at)) {
        error = EntryError(
            i, fmt::format("\"{0}\" must not be negative, found {1}", timeKey, t.dump()));
        return false;
    }
    // Any key besides the two times, "seconds" and "timeout" counts as a command, so a misspelt
    // extra is reported as an unknown command. The ordered JSON type keeps the keys as written,
    // which is the order the message below lists them in.
    std::vector<std::string> commandKeys;
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (it.key() != "at" && it.key() != "atReal" && it.key() != "seconds" &&
            it.key() != "timeout")
            commandKeys.push_back(it.key());
    if (commandKeys.empty()) {
        error = EntryError(i, "no command");
        return false;
    }
    // Runs before the count is checked, so an entry with "tap" and a misspelt "timeot" is told
    // about the misspelling, not about having two commands. It also makes the dereference of
    // KindOf below valid.
    for (const std::string& key : commandKeys) {
        if (!KindOf(key)) {
            error = EntryError(i, "unknown command \"" + key + "\"");
            return false;
        }
    }
    if (commandKeys.size() > 1) {
        error = EntryError(
            i, fmt::format("more than one command (\"{0}\")", fmt::join(commandKeys, "\", \"")));
        return false;
    }
    cmd.kind = *KindOf(commandKeys[0]);
    if (FlowOnly(cmd.kind) && !flow) {
        error = EntryError(i, "\"" + commandKeys[0] + "\" belongs in a flow script (--flow-script)");
        return false;
    }
    std::string reason = ReadValue(cmd, entry[commandKeys[0]]);
    if (!reason.empty()) {
        error = EntryError(i, reason);
        return false;
    }
    // How long a drag lasts; no other command takes it.
    if (entry.contains("seconds")) {
        const nlohmann::ordered_json& d = entry["seconds"];
        if (cmd.kind != ScriptCommand::Kind::Drag && cmd.kind != ScriptCommand::Kind::Pinch) {
            error = EntryError(i, "\"seconds\" belongs to a \"drag\" or a \"pinch\"");
            return false;
        }
        if (!d.is_number() || !(d.get<double>() > 0.0) || !std::isfinite(d.get<double>())) {
            error = EntryError(i, "\"seconds\" needs a positive number, found " + d.dump());
            return false;
        }
        cmd.seconds = d.get<double>();
    } else if (cmd.kind == ScriptCommand::Kind::Drag || cmd.kind == ScriptCommand::Kind::Pinch) {
        cmd.seconds = 0.25;
    }
    // The timeout goes into cmd.seconds, the same field that holds the length of a drag, pinch or
    // wait. No clash arises, because the check above refuses a "seconds" key beside "waitUI".
    if (entry.contains("timeout")) {
        const nlohmann::ordered_json& d = entry["timeout"];
        if (cmd.kind != ScriptCommand::Kind::WaitUI) {
            error = EntryError(i, "\"timeout\" belongs to a \"waitUI\"");
            return false;
        }
        if (!d.is_number() || !(d.get<double>() > 0.0) || !std::isfinite(d.get<double>())) {
            error = EntryError(i, "\"timeout\" needs a positive number, found " + d.dump());
            return false;
        }
        cmd.seconds = d.get<double>();
    } else if (cmd.kind == ScriptCommand::Kind::WaitUI) {
        cmd.seconds = kDefaultWaitTimeout;
    }
    return true;
}

// The new entry gets the next free index, and a refused one leaves the list unchanged. A script
// that has run to its end picks the entry up at the next Update. Update holds a reference into
// _commands while it calls the input and onRun, so append between updates, not from those calls:
// push_back may move the elements.
bool BattleScript::Append(const nlohmann::ordered_json& entry, std::string& error) {
    ScriptCommand cmd;
    if (!ReadEntry(_commands.size(), entry, cmd, error)) return false;
    _commands.push_back(std::move(cmd));
    return true;
}

// Stops at the first unknown name. Only areas and houses are looked up; UI paths of "press" and
// "waitUI" are left to Update, which asks the input when the entry comes up.
bool BattleScript::CheckNames(const Names& names, std::string& error) const {
    using K = ScriptCommand::Kind;
    for (size_t i = 0; i < _commands.size(); ++i) {
        const ScriptCommand& cmd = _commands[i];
        switch (cmd.kind) {
            case K::Gather:
            case K::Skill:
                if (!names.isArea(cmd.target)) {
                    error = EntryError(i, "no area named \"" + cmd.target + "\" on the island");
                    return false;
                }
                break;
            case K::Recover:
                if (!names.isHouse(cmd.target)) {
                    error = EntryError(i, "no house named \"" + cmd.target + "\" on the island");
                    return false;
                }
                break;
            case K::Item:
                if (!names.isArea(cmd.target) && !names.isHouse(cmd.target)) {
                    error = EntryError(
                        i, "no area or house named \"" + cmd.target + "\" on the island");
                    return false;
                }
                break;
            case K::Select:
            case K::Tap:
            case K::Speed:
            case K::Pause:
            case K::Press:
            case K::TapScreen:
            case K::Drag:
            case K::Pinch:
            case K::Wheel:
            case K::Screenshot:
            case K::WaitUI:
            case K::Wait:
            case K::Autoplay:
            case K::Quit:
                break;
        }
    }
    return true;
}

// A non-empty _failure is what makes Update return at once from then on, so the reason is stored
// as well as logged.
void BattleScript::Fail(size_t index, const std::string& reason) {
    _failure = EntryError(index, reason);
    tw::LogError("{0}", _failure);
}

// Runs as many due entries as it can in one call and returns when one must wait. An entry that is
// not yet due holds back those after it: with "at" 5 followed by "at" 3, the second runs only once
// the first has, usually in the same update.
void BattleScript::Update(double gameSeconds, double realSeconds, ScriptInput& input,
                          const std::function<void(size_t, const ScriptCommand&)>& onRun) {
    using K = ScriptCommand::Kind;
    if (!_failure.empty()) return;
    // Nothing else runs between a button and its target tap.
    if (_pendingTarget) {
        // Counts updates, not seconds. With _pendingFrames at 3, two updates return here and the
        // third makes the tap, then goes on to the entries that follow.
        if (--_pendingFrames > 0) return;
        const ScriptCommand& cmd = _commands[*_pendingTarget];
        _pendingTarget.reset();
        input.TapTarget(cmd.target);
    }
    while (_next < _commands.size()) {
        // Checked again before every entry, since the one just run may have left the screen busy.
        if (realSeconds < _busyUntilReal || input.ScreenBusy()) return;
        const ScriptCommand& cmd = _commands[_next];
        if ((cmd.real ? realSeconds : gameSeconds) < cmd.at) return;
        if (cmd.kind == K::WaitUI) {
            if (!input.UIShown(cmd.target)) {
                // A negative _waitingSince means no wait has begun. The timeout therefore counts
                // from the first update that finds the object absent, not from the script's start:
                // with 10 s and a first miss at 4 s, the wait still holds at 14 s and fails after
                // that.
                if (_waitingSince < 0.0) _waitingSince = realSeconds;
                if (realSeconds - _waitingSince > cmd.seconds)
                    Fail(_next, fmt::format("\"{0}\" was not shown within {1} s", cmd.target,
                                            cmd.seconds));
                return;
            }
            // Cleared so that the next "waitUI" measures its own time.
            _waitingSince = -1.0;
        }
        // Moved on before the command runs, because several cases below return straight away and
        // would otherwise repeat their entry at the next update. A "waitUI" gets this far, and so
        // reaches onRun, only once its object is shown.
        const size_t index = _next++;
        if (onRun) onRun(index, cmd);
        switch (cmd.kind) {
            case K::Select:
                if (!input.SelectSlot(cmd.slot))
                    tw::LogWarning("{0}: entry {1}: deploy slot {2} has no living team", _file,
                                   index, cmd.slot);
                break;
            case K::Gather:
                input.TapTarget(cmd.target);
                break;
            case K::Skill:
            case K::Item:
            case K::Recover:
                // The button comes first and the tap on the target follows in a later update,
                // through _pendingTarget. Without a button the target tap is dropped too, and the
                // script goes on after a warning.
                if (input.PressButton(cmd.kind)) {
                    _pendingTarget = index;
                    _pendingFrames = kTargetTapFrames;
                    return;
                }
                tw::LogWarning("{0}: entry {1}: no team is selected, so there is no {2} button",
                               _file, index, CommandName(cmd.kind));
                break;
            case K::Tap:
                input.TapPoint(cmd.point);
                break;
            case K::Speed:
                input.SetDoubleSpeed(cmd.on);
                break;
            case K::Pause:
                input.SetPause(cmd.on);
                break;
            case K::Press: {
                std::string why;
                // In a battle script a failed press is only logged and the next entries still run.
                if (input.PressUI(cmd.target, why)) break;
                // A flow script cannot go on from a screen it did not reach.
                if (_mode == Mode::Flow) {
                    Fail(index, "cannot press: " + why);
                    return;
                }
                tw::LogError("{0}: entry {1}: cannot press: {2}", _file, index, why);
                break;
            }
            case K::TapScreen:
                input.TapScreen(cmd.from);
                break;
            case K::Drag:
                // Later entries wait for the gesture: a drag of 0.25 s begun at 10 s holds them
                // until about 10.28 s, the last 0.03 s being two frames at 60 per second.
                input.DragScreen(cmd.from, cmd.to, cmd.seconds);
                // The finger lifts a frame after the drag's time.
                _busyUntilReal = realSeconds + cmd.seconds + 2.0 / 60.0;
                return;
            case K::Pinch:
                input.PinchScreen(cmd.from, cmd.to.x, cmd.to.y, cmd.seconds);
                _busyUntilReal = realSeconds + cmd.seconds + 2.0 / 60.0;
                return;
            case K::Wheel:
                input.WheelScreen(cmd.from);
                break;
            case K::Screenshot:
                input.Screenshot(cmd.target);
                break;
            // The waiting was done before the switch, so nothing is left to run.
            case K::WaitUI:
                break;
            case K::Wait:
                // Counted from the moment the entry runs, not from its "atReal". Even a wait of 0
                // ends this update, so the next entry runs in a later one.
                _busyUntilReal = realSeconds + cmd.seconds;
                return;
            case K::Autoplay:
                input.SetAutoplay(cmd.on);
                break;
            case K::Quit:
                // Returns so that no further entry runs in this update after the input was told to
                // quit.
                input.Quit();
                return;
        }
    }
}
