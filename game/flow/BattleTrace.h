// The battle's event trace: one JSON object per line for each game event, for the
// headless runner's --trace file and for tests. Every line carries
//   t      game seconds since the battle's preparation began (3 decimals)
//   rt     unscaled seconds since the same moment (3 decimals)
//   frame  the engine's frame count
//   ev     the event's name
// followed by the event's own fields in the order given.
//
// Lines are buffered in memory and written in blocks (and when the trace is flushed or
// closed), so a running battle pays for a string append per event, a long soak run keeps
// no more than one block in memory, and tracing that is off costs nothing: callers test
// On() before building fields.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

class BattleTrace {
public:
    using Fields = nlohmann::ordered_json;

    // True while events are being recorded (a file is open or capture is on).
    static bool On() { return on_; }
    // Also trace every troop state change (verbose).
    static bool StatesOn() { return on_ && states_; }

    // Records into memory and writes to `path` on Flush/Close. False when the file
    // cannot be created (nothing is recorded then).
    static bool Open(const std::string& path, bool withStates = false);
    // Records into memory only (tests read Lines()).
    static void Capture(bool withStates = false);
    // Writes what was recorded since the last flush; the file stays open.
    static void Flush();
    // Flushes and stops recording.
    static void Close();

    // The zero of `t` and `rt`: called when a battle's preparation begins.
    static void MarkBattleStart();
    // Game and unscaled seconds since MarkBattleStart.
    static double GameSeconds();
    static double RealSeconds();

    static void Emit(std::string_view ev, const Fields& fields = Fields::object());
    // "script_command" with the command's place in its script and the entry as written.
    static void EmitScriptCommand(size_t index, const Fields& command);

    // Lines written to the file at once when this many wait.
    static constexpr size_t kBlockLines = 4096;

    // Every line recorded since Capture; with a file, only those not written yet.
    static const std::vector<std::string>& Lines() { return lines_; }

private:
    static inline bool on_ = false;
    static inline bool states_ = false;
    static inline double t0_ = 0.0;
    static inline double rt0_ = 0.0;
    static inline std::string path_;
    static inline size_t flushed_ = 0;
    static inline std::vector<std::string> lines_;
};
