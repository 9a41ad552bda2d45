/*
 * Keeps the battle view as an orbit (centre, radius, horizontal angle) plus an orthographic size,
 * and derives the camera pose from them. PrepareBattle sets these and the zoom limits from the
 * island, so it has to run before zoom requests make sense. Rotate, pan and zoom requests only
 * change the numbers and mark an update pending; LateUpdate then applies them together, once per
 * frame.
 */
#include "flow/CameraManager.h"

#include "battle/Battlefield.h"
#include "battle/Island.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/core/World.h"
#include "flow/FlowTrace.h"
#include "flow/GameManager.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

void CameraManager::Serialize(tw::Archive& ar) {
    ar.Field("mainCamera", mainCamera);
    ar.Field("fogCamera", fogCamera);
    ar.Field("uiCamera", uiCamera);
    ar.Field("_radiusMin", _radiusMin);
    ar.Field("_radiusBase", _radiusBase);
    ar.Field("_radiusMax", _radiusMax);
    ar.Field("_alphaBase", _alphaBase);
}

void CameraManager::PrepareBattle(bool useCustom) {
    (void)useCustom;
    FlowTrace::Note("CameraManager.PrepareBattle");
    CameraAdjust adjust;
    Island* island = nullptr;
    if (GameManager* gm = GameManager::Ins(); gm && gm->Battlefield())
        island = gm->Battlefield()->island();
    if (!island) island = tw::World::Get().FindObjectOfType<Island>();
    if (island)
        adjust = island->cameraAdjust();
    else
        tw::LogWarning("CameraManager: no island, default camera settings used");

    const float alpha = glm::radians(_alphaBase);
    const float s = std::sin(alpha);
    const float t = std::tan(alpha);
    const glm::vec3 c = adjust.center();
    const float r = adjust.islandRadius();
    // This height puts the look-at point of ApplyUpdate at y = 0 when the radius is _radiusBase:
    // with 45 degrees and a base of 20, the centre is at 20 and the target 20 below it.
    _center = glm::vec3(c.x, _radiusBase * t, c.z);
    _radius = _radiusBase;
    _horizontalAlpha = -45.f;
    // For an island radius of 10 and 30 degrees the limits are 5 and 10, and the view starts
    // midway at 7.5.
    _orthoSizeMin = r * s;
    _orthoSizeMax = 2.f * r * s;
    _orthoSize = 1.5f * r * s;
    RequestUpdateCamera();
    // Applied at once so the cameras are already placed on return; this also clears the pending
    // flag.
    ApplyUpdate();
}

void CameraManager::RequestCameraRotateAround(float deltaAngle) {
    // fmod keeps the sign, so -45 turned by -320 becomes -5, not 355.
    _horizontalAlpha = std::fmod(_horizontalAlpha + deltaAngle, 360.f);
    RequestUpdateCamera();
}

void CameraManager::RequestPanCamera(float deltaStep) {
    // Panning speeds up with the view size, from 1 at the smallest to 2 at the largest; the
    // fallback avoids dividing by zero.
    float speed = _orthoSizeMin > 0.f ? _orthoSize / _orthoSizeMin : 1.f;
    _radius = std::clamp(_radius + speed * deltaStep, _radiusMin, _radiusMax);
    RequestUpdateCamera();
}

void CameraManager::RequestZoomByMouse(float deltaZoom) {
    ZoomTo(_orthoSize + deltaZoom, deltaZoom > 0.f);
}

void CameraManager::RequestZoomByPinch(float pinchZoom) {
    // The pinch gives an absolute size, not a delta. Comparing the clamped value keeps a pinch
    // past the maximum from counting as zooming out when already there.
    float newSize = std::clamp(pinchZoom, _orthoSizeMin, _orthoSizeMax);
    ZoomTo(pinchZoom, newSize > _orthoSize);
}

void CameraManager::ZoomTo(float newSize, bool zoomingOut) {
    float old = _orthoSize;
    float clamped = std::clamp(newSize, _orthoSizeMin, _orthoSizeMax);
    _orthoSize = clamped;
    if (zoomingOut) {
        float f = 0.f;
        // The radius returns to its base by the share of the remaining zoom range used: going from
        // 6 to 8 with a maximum of 10 gives 0.5, so radius 30 with base 20 becomes 25. At the
        // maximum already, f stays 0 to avoid a zero divisor.
        if (old != _orthoSizeMax) f = std::clamp((clamped - old) / (_orthoSizeMax - old), 0.f, 1.f);
        _radius = std::clamp(_radius + f * (_radiusBase - _radius), _radiusMin, _radiusMax);
    }
    RequestUpdateCamera();
}

void CameraManager::RequestUpdateCamera() {
    _lastRequestUpdateFrame = tw::Time::frameCount();
    _updatePending = true;
}

void CameraManager::LateUpdate() {
    if (_updatePending) ApplyUpdate();
}

void CameraManager::ApplyUpdate() {
    _updatePending = false;
    glm::quat turn = glm::angleAxis(glm::radians(_horizontalAlpha), glm::vec3(0.f, 1.f, 0.f));
    _cameraPosition = _center + turn * glm::vec3(0.f, 0.f, -_radius);
    // The drop grows with the radius, so the downward pitch stays at _alphaBase however far the
    // camera is panned.
    glm::vec3 target(_center.x, _center.y - _radius * std::tan(glm::radians(_alphaBase)),
                     _center.z);
    _cameraForward = target - _cameraPosition;
    // The fog camera takes exactly what the main camera gets.
    for (tw::Camera* cam : {mainCamera, fogCamera}) {
        if (!cam) continue;
        cam->transform().SetPosition(_cameraPosition);
        cam->transform().SetRotation(tw::LookRotation(_cameraForward));
        cam->SetOrthographicSize(_orthoSize);
    }
}

TW_COMPONENT(CameraManager)
