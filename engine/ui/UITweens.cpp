/*
 * Builds tweens that animate one property of a UI component. The Do functions differ in the getter
 * and setter they hand to Guarded, which wraps both in a check that the element still exists and
 * starts the tween through Tweens::To.
 */
#include "engine/ui/UITweens.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIRect.h"

namespace tw {

namespace {

// Getter and setter that touch the component only while its element lives.
template <typename V, typename C, typename Get, typename Set>
Tween Guarded(C& component, V end, float duration, Get get, Set set) {
    C* c = &component;
    UIRect* rect = component.gameObject().template GetComponent<UIRect>();
    // Getter and setter share this value, so once the element is gone the tween still reads the
    // last value it wrote. The first read is unguarded and needs a live component.
    auto last = std::make_shared<V>(get(*c));
    // Without a UIRect on the object this is false from the start, and the tween runs without
    // changing the component.
    auto alive = [rect] { return rect && UIRect::IsAlive(rect); };
    Tween t = Tweens::To<V>(
        [c, alive, last, get] {
            if (alive()) *last = get(*c);
            return *last;
        },
        [c, alive, last, set](V v) {
            *last = v;
            if (alive()) set(*c, v);
        },
        end, duration);
    t.SetTarget(c);
    return t;
}

}  // namespace

// CollectTree passes an enabled group's alpha down, so this fades the element together with its
// children, unlike the Graphic overload.
Tween DoFade(CanvasGroup& group, float endAlpha, float duration) {
    return Guarded<float>(
        group, endAlpha, duration, [](CanvasGroup& g) { return g.alpha(); },
        [](CanvasGroup& g, float v) { g.SetAlpha(v); });
}

Tween DoFade(Graphic& graphic, float endAlpha, float duration) {
    return Guarded<float>(
        graphic, endAlpha, duration, [](Graphic& g) { return g.alpha(); },
        [](Graphic& g, float v) { g.SetAlpha(v); });
}

Tween DoColor(Graphic& graphic, Color end, float duration) {
    return Guarded<Color>(
        graphic, end, duration, [](Graphic& g) { return g.color(); },
        [](Graphic& g, Color v) { g.SetColor(v); });
}

Tween DoFillAmount(Image& image, float end, float duration) {
    return Guarded<float>(
        image, end, duration, [](Image& i) { return i.fillAmount(); },
        [](Image& i, float v) { i.SetFillAmount(v); });
}

Tween DoAnchorPos(UIRect& rect, glm::vec2 end, float duration) {
    return Guarded<glm::vec2>(
        rect, end, duration, [](UIRect& r) { return r.anchoredPosition(); },
        [](UIRect& r, glm::vec2 v) { r.SetAnchoredPosition(v); });
}

// With anchors apart, the end value is added to the anchored span: -20 across a 300-wide parent
// gives 280.
Tween DoSizeDelta(UIRect& rect, glm::vec2 end, float duration) {
    return Guarded<glm::vec2>(
        rect, end, duration, [](UIRect& r) { return r.sizeDelta(); },
        [](UIRect& r, glm::vec2 v) { r.SetSizeDelta(v); });
}

Tween DoNormalizedPos(ScrollView& scroll, glm::vec2 end, float duration) {
    return Guarded<glm::vec2>(
        scroll, end, duration, [](ScrollView& s) { return s.normalizedPosition(); },
        [](ScrollView& s, glm::vec2 v) { s.SetNormalizedPosition(v); });
}

}  // namespace tw
