/*
 * Turns a pointer, a distance along the slide axis, into a parent, a position and a scale for one
 * card. Setup must run first: it fixes the axis, the card size and the two pointers that bound the
 * strip, and returns the cards that its caller then hands to PlaceCard. PlaceCard keeps no record
 * of a card and works from the pointer alone, so a card crosses between the centre and a stack
 * simply by being placed again.
 */
#include "ui/framework/CardHolder.h"

#include "engine/core/Archive.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UIRect.h"

#include <fmt/format.h>

#include <algorithm>

namespace Orvel::CardSlider {

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.f, 1.f);
}

void DestroyChildren(tw::UIRect* rect, const tw::GameObject* keep = nullptr) {
    if (!rect) return;
    std::vector<tw::GameObject*> children;
    for (tw::Transform* child : rect->transform().children())
        if (&child->gameObject() != keep) children.push_back(&child->gameObject());
    for (tw::GameObject* child : children) tw::GameObject::Destroy(child);
}

}  // namespace

void CardHolder::Serialize(tw::Archive& ar) {
    ar.Field("_left", _left);
    ar.Field("_center", _center);
    ar.Field("_right", _right);
    ar.Field("_nPadCard", _nPadCard);
    ar.Field("_padSize", _padSize);
    ar.Field("_padScale", _padScale);
}

std::vector<tw::UIRect*> CardHolder::Setup(SlideDirection direction, tw::UIRect* cardSample,
                                           int numberCard, float viewSize, float cardSize) {
    _slideDirection = direction;
    _cardSize = cardSize;
    _pointerStart = 0.f;
    // A pointer marks where a card begins, so the last one that keeps the whole card in view is
    // one card short of the end: 650 - 100 gives 550.
    _pointerEnd = viewSize - cardSize;
    const tw::GameObject* sample = cardSample ? &cardSample->gameObject() : nullptr;
    // The sample may live under one of the stacks: it is kept, only its copies go.
    DestroyChildren(_left, sample);
    DestroyChildren(_center, sample);
    DestroyChildren(_right, sample);
    std::vector<tw::UIRect*> cards;
    if (!cardSample || !_center) return cards;
    for (int i = 0; i < numberCard; ++i) {
        tw::GameObject* copy = tw::Instantiate(cardSample->gameObject(), &_center->transform());
        copy->transform().SetParent(&_center->transform(), false);
        // Setup leaves the sample switched off, so copies made by a later Setup could otherwise
        // start inactive.
        copy->SetActive(true);
        copy->SetName(fmt::format("{0}-{1}", cardSample->gameObject().name(), i));
        cards.push_back(copy->GetComponent<tw::UIRect>());
    }
    cardSample->gameObject().SetActive(false);
    return cards;
}

void CardHolder::SetAxis(tw::UIRect* card, float value) const {
    glm::vec2 p = card->anchoredPosition();
    if (_slideDirection == SlideDirection::Horizontal)
        p.x = value;
    else
        p.y = value;
    card->SetAnchoredPosition(p);
}

void CardHolder::PlaceCard(tw::UIRect* card, float pointer) {
    if (!card) return;
    // Past the strip's edge a card shrinks over the distance b, then stays put. With the default
    // pads and a card size of 100, b is 200 and smallest is 0.8. When b is 0 neither sliding
    // branch is entered, so nothing divides by it.
    const float b = _cardSize * static_cast<float>(_nPadCard);
    const float smallest = 1.f - _padScale * static_cast<float>(_nPadCard);
    float position = pointer;
    float scale = 1.f;
    if (pointer >= _pointerStart && pointer <= _pointerEnd) {
        if (_center) card->transform().SetParent(&_center->transform(), false);
    } else if (pointer < _pointerStart) {
        if (_left) {
            card->transform().SetParent(&_left->transform(), false);
            card->transform().SetAsLastSibling();
        }
        // With those numbers a pointer of -100 gives c = -20 and u = 0.5, so the card sits at -10
        // with scale 0.9.
        const float c = _pointerStart - b * _padSize;
        if (pointer > _pointerStart - b) {
            const float u = Clamp01((_pointerStart - pointer) / b);
            position = _pointerStart + (c - _pointerStart) * u;
            scale = 1.f - u * _padScale * static_cast<float>(_nPadCard);
        } else {
            position = c;
            scale = smallest;
        }
    } else {
        if (_right) {
            card->transform().SetParent(&_right->transform(), false);
            // When cards are placed in rising order, this reverses them while the left stack keeps
            // their order, so in both stacks the card nearest the strip is the last sibling.
            card->transform().SetSiblingIndex(0);
        }
        // The extra pad keeps the far edge of a shrunken card in line: cards shrink
        // towards their near edge.
        const float c = _pointerEnd + b * (_padSize + _padScale);
        if (pointer < _pointerEnd + b) {
            const float u = Clamp01((pointer - _pointerEnd) / b);
            position = _pointerEnd + (c - _pointerEnd) * u;
            scale = 1.f - u * _padScale * static_cast<float>(_nPadCard);
        } else {
            position = c;
            scale = smallest;
        }
    }
    SetAxis(card, position);
    card->transform().SetLocalScale(glm::vec3(scale));
}

}  // namespace Orvel::CardSlider

TW_COMPONENT_NAMED(Orvel::CardSlider::CardHolder, "CardHolder")
