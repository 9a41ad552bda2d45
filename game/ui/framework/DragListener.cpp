/*
 * Setup swaps in empty events, so a slider must call it before adding its own listeners.
 */
#include "ui/framework/DragListener.h"

#include "engine/core/ComponentRegistry.h"

namespace Orvel::CardSlider {

void DragListener::Setup(CardSlider* cardSlider) {
    _cardSlider = cardSlider;
    onBeginDrag = {};
    onEndDrag = {};
}

}  // namespace Orvel::CardSlider

TW_COMPONENT_NAMED(Orvel::CardSlider::DragListener, "DragListener")
