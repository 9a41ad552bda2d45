// Cameras: orthographic or perspective, with a culling mask of layers, a depth order
// (lower draws first) and a clear mode, so several can be stacked (a battle view, a fog
// view, a UI view). View and projection follow the world's left-handed axes: the
// camera looks along its transform's +z with +y up.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/EnumInfo.h"
#include "engine/core/Component.h"
#include "engine/render/Ray.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace tw {

enum class CameraProjection { Perspective = 0, Orthographic = 1 };
enum class CameraClear { Color = 0, DepthOnly = 1, Nothing = 2 };

class Camera : public Component {
public:
    ~Camera() override;
    CameraProjection projection() const { return projection_; }
    void SetProjection(CameraProjection p) { projection_ = p; }
    bool orthographic() const { return projection_ == CameraProjection::Orthographic; }
    // Half the view's height in world units (orthographic).
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float s) { orthographicSize_ = s; }
    // Vertical field of view in degrees (perspective).
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float nearClip() const { return near_; }
    float farClip() const { return far_; }
    void SetClipPlanes(float nearClip, float farClip) {
        near_ = nearClip;
        far_ = farClip;
    }
    int depth() const { return depth_; }
    void SetDepth(int d) { depth_ = d; }
    // Bit n set: objects on layer n are drawn.
    uint32_t cullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
    CameraClear clearMode() const { return clear_; }
    void SetClearMode(CameraClear c) { clear_ = c; }
    Color backgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }
    // Marks the camera that Camera::main() returns.
    bool isMain() const { return main_; }
    void SetMain(bool m) { main_ = m; }

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // Aspect of the screen the camera draws on (Screen's current size).
    float aspect() const;

    // Screen point in pixels from the top-left corner (y down) to a world ray.
    Ray ScreenPointToRay(glm::vec2 pixel) const;
    Ray ScreenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const;
    // World point to pixels from the top-left corner; z is the distance along the view.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;

    // The enabled camera marked main, else the enabled one with the lowest depth; null when none.
    static Camera* main();
    // Enabled cameras, lowest depth first.
    static std::vector<Camera*> AllCameras();

    void Serialize(Archive& ar) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    CameraProjection projection_ = CameraProjection::Perspective;
    float orthographicSize_ = 5.f;
    float fieldOfView_ = 60.f;
    float near_ = 0.3f;
    float far_ = 1000.f;
    int depth_ = 0;
    uint32_t cullingMask_ = 0xffffffffu;
    CameraClear clear_ = CameraClear::Color;
    Color background_{0.19f, 0.3f, 0.47f, 1.f};
    bool main_ = false;
};

}  // namespace tw

template <>
struct tw::EnumInfo<tw::CameraProjection> {
    static constexpr bool defined = true;
    static const char* Name(tw::CameraProjection v) {
        return v == tw::CameraProjection::Perspective ? "Perspective" : "Orthographic";
    }
    static bool IsValid(int v) { return v == 0 || v == 1; }
    static const char* TypeName() { return "CameraProjection"; }
};

template <>
struct tw::EnumInfo<tw::CameraClear> {
    static constexpr bool defined = true;
    static const char* Name(tw::CameraClear v) {
        switch (v) {
            case tw::CameraClear::Color:
                return "Color";
            case tw::CameraClear::DepthOnly:
                return "DepthOnly";
            case tw::CameraClear::Nothing:
                return "Nothing";
        }
        return nullptr;
    }
    static bool IsValid(int v) { return v >= 0 && v <= 2; }
    static const char* TypeName() { return "CameraClear"; }
};
