// Lines up the active children of its rectangle from left to right, centred as a row,
// each its own width apart plus the spacing. Lists of cards and icons whose count is
// known only at run time use it.
#pragma once

#include "engine/core/Component.h"

class HorizontalRow : public tw::Component {
public:
    float spacing() const { return _spacing; }
    void Layout();

    void LateUpdate() override { Layout(); }
    void Serialize(tw::Archive& ar) override;

private:
    float _spacing = 10.f;
};
