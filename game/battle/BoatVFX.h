// The water around a boat: the bow wave under the hull, the wake behind it and the two
// side sprays. Their textures scroll while the boat sails; once it has docked the bow
// wave slows to an idle ripple and the wake and sprays fade out.
#pragma once

#include "engine/base/Color.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <memory>

namespace tw {
class Material;
class MeshRenderer;
class ParticleSystem;
}  // namespace tw

class BoatVFX : public tw::Component {
public:
    // Own copies of the configured wave materials, sailing speed, fully visible.
    void Setup();
    // Docked: idle ripple, and the wake and sprays start to fade.
    void OnDepartDone();

    glm::vec2 bodyOffset() const { return _bodyOffset; }
    glm::vec2 tailOffset() const { return _tailOffset; }
    glm::vec2 bodyTextureSpeed() const { return _bodyTextureSpeed; }
    tw::Color fade() const { return _fade; }
    bool startFade() const { return _startFade; }
    const std::shared_ptr<tw::Material>& bodyMaterial() const { return _bodyMaterial; }
    const std::shared_ptr<tw::Material>& tailMaterial() const { return _tailMaterial; }
    const std::shared_ptr<tw::Material>& sideMaterial() const { return _sideMaterial; }

    void Serialize(tw::Archive& ar) override;
    void Update() override;
    // What Update does for a frame of dt game seconds.
    void Advance(float dt);

private:
    void ApplyFade();

    tw::MeshRenderer* _waveBody = nullptr;
    tw::MeshRenderer* _waveTail = nullptr;
    tw::ParticleSystem* _waveLeft = nullptr;
    tw::ParticleSystem* _waveRight = nullptr;
    glm::vec2 _bodyTextureSpeedRun{0.25f, 0.25f};
    glm::vec2 _bodyTextureSpeedIdle{0.25f, 0.f};
    glm::vec2 _tailTextureSpeed{0.f, 0.25f};
    float _offsetLoop = 1.f;
    float _fadeSpeed = 0.5f;  // alpha per second

    std::shared_ptr<tw::Material> _bodyMaterial, _tailMaterial, _sideMaterial;
    glm::vec2 _bodyOffset{0.f};
    glm::vec2 _tailOffset{0.f};
    glm::vec2 _bodyTextureSpeed{0.25f, 0.25f};
    tw::Color _fade = tw::Color::White();
    bool _startFade = false;
    // The sprays' authored colours, which the fade scales.
    tw::Color _sideStartColor = tw::Color::White();
    tw::Color _sideEndColor = tw::Color::White();
    tw::Color _tailBaseColor = tw::Color::White();
    bool _setup = false;
};
