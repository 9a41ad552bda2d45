/*
 * Computes where UI elements lie from their anchors, pivot and size, relative to their parents.
 * frame() climbs the chain of parent rectangles and builds each frame from the one above, afresh
 * on every call, so changes higher up show at once. Screen queries add the topmost canvas's
 * conversion, or take screen units as they are when there is no canvas. A set of living rectangles
 * lets IsAlive judge pointers whose object may be gone.
 */
#include "engine/ui/UIRect.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"

#include <unordered_set>

namespace tw {

TW_COMPONENT(UIRect)

namespace {
// Never destroyed: rectangles may outlive static destruction (the world is torn down at exit).
std::unordered_set<const UIRect*>& LiveRects() {
    static auto* live = new std::unordered_set<const UIRect*>();
    return *live;
}
}  // namespace

UIRect::UIRect() {
    LiveRects().insert(this);
}
UIRect::~UIRect() {
    LiveRects().erase(this);
}

bool UIRect::IsAlive(const UIRect* rect) {
    // The set lookup must come first: it compares only the address, and the object may be read
    // only once the lookup has succeeded.
    return rect && LiveRects().count(rect) && !rect->isDestroying() &&
           !rect->gameObject().isDestroying();
}

void UIRect::Serialize(Archive& ar) {
    ar.Field("anchorMin", anchorMin_);
    ar.Field("anchorMax", anchorMax_);
    ar.Field("pivot", pivot_);
    ar.Field("anchoredPosition", anchoredPosition_);
    ar.Field("sizeDelta", sizeDelta_);
}

void UIRect::SetSizeWithCurrentAnchors(int axis, float size) {
    glm::vec2 parentSize;
    if (UIRect* p = parentRect())
        parentSize = p->rect().size();
    else if (Canvas* c = canvas())
        parentSize = c->size();
    else
        parentSize = {float(Screen::width()), float(Screen::height())};
    // FrameInParent adds the anchor span back. In a parent 400 wide with anchors 0.25 and 0.75 the
    // span is 200, so size 300 stores 100.
    sizeDelta_[axis] = size - parentSize[axis] * (anchorMax_[axis] - anchorMin_[axis]);
}

UIRect* UIRect::parentRect() const {
    Transform* p = gameObject().transform().parent();
    return p ? p->gameObject().GetComponent<UIRect>() : nullptr;
}

Canvas* UIRect::canvas() const {
    // The topmost canvas above (or on) this element is the one that draws it.
    Canvas* found = nullptr;
    for (const Transform* t = &gameObject().transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) found = c;
    return found;
}

UIFrame UIRect::frame() const {
    UIFrame parent;
    UIRect* p = parentRect();
    // Only a root canvas fixes its own rectangle; a nested canvas lays out like any element.
    if (Canvas* c = GetComponent<Canvas>(); c && !p) {
        // Its own anchors and offsets are ignored; the canvas size alone counts.
        UIFrame f;
        f.rect = {glm::vec2(0.f), c->size()};
        return f;
    }
    if (p) {
        parent = p->frame();
    } else {
        parent.rect = {glm::vec2(0.f), glm::vec2(float(Screen::width()), float(Screen::height()))};
    }
    return FrameInParent(parent);
}

UIFrame UIRect::FrameInParent(const UIFrame& parent) const {
    glm::vec2 psize = parent.rect.size();
    glm::vec2 aMin = parent.rect.min + anchorMin_ * psize;
    glm::vec2 aMax = parent.rect.min + anchorMax_ * psize;
    glm::vec2 size = aMax - aMin + sizeDelta_;
    // On one axis, a parent from 0 to 400, both anchors 0.5, pivot 0.5, position 10 and size delta
    // 100 give a pivot at 210 and a local rect of -50 to 50, since local coordinates start at the
    // pivot.
    glm::vec2 pivotLocal = aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
    glm::vec3 s = gameObject().transform().localScale();

    UIFrame f;
    f.scale = parent.scale * glm::vec2(s.x, s.y);
    f.origin = parent.ToCanvas(pivotLocal);
    f.rect = {-pivot_ * size, (glm::vec2(1.f) - pivot_) * size};
    return f;
}

Box2 UIRect::screenRect() const {
    Box2 r = canvasRect();
    Canvas* c = canvas();
    if (!c) return r;
    glm::vec2 a = c->CanvasToScreen(r.min), b = c->CanvasToScreen(r.max);
    // Sorted again in case the conversion flips an axis.
    return {glm::min(a, b), glm::max(a, b)};
}

glm::vec2 UIRect::ScreenToLocal(glm::vec2 screenPoint) const {
    Canvas* c = canvas();
    glm::vec2 p = c ? c->ScreenToCanvas(screenPoint) : screenPoint;
    return frame().ToLocal(p);
}

bool UIRect::ContainsScreenPoint(glm::vec2 screenPoint) const {
    return rect().Contains(ScreenToLocal(screenPoint));
}

}  // namespace tw
