/*
 * Moves a content rectangle inside a view by drag, wheel, spring and inertia. The pointer handlers
 * and the normalised setters write the content's anchored position; Step, run from LateUpdate,
 * springs it back from past an edge, lets it glide and raises onValueChanged. Distances are
 * measured in the frame of the content's parent, where ComputeBounds gives both boxes and
 * CalculateOffset the correction a move needs. Step fills velocity_ during a drag and spends it
 * afterwards, and a new press clears it.
 */
#include "engine/ui/ScrollView.h"

#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"

#include <cmath>

namespace tw {

TW_COMPONENT(ScrollView)

namespace {

// A critically damped spring towards target; velocity is updated in place.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.f / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) without overshooting on long frames. Going from 0 to 100 at rest with
    // smoothTime 0.1 and dt 0.02, x is 0.4 and decay about 0.67, so one step reaches about 6.2
    // with a velocity near 536.
    float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.f) == (out > target)) {
        out = target;
        velocity = dt > 0.f ? 0.f : velocity;
    }
    return out;
}

// How far a drag moves the content once it is pulled `over` units past an edge:
// less and less the further it goes, never more than the view's size.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0.f) return over;
    // With a view of 400, a pull of 100 gives about 48 and one of 400 about 142; the sign of over
    // is kept.
    return (1.f - 1.f / (std::abs(over) * 0.55f / viewSize + 1.f)) * viewSize *
           (over < 0.f ? -1.f : 1.f);
}

}  // namespace

void ScrollView::Serialize(Archive& ar) {
    ar.Field("content", content_);
    ar.Field("viewport", viewport_);
    ar.Field("horizontal", horizontal_);
    ar.Field("vertical", vertical_);
    ar.Field("movementType", movementType_);
    ar.Field("elasticity", elasticity_);
    ar.Field("inertia", inertia_);
    ar.Field("decelerationRate", decelerationRate_, 0.f, 1.f);
    ar.Field("scrollSensitivity", scrollSensitivity_);
}

UIRect* ScrollView::Content() const {
    return UIRect::IsAlive(content_) ? content_ : nullptr;
}

UIRect* ScrollView::viewport() const {
    return viewport_ ? viewport_ : GetComponent<UIRect>();
}

// Both boxes end up in the frame of the content's parent, so differences between them can be added
// straight to anchoredPosition. The min and max reorder the corners should the frame flip an axis.
ScrollView::Bounds ScrollView::ComputeBounds() const {
    Bounds b;
    if (!Content()) return b;
    UIRect* parent = Content()->parentRect();
    UIFrame pf = parent ? parent->frame() : UIFrame{};
    auto toLocal = [&](const Box2& canvasBox) {
        glm::vec2 a = pf.ToLocal(canvasBox.min), c = pf.ToLocal(canvasBox.max);
        return Box2{glm::min(a, c), glm::max(a, c)};
    };
    UIRect* view = viewport();
    b.view = toLocal(view ? view->canvasRect() : Box2{});
    b.content = toLocal(Content()->canvasRect());
    // Content smaller than the view behaves as if it were as large, grown around its pivot.
    glm::vec2 excess = b.view.size() - b.content.size();
    glm::vec2 pivot = Content()->pivot();
    for (int axis = 0; axis < 2; ++axis)
        if (excess[axis] > 0.f) {
            // With a view height of 400, content of 100 and pivot y of 1, the excess of 300 is all
            // added below, so short content rests at the top.
            b.content.min[axis] -= excess[axis] * pivot[axis];
            b.content.max[axis] += excess[axis] * (1.f - pivot[axis]);
        }
    return b;
}

// Returns the correction needed if the content were moved by delta. With the view at 0 to 100 and
// content at -50 to 150, a delta of 60 puts the low edge at 10, so the offset is -10. As
// ComputeBounds makes the content at least as large as the view, a gap opens on one side only.
glm::vec2 ScrollView::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset{0.f};
    if (movementType_ == MovementType::Unrestricted || !Content()) return offset;
    Bounds b = ComputeBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal_ : !vertical_) continue;
        float mn = b.content.min[axis] + delta[axis];
        float mx = b.content.max[axis] + delta[axis];
        float maxOffset = b.view.max[axis] - mx;
        float minOffset = b.view.min[axis] - mn;
        if (minOffset < -0.001f)
            offset[axis] = minOffset;
        else if (maxOffset > 0.001f)
            offset[axis] = maxOffset;
    }
    return offset;
}

void ScrollView::SetContentPosition(glm::vec2 p) {
    if (!Content()) return;
    glm::vec2 cur = Content()->anchoredPosition();
    if (!horizontal_) p.x = cur.x;
    if (!vertical_) p.y = cur.y;
    if (p != cur) Content()->SetAnchoredPosition(p);
}

// Uses the parent's frame, since the content's own frame moves with the drag and would feed back
// into the measurement.
glm::vec2 ScrollView::PointerInContentUnits(glm::vec2 screen) const {
    UIRect* parent = Content() ? Content()->parentRect() : nullptr;
    Canvas* canvas = Content() ? Content()->canvas() : nullptr;
    glm::vec2 c = canvas ? canvas->ScreenToCanvas(screen) : screen;
    return parent ? parent->frame().ToLocal(c) : c;
}

glm::vec2 ScrollView::normalizedPosition() const {
    glm::vec2 out{0.f};
    if (!Content()) return out;
    Bounds b = ComputeBounds();
    for (int axis = 0; axis < 2; ++axis) {
        // 0 means the low edges meet and 1 the high edges. With the view at 0 to 100 and content
        // at -50 to 150, 100 units are hidden and 50 of them lie below, giving 0.5.
        float hidden = b.content.size()[axis] - b.view.size()[axis];
        if (hidden <= 0.0001f)
            out[axis] = b.view.min[axis] > b.content.min[axis] ? 1.f : 0.f;
        else
            out[axis] = (b.view.min[axis] - b.content.min[axis]) / hidden;
    }
    return out;
}

void ScrollView::SetNormalizedPosition(glm::vec2 p) {
    SetNormalizedAxis(p.x, 0);
    SetNormalizedAxis(p.y, 1);
}

void ScrollView::SetNormalizedAxis(float value, int axis) {
    if (!Content()) return;
    Bounds b = ComputeBounds();
    float hidden = b.content.size()[axis] - b.view.size()[axis];
    // In the same example, a value of 0.25 wants the low edge at -25 instead of -50, so the
    // position grows by 25.
    float contentMin = b.view.min[axis] - value * hidden;
    glm::vec2 pos = Content()->anchoredPosition();
    float target = pos[axis] + contentMin - b.content.min[axis];
    if (std::abs(pos[axis] - target) > 0.01f) {
        pos[axis] = target;
        Content()->SetAnchoredPosition(pos);
        // A glide still running would carry the content away from the place just set.
        velocity_[axis] = 0.f;
    }
}

void ScrollView::OnInitializePotentialDrag(PointerEventData&) {
    velocity_ = glm::vec2(0.f);
}

void ScrollView::OnBeginDrag(PointerEventData& e) {
    if (!Content() || !isActiveAndEnabled()) return;
    dragging_ = true;
    // From the press point, not where the drag threshold was crossed: the content stays
    // under the finger and a quick flick does not lose its first stretch.
    pointerStart_ = PointerInContentUnits(e.pressPosition);
    contentStart_ = Content()->anchoredPosition();
}

void ScrollView::OnDrag(PointerEventData& e) {
    if (!dragging_ || !Content() || !isActiveAndEnabled()) return;
    // Computed from the start of the drag, not the last position, so the rubber-band shortening
    // does not build up from event to event.
    glm::vec2 pos = contentStart_ + (PointerInContentUnits(e.position) - pointerStart_);
    glm::vec2 offset = CalculateOffset(pos - Content()->anchoredPosition());
    pos += offset;
    if (movementType_ == MovementType::Elastic) {
        Bounds b = ComputeBounds();
        // The offset has already put pos back on the edge; this returns the shortened part of the
        // pull.
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0.f) pos[axis] -= RubberDelta(offset[axis], b.view.size()[axis]);
    }
    SetContentPosition(pos);
}

void ScrollView::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollView::OnScroll(PointerEventData& e) {
    if (!Content() || !isActiveAndEnabled() || scrollSensitivity_ == 0.f) return;
    // A wheel turned away from the user shows what lies above: the content moves down.
    glm::vec2 delta{e.scrollDelta.x, -e.scrollDelta.y};
    if (vertical_ && !horizontal_) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0.f;
    }
    if (horizontal_ && !vertical_) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0.f;
    }
    glm::vec2 pos = Content()->anchoredPosition() + delta * scrollSensitivity_;
    if (movementType_ == MovementType::Clamped)
        pos += CalculateOffset(pos - Content()->anchoredPosition());
    SetContentPosition(pos);
    scrolling_ = true;
}

void ScrollView::LateUpdate() {
    Step(Time::unscaledDeltaTime());
}

void ScrollView::Step(float dt) {
    if (!Content()) return;
    if (dt > 0.f) {
        glm::vec2 offset = CalculateOffset(glm::vec2(0.f));
        if (!dragging_ && (offset != glm::vec2(0.f) || velocity_ != glm::vec2(0.f))) {
            glm::vec2 pos = Content()->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                if (movementType_ == MovementType::Elastic && offset[axis] != 0.f) {
                    float speed = velocity_[axis];
                    // In the first Step after a wheel event the spring is three times slower, so
                    // it pulls less against the wheel; scrolling_ is cleared at the end of Step.
                    float smooth = scrolling_ ? elasticity_ * 3.f : elasticity_;
                    pos[axis] = SmoothDamp(pos[axis], pos[axis] + offset[axis], speed, smooth, dt);
                    if (std::abs(speed) < 1.f) speed = 0.f;
                    velocity_[axis] = speed;
                } else if (inertia_) {
                    // Raising to dt makes the slowdown independent of the frame rate: a rate of
                    // 0.1 leaves a tenth of the speed after one second, however many steps it
                    // took.
                    velocity_[axis] *= std::pow(decelerationRate_, dt);
                    if (std::abs(velocity_[axis]) < 1.f) velocity_[axis] = 0.f;
                    pos[axis] += velocity_[axis] * dt;
                } else {
                    velocity_[axis] = 0.f;
                }
            }
            // The bounds still describe the content before this move, so the planned movement is
            // passed as delta.
            if (movementType_ == MovementType::Clamped)
                pos += CalculateOffset(pos - Content()->anchoredPosition());
            SetContentPosition(pos);
        }
        if (dragging_ && inertia_) {
            // At dt 0.02 a fifth of the difference is taken over, so one uneven frame does not
            // decide the glide after release. This must run before prevPosition_ is updated below.
            glm::vec2 fresh = (Content()->anchoredPosition() - prevPosition_) / dt;
            velocity_ += (fresh - velocity_) * std::min(dt * 10.f, 1.f);
        }
    }
    if (!horizontal_) velocity_.x = 0.f;
    if (!vertical_) velocity_.y = 0.f;
    prevPosition_ = Content()->anchoredPosition();
    scrolling_ = false;
    NotifyIfMoved();
}

void ScrollView::NotifyIfMoved() {
    glm::vec2 pos = Content()->anchoredPosition();
    bool moved = !haveLastPosition_ || pos != lastPosition_;
    bool first = !haveLastPosition_;
    // Stored before the event, so a listener that moves the content is noticed by the next Step.
    // The first call only records the position.
    lastPosition_ = pos;
    haveLastPosition_ = true;
    if (moved && !first) onValueChanged.Invoke(normalizedPosition());
}

}  // namespace tw
