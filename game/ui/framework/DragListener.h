// Relays the begin and end of drags on a card slider's strip to the slider.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace Orvel::CardSlider {

class CardSlider;

class DragListener : public tw::Component, public tw::IBeginDragHandler, public tw::IEndDragHandler {
public:
    // Fresh events each time: the listeners of an earlier set-up are dropped.
    void Setup(CardSlider* cardSlider);

    void OnBeginDrag(tw::PointerEventData& e) override { onBeginDrag.Invoke(e); }
    void OnEndDrag(tw::PointerEventData& e) override { onEndDrag.Invoke(e); }

    tw::UIEvent<tw::PointerEventData&> onBeginDrag;
    tw::UIEvent<tw::PointerEventData&> onEndDrag;

    void Serialize(tw::Archive&) override {}

private:
    CardSlider* _cardSlider = nullptr;
};

}  // namespace Orvel::CardSlider
