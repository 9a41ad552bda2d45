// The fog plane laid over the island for a battle, sized from the island radius.
#pragma once

#include "engine/core/Component.h"

class CameraAdjust;
class WeatherConfig;
namespace tw {
class SpriteRenderer;
}

class Fog : public tw::Component {
public:
    void Setup(const CameraAdjust& cameraAdjust, const WeatherConfig& weatherConfig);
    void Serialize(tw::Archive& ar) override;

private:
    tw::SpriteRenderer* _spriteRenderer = nullptr;
};
