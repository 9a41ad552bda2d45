// The analytics wrapper. This build talks to no analytics service: the client is
// local, collects nothing and only logs what it would have sent.
#pragma once

#include <string>
#include <string_view>

class AnalyticsService {
public:
    // Dependency check, then collection on when it succeeds.
    void Setup();
    // Nothing in debug builds; otherwise one event with one string parameter.
    void LogEvent(const std::string& eventName, const std::string& parameterName,
                  const std::string& parameterValue);

    bool isDebug() const { return _isDebug; }
    bool collectionEnabled() const { return _collectionEnabled; }
    // Tests: behave as a release build.
    void SetDebugForTests(bool isDebug) { _isDebug = isDebug; }

private:
    bool _isDebug = false;
    bool _collectionEnabled = false;
};
