/*
 * Sends each message to one current sink, which is the stderr console until SetLogSink replaces
 * it. A LogCapture installs itself on construction and puts the earlier sink back on destruction,
 * so nested captures must end in reverse order of creation.
 */
#include "engine/base/Log.h"

#include <cstdio>

namespace tw {

namespace {

class ConsoleSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override {
        // A string_view need not end in a null character, so the length is passed explicitly.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                     message.data());
    }
};

ConsoleSink& Console() {
    static ConsoleSink sink;
    return sink;
}

LogSink*& CurrentSink() {
    // Being local statics, the sink pointer and console are built on first use, so logging works
    // even while other globals are being constructed.
    static LogSink* sink = &Console();
    return sink;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Log:
            return "log";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

LogSink* SetLogSink(LogSink* sink) {
    LogSink* previous = CurrentSink();
    CurrentSink() = sink ? sink : &Console();
    return previous;
}

void WriteLog(LogLevel level, std::string_view message) {
    CurrentSink()->Write(level, message);
}

LogCapture::LogCapture(bool forward) : forward_(forward) {
    previous_ = SetLogSink(this);
}

LogCapture::~LogCapture() {
    SetLogSink(previous_);
}

void LogCapture::Write(LogLevel level, std::string_view message) {
    // The text is copied because the view may not outlive the call.
    entries_.push_back({level, std::string(message)});
    if (forward_ && previous_) previous_->Write(level, message);
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& e : entries_)
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.level == level) ++n;
    return n;
}

}  // namespace tw
