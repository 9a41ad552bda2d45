/*
 * Keeps the shared list of enabled canvases and converts between screen pixels and canvas units.
 * Both conversions use scaleFactor, which asks an enabled CanvasScaler on the same object and
 * otherwise yields 1. Enabling a canvas puts it in the list; disabling or destroying it takes it
 * out.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/UIRect.h"

#include <algorithm>
#include <cmath>

namespace tw {

TW_COMPONENT(Canvas)
TW_COMPONENT(CanvasScaler)
TW_COMPONENT(GraphicRaycaster)

void Canvas::Serialize(Archive& ar) {
    ar.Field("sortingOrder", sortingOrder_);
}

namespace {
// Never destroyed: components may outlive static destruction (the world is torn down at exit).
std::vector<Canvas*>& Registry() {
    static auto* all = new std::vector<Canvas*>();
    return *all;
}
}  // namespace

const std::vector<Canvas*>& Canvas::All() {
    return Registry();
}

void Canvas::OnEnable() {
    auto& all = Registry();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void Canvas::OnDisable() {
    std::erase(Registry(), this);
}

Canvas::~Canvas() {
    // Keeps a dangling pointer out of the list; erasing does nothing if OnDisable already removed
    // the entry.
    std::erase(Registry(), this);
}

void Canvas::Awake() {
    if (!GetComponent<UIRect>()) gameObject().AddComponent<UIRect>();
}

float Canvas::scaleFactor() const {
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->ScaleFactorFor(screenSize());
    return 1.f;
}

glm::vec2 Canvas::screenSize() const {
    // At least one pixel each way, so a zero-sized screen does not reach the logarithms in
    // ScaleFactorFor.
    return {float(std::max(Screen::width(), 1)), float(std::max(Screen::height(), 1))};
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 p) const {
    glm::vec2 s = screenSize();
    // On a screen 1080 pixels high at scale 2, pixel (200, 80) flips to (200, 1000) and becomes
    // canvas point (100, 500).
    return glm::vec2(p.x, s.y - p.y) / scaleFactor();
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 p) const {
    glm::vec2 px = p * scaleFactor();
    return {px.x, screenSize().y - px.y};
}

bool Canvas::receivesPointerEvents() const {
    auto* r = GetComponent<GraphicRaycaster>();
    return !r || r->enabled();
}

void CanvasScaler::Serialize(Archive& ar) {
    ar.Field("uiScaleMode", mode_);
    ar.Field("referenceResolution", referenceResolution_);
    ar.Field("matchWidthOrHeight", match_, 0.f, 1.f);
    ar.Field("scaleFactor", constantScale_);
}

float CanvasScaler::ScaleFactorFor(glm::vec2 screen) const {
    float f = constantScale_;
    if (mode_ == UIScaleMode::ScaleWithScreenSize && referenceResolution_.x > 0.f &&
        referenceResolution_.y > 0.f) {
        // Blending in log space keeps a 2x wider and 2x shorter screen at scale 1 for
        // match 0.5, which a linear blend would not.
        float lw = std::log2(screen.x / referenceResolution_.x);
        float lh = std::log2(screen.y / referenceResolution_.y);
        // With reference 1920x1080 and a 3840x1080 screen, lw is 1 and lh is 0, so match 0.5 gives
        // 2^0.5, about 1.41.
        f = std::exp2(lw + (lh - lw) * match_);
    }
    // Canvas divides by this factor, so it must stay above zero; a NaN also fails the comparison
    // and becomes 1e-4.
    return f > 1e-4f ? f : 1e-4f;
}

}  // namespace tw
