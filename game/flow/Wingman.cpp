/*
 * Creates the owned services in the constructor, so their getters work before Setup, which then
 * readies them along with the shared registries. The audio service is a plain pointer filled
 * through Serialize and is not owned here.
 */
#include "flow/Wingman.h"

#include "battle/GatherAreaAnchor.h"
#include "presentation/EffectHelper.h"
#include "presentation/SpriteHelper.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "flow/AudioService.h"
#include "flow/FlowTrace.h"
#include "flow/LayerHelper.h"
#include "progress/Progress.h"
#include "config/TeamsStat.h"

Wingman::Wingman()
    : _assetLoader(std::make_unique<AssetLoader>()),
      _timeScale(std::make_unique<TimescaleService>()),
      _trackingService(std::make_unique<TrackingService>()) {}

Wingman::~Wingman() = default;

void Wingman::Serialize(tw::Archive& ar) {
    ar.Field("_audioService", _audioService);
}

void Wingman::Setup() {
    FlowTrace::Note("Wingman.Setup");
    // A missing audio service is logged and the remaining steps still run.
    if (_audioService)
        _audioService->Setup();
    else
        tw::LogError("Wingman has no audio service");
    LayerHelper::Setup();
    GatherAreaAnchor::Setup();
    Progress::Setup();
    TeamsStat::Setup();
    EffectHelper::RuntimeSetup();
    SpriteHelper::RuntimeSetup();
    _assetLoader->Setup();
    // Passing this satisfies Reset, which ignores a call with two null callers.
    _timeScale->Reset(nullptr, this);
    _trackingService->Setup();
}

TW_COMPONENT(Wingman)
