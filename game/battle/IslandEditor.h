// An authoring aid placed in island scenes: it removes its own object as soon as the scene
// runs, so nothing of it reaches a battle.
#pragma once

#include "engine/core/Component.h"

class IslandEditor : public tw::Component {
public:
    void Awake() override;
};
