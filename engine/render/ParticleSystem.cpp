/*
 * Simulates particles on the CPU and draws them as quads turned to the camera. Update passes the
 * frame time to Simulate, which ages and moves the living particles, emits new ones through Emit
 * and detects the end; Collect only reads the result. emitting_ says whether new particles appear,
 * while playing_ stays true until the last one has died. Positions are in world space, so
 * particles already emitted do not follow the object when it moves.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace tw {

namespace {
// Built once and shared by the systems that have no usable texture of their own. White pixels let
// the instance colour decide the tint; only alpha varies.
std::shared_ptr<Texture> SoftDot() {
    static std::shared_ptr<Texture> dot = [] {
        const int n = 32;
        std::vector<uint8_t> px(size_t(n) * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Maps pixel centres to -1..1: x = 0 gives -0.96875 and x = 15 gives -0.03125, so
                // the dot is symmetric about the middle of the image.
                float dx = (float(x) + 0.5f) / n * 2.f - 1.f,
                      dy = (float(y) + 0.5f) / n * 2.f - 1.f;
                float d = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp(1.f - d, 0.f, 1.f);
                // Smoothstep, which flattens the falloff at the centre and the rim. Beyond
                // distance 1, as in the corners, alpha is already 0.
                a = a * a * (3.f - 2.f * a);
                uint8_t* p = &px[(size_t(y) * n + size_t(x)) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(a * 255.f);
            }
        return std::make_shared<Texture>(n, n, std::move(px));
    }();
    return dot;
}
}  // namespace

void ParticleSystem::Settings::Serialize(Archive& ar) {
    ar.Field("looping", looping);
    ar.Field("duration", duration, 0.001f, 1e6f);
    ar.Field("playOnAwake", playOnAwake);
    ar.Field("emissionRate", emissionRate, 0.f, 1e6f);
    ar.Field("burst", burst, 0, 100000);
    ar.Field("lifetimeMin", lifetimeMin, 0.001f, 1e6f);
    ar.Field("lifetimeMax", lifetimeMax, 0.001f, 1e6f);
    ar.Field("speedMin", speedMin);
    ar.Field("speedMax", speedMax);
    ar.Field("coneAngle", coneAngle, 0.f, 180.f);
    ar.Field("shapeRadius", shapeRadius, 0.f, 1e6f);
    ar.Field("gravityModifier", gravityModifier);
    ar.Field("startSize", startSize, 0.f, 1e6f);
    ar.Field("endSize", endSize, 0.f, 1e6f);
    ColorField(ar, "startColor", startColor);
    ColorField(ar, "endColor", endColor);
    ar.Field("maxParticles", maxParticles, 1, 1000000);
    ar.Field("texture", texture);
}

void ParticleSystem::Serialize(Archive& ar) {
    settings_.Serialize(ar);
    // Forces Collect to resolve the texture again, since the reference may have changed.
    if (ar.reading()) texture_.reset();
}

void ParticleSystem::Awake() {
    if (settings_.playOnAwake) Play();
}

// Restarts the cycle but keeps particles still alive; they count towards maxParticles when the
// burst is emitted.
void ParticleSystem::Play() {
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0.f;
    emitDebt_ = 0.f;
    Emit(settings_.burst);
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) particles_.clear();
    // A system with nothing alive comes to rest at once.
    if (playing_ && particles_.empty()) Simulate(0.f);
}

// Leaves emission as it is. If emission has already ended, the next Simulate finds nothing alive
// and brings the system to rest.
void ParticleSystem::Clear() {
    particles_.clear();
}

// Stops at maxParticles; the rest of count is dropped, not saved for later.
void ParticleSystem::Emit(int count) {
    const Settings& s = settings_;
    const Transform& t = transform();
    glm::vec3 origin = t.position();
    glm::quat rot = t.rotation();
    std::uniform_real_distribution<float> u01(0.f, 1.f);
    float cosMax = std::cos(glm::radians(s.coneAngle));
    for (int k = 0; k < count && int(particles_.size()) < s.maxParticles; ++k) {
        // Uniform direction in the cone around +y.
        float cz = 1.f - u01(rng_) * (1.f - cosMax);
        float sz = std::sqrt(std::max(0.f, 1.f - cz * cz));
        float phi = u01(rng_) * glm::two_pi<float>();
        glm::vec3 dir = rot * glm::vec3(sz * std::cos(phi), cz, sz * std::sin(phi));
        glm::vec3 offset(0.f);
        if (s.shapeRadius > 0.f) {
            glm::vec3 p;
            // Points are drawn in a cube and redrawn until one lies in the unit sphere, which
            // fills the volume evenly.
            do {
                p = glm::vec3(u01(rng_), u01(rng_), u01(rng_)) * 2.f - 1.f;
            } while (glm::dot(p, p) > 1.f);
            offset = p * s.shapeRadius;
        }
        float speed = s.speedMin + (s.speedMax - s.speedMin) * u01(rng_);
        float life = s.lifetimeMin + (s.lifetimeMax - s.lifetimeMin) * u01(rng_);
        // The lower limit on lifetime keeps the division by it in Collect valid.
        particles_.push_back({origin + offset, dir * speed, 0.f, std::max(life, 0.001f)});
    }
}

void ParticleSystem::Simulate(float dt) {
    if (!playing_) return;
    const Settings& s = settings_;
    // With dt = 0 nothing moves or is emitted, but the check for the end below still runs; Stop
    // relies on that.
    if (dt > 0.f) {
        glm::vec3 g(0.f, -9.81f * s.gravityModifier, 0.f);
        for (Particle& p : particles_) {
            p.age += dt;
            p.velocity += g * dt;
            p.position += p.velocity * dt;
        }
        std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    }
    if (emitting_ && dt > 0.f) {
        float remaining = dt;
        // Cycles may end inside this step: emit up to the cycle's end, then wrap or stop.
        while (remaining > 0.f && emitting_) {
            // With duration 1, cycleTime_ 0.9 and dt 0.25, the first step is 0.1 and ends the
            // cycle; a looping system spends the other 0.15 in the next one.
            float step = std::min(remaining, s.duration - cycleTime_);
            // Carries fractions between steps: a rate of 10 over 0.25 s adds 2.5, so 2 are emitted
            // and 0.5 waits.
            emitDebt_ += step * s.emissionRate;
            int n = int(emitDebt_);
            emitDebt_ -= float(n);
            Emit(n);
            cycleTime_ += step;
            remaining -= step;
            // The small tolerance ends the cycle even when rounding leaves the sum just short of
            // duration.
            if (cycleTime_ >= s.duration - 1e-6f) {
                if (s.looping) {
                    cycleTime_ = 0.f;
                    Emit(s.burst);
                } else {
                    emitting_ = false;
                }
            }
            // A step of zero would leave remaining unchanged and the loop would never finish.
            if (step <= 0.f) break;
        }
    }
    if (!emitting_ && particles_.empty()) {
        // Cleared before the callback runs, so the callback can call Play() and the restart holds.
        playing_ = false;
        if (onStopped_) {
            auto cb = onStopped_;  // the callback may replace itself
            cb(*this);
        }
    }
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
}

void ParticleSystem::Collect(DrawList& list, const CameraView& view) {
    if (particles_.empty()) return;
    if (!texture_) {
        if (!settings_.texture.empty()) {
            std::string err;
            texture_ = Texture::Load(settings_.texture, &err);
            if (!texture_) LogError("Particle texture: {0}", err);
        }
        // The fallback is stored too, so a texture that fails to load is tried and logged once,
        // not on each draw.
        if (!texture_) texture_ = SoftDot();
    }
    Mesh* quad = Mesh::GetPrimitive(PrimitiveType::Quad).get();
    const Settings& s = settings_;
    // One rotation serves all particles: the quad faces -z, so turning it with the camera makes it
    // face the viewer.
    glm::mat4 facing = glm::mat4_cast(view.rotation);
    for (const Particle& p : particles_) {
        float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        float size = s.startSize + (s.endSize - s.startSize) * t;
        Color c = Lerp(s.startColor, s.endColor, t);
        InstanceData d;
        d.model = glm::translate(glm::mat4(1.f), p.position) * facing *
                  glm::scale(glm::mat4(1.f), glm::vec3(size, size, 1.f));
        d.color = {c.r, c.g, c.b, c.a};
        list.Add(quad, texture_.get(), kDrawTransparent | kDrawDoubleSided, d);
    }
}

TW_COMPONENT(ParticleSystem)

}  // namespace tw
