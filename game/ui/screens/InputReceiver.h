// The battle screen's touch surface: a horizontal slide orbits the camera (carried by a
// scroll view so a fling keeps turning it), a vertical slide moves the camera in or
// out, a pinch or the mouse wheel zooms, and a single tap goes to the battlefield.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

#include <limits>

class Battlefield;
class CameraManager;
namespace tw {
class Camera;
class ScrollView;
class UIRect;
}  // namespace tw

class InputReceiver : public tw::Component,
                      public tw::IPointerDownHandler,
                      public tw::IPointerUpHandler,
                      public tw::IBeginDragHandler,
                      public tw::IDragHandler,
                      public tw::IEndDragHandler {
public:
    // A tap this soon (real seconds) after the last two-finger frame is the end of a pinch.
    static constexpr float kPinchTapGuard = 0.15f;

    void Setup();
    bool IsPinching() const;

    void OnPointerDown(tw::PointerEventData& e) override;
    void OnPointerUp(tw::PointerEventData& e) override;
    void OnBeginDrag(tw::PointerEventData& e) override;
    void OnDrag(tw::PointerEventData& e) override;
    void OnEndDrag(tw::PointerEventData& e) override;
    void Update() override;

    float horizontalThreshold = 0.f;
    float verticalThreshold = 0.f;
    float anglePerPixel = 0.f;
    float stepPerPixel = 0.f;
    bool isDraging() const { return _isDraging; }

    void Serialize(tw::Archive& ar) override;

private:
    tw::ScrollView* _scrollRect = nullptr;
    tw::UIRect* _scrollMover = nullptr;
    bool _isDraging = false;
    double _lastTimePinch = std::numeric_limits<double>::lowest();
    // Two fingers were down at once since the last time a finger came down alone.
    bool _pinchInGesture = false;
    tw::Camera* _mainCamera = nullptr;
    Battlefield* _battlefield = nullptr;
    CameraManager* _cameraManager = nullptr;
    float horizontalDrag = 0.f;
    float verticalDrag = 0.f;
    bool startApplyHorizontalDrag = false;
    bool startApplyVerticalDrag = false;
    float dragHorizontalJourney = 0.f;
    float dragVerticalJourney = 0.f;
    float _scrollViewLastX = 0.f;
    float _startPinchDistance = 0.f;
    float _startZoom = 0.f;
};
