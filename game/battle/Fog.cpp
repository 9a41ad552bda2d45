#include "battle/Fog.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/SpriteRenderer.h"

void Fog::Serialize(tw::Archive& ar) { ar.Field("_spriteRenderer", _spriteRenderer); }
void Fog::Setup(const CameraAdjust&, const WeatherConfig&) {}

TW_COMPONENT(Fog)
