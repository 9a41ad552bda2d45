/*
 * Turns the frame's touches and wheel movement into handler calls on UI objects. Process keeps one
 * PointerState per pointer id from press to release, and finds targets by raycasting the root
 * canvases and then climbing from the hit object to the nearest handler. Handlers may destroy
 * objects, so the state holds UIRect pointers and Live turns them back into objects after calls
 * that could have removed them. Within one pointer the order is press, drag, pointer-up, click,
 * end of drag.
 */
#include "engine/ui/EventSystem.h"

#include "engine/base/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <optional>

namespace tw {

EventSystem& EventSystem::Get() {
    static EventSystem instance;
    return instance;
}

void EventSystem::Attach() {
    // A nonzero id means the callback is already registered; a second one would run Process twice
    // per frame.
    if (callbackId_) return;
    // Input is fed at the very start of EarlyUpdate; the UI reads it right after.
    callbackId_ = World::Get().AddFrameCallback(
        FramePhase::EarlyUpdate, [this] { Process(); }, 100);
}

void EventSystem::Detach() {
    if (callbackId_) World::Get().RemoveFrameCallback(callbackId_);
    callbackId_ = 0;
}

void EventSystem::Reset() {
    // No pointer-up or end-of-drag event is sent for the dropped pointers. A touch still held is
    // ignored until its next press.
    pointers_.clear();
    releasedOverUI_.clear();
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    // A held pointer answers with the result fixed at its press, so sliding off the element does
    // not change it.
    if (auto it = pointers_.find(pointerId); it != pointers_.end()) return it->second.overUI;
    auto r = releasedOverUI_.find(pointerId);
    return r != releasedOverUI_.end() && r->second;
}

namespace {

struct CanvasEntry {
    Canvas* canvas;
    size_t discovery;
};

// Appends the raycast targets of a subtree in drawing order (later ones lie on top).
void CollectHits(GameObject& go, const UIFrame* parentFrame, glm::vec2 canvasPoint,
                 std::optional<Box2> clip, std::vector<GameObject*>& out) {
    if (!go.activeInHierarchy()) return;
    UIRect* rect = nullptr;
    CanvasGroup* group = nullptr;
    RectMask* mask = nullptr;
    Graphic* graphic = nullptr;
    for (auto& c : go.components()) {
        Component* raw = c.get();
        if (!rect) rect = dynamic_cast<UIRect*>(raw);
        if (!group) group = dynamic_cast<CanvasGroup*>(raw);
        if (!mask) mask = dynamic_cast<RectMask*>(raw);
        if (!graphic) graphic = dynamic_cast<Graphic*>(raw);
    }
    // An object without a UIRect ends the walk, so its children cannot be hit either.
    if (!rect) return;
    if (group && group->enabled() && !group->blocksRaycasts()) return;
    UIFrame frame = parentFrame ? rect->FrameInParent(*parentFrame) : rect->frame();
    Box2 box = frame.canvasRect();
    // The mask's own graphic is clipped too, since this comes before its test. The clip is passed
    // by value, so it reaches the children but not the siblings.
    if (mask && mask->enabled()) clip = clip ? clip->Intersect(box) : box;
    // Masks only narrow: outside the clip nothing below can be hit.
    if (clip && !clip->Contains(canvasPoint)) return;
    // The parent is added before its children, which gives drawing order: a panel, then its
    // button, then the button's label.
    if (graphic && graphic->enabled() && graphic->raycastTarget() &&
        graphic->Raycast(canvasPoint, box))
        out.push_back(&go);
    for (Transform* child : go.transform().children())
        CollectHits(child->gameObject(), &frame, canvasPoint, clip, out);
}

}  // namespace

void EventSystem::Raycast(glm::vec2 screenPoint, std::vector<GameObject*>& hits) const {
    hits.clear();
    if (!raycastEnabled_) return;
    const std::vector<Canvas*>& all = Canvas::All();
    // Canvases nested under another UIRect are left out, because the walk from their root reaches
    // them already; listing them as well would report their elements twice.
    std::vector<CanvasEntry> roots;
    for (Canvas* c : all)
        if (auto* r = c->GetComponent<UIRect>(); r && c->isActiveAndEnabled() && !r->parentRect())
            roots.push_back({c, roots.size()});
    // Highest order first; among equal orders the one found later draws on top.
    std::sort(roots.begin(), roots.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        // Canvases with orders 0, 5, 5 found in that sequence are visited as third, second, first.
        if (a.canvas->sortingOrder() != b.canvas->sortingOrder())
            return a.canvas->sortingOrder() > b.canvas->sortingOrder();
        return a.discovery > b.discovery;
    });
    for (auto& entry : roots) {
        if (!entry.canvas->receivesPointerEvents()) continue;
        std::vector<GameObject*> local;
        CollectHits(entry.canvas->gameObject(), nullptr, entry.canvas->ScreenToCanvas(screenPoint),
                    std::nullopt, local);
        // Reversed to put the topmost element first: panel, button, label becomes label, button,
        // panel.
        hits.insert(hits.end(), local.rbegin(), local.rend());
    }
}

GameObject* EventSystem::RaycastTop(glm::vec2 screenPoint) const {
    std::vector<GameObject*> hits;
    Raycast(screenPoint, hits);
    return hits.empty() ? nullptr : hits.front();
}

std::vector<GameObject*> EventSystem::RaycastAll(glm::vec2 screenPoint) const {
    std::vector<GameObject*> hits;
    Raycast(screenPoint, hits);
    return hits;
}

GameObject* EventSystem::Live(UIRect* rect) const {
    // The liveness check must come before the dereference, as the rectangle may be gone.
    return UIRect::IsAlive(rect) ? &rect->gameObject() : nullptr;
}

void EventSystem::Process() {
    // Release results last until the next Process, which gives game code one frame to read them.
    releasedOverUI_.clear();
    for (int i = 0; i < Input::touchCount(); ++i) {
        const Touch& t = Input::GetTouch(i);
        PointerState* st = nullptr;
        if (t.down) {
            PointerState fresh;
            PointerEventData& e = fresh.data;
            e.pointerId = t.id;
            e.position = t.position;
            e.pressPosition = t.position;
            e.pressTime = Time::unscaledTime();
            e.eligibleForClick = true;
            e.hitObject = RaycastTop(t.position);
            fresh.overUI = e.hitObject != nullptr;
            GameObject* press = FindHandlerObject<IPointerDownHandler>(e.hitObject);
            // An element that handles clicks but not presses still has to be remembered as
            // pressed, or its release could not become a click.
            if (!press) press = FindHandlerObject<IPointerClickHandler>(e.hitObject);
            GameObject* drag = FindHandlerObject<IDragHandler>(e.hitObject);
            fresh.press = press ? press->GetComponent<UIRect>() : nullptr;
            fresh.drag = drag ? drag->GetComponent<UIRect>() : nullptr;
            e.pressObject = press;
            e.dragObject = drag;
            // Replaces any state left under the same id, so a reused pointer starts afresh. Map
            // nodes do not move when other pointers are added, so st stays valid.
            st = &(pointers_[t.id] = fresh);
            if (auto* h = GetHandler<IPointerDownHandler>(e.hitObject)) h->OnPointerDown(e);
            if (GameObject* d = Live(st->drag))
                if (auto* h = GetHandler<IInitializePotentialDragHandler>(d))
                    h->OnInitializePotentialDrag(e);
        } else {
            auto it = pointers_.find(t.id);
            if (it == pointers_.end()) continue;  // pressed before the UI listened
            st = &it->second;
        }
        PointerEventData& e = st->data;
        e.position = t.position;
        e.delta = t.down ? glm::vec2(0.f) : t.delta;
        e.pressObject = Live(st->press);
        e.dragObject = Live(st->drag);

        if (t.moved && !t.down && e.dragObject) {
            // Distance is measured from the press, not from the last frame: with threshold 10,
            // moves of 6 and then 5 pixels in one direction add up to 11 and start the drag.
            if (!e.dragging && glm::length(t.position - e.pressPosition) >= dragThreshold_) {
                e.dragging = true;
                if (auto* h = GetHandler<IBeginDragHandler>(e.dragObject)) h->OnBeginDrag(e);
                // A drag takes the pointer from a pressed element that is not the drag
                // receiver: it is released without a click (a button inside a list).
                e.pressObject = Live(st->press);
                if (e.pressObject && e.pressObject != Live(st->drag)) {
                    if (auto* h = GetHandler<IPointerUpHandler>(e.pressObject)) h->OnPointerUp(e);
                    // Clearing the press stops the release below from sending a second pointer-up.
                    st->press = nullptr;
                    e.pressObject = nullptr;
                }
                // Also covers an element that is both pressed and dragged: it keeps its press and
                // gets pointer-up on release, but no click.
                e.eligibleForClick = false;
            }
            e.dragObject = Live(st->drag);
            if (e.dragging && e.dragObject)
                if (auto* h = GetHandler<IDragHandler>(e.dragObject)) h->OnDrag(e);
        }

        if (t.up) {
            e.hitObject = RaycastTop(t.position);
            e.pressObject = Live(st->press);
            if (e.pressObject) {
                if (auto* h = GetHandler<IPointerUpHandler>(e.pressObject)) h->OnPointerUp(e);
                // The pointer-up handler may have destroyed the object, so it is looked up again
                // before the click.
                e.pressObject = Live(st->press);
                GameObject* clickTarget = FindHandlerObject<IPointerClickHandler>(e.hitObject);
                // Compares handler objects rather than raw hits, so pressing a button's edge and
                // releasing over its label still clicks.
                if (e.eligibleForClick && e.pressObject && clickTarget == e.pressObject)
                    if (auto* h = GetHandler<IPointerClickHandler>(e.pressObject))
                        h->OnPointerClick(e);
            }
            e.dragObject = Live(st->drag);
            if (e.dragging && e.dragObject)
                if (auto* h = GetHandler<IEndDragHandler>(e.dragObject)) h->OnEndDrag(e);
            // Saved before the state is erased, so IsPointerOverUI can still answer for this
            // pointer.
            releasedOverUI_[t.id] = st->overUI;
            pointers_.erase(t.id);
        }
    }

    // Wheel steps go to the scroll handler under the pointer.
    glm::vec2 wheel = Input::wheelDelta();
    if (wheel != glm::vec2(0.f)) {
        // Wheel events need no press, so they use temporary data and leave the held pointers
        // alone.
        PointerEventData e;
        e.position = Input::pointerPosition();
        e.scrollDelta = wheel;
        e.hitObject = RaycastTop(e.position);
        if (auto* h = GetHandler<IScrollHandler>(e.hitObject)) h->OnScroll(e);
    }
}

}  // namespace tw
