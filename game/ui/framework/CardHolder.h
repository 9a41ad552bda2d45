// Places the cards of a card slider: inside the strip at their pointer, outside it
// stacked and shrunk on the left or right.
#pragma once

#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/ui/UIEnum.h"

#include <vector>

namespace tw {
class ObjectTemplate;
class UIRect;
}  // namespace tw

namespace Orvel::CardSlider {

enum class SlideDirection : int { Horizontal = 0, Vertical = 1 };

class CardHolder : public tw::Component {
public:
    // Destroys earlier cards and makes numberCard copies of the sample under the centre.
    std::vector<tw::UIRect*> Setup(SlideDirection direction, tw::UIRect* cardSample, int numberCard,
                                   float viewSize, float cardSize);
    void PlaceCard(tw::UIRect* card, float pointer);

    float pointerStart() const { return _pointerStart; }
    float pointerEnd() const { return _pointerEnd; }
    int nPadCard() const { return _nPadCard; }
    float padScale() const { return _padScale; }

    void Serialize(tw::Archive& ar) override;

private:
    void SetAxis(tw::UIRect* card, float value) const;

    tw::UIRect* _left = nullptr;
    tw::UIRect* _center = nullptr;
    tw::UIRect* _right = nullptr;
    int _nPadCard = 2;
    float _padSize = 0.1f;
    float _padScale = 0.1f;
    SlideDirection _slideDirection = SlideDirection::Horizontal;
    float _cardSize = 0.f;
    float _pointerStart = 0.f;
    float _pointerEnd = 0.f;
};

}  // namespace Orvel::CardSlider

TW_UI_ENUM(Orvel::CardSlider::SlideDirection, "SlideDirection", "Horizontal", "Vertical")
