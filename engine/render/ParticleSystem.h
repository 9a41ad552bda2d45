// CPU-simulated particles drawn as camera-facing quads in one instanced draw per
// texture. Emission (rate and bursts), lifetime, speed in a cone, gravity, colour and
// size over life, looping or once. A system that stops (a once-system after its duration,
// or any system after Stop) reports it through the stopped callback when its last
// particle has died; effects return to their pool then.
#pragma once

#include "engine/base/Color.h"
#include "engine/core/AssetRef.h"
#include "engine/render/Renderer.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace tw {

class Texture;

class ParticleSystem : public Renderable {
public:
    struct Settings {
        bool looping = true;
        float duration = 1.f;  // seconds of one emission cycle
        bool playOnAwake = true;
        float emissionRate = 10.f;                   // particles per second
        int burst = 0;                               // particles at the start of each cycle
        float lifetimeMin = 1.f, lifetimeMax = 1.f;  // seconds
        float speedMin = 1.f, speedMax = 2.f;        // units per second
        float coneAngle = 25.f;   // degrees around the object's +y; 180 emits in every direction
        float shapeRadius = 0.f;  // start points inside a sphere of this radius
        float gravityModifier = 0.f;             // times 9.81 units/s² downwards
        float startSize = 0.3f, endSize = 0.1f;  // world units over life
        Color startColor{1.f, 1.f, 1.f, 1.f};
        Color endColor{1.f, 1.f, 1.f, 0.f};
        int maxParticles = 1000;
        AssetRef texture;  // empty: a soft round dot

        void Serialize(Archive& ar);
    };

    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }

    void Play();
    // Stops emitting; particles alive finish their lives (clear = remove them now).
    void Stop(bool clear = false);
    void Clear();
    // True from Play until the system stopped emitting and its last particle died.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return int(particles_.size()); }
    // Called once each time the system comes to rest after playing.
    void SetStoppedCallback(std::function<void(ParticleSystem&)> callback) {
        onStopped_ = std::move(callback);
    }
    // Advances by dt game seconds (Update does this each frame).
    void Simulate(float dt);
    void SetSeed(uint32_t seed) { rng_.seed(seed); }

    void Serialize(Archive& ar) override;
    void Awake() override;
    void Update() override;
    void Collect(DrawList& list, const CameraView& view) override;

    struct Particle {
        glm::vec3 position, velocity;
        float age, lifetime;
    };
    const std::vector<Particle>& particles() const { return particles_; }

private:
    void Emit(int count);

    Settings settings_;
    std::vector<Particle> particles_;
    std::function<void(ParticleSystem&)> onStopped_;
    std::mt19937 rng_{0x5eed};
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0.f;
    float emitDebt_ = 0.f;
    std::shared_ptr<Texture> texture_;
};

}  // namespace tw
