/*
 * Turns analytics events into log lines behind a debug switch. Setup sets that switch from the
 * build type and then the collection flag from the dependency check. LogEvent looks at the debug
 * switch alone, which starts out false, so an event logged before Setup is handled as in a release
 * build.
 */
#include "flow/AnalyticsService.h"

#include "engine/base/Log.h"

#include <exception>

namespace {
// The local client has everything it needs, so its dependency check always passes.
enum class DependencyStatus { Available, Unavailable };

DependencyStatus CheckAndFixDependencies() {
    return DependencyStatus::Available;
}

const char* StatusName(DependencyStatus s) {
    return s == DependencyStatus::Available ? "Available" : "Unavailable";
}

void SendEvent(const std::string& eventName, const std::string& parameterName,
               const std::string& parameterValue) {
    tw::Log("Analytics event {0} ({1} = {2}) not sent: local client", eventName, parameterName,
            parameterValue);
}
}  // namespace

// Overwrites the debug switch, so a test calls SetDebugForTests after this, not before.
void AnalyticsService::Setup() {
#ifndef NDEBUG
    _isDebug = true;
#else
    _isDebug = false;
#endif
    DependencyStatus status = CheckAndFixDependencies();
    if (status == DependencyStatus::Available) {
        _collectionEnabled = true;
        tw::Log("Analytics collection enabled (local client, nothing is collected)");
    } else {
        _collectionEnabled = false;
        tw::LogError("Could not resolve all analytics dependencies: {0}", StatusName(status));
    }
}

void AnalyticsService::LogEvent(const std::string& eventName, const std::string& parameterName,
                                const std::string& parameterValue) {
    if (_isDebug) return;
    // A failed event is logged and goes no further, so the game code reporting it needs no
    // handler.
    try {
        SendEvent(eventName, parameterName, parameterValue);
    } catch (const std::exception& e) {
        tw::LogError("Analytics LogEvent {0} failed: {1}", eventName, e.what());
    }
}
