// What a UI element draws and how it takes part in pointer raycasts.
//   Graphic     base of Image and Text: colour, raycast target flag, mesh building
//   CanvasGroup alpha for a whole subtree, and switches for interaction and raycasts
//   RectMask    clips the drawing and the raycasts of its children to its rectangle
#pragma once

#include "engine/base/Color.h"
#include "engine/core/Component.h"
#include "engine/ui/Box2.h"

#include <glm/glm.hpp>

#include <memory>

namespace tw {

class Texture;
class UIDrawList;
class UIMesh;
class UIRect;

class Graphic : public Component {
public:
    void Serialize(Archive& ar) override;

    // Written in data files as [r, g, b, a], 0 to 1.
    Color color() const { return Color(color_); }
    void SetColor(const Color& c) { color_ = c.ToVec4(); }
    float alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }
    // Drawn in grey, for controls that cannot be used right now.
    bool grayscale() const { return grayscale_; }
    void SetGrayscale(bool on) { grayscale_ = on; }
    // Whether pointer raycasts can hit this element.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    UIRect* rectTransform() const;
    // True when the point (canvas units) hits this element, whose rectangle in canvas
    // units is given (default: inside the rectangle).
    virtual bool Raycast(glm::vec2 canvasPoint, const Box2& canvasRect) const;

    // Appends the element's triangles in canvas units, colour multiplied by alpha
    // (the CanvasGroup alpha above it).
    virtual void BuildMesh(UIDrawList& list, float alpha) = 0;

protected:
    // Serialised by subclasses after their own fields are read, so "color" sits first.
    glm::vec4 color_{1.f};
    bool grayscale_ = false;
    bool raycastTarget_ = true;
};

class CanvasGroup : public Component {
public:
    void Serialize(Archive& ar) override;

    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a < 0.f ? 0.f : (a > 1.f ? 1.f : a); }
    // Buttons below an uninteractable group ignore the pointer.
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    // Elements below a group that does not block raycasts are never hit.
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

    // Product of the alphas of every enabled group from the object up to the root.
    static float EffectiveAlpha(const GameObject& go);
    // False when an enabled group on the object or above it is not interactable.
    static bool EffectiveInteractable(const GameObject& go);

private:
    float alpha_ = 1.f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

class RectMask : public Component {
public:
    void Serialize(Archive&) override {}
};

}  // namespace tw
