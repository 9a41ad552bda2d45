#include "battle/Fog.h"

#include "battle/Island.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "presentation/WeatherConfig.h"

void Fog::Serialize(tw::Archive& ar) {
    ar.Field("_spriteRenderer", _spriteRenderer);
}

void Fog::Setup(const CameraAdjust& cameraAdjust, const WeatherConfig& weatherConfig) {
    glm::vec3 center = cameraAdjust.center();
    // Just above the sea plane so the two never fight over depth.
    transform().SetPosition({center.x, 0.05f, center.z});
    transform().SetEulerAngles({90.f, 0.f, 0.f});
    // 0.4 x the island radius: the fog sprite (256 px at 8.5333 px a unit, 30 units across
    // at scale 1) spans twelve island radii, clear over the island, thickening out to sea.
    float scale = cameraAdjust.islandRadius() * 2.f / 50.f * 10.f;
    transform().SetLocalScale(glm::vec3(scale));
    if (_spriteRenderer) _spriteRenderer->SetColor(weatherConfig.FogColor());
}

TW_COMPONENT(Fog)
