// Tween shortcuts for UI elements: fades, colours, fill amounts, positions, sizes and
// scroll positions. Each tween's target is the component, so Tweens::Kill(&component)
// stops it. A tween whose element was destroyed while it ran does nothing more (it
// checks the element's UIRect each step), so screens may close mid-animation.
#pragma once

#include "engine/base/Color.h"
#include "engine/tween/Tween.h"

#include <glm/glm.hpp>

namespace tw {

class CanvasGroup;
class Graphic;
class Image;
class ScrollView;
class UIRect;

Tween DoFade(CanvasGroup& group, float endAlpha, float duration);
Tween DoFade(Graphic& graphic, float endAlpha, float duration);
Tween DoColor(Graphic& graphic, Color end, float duration);
Tween DoFillAmount(Image& image, float end, float duration);
Tween DoAnchorPos(UIRect& rect, glm::vec2 end, float duration);
Tween DoSizeDelta(UIRect& rect, glm::vec2 end, float duration);
Tween DoNormalizedPos(ScrollView& scroll, glm::vec2 end, float duration);

}  // namespace tw
