/*
 * Layout measures the row in a first pass and positions it in a second, since the starting point
 * depends on the total width. It runs on every LateUpdate, so children added, hidden or rescaled
 * are picked up without a call.
 */
#include "ui/framework/HorizontalRow.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIRect.h"

#include <vector>

void HorizontalRow::Serialize(tw::Archive& ar) {
    ar.Field("spacing", _spacing);
}

void HorizontalRow::Layout() {
    tw::UIRect* self = gameObject().GetComponent<tw::UIRect>();
    if (!self) return;
    std::vector<tw::UIRect*> items;
    float total = 0.f;
    for (tw::Transform* child : transform().children()) {
        tw::GameObject& go = child->gameObject();
        tw::UIRect* r = go.activeSelf() ? go.GetComponent<tw::UIRect>() : nullptr;
        if (!r) continue;
        if (!items.empty()) total += _spacing;
        total += r->sizeDelta().x * child->localScale().x;
        items.push_back(r);
    }
    const tw::Box2 box = self->rect();
    // In a row 300 wide, three items of 80 with spacing 10 total 260, so they start at 20, 110 and
    // 200. A total wider than the row makes x negative, and the items stick out equally on both
    // sides.
    float x = ((box.max.x - box.min.x) - total) * 0.5f;
    for (tw::UIRect* r : items) {
        // Each item hangs from the row's left edge, middle height.
        r->SetAnchors({0.f, 0.5f}, {0.f, 0.5f});
        r->SetPivot({0.f, 0.5f});
        r->SetAnchoredPosition({x, 0.f});
        x += r->sizeDelta().x * r->transform().localScale().x + _spacing;
    }
}

TW_COMPONENT(HorizontalRow)
