// Routes pointers (Input's mouse and touches) to UI elements.
//
// Each frame, for every pointer Input lists: a press raycasts every canvas (highest
// sortingOrder first, inside a canvas the last drawn element first) and sends
// OnPointerDown to the first handler from the topmost hit up through its ancestors;
// movement past dragThreshold pixels starts a drag on the nearest IDragHandler above
// the pressed element (the pressed element then gets its pointer-up and no click);
// a release sends OnPointerUp to the pressed object, OnPointerClick when the pointer is
// still over it and no drag happened, and OnEndDrag to the drag receiver.
//
// Raycasts skip inactive objects, graphics whose raycastTarget is off, elements under
// a CanvasGroup that does not block raycasts, parts clipped by a RectMask, and canvases
// whose GraphicRaycaster is disabled. SetRaycastEnabled(false) blocks the whole screen.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIRect.h"

#include <glm/glm.hpp>

#include <map>
#include <vector>

namespace tw {

class Canvas;
class Graphic;
class UIRect;

class EventSystem {
public:
    static EventSystem& Get();

    // Reads this frame's pointers from Input and sends the events.
    void Process();
    // Hooks Process into the world's EarlyUpdate phase, after input (idempotent).
    void Attach();
    void Detach();

    // The element hit topmost at a screen point (y down), or null.
    GameObject* RaycastTop(glm::vec2 screenPoint) const;
    // Every element hit, topmost first.
    std::vector<GameObject*> RaycastAll(glm::vec2 screenPoint) const;

    bool raycastEnabled() const { return raycastEnabled_; }
    // While off no element is hit, so no new press, click or drag reaches the UI;
    // pointers already pressed still get their release.
    void SetRaycastEnabled(bool enabled) { raycastEnabled_ = enabled; }
    // Pixels a pointer moves from its press before a drag begins.
    float dragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }
    // True when that pointer went down on a UI element, while it is held and in the
    // frame it is released (so game code can ignore taps the UI took).
    bool IsPointerOverUI(int pointerId) const;

    // Forgets pointer state (tests, scene restarts).
    void Reset();

    // The nearest object, from go up through its UI ancestors, with a component that
    // implements Handler; null when none does.
    template <typename Handler>
    static GameObject* FindHandlerObject(GameObject* go);
    template <typename Handler>
    static Handler* GetHandler(GameObject* go);

private:
    struct PointerState {
        PointerEventData data;
        UIRect* press = nullptr;  // rectangles let us notice destroyed objects
        UIRect* drag = nullptr;
        bool overUI = false;
    };
    void Raycast(glm::vec2 screenPoint, std::vector<GameObject*>& hits) const;
    GameObject* Live(UIRect* rect) const;

    std::map<int, PointerState> pointers_;
    std::map<int, bool> releasedOverUI_;  // pointers released in the last Process
    bool raycastEnabled_ = true;
    float dragThreshold_ = 10.f;
    int callbackId_ = 0;
};

// ---- implementation ----

template <typename Handler>
Handler* EventSystem::GetHandler(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
        GameObject& o = t->gameObject();
        if (!o.activeInHierarchy() || !o.GetComponent<UIRect>()) return nullptr;
        for (auto& c : o.components())
            if (auto* h = dynamic_cast<Handler*>(c.get()); h && c->enabled() && !c->isDestroying())
                return h;
    }
    return nullptr;
}

template <typename Handler>
GameObject* EventSystem::FindHandlerObject(GameObject* go) {
    Handler* h = GetHandler<Handler>(go);
    return h ? &dynamic_cast<Component*>(h)->gameObject() : nullptr;
}

}  // namespace tw
