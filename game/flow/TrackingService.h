// Owns the analytics wrapper.
#pragma once

#include "flow/AnalyticsService.h"

#include <memory>

class TrackingService {
public:
    void Setup();
    // Null until Setup has run; ownership stays here, and another Setup replaces the object.
    AnalyticsService* Analytics() const { return _analytics.get(); }

private:
    std::unique_ptr<AnalyticsService> _analytics;
};
