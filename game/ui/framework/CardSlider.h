// A strip of cards that slides with a drag and snaps so that one card sits in the
// enlarged focus slot. The strip's scroll content position is the "pointer"; each slot
// has a pointer value, with wider gaps around the focus slot.
#pragma once

#include "ui/framework/CardHolder.h"
#include "ui/framework/DragListener.h"

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

#include <glm/glm.hpp>

#include <limits>
#include <vector>

namespace tw {
class ScrollView;
class UIRect;
}  // namespace tw

namespace Orvel::CardSlider {

class CardSlider : public tw::Component {
public:
    static constexpr int _defaultIndex = std::numeric_limits<int>::min();
    // The snap waits this long (game time) after a release, and takes as long to move.
    static constexpr float kSnapDelay = 0.15f;

    std::vector<tw::UIRect*> RuntimeSetup(int numberCard);
    void AfterRuntimeSetup();
    float GetCardSize() const;

    void OnScrollValueChanged(glm::vec2 normalizedPosition);
    void OnBeginDrag(tw::PointerEventData& e);
    void OnEndDrag(tw::PointerEventData& e);
    void OnCardBtnPressed(int iCard);
    // Starts the snap; _defaultIndex snaps to the nearest slot after a short wait.
    void IEClamp(int forceIndex);
    void StopClamp() { _clamp = Clamp{}; }
    bool isClamping() const { return _clamp.phase != Clamp::Phase::None; }

    int PointerToIndex(float pointer) const;
    float IndexToPointer(int index) const;
    float GetCurrentPointer() const;

    float viewSize() const { return _viewSize; }
    float cardSize() const { return _cardSize; }
    int focusIndex() const { return _focusIndex; }
    const std::vector<float>& cardsInOut() const { return _cardsInOut; }
    const std::vector<tw::UIRect*>& cards() const { return _cards; }

    // Per card: 1 inside the strip, 0 outside, linear in between.
    tw::UIEvent<const std::vector<float>&> onScrollValueChanged;
    // The card now being snapped to the focus slot.
    tw::UIEvent<int> onScrollClamping;

    void Update() override;
    void Serialize(tw::Archive& ar) override;

private:
    struct Clamp {
        enum class Phase { None, Waiting, Moving };
        Phase phase = Phase::None;
        int forceIndex = _defaultIndex;
        double waitUntil = 0.0;
        glm::vec2 target{0.f};
        float speed = 0.f;
    };
    bool Horizontal() const { return _slideDirection == SlideDirection::Horizontal; }
    void SetPointer(glm::vec2& position, float pointer) const;
    void StartMoving(int forceIndex);

    tw::ScrollView* _scrollRect = nullptr;
    DragListener* _dragListener = nullptr;
    CardHolder* _cardHolder = nullptr;
    SlideDirection _slideDirection = SlideDirection::Horizontal;
    tw::UIRect* _cardSample = nullptr;
    int _numberCardInView = 4;
    float _normalDistance = 50.f;
    bool _hasFocus = true;
    int _focusIndex = 1;
    float _bigDistance = 100.f;

    int _numberCard = 0;
    std::vector<tw::UIRect*> _cards;
    tw::UIRect* _scrollView = nullptr;
    tw::UIRect* _content = nullptr;
    float _viewSize = 0.f;
    float _cardSize = 0.f;
    float _pointerFocusBefore = 0.f;
    float _pointerFocusAfter = 0.f;
    int _focusIndexBefore = 0;
    int _focusIndexAfter = 2;
    float _dCardNormal = 0.f;
    float _dCardBig = 0.f;
    std::vector<float> _cardsInOut;
    float _cardSize_1 = 0.f;
    Clamp _clamp;
};

}  // namespace Orvel::CardSlider
