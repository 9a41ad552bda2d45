/*
 * Moves a water mesh's texture a little each frame, on a material cloned once the configuration
 * and the renderer are both there; Start makes the first attempt and Update repeats it until then.
 */
#include "presentation/WaterWave.h"

#include "config/GameConfig.h"
#include "config/PresentationConfig.h"
#include "flow/Shortcut.h"

#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

void WaterWave::Serialize(tw::Archive& ar) {
    ar.Field("_speed", _speed);
    ar.Field("_offsetLoop", _offsetLoop);
}

float WaterWave::NextOffset(float offset, float deltaTime, float speed, float offsetLoop) {
    // fmod by zero gives NaN, so a loop of zero or less pins the offset at 0.
    if (offsetLoop <= 0.f) return 0.f;
    // fmod keeps the dividend's sign: a negative speed runs from 0 towards -loop.
    return std::fmod(offset + deltaTime * speed, offsetLoop);
}

bool WaterWave::TryMakeMaterial() {
    const GameConfig* config = Shortcut::Config();
    const MaterialsConfig* materials = config ? config->Materials() : nullptr;
    auto* renderer = GetComponent<tw::MeshRenderer>();
    if (!materials || !renderer) return false;
    // Set before loading, so a failed load is not repeated every frame, while the early return
    // above leaves it false for another try.
    _materialTried = true;
    std::shared_ptr<tw::Material> shared = tw::Material::Load(materials->WaterWave());
    if (!shared) return false;
    _material = shared->Clone();
    renderer->SetMaterial(_material);
    return true;
}

void WaterWave::Start() {
    _offset = 0.f;
    TryMakeMaterial();
}

void WaterWave::Update() {
    if (!_material && (_materialTried || !TryMakeMaterial())) return;
    // With speed -0.04 and loop 1, -0.99 after a 0.5 s frame becomes -1.01 and wraps to -0.01.
    _offset = NextOffset(_offset, tw::Time::deltaTime(), _speed, _offsetLoop);
    if (_material) _material->SetMainTextureOffset({0.f, _offset});
}

TW_COMPONENT(WaterWave)
