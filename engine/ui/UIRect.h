// The rectangle of a UI element, placed inside its parent's rectangle.
//
// Units are canvas units (see Canvas): the canvas is W x H units with (0, 0) at its
// bottom-left corner and y up. Anchors are fractions of the parent rectangle
// (anchorMin (0,0) is its bottom-left corner, anchorMax (1,1) its top-right); when
// both are equal the element has a fixed size (sizeDelta), otherwise it stretches
// with the parent and sizeDelta is added to the anchored span. The pivot is the point
// of the element (fractions of its own size) that anchoredPosition places, relative
// to the pivot-weighted point between the anchors. The transform's local x/y scale
// scales the element and its children around the pivot; rotation is not used.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Box2.h"

#include <glm/glm.hpp>

namespace tw {

class Canvas;

// Where an element sits in canvas units: pivot position, scale and the local rectangle.
struct UIFrame {
    glm::vec2 origin{0.f};  // the pivot, canvas units
    glm::vec2 scale{1.f};   // canvas units per local unit
    Box2 rect;              // local rectangle, relative to the pivot
    glm::vec2 ToCanvas(glm::vec2 local) const { return origin + local * scale; }
    glm::vec2 ToLocal(glm::vec2 canvasPoint) const { return (canvasPoint - origin) / scale; }
    Box2 canvasRect() const {
        glm::vec2 a = ToCanvas(rect.min), b = ToCanvas(rect.max);
        return {glm::min(a, b), glm::max(a, b)};
    }
};

class UIRect : public Component {
public:
    UIRect();
    ~UIRect() override;

    void Serialize(Archive& ar) override;

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 anchoredPosition() const { return anchoredPosition_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(glm::vec2 v) { anchorMin_ = v; }
    void SetAnchorMax(glm::vec2 v) { anchorMax_ = v; }
    void SetAnchors(glm::vec2 min, glm::vec2 max) {
        anchorMin_ = min;
        anchorMax_ = max;
    }
    void SetPivot(glm::vec2 v) { pivot_ = v; }
    void SetAnchoredPosition(glm::vec2 v) { anchoredPosition_ = v; }
    void SetSizeDelta(glm::vec2 v) { sizeDelta_ = v; }
    // Sets the size along an axis (0 = x, 1 = y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The parent's rectangle element, or null at the top of a UI tree.
    UIRect* parentRect() const;
    // The root canvas this element is drawn on (null when there is none above it).
    Canvas* canvas() const;

    UIFrame frame() const;
    // This element's frame given its parent's (what frame() computes for each ancestor;
    // tree walks pass the parent's frame down instead).
    UIFrame FrameInParent(const UIFrame& parent) const;
    // Local rectangle relative to the pivot.
    Box2 rect() const { return frame().rect; }
    // Rectangle in canvas units.
    Box2 canvasRect() const { return frame().canvasRect(); }
    // Rectangle in screen pixels, y down from the top-left corner.
    Box2 screenRect() const;
    // Converts a screen pixel (y down) into the local space of this rectangle.
    glm::vec2 ScreenToLocal(glm::vec2 screenPoint) const;
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;

    // True while the rectangle exists and is not being destroyed (the event system uses
    // this to drop references to elements destroyed between frames).
    static bool IsAlive(const UIRect* rect);

private:
    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.f};
    glm::vec2 sizeDelta_{100.f};
};

}  // namespace tw
