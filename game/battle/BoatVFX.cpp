/*
 * Animates the water around a boat by scrolling two material textures and fading the wake and
 * sprays. Setup clones the materials, records the authored colours and starts the sprays; until it
 * has run, Advance does nothing. Update then feeds frame time to Advance, which moves the offsets
 * and, once OnDepartDone has set the flag, lowers one shared fade colour that ApplyFade multiplies
 * into the recorded colours.
 */
#include "battle/BoatVFX.h"

#include "config/GameConfig.h"
#include "config/PresentationConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "flow/Shortcut.h"

#include <cmath>

namespace {

// A copy of the configured material for this boat alone; without the file, a copy of the
// renderer's own look, so a boat still sails when its wave looks are missing.
std::shared_ptr<tw::Material> OwnCopy(const tw::AssetRef& ref,
                                      const std::shared_ptr<tw::Material>& fallback) {
    // Offsets and fade colours are written into the material itself, so without a clone one boat's
    // changes would show on whatever else uses it.
    if (!ref.empty() && tw::Assets::Exists(ref))
        if (std::shared_ptr<tw::Material> loaded = tw::Material::Load(ref)) return loaded->Clone();
    if (!ref.empty()) tw::LogWarning("Boat wave material \"{0}\" not found", ref.path);
    if (fallback) return fallback->Clone();
    auto plain = std::make_shared<tw::Material>(tw::Color::White(), false);
    plain->SetTransparent(true);
    return plain;
}

float Wrap(float value, float loop) {
    if (loop <= 0.f || value <= loop) return value;
    return std::fmod(value, loop);
}

}  // namespace

void BoatVFX::Serialize(tw::Archive& ar) {
    ar.Field("_waveBody", _waveBody);
    ar.Field("_waveTail", _waveTail);
    ar.Field("_waveLeft", _waveLeft);
    ar.Field("_waveRight", _waveRight);
    ar.Field("_bodyTextureSpeedRun", _bodyTextureSpeedRun);
    ar.Field("_bodyTextureSpeedIdle", _bodyTextureSpeedIdle);
    ar.Field("_tailTextureSpeed", _tailTextureSpeed);
    ar.Field("_offsetLoop", _offsetLoop, 0.f, 1000.f);
    ar.Field("_fadeSpeed", _fadeSpeed, 0.f, 1000.f);
}

void BoatVFX::Setup() {
    const GameConfig* config = Shortcut::Config();
    const MaterialsConfig* materials = config ? config->Materials() : nullptr;
    auto sharedOf = [](tw::MeshRenderer* r) {
        return r ? r->sharedMaterial() : std::shared_ptr<tw::Material>();
    };
    _bodyMaterial = OwnCopy(materials ? materials->BoatWaveBody() : tw::AssetRef(), sharedOf(_waveBody));
    _tailMaterial = OwnCopy(materials ? materials->BoatWaveTail() : tw::AssetRef(), sharedOf(_waveTail));
    // The sprays have no mesh renderer to borrow a look from, so without a configured file this
    // becomes plain transparent white.
    _sideMaterial = OwnCopy(materials ? materials->BoatWaveSide() : tw::AssetRef(), nullptr);
    if (_waveBody) _waveBody->SetSharedMaterial(_bodyMaterial);
    if (_waveTail) _waveTail->SetSharedMaterial(_tailMaterial);
    _tailBaseColor = _tailMaterial->color();
    for (tw::ParticleSystem* side : {_waveLeft, _waveRight}) {
        if (!side) continue;
        if (!_sideMaterial->mainTextureRef().empty())
            side->settings().texture = _sideMaterial->mainTextureRef();
    }
    // The sprays keep their authored fade over life, tinted by the spray material.
    if (_waveLeft) {
        // Must be read before ApplyFade below, which overwrites these settings with faded values.
        // The left spray's colours serve both sides.
        _sideStartColor = _waveLeft->settings().startColor * _sideMaterial->color();
        _sideEndColor = _waveLeft->settings().endColor * _sideMaterial->color();
    } else {
        _sideStartColor = _sideEndColor = _sideMaterial->color();
    }
    _bodyOffset = glm::vec2(0.f);
    _tailOffset = glm::vec2(0.f);
    _bodyTextureSpeed = _bodyTextureSpeedRun;
    _fade = tw::Color::White();
    _startFade = false;
    _setup = true;
    ApplyFade();
    for (tw::ParticleSystem* side : {_waveLeft, _waveRight})
        if (side && !side->isPlaying()) side->Play();
}

void BoatVFX::OnDepartDone() {
    _startFade = true;
    // Only the bow wave's scroll speed changes; its colour is not part of the fade, so it stays
    // visible.
    _bodyTextureSpeed = _bodyTextureSpeedIdle;
}

void BoatVFX::Update() {
    Advance(tw::Time::deltaTime());
}

void BoatVFX::Advance(float dt) {
    if (!_setup) return;
    _bodyOffset += _bodyTextureSpeed * dt;
    _tailOffset += _tailTextureSpeed * dt;
    _bodyOffset = {Wrap(_bodyOffset.x, _offsetLoop), Wrap(_bodyOffset.y, _offsetLoop)};
    _tailOffset = {Wrap(_tailOffset.x, _offsetLoop), Wrap(_tailOffset.y, _offsetLoop)};
    if (_bodyMaterial) _bodyMaterial->SetMainTextureOffset(_bodyOffset);
    if (_tailMaterial) _tailMaterial->SetMainTextureOffset(_tailOffset);
    // At the default 0.5 alpha per second a full fade takes 2 seconds. Once alpha reaches 0 this
    // test fails, so the sprays are stopped a single time.
    if (_startFade && _fade.a > 0.f) {
        _fade.a = std::max(0.f, _fade.a - dt * _fadeSpeed);
        ApplyFade();
        // Nothing left to see: no new spray either.
        if (_fade.a <= 0.f)
            for (tw::ParticleSystem* side : {_waveLeft, _waveRight})
                if (side) side->Stop();
    }
}

void BoatVFX::ApplyFade() {
    // The fade tints the authored colours, so a half-clear wake stays half as clear.
    if (_tailMaterial) _tailMaterial->SetColor(_tailBaseColor * _fade);
    // Both ends of the spray's colour range are scaled, otherwise particles would fade back in or
    // out over their life.
    for (tw::ParticleSystem* side : {_waveLeft, _waveRight}) {
        if (!side) continue;
        side->settings().startColor = _sideStartColor * _fade;
        side->settings().endColor = _sideEndColor * _fade;
    }
}

TW_COMPONENT(BoatVFX)
