// The scene's sun: a directional light shining along its transform's +z, with a shadow
// map and the ambient light of the scene. The renderer uses the first enabled one.
#pragma once

#include "engine/base/Color.h"
#include "engine/core/Component.h"

namespace tw {

class DirectionalLight : public Component {
public:
    ~DirectionalLight() override;
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    float intensity() const { return intensity_; }
    void SetIntensity(float i) { intensity_ = i; }
    Color ambientColor() const { return ambient_; }
    void SetAmbientColor(Color c) { ambient_ = c; }
    bool shadows() const { return shadows_; }
    void SetShadows(bool s) { shadows_ = s; }
    // 0: no darkening in shadow, 1: shadowed surfaces get only ambient light.
    float shadowStrength() const { return shadowStrength_; }
    void SetShadowStrength(float s) { shadowStrength_ = s; }
    // Soft: shadow edges blend over a texel (four depth comparisons a pixel); hard: one.
    // The map is fitted to about a texel per screen pixel, so hard edges stay fine.
    bool softShadows() const { return softShadows_; }
    void SetSoftShadows(bool s) { softShadows_ = s; }
    // How far from the camera (world units along its view) shadows are drawn.
    float shadowDistance() const { return shadowDistance_; }
    void SetShadowDistance(float d) { shadowDistance_ = d; }

    static DirectionalLight* active();

    void Serialize(Archive& ar) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Color color_{1.f, 0.96f, 0.88f, 1.f};
    float intensity_ = 0.8f;
    Color ambient_{0.42f, 0.45f, 0.52f, 1.f};
    bool shadows_ = true;
    float shadowStrength_ = 0.85f;
    float shadowDistance_ = 120.f;
    bool softShadows_ = false;
};

}  // namespace tw
