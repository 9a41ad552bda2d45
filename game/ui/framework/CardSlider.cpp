/*
 * Maps the content position to slots, places every card from it, and moves the content to a slot
 * after a drag or a card press. RuntimeSetup derives the slot geometry, hooks up the events and
 * makes the cards; AfterRuntimeSetup then places them for the first time. From there both
 * scrolling and snapping go through OnScrollValueChanged, which hands each card's pointer to the
 * card holder and reports how visible each card is. A snap is a small state machine in _clamp,
 * started by IEClamp, advanced by Update and cancelled when a drag begins.
 */
#include "ui/framework/CardSlider.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIRect.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Orvel::CardSlider {

void CardSlider::Serialize(tw::Archive& ar) {
    ar.Field("_scrollRect", _scrollRect);
    ar.Field("_dragListener", _dragListener);
    ar.Field("_cardHolder", _cardHolder);
    ar.Field("_slideDirection", _slideDirection);
    ar.Field("_cardSample", _cardSample);
    ar.Field("_numberCardInView", _numberCardInView);
    ar.Field("_normalDistance", _normalDistance);
    ar.Field("_hasFocus", _hasFocus);
    ar.Field("_focusIndex", _focusIndex);
    ar.Field("_bigDistance", _bigDistance);
}

float CardSlider::GetCardSize() const {
    if (!_cardSample) return 0.f;
    const tw::Box2 r = _cardSample->rect();
    switch (_slideDirection) {
        case SlideDirection::Horizontal:
            return r.max.x - r.min.x;
        case SlideDirection::Vertical:
            return r.max.y - r.min.y;
    }
    throw std::logic_error("card slider: slide direction not implemented");
}

std::vector<tw::UIRect*> CardSlider::RuntimeSetup(int numberCard) {
    // Without a focus slot the big gap equals the normal one, so the formulas below give evenly
    // spaced slots and need no second version.
    if (!_hasFocus) {
        _focusIndex = 1;
        _bigDistance = _normalDistance;
    }
    _numberCard = std::max(0, numberCard);
    _clamp = Clamp{};
    _scrollView = _scrollRect ? _scrollRect->gameObject().GetComponent<tw::UIRect>() : nullptr;
    _content = _scrollRect ? _scrollRect->content() : nullptr;
    if (_scrollRect) _scrollRect->SetMovementType(tw::MovementType::Unrestricted);
    // This replaces the listener's events, so it has to come before the AddListener calls further
    // down, which would otherwise be lost.
    if (_dragListener) _dragListener->Setup(this);

    const bool axesMatch = _scrollRect && (Horizontal() ? (_scrollRect->horizontal() && !_scrollRect->vertical())
                                                        : (!_scrollRect->horizontal() && _scrollRect->vertical()));
    if (!axesMatch) tw::LogError("Setting for ScrollRect fail!");

    _cardSize = GetCardSize();
    // The cards in view have one gap fewer than their number: two big ones around the focus and
    // the rest normal. Four cards of 100 with gaps of 100 and 50 give 400 + 200 + 50 = 650.
    _viewSize = _cardSize * static_cast<float>(_numberCardInView) + 2.f * _bigDistance +
                _normalDistance * static_cast<float>(_numberCardInView - 3);
    const int axis = Horizontal() ? 0 : 1;
    if (_scrollView) _scrollView->SetSizeWithCurrentAnchors(axis, _viewSize);
    if (_content) _content->SetSizeWithCurrentAnchors(axis, _viewSize);

    _cardsInOut.assign(static_cast<size_t>(_numberCard), 0.f);
    _cardSize_1 = _cardSize != 0.f ? 1.f / _cardSize : 0.f;
    _focusIndexBefore = _focusIndex - 1;
    _focusIndexAfter = _focusIndex + 1;
    _dCardNormal = _cardSize + _normalDistance;
    _dCardBig = _cardSize + _bigDistance;
    // With those sizes and focus index 1, the normal step is 150 and the big step 200, so slots 0
    // to 3 lie at 0, 200, 400 and 550.
    _pointerFocusBefore = _dCardNormal * static_cast<float>(_focusIndex - 1);
    _pointerFocusAfter = _pointerFocusBefore + 2.f * _dCardBig;

    if (_scrollRect) {
        _scrollRect->onValueChanged.RemoveAllListeners();
        _scrollRect->onValueChanged.AddListener([this](glm::vec2 p) { OnScrollValueChanged(p); });
    }
    if (_dragListener) {
        _dragListener->onBeginDrag.AddListener([this](tw::PointerEventData& e) { OnBeginDrag(e); });
        _dragListener->onEndDrag.AddListener([this](tw::PointerEventData& e) { OnEndDrag(e); });
    }

    _cards = _cardHolder ? _cardHolder->Setup(_slideDirection, _cardSample, _numberCard, _viewSize, _cardSize)
                         : std::vector<tw::UIRect*>{};
    for (size_t i = 0; i < _cards.size(); ++i) {
        tw::Button* button = _cards[i] ? _cards[i]->gameObject().GetComponent<tw::Button>() : nullptr;
        if (!button) {
            // A card without a button stays in _cards and is still placed; it just cannot be
            // pressed.
            tw::LogError("Card setup fail!");
            continue;
        }
        button->onClick.RemoveAllListeners();
        const int index = static_cast<int>(i);
        button->onClick.AddListener([this, index] { OnCardBtnPressed(index); });
    }
    return _cards;
}

// Call this once the caller has filled the cards and added its listeners, so that they receive the
// first values.
void CardSlider::AfterRuntimeSetup() {
    OnScrollValueChanged(_content ? _content->anchoredPosition() : glm::vec2(0.f));
}

// Index 0 need not be the lowest: slots run on at the normal step on both sides, so with the
// numbers above slot -2 lies at -300.
float CardSlider::IndexToPointer(int i) const {
    if (i < _focusIndexBefore)
        return _pointerFocusBefore - _dCardNormal * static_cast<float>(_focusIndexBefore - i);
    if (i > _focusIndexAfter)
        return _pointerFocusAfter + _dCardNormal * static_cast<float>(i - _focusIndexAfter);
    return _pointerFocusBefore + _dCardBig * static_cast<float>(i - _focusIndexBefore);
}

// The inverse of IndexToPointer, rounded down to the slot at or below p. Below the focus area the
// distance is measured downwards, so ceil does the rounding: p = -100 gives 0 - ceil(100 / 150) =
// -1, and p = 300 gives slot 1.
int CardSlider::PointerToIndex(float p) const {
    if (p >= _pointerFocusBefore && p <= _pointerFocusAfter)
        return _focusIndexBefore + static_cast<int>(std::floor((p - _pointerFocusBefore) / _dCardBig));
    if (p < _pointerFocusBefore)
        return _focusIndexBefore - static_cast<int>(std::ceil((_pointerFocusBefore - p) / _dCardNormal));
    return _focusIndexAfter + static_cast<int>(std::floor((p - _pointerFocusAfter) / _dCardNormal));
}

float CardSlider::GetCurrentPointer() const {
    if (!_content) return 0.f;
    const glm::vec2 p = _content->anchoredPosition();
    return Horizontal() ? p.x : p.y;
}

void CardSlider::SetPointer(glm::vec2& position, float pointer) const {
    if (Horizontal())
        position.x = pointer;
    else
        position.y = pointer;
}

// The argument is ignored and the content position read instead. Card i travels from slot k + i to
// the next by the same fraction t, so gaps widen and narrow as cards pass the focus. At p = 50, k
// is 0 and t is 0.25: card 1 goes to 250 and card 2 to 437.5.
void CardSlider::OnScrollValueChanged(glm::vec2) {
    const float p = GetCurrentPointer();
    const int k = PointerToIndex(p);
    const float span = IndexToPointer(k + 1) - IndexToPointer(k);
    const float t = span != 0.f ? std::clamp((p - IndexToPointer(k)) / span, 0.f, 1.f) : 0.f;
    for (size_t n = 0; n < _cards.size(); ++n) {
        const int i = static_cast<int>(n);
        const float from = IndexToPointer(k + i);
        const float pointer = from + t * (IndexToPointer(k + i + 1) - from);
        if (_cardHolder) _cardHolder->PlaceCard(_cards[n], pointer);
        float inOut;
        // The share of the card's length within the view: with a card of 100 and a view of 650, a
        // pointer of -25 gives 0.75 and one of 600 gives 0.5.
        if (pointer >= 0.f && pointer <= _viewSize - _cardSize)
            inOut = 1.f;
        else if (pointer < -_cardSize || pointer > _viewSize)
            inOut = 0.f;
        else if (pointer < 0.f)
            inOut = (pointer + _cardSize) * _cardSize_1;
        else
            inOut = (_viewSize - pointer) * _cardSize_1;
        if (n < _cardsInOut.size()) _cardsInOut[n] = inOut;
    }
    onScrollValueChanged.Invoke(_cardsInOut);
}

void CardSlider::OnBeginDrag(tw::PointerEventData&) {
    StopClamp();
}

void CardSlider::OnEndDrag(tw::PointerEventData&) {
    IEClamp(_defaultIndex);
}

void CardSlider::OnCardBtnPressed(int iCard) {
    // Card i sits in slot k + i, so the content must go to slot focus - i to bring it into focus:
    // card 3 with focus 1 needs slot -2.
    if (_hasFocus) IEClamp(_focusIndex - iCard);
}

void CardSlider::IEClamp(int forceIndex) {
    // Starting afresh drops any snap still waiting or moving. A forced index moves at once, while
    // the default one waits and picks its slot only when the wait is over.
    _clamp = Clamp{};
    _clamp.forceIndex = forceIndex;
    if (forceIndex == _defaultIndex) {
        _clamp.phase = Clamp::Phase::Waiting;
        _clamp.waitUntil = tw::Time::time() + kSnapDelay;
        return;
    }
    StartMoving(forceIndex);
}

void CardSlider::StartMoving(int forceIndex) {
    int k;
    if (forceIndex == _defaultIndex) {
        const float p = GetCurrentPointer();
        k = PointerToIndex(p);
        // The nearest slot; a tie goes up.
        if (p - IndexToPointer(k) >= IndexToPointer(k + 1) - p) ++k;
        // The limits keep a real card in the focus slot: with five cards and focus 1, k runs from
        // -3 (card 4) to 1 (card 0). Without focus they keep the view filled: six cards with four
        // in view allow -2 to 0, and fewer cards than fit stay at 0.
        if (_hasFocus)
            k = std::clamp(k, _focusIndex - _numberCard + 1, _focusIndex);
        else if (_numberCard < _numberCardInView)
            k = 0;
        else
            k = std::clamp(k, _numberCardInView - _numberCard, 0);
    } else {
        k = forceIndex;
    }
    glm::vec2 target = _content ? _content->anchoredPosition() : glm::vec2(0.f);
    SetPointer(target, IndexToPointer(k));
    // Leftover scroll velocity would keep pushing the content while the snap moves it.
    if (_scrollRect && _scrollRect->velocity() != glm::vec2(0.f)) _scrollRect->StopMovement();
    _clamp.phase = Clamp::Phase::Moving;
    _clamp.target = target;
    // The speed is fixed here from the distance left, so 60 units over 0.15 seconds gives 400 per
    // second.
    _clamp.speed = std::abs(IndexToPointer(k) - GetCurrentPointer()) / kSnapDelay;
    // Raised as the move starts, not when it arrives.
    onScrollClamping.Invoke(_focusIndex - k);
}

void CardSlider::Update() {
    if (_clamp.phase == Clamp::Phase::Waiting) {
        if (tw::Time::time() < _clamp.waitUntil) return;
        // This sets the phase to Moving, so the first step is taken in the same frame.
        StartMoving(_clamp.forceIndex);
    }
    if (_clamp.phase != Clamp::Phase::Moving || !_content) return;
    const glm::vec2 now = _content->anchoredPosition();
    const glm::vec2 to = _clamp.target - now;
    const float distance = glm::length(to);
    if (distance <= 1e-5f) {
        _clamp = Clamp{};
        return;
    }
    const float step = _clamp.speed * tw::Time::deltaTime();
    // A step that would reach or pass the target lands exactly on it, so the content never
    // overshoots. The early return above also keeps the division away from a zero distance.
    const glm::vec2 next = step >= distance ? _clamp.target : now + to / distance * step;
    _content->SetAnchoredPosition(next);
    // The strip follows the content whether or not the scroll view reports the move.
    OnScrollValueChanged(next);
    if (step >= distance) _clamp = Clamp{};
}

}  // namespace Orvel::CardSlider

TW_COMPONENT_NAMED(Orvel::CardSlider::CardSlider, "CardSlider")
