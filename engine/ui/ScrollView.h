// A scroll view: drags (and the mouse wheel) move its content inside the viewport,
// horizontally, vertically or both, with inertia after a release and an elastic or
// clamped limit at the content's edges. The viewport should carry a RectMask so the
// content outside it is neither drawn nor hit.
//
// Units: content offsets and velocity are in the content's anchoredPosition units
// (canvas units when nothing between the viewport and the canvas is scaled), velocity
// per unscaled second. The normalised position is 0 at the left/bottom end of the
// content and 1 at its right/top end, per axis.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Box2.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEnum.h"
#include "engine/ui/UIEvent.h"

#include <glm/glm.hpp>

namespace tw {

class UIRect;

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollView : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    void Serialize(Archive& ar) override;
    void LateUpdate() override;

    UIRect* content() const { return Content(); }
    void SetContent(UIRect* r) { content_ = r; }
    // The visible area; the scroll view's own rectangle when unset.
    UIRect* viewport() const;
    void SetViewport(UIRect* r) { viewport_ = r; }
    bool horizontal() const { return horizontal_; }
    bool vertical() const { return vertical_; }
    void SetHorizontal(bool on) { horizontal_ = on; }
    void SetVertical(bool on) { vertical_ = on; }
    MovementType movementType() const { return movementType_; }
    void SetMovementType(MovementType m) { movementType_ = m; }
    // Seconds the content takes to spring back when pulled past an edge.
    float elasticity() const { return elasticity_; }
    void SetElasticity(float seconds) { elasticity_ = seconds; }
    bool inertia() const { return inertia_; }
    void SetInertia(bool on) { inertia_ = on; }
    // Fraction of the velocity left after one second of free movement.
    float decelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float r) { decelerationRate_ = r; }
    // Content units per wheel step (0 turns the wheel off).
    float scrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float s) { scrollSensitivity_ = s; }

    glm::vec2 velocity() const { return velocity_; }
    void SetVelocity(glm::vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = glm::vec2(0.f); }
    bool dragging() const { return dragging_; }

    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(v, 1); }

    // Called with the normalised position whenever the content moved.
    UIEvent<glm::vec2> onValueChanged;

    // How far the content must move (content units) to sit inside the viewport; zero
    // when it already does or the movement is unrestricted.
    glm::vec2 CalculateOffset(glm::vec2 delta) const;

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    // One frame of free movement (inertia, springs, clamping); LateUpdate calls it
    // with the unscaled frame time.
    void Step(float deltaSeconds);

private:
    struct Bounds {
        Box2 view;     // viewport, content units
        Box2 content;  // content, same space, grown to at least the viewport's size
    };
    Bounds ComputeBounds() const;
    void SetContentPosition(glm::vec2 anchored);
    void SetNormalizedAxis(float value, int axis);
    glm::vec2 PointerInContentUnits(glm::vec2 screen) const;
    void NotifyIfMoved();

    // The content while it exists (it may be destroyed before the scroll view).
    UIRect* Content() const;

    UIRect* content_ = nullptr;
    UIRect* viewport_ = nullptr;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 20.f;

    glm::vec2 velocity_{0.f};
    bool dragging_ = false;
    bool scrolling_ = false;
    glm::vec2 pointerStart_{0.f};
    glm::vec2 contentStart_{0.f};
    glm::vec2 prevPosition_{0.f};
    glm::vec2 lastPosition_{0.f};
    bool haveLastPosition_ = false;
};

}  // namespace tw

TW_UI_ENUM(tw::MovementType, "MovementType", "Unrestricted", "Elastic", "Clamped")
