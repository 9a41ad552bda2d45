/*
 * Creates the analytics wrapper and sets it up in one step.
 */
#include "flow/TrackingService.h"

void TrackingService::Setup() {
    _analytics = std::make_unique<AnalyticsService>();
    _analytics->Setup();
}
