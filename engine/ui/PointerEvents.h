// Pointer events of the UI and the interfaces components implement to receive them.
// The EventSystem sends each event to the first object, from the element under the
// pointer up through its ancestors, that has a component implementing the interface.
#pragma once

#include <glm/glm.hpp>

namespace tw {

class GameObject;
class UIRect;

struct PointerEventData {
    // Input's touch id (the mouse is 0).
    int pointerId = 0;
    // Screen pixels from the top-left corner, y down (as Input reports them).
    glm::vec2 position{0.f};
    glm::vec2 pressPosition{0.f};
    // Movement since the previous frame, screen pixels, y down.
    glm::vec2 delta{0.f};
    // Unscaled seconds when the pointer went down.
    double pressTime = 0.0;
    // The topmost raycast target under the pointer when the event was sent (may be null).
    GameObject* hitObject = nullptr;
    // The object that received the pointer-down (or would take the click); null if none.
    GameObject* pressObject = nullptr;
    // The object that receives drag events for this pointer; null if none.
    GameObject* dragObject = nullptr;
    bool dragging = false;
    // False once a drag started: the release then is not a click.
    bool eligibleForClick = false;
    // Wheel steps for scroll events (positive away from the user).
    glm::vec2 scrollDelta{0.f};
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
// Sent to the drag receiver when the pointer goes down, before any drag (a scroll view
// stops its inertia here).
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
// Implementing IDragHandler is what makes an object a drag receiver.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
// Mouse wheel over the element.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

}  // namespace tw
