// The battle camera: orthographic, looking down at the island at a fixed 38 degree
// pitch from a direction the player turns around it; zoom is the orthographic size,
// panning slides the camera towards or away from the centre. The fog camera follows.
// Requests only mark the frame; the camera moves once, in that frame's late update.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace tw {
class Camera;
}

class CameraManager : public tw::Component {
public:
    // Places the camera for the current island; useCustom is not used.
    void PrepareBattle(bool useCustom);
    // Degrees around the vertical axis.
    void RequestCameraRotateAround(float deltaAngle);
    // Faster the further the view is zoomed out.
    void RequestPanCamera(float deltaStep);
    void RequestZoomByMouse(float deltaZoom);
    void RequestZoomByPinch(float pinchZoom);
    void RequestUpdateCamera();

    void LateUpdate() override;
    void Serialize(tw::Archive& ar) override;

    tw::Camera* MainCamera() const { return mainCamera; }
    tw::Camera* UICamera() const { return uiCamera; }
    tw::Camera* FogCamera() const { return fogCamera; }
    float zoom() const { return _orthoSize; }
    float orthoSizeMin() const { return _orthoSizeMin; }
    float orthoSizeMax() const { return _orthoSizeMax; }
    float radius() const { return _radius; }
    float horizontalAlpha() const { return _horizontalAlpha; }
    const glm::vec3& center() const { return _center; }
    // Where and how the camera was last placed (also when there is no camera object).
    const glm::vec3& cameraPosition() const { return _cameraPosition; }
    const glm::vec3& cameraForward() const { return _cameraForward; }

private:
    void ZoomTo(float newSize, bool zoomingOut);
    void ApplyUpdate();

    tw::Camera* mainCamera = nullptr;
    tw::Camera* fogCamera = nullptr;
    tw::Camera* uiCamera = nullptr;
    glm::vec3 _center{0.f};
    float _horizontalAlpha = 0.f;
    float _orthoSize = 0.f;
    float _orthoSizeMin = 0.f;
    float _orthoSizeMax = 0.f;
    float _radius = 0.f;
    float _radiusMin = 25.f;
    float _radiusBase = 50.f;
    float _radiusMax = 75.f;
    float _alphaBase = 38.f;
    int64_t _lastRequestUpdateFrame = -1;
    bool _updatePending = false;
    glm::vec3 _cameraPosition{0.f};
    glm::vec3 _cameraForward{0.f, 0.f, 1.f};
};
