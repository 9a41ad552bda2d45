// The screen-space canvas at the root of a UI tree, its reference-resolution scaler,
// and the raycaster switch that lets it receive pointer events.
//
// A canvas covers the whole screen. Its size in canvas units is the screen size in
// pixels divided by the scale factor; the CanvasScaler on the same object chooses that
// factor. Canvases draw in sortingOrder (higher on top); inside one canvas, children
// draw in hierarchy order, the last child on top.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UIEnum.h"

#include <glm/glm.hpp>

#include <vector>

namespace tw {

class Canvas : public Component {
public:
    void Serialize(Archive& ar) override;
    // Adds the UIRect a canvas needs when the object has none.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;

    // Enabled canvases on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& All();

    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    // Pixels per canvas unit.
    float scaleFactor() const;
    // Screen size in pixels the canvas covers (Screen's current size).
    glm::vec2 screenSize() const;
    // Canvas size in canvas units.
    glm::vec2 size() const { return screenSize() / scaleFactor(); }
    // Screen pixel (y down from the top) to canvas units (y up from the bottom), and back.
    glm::vec2 ScreenToCanvas(glm::vec2 screenPoint) const;
    glm::vec2 CanvasToScreen(glm::vec2 canvasPoint) const;

    // False when the canvas's GraphicRaycaster is disabled; a canvas without one
    // receives pointer events.
    bool receivesPointerEvents() const;

private:
    int sortingOrder_ = 0;
};

enum class UIScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

class CanvasScaler : public Component {
public:
    void Serialize(Archive& ar) override;

    UIScaleMode uiScaleMode() const { return mode_; }
    void SetUIScaleMode(UIScaleMode mode) { mode_ = mode; }
    glm::vec2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(glm::vec2 r) { referenceResolution_ = r; }
    // 0 matches the width, 1 the height, between them a logarithmic blend.
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m) { match_ = m; }
    // The factor used in ConstantPixelSize mode.
    void SetScaleFactor(float f) { constantScale_ = f; }

    // Pixels per canvas unit for a screen of that size.
    float ScaleFactorFor(glm::vec2 screenSize) const;

private:
    UIScaleMode mode_ = UIScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution_{1920.f, 1080.f};
    float match_ = 0.5f;
    float constantScale_ = 1.f;
};

// Disable it to block every pointer event on its canvas.
class GraphicRaycaster : public Component {
public:
    void Serialize(Archive&) override {}
};

}  // namespace tw

TW_UI_ENUM(tw::UIScaleMode, "UIScaleMode", "ConstantPixelSize", "ScaleWithScreenSize")
