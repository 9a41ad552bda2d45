// The service hub in the persistent root: owns the asset loader, the time-scale,
// audio and tracking services, and runs the one-time set-up of the shared registries
// in their fixed order (later steps read what earlier ones built).
#pragma once

#include "engine/core/Component.h"
#include "flow/AssetLoader.h"
#include "flow/TimescaleService.h"
#include "flow/TrackingService.h"

#include <memory>

class AudioService;

class Wingman : public tw::Component {
public:
    Wingman();
    ~Wingman() override;

    void Setup();

    ::AudioService* AudioService() const { return _audioService; }
    AssetLoader* assetLoader() const { return _assetLoader.get(); }
    TimescaleService* timeScale() const { return _timeScale.get(); }
    TrackingService* trackingService() const { return _trackingService.get(); }

    void Serialize(tw::Archive& ar) override;

private:
    ::AudioService* _audioService = nullptr;
    std::unique_ptr<AssetLoader> _assetLoader;
    std::unique_ptr<TimescaleService> _timeScale;
    std::unique_ptr<TrackingService> _trackingService;
};
