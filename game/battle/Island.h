// The island root of an island scene: camera settings, sea and (as the battle grows)
// areas, houses and waves. The battlefield finds it and prepares it for each battle.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <string>

class IslandMetadata;
namespace tw {
class Archive;
class GameObject;
}  // namespace tw

// Camera centre (only x and z are used) and island radius in world units.
class CameraAdjust {
public:
    const glm::vec3& center() const { return _center; }
    float islandRadius() const { return _islandRadius; }
    void Set(glm::vec3 center, float islandRadius) {
        _center = center;
        _islandRadius = islandRadius;
    }
    void Serialize(tw::Archive& ar);

private:
    glm::vec3 _center{0.f, 20.f, 0.f};
    float _islandRadius = 15.f;
};

class Island : public tw::Component {
public:
    void PrepareBattle(IslandMetadata* metaData);
    // Ends the areas' running animations.
    void ClearBattle();

    const CameraAdjust& cameraAdjust() const { return _cameraAdjust; }
    CameraAdjust& cameraAdjust() { return _cameraAdjust; }
    tw::GameObject* Sea() const { return sea; }
    // Height of the sea surface.
    float SeaLevel() const;
    IslandMetadata* metaData() const { return _metaData; }
    // The metadata's identifier, "" before the first battle.
    std::string ID() const;

    void Serialize(tw::Archive& ar) override;

private:
    std::string _name = "IslandName";
    CameraAdjust _cameraAdjust;
    tw::GameObject* sea = nullptr;
    IslandMetadata* _metaData = nullptr;
};
