/*
 * Reads and writes the settings of drawn elements, and combines the CanvasGroup components above
 * an object by walking its transform parents on each call, so no cached result can go stale.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UIRect.h"

namespace tw {

TW_COMPONENT(CanvasGroup)
TW_COMPONENT(RectMask)

void Graphic::Serialize(Archive& ar) {
    ar.Field("color", color_);
    ar.Field("raycastTarget", raycastTarget_);
    ar.Field("grayscale", grayscale_);
}

UIRect* Graphic::rectTransform() const {
    return GetComponent<UIRect>();
}

bool Graphic::Raycast(glm::vec2 canvasPoint, const Box2& canvasRect) const {
    return canvasRect.Contains(canvasPoint);
}

void CanvasGroup::Serialize(Archive& ar) {
    ar.Field("alpha", alpha_, 0.f, 1.f);
    ar.Field("interactable", interactable_);
    ar.Field("blocksRaycasts", blocksRaycasts_);
}

float CanvasGroup::EffectiveAlpha(const GameObject& go) {
    float a = 1.f;
    // Groups of 0.5 on the object and 0.5 on its parent give 0.25; a disabled group is skipped and
    // the walk goes on.
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->enabled())
            a *= g->alpha();
    return a;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& go) {
    // One uninteractable group decides; an interactable group below it cannot switch the subtree
    // back on.
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>();
            g && g->enabled() && !g->interactable())
            return false;
    return true;
}

}  // namespace tw
