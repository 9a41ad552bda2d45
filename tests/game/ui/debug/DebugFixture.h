// The real game, headless, with the player's settings forgotten between tests and the
// log captured.
#pragma once

#include "../screens/ScreensFixture.h"

#include "flow/Shortcut.h"
#include "progress/Settings.h"

#include "engine/base/Log.h"

#include <string>
#include <vector>

// Keeps each message with its level, in order of arrival, for the tests to search.
class CapturedLog : public tw::LogSink {
public:
    void Write(tw::LogLevel level, std::string_view message) override {
        lines.push_back({level, std::string(message)});
    }
    // Matches the level exactly but the text by substring, so tests needn't repeat whole messages.
    bool Has(tw::LogLevel level, const std::string& part) const {
        for (const auto& [l, m] : lines)
            if (l == level && m.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::pair<tw::LogLevel, std::string>> lines;
};

class DebugFixture : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        SettingsStore::Clear();
        // Installed after the base set-up, so the log holds nothing from it.
        previousSink = tw::SetLogSink(&log);
    }
    void TearDown() override {
        // The previous sink returns first: the log member dies with the fixture and must not stay
        // installed.
        tw::SetLogSink(previousSink);
        ScreensFixture::TearDown();
        SettingsStore::Clear();
    }

    CapturedLog log;
    tw::LogSink* previousSink = nullptr;
};
