// Logging at three levels (log, warning, error) through one replaceable sink.
// Messages use positional placeholders: Log("SetResolution to {0}x{1}", w, h).
// Needs: fmt.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace tw {

enum class LogLevel { Log, Warning, Error };

const char* LogLevelName(LogLevel level);

// Receives every message. The default sink prints to stderr.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

// Replaces the sink; null restores the console sink. Returns the previous sink.
LogSink* SetLogSink(LogSink* sink);
void WriteLog(LogLevel level, std::string_view message);

template <typename... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    WriteLog(LogLevel::Log, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... args) {
    WriteLog(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
    WriteLog(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

struct LogEntry {
    LogLevel level;
    std::string message;
};

// Installs itself as the sink for its lifetime and records every message (tests).
// Optionally still forwards to the previous sink.
class LogCapture : public LogSink {
public:
    explicit LogCapture(bool forward = false);
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(LogLevel level, std::string_view message) override;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    // True when some entry of the level contains the text.
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    LogSink* previous_ = nullptr;
    bool forward_ = false;
};

}  // namespace tw
