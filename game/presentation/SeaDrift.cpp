/*
 * Each frame adds speed times unscaled frame time to a stored offset and writes it to the
 * material; Start sets it back to zero.
 */
#include "presentation/SeaDrift.h"

#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

void SeaDrift::Serialize(tw::Archive& ar) {
    ar.Field("_speed", _speed);
}

glm::vec2 SeaDrift::NextOffset(glm::vec2 offset, float realDeltaTime, glm::vec2 speed) {
    // fmod keeps the sign: -0.995 moved by -0.012 gives -1.007, which wraps to -0.007, a whole
    // tile away.
    return {std::fmod(offset.x + realDeltaTime * speed.x, 1.f),
            std::fmod(offset.y + realDeltaTime * speed.y, 1.f)};
}

void SeaDrift::Start() {
    _offset = glm::vec2(0.f);
}

void SeaDrift::Update() {
    auto* renderer = GetComponent<tw::MeshRenderer>();
    tw::Material* material = renderer ? renderer->material() : nullptr;
    if (!material) return;
    _offset = NextOffset(_offset, tw::Time::unscaledDeltaTime(), _speed);
    material->SetMainTextureOffset(_offset);
}

TW_COMPONENT(SeaDrift)
