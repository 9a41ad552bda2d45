// Lets the island sea's pattern drift slowly, on real time: with the battle slowed to a
// tenth while a team is selected, the water still moves and the world does not look frozen.
// The mesh's material becomes its own copy, so only this sea scrolls.
#pragma once

#include "engine/core/Component.h"

#include <glm/vec2.hpp>

class SeaDrift : public tw::Component {
public:
    void Start() override;
    void Update() override;

    glm::vec2 offset() const { return _offset; }

    // One frame of drift; each component wraps into (-1, 1), where a tiling texture repeats.
    static glm::vec2 NextOffset(glm::vec2 offset, float realDeltaTime, glm::vec2 speed);

    void Serialize(tw::Archive& ar) override;

private:
    glm::vec2 _speed{0.006f, -0.012f};
    glm::vec2 _offset{0.f};
};
