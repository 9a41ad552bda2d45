/*
 * Turns pointer events, held touches and the mouse wheel into camera requests and battlefield
 * taps. Vertical slides are applied straight from drag events, while horizontal ones go through
 * the scroll view: Update reads how far its content moved and turns the camera by that, so inertia
 * keeps working after the finger lifts. Slides must pass a threshold before they act. Two held
 * fingers switch Update to zooming and hold back taps and slides. Setup must run first, as it
 * supplies the scales, thresholds and camera.
 */
#include "ui/screens/InputReceiver.h"

#include "battle/Battlefield.h"
#include "flow/CameraManager.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "ui/screens/TutorialWindow.h"

#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIRect.h"

#include <cmath>

namespace {

float ContentX(const tw::UIRect* mover) {
    return mover ? mover->anchoredPosition().x : 0.f;
}

void NotifyTutorial(TutorialID step) {
    if (TutorialWindow* tutorial = Shortcut::Tutorial()) tutorial->NotifyDone(step);
}

int HeldTouches() {
    int held = 0;
    // Touches that are listed but no longer held are left out, so a lifted finger does not count
    // towards a pinch.
    for (int i = 0; i < tw::Input::touchCount(); ++i)
        if (tw::Input::GetTouch(i).held()) ++held;
    return held;
}

}  // namespace

void InputReceiver::Serialize(tw::Archive& ar) {
    ar.Field("_scrollRect", _scrollRect);
    ar.Field("_scrollMover", _scrollMover);
}

void InputReceiver::Setup() {
    const float width = static_cast<float>(tw::Screen::width());
    const float height = static_cast<float>(tw::Screen::height());
    // Both scales depend on height alone, so a slide as long as the screen is high gives 144 of
    // turn or 40 of pan at any resolution. A height of 0 yields 0 instead of a division by zero.
    anglePerPixel = height > 0.f ? 144.f / height : 0.f;
    stepPerPixel = height > 0.f ? 40.f / height : 0.f;
    // On a 1920 by 1080 screen the thresholds come to about 53 and 30 pixels.
    horizontalThreshold = width * 0.027776042f;
    verticalThreshold = height * 0.027777778f;
    if (GameManager* gm = GameManager::Ins()) {
        _cameraManager = gm->CameraManager();
        _mainCamera = _cameraManager ? _cameraManager->MainCamera() : nullptr;
        _battlefield = gm->Battlefield();
    }
    _isDraging = false;
    // The lowest double lets the first tap through the time guard, however early it comes.
    _lastTimePinch = std::numeric_limits<double>::lowest();
    _pinchInGesture = false;
    _startPinchDistance = 0.f;
    if (_scrollRect) {
        // Unrestricted movement lets the content slide on without an edge, so the camera can keep
        // orbiting. Sensitivity 0 keeps the wheel from moving the content, because Update uses it
        // for zoom.
        _scrollRect->SetMovementType(tw::MovementType::Unrestricted);
        _scrollRect->SetScrollSensitivity(0.f);
    }
    if (!_scrollMover && _scrollRect) _scrollMover = _scrollRect->content();
    _scrollViewLastX = ContentX(_scrollMover);
}

bool InputReceiver::IsPinching() const {
    return HeldTouches() >= 2;
}

void InputReceiver::OnPointerDown(tw::PointerEventData&) {
    // A finger alone on the screen starts a gesture of its own.
    if (HeldTouches() <= 1) _pinchInGesture = false;
}

void InputReceiver::OnPointerUp(tw::PointerEventData& e) {
    // Relies on the pointer-up arriving before OnEndDrag, which clears this flag; in the other
    // order a finished slide would count as a tap.
    if (_isDraging) return;
    // The fingers of a pinch lift one after the other: the first one's drag ends before
    // the second lifts, and a slow frame can outlast the time guard.
    if (_pinchInGesture) return;
    if (tw::Time::unscaledTime() <= _lastTimePinch + kPinchTapGuard) return;
    if (!_mainCamera || !_battlefield) return;
    _battlefield->OnUserTap(_mainCamera->ScreenPointToRay(e.position));
}

void InputReceiver::OnBeginDrag(tw::PointerEventData& e) {
    startApplyHorizontalDrag = false;
    horizontalDrag = 0.f;
    startApplyVerticalDrag = false;
    verticalDrag = 0.f;
    _isDraging = true;
    dragHorizontalJourney = 0.f;
    dragVerticalJourney = 0.f;
    // The scroll view on this object carries the horizontal slide.
    if (_scrollRect) _scrollRect->OnBeginDrag(e);
}

void InputReceiver::OnDrag(tw::PointerEventData& e) {
    // The scroll view gets the event even with two fingers down; only the vertical pan below is
    // held back.
    if (_scrollRect) _scrollRect->OnDrag(e);
    if (HeldTouches() > 1) return;
    // Screen y grows downwards; a slide up is a positive step.
    const float dx = e.delta.x;
    const float dy = -e.delta.y;
    dragHorizontalJourney += std::abs(dx);
    dragVerticalJourney += std::abs(dy);
    if (!startApplyVerticalDrag) {
        // The sum is signed, so jitter up and down cancels out. With a threshold of 30, upward
        // moves of 10 pixels sum to 10, 20, 30 and 40: the fourth passes and pans by its own 10
        // pixels only, not by the 40 gathered.
        verticalDrag += dy;
        if (std::abs(verticalDrag) > verticalThreshold)
            startApplyVerticalDrag = true;
        else
            return;
    }
    const float step = dy * stepPerPixel;
    if (step != 0.f && _cameraManager) _cameraManager->RequestPanCamera(step);
}

void InputReceiver::OnEndDrag(tw::PointerEventData& e) {
    _isDraging = false;
    if (_scrollRect) _scrollRect->OnEndDrag(e);
    // A horizontal journey of 0 is excluded to avoid dividing by zero; such a drag is left to the
    // speed test. A journey of 60 down and 10 across gives 6 and counts as mostly vertical.
    const bool mostlyVertical = dragHorizontalJourney != 0.f &&
                                std::abs(dragVerticalJourney / dragHorizontalJourney) > 5.f;
    const float flingSpeed = 0.75f * static_cast<float>(tw::Screen::height());
    // Inertia survives only a fast sideways fling: at a height of 1080 the horizontal speed must
    // exceed 810. Otherwise the content stops, and the camera with it.
    const bool keepInertia =
        !mostlyVertical && _scrollRect && std::abs(_scrollRect->velocity().x) > flingSpeed;
    if (!keepInertia && _scrollRect && _scrollRect->velocity() != glm::vec2(0.f))
        _scrollRect->StopMovement();
    if (dragHorizontalJourney > horizontalThreshold) NotifyTutorial(TutorialID::BattleHandSlide);
}

void InputReceiver::Update() {
    const glm::vec2 wheel = tw::Input::wheelDelta();
    if (wheel.y != 0.f && _cameraManager) {
        _cameraManager->RequestZoomByMouse(wheel.y * -1.5f);
        NotifyTutorial(TutorialID::BattleHandPinch);
    }

    const int held = HeldTouches();
    if (held < 2) {
        // Zero means no pinch is under way, so the next two-finger frame takes a new starting
        // distance.
        _startPinchDistance = 0.f;
        const float x = ContentX(_scrollMover);
        const float diff = x - _scrollViewLastX;
        if (!startApplyHorizontalDrag) {
            horizontalDrag += diff;
            if (std::abs(horizontalDrag) > horizontalThreshold) {
                startApplyHorizontalDrag = true;
            } else {
                // The baseline must advance before this early return, or the same shift would be
                // added again next frame.
                _scrollViewLastX = x;
                return;
            }
        }
        // Turns of 0.01 or less are dropped rather than saved up, as the baseline moves on below.
        // At a height of 1080 a shift of 3 turns the camera by 0.4.
        if (diff != 0.f && std::abs(diff * anglePerPixel) > 0.01f && _cameraManager)
            _cameraManager->RequestCameraRotateAround(diff * anglePerPixel);
    } else {
        _lastTimePinch = tw::Time::unscaledTime();
        _pinchInGesture = true;
        const tw::Touch* first = nullptr;
        const tw::Touch* second = nullptr;
        // At least two touches are held in this branch, so both pointers are set when the loop
        // ends.
        for (int i = 0; i < tw::Input::touchCount() && !second; ++i) {
            const tw::Touch& t = tw::Input::GetTouch(i);
            if (!t.held()) continue;
            (first ? second : first) = &t;
        }
        const float d = glm::length(first->position - second->position);
        if (_startPinchDistance != 0.f) {
            if (d > 0.f && _cameraManager) {
                // Zoom is measured from the start of the pinch, not from the previous frame, so
                // errors do not add up. Fingers spreading from 200 to 400 with a starting zoom of
                // 10 request 5.
                _cameraManager->RequestZoomByPinch(_startPinchDistance * _startZoom / d);
                NotifyTutorial(TutorialID::BattleHandPinch);
            }
        } else {
            _startPinchDistance = d;
            _startZoom = _cameraManager ? _cameraManager->zoom() : 0.f;
        }
        if (_scrollRect && _scrollRect->velocity() != glm::vec2(0.f)) _scrollRect->StopMovement();
    }
    // Also runs after a pinch frame, so content movement during the pinch does not become a sudden
    // turn once one finger lifts.
    _scrollViewLastX = ContentX(_scrollMover);
}

TW_COMPONENT(InputReceiver)
