// Scrolls the water texture of a mesh along its v axis, so the sea beside the home stage
// and the islands looks alive. Each water mesh takes its own copy of the water material.
#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace tw {
class Material;
}

class WaterWave : public tw::Component {
public:
    void Start() override;
    void Update() override;

    float offset() const { return _offset; }
    float speed() const { return _speed; }
    float offsetLoop() const { return _offsetLoop; }
    tw::Material* material() const { return _material.get(); }

    // One frame of scrolling; the offset keeps the sign of the speed and wraps at the loop.
    static float NextOffset(float offset, float deltaTime, float speed, float offsetLoop);

    void Serialize(tw::Archive& ar) override;

private:
    // The configuration may still be loading when the home scene starts its objects.
    bool TryMakeMaterial();

    std::shared_ptr<tw::Material> _material;
    bool _materialTried = false;
    float _offset = 0.f;
    float _speed = -0.04f;
    float _offsetLoop = 1.f;
};
