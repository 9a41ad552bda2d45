/*
 * Builds each event into one JSON line in a static buffer that the whole program shares. Open or
 * Capture starts a recording and drops the lines still buffered; Emit appends, and Flush moves the
 * buffer to the file. An empty path marks a memory-only recording.
 */
#include "flow/BattleTrace.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"

#include <fmt/format.h>

#include <cstdio>

bool BattleTrace::Open(const std::string& path, bool withStates) {
    // Mode "w" creates or empties the file and proves that it can be written; Flush later reopens
    // it in "a" to add to it.
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        tw::LogError("Cannot write the trace file {0}", path);
        return false;
    }
    std::fclose(f);
    path_ = path;
    lines_.clear();
    flushed_ = 0;
    states_ = withStates;
    on_ = true;
    return true;
}

void BattleTrace::Capture(bool withStates) {
    path_.clear();
    lines_.clear();
    flushed_ = 0;
    states_ = withStates;
    on_ = true;
}

void BattleTrace::Flush() {
    if (path_.empty() || flushed_ == lines_.size()) return;
    std::FILE* f = std::fopen(path_.c_str(), "a");
    if (!f) {
        // The lines stay buffered, so the next Flush tries them again.
        tw::LogError("Cannot write the trace file {0}", path_);
        return;
    }
    for (; flushed_ < lines_.size(); ++flushed_) {
        std::fputs(lines_[flushed_].c_str(), f);
        std::fputc('\n', f);
    }
    std::fclose(f);
    // What is in the file need not stay in memory.
    lines_.clear();
    flushed_ = 0;
}

void BattleTrace::Close() {
    // Must come before the path is cleared, or Flush would take the recording for a memory-only
    // one and write nothing. Captured lines stay readable after closing.
    Flush();
    on_ = false;
    states_ = false;
    path_.clear();
}

void BattleTrace::MarkBattleStart() {
    t0_ = tw::Time::time();
    rt0_ = tw::Time::unscaledTime();
}

double BattleTrace::GameSeconds() {
    return tw::Time::time() - t0_;
}

double BattleTrace::RealSeconds() {
    return tw::Time::unscaledTime() - rt0_;
}

void BattleTrace::Emit(std::string_view ev, const Fields& fields) {
    if (!on_) return;
    // Fixed-point times keep the line short and identical across runs of one seed.
    std::string line = fmt::format(R"({{"t":{:.3f},"rt":{:.3f},"frame":{},"ev":{})",
                                   GameSeconds(), RealSeconds(), tw::Time::frameCount(),
                                   nlohmann::json(std::string(ev)).dump());
    // Anything but an object adds no fields. Names and values go through dump(), which quotes and
    // escapes them; {"index": 0} adds ,"index":0 to the line.
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            line += ',';
            line += nlohmann::json(it.key()).dump();
            line += ':';
            line += it.value().dump();
        }
    }
    line += '}';
    lines_.push_back(std::move(line));
    if (!path_.empty() && lines_.size() - flushed_ >= kBlockLines) Flush();
}

void BattleTrace::EmitScriptCommand(size_t index, const Fields& command) {
    if (!On()) return;
    Fields f;
    f["index"] = index;
    f["command"] = command;
    Emit("script_command", f);
}
