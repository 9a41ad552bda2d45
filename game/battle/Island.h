// The island root of an island scene: its gather areas, start areas, houses, sea and
// waves, and the camera and weather settings. The battlefield finds it, prepares it for
// each battle and asks it for free houses and areas.
#pragma once

#include "engine/core/Component.h"
#include "presentation/WeatherConfig.h"

#include <glm/glm.hpp>

#include <string>
#include <tuple>
#include <vector>

class GatherArea;
class House;
class IslandMetadata;
class IslandRewardConfig;
class WavesConfig;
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
    void RequestShowGatherArea(bool isShow);
    void RequestShowGatherArea(const std::vector<GatherArea*>& areas);
    void RequestShowHouseTappableEffect(const std::vector<House*>& tapableHouses);
    std::vector<House*> GetAllFreeHouses() const;
    // Null when every area is taken; customAreas null means all the island's areas.
    GatherArea* GetNearestFreeArea(glm::vec3 sourcePoint,
                                   const std::vector<GatherArea*>* customAreas = nullptr) const;
    House* GetNearestFreeHouse(glm::vec3 sourcePoint) const;
    House* GetRandomAliveHouse() const;
    void OnAHouseDestroyed(House* house);
    struct RemainReward {
        int coins = 0;
        int houses = 0;
        const IslandRewardConfig* reward = nullptr;
    };
    RemainReward CalculateRemainReward() const;
    // Ends the areas' running animations.
    void ClearBattle();

    const CameraAdjust& cameraAdjust() const { return _cameraAdjust; }
    CameraAdjust& cameraAdjust() { return _cameraAdjust; }
    const ::WeatherConfig& WeatherConfig() const { return _weatherConfig; }
    const std::vector<GatherArea*>& StartAreas() const { return startAreas; }
    const std::vector<GatherArea*>& GatherAreas() const { return gatherAreas; }
    const std::vector<House*>& Houses() const { return houses; }
    const std::vector<House*>& AliveHouses() const { return aliveHouses; }
    tw::GameObject* Sea() const { return sea; }
    ::WavesConfig* WavesConfig() const { return wavesConfig; }
    // Height of the sea surface.
    float SeaLevel() const;
    bool AllHouseDestroyed() const { return aliveHouses.empty(); }
    IslandMetadata* metaData() const { return _metaData; }
    // The metadata's identifier, "" before the first battle.
    std::string ID() const;
    const std::string& displayName() const { return _name; }

    // For islands built in code (tests, tools).
    void SetContent(std::vector<GatherArea*> areas, std::vector<GatherArea*> starts,
                    std::vector<House*> allHouses, tw::GameObject* seaObject, ::WavesConfig* waves);

    void Serialize(tw::Archive& ar) override;

private:
    std::string _name = "IslandName";
    CameraAdjust _cameraAdjust;
    ::WeatherConfig _weatherConfig;
    std::vector<GatherArea*> startAreas;
    std::vector<GatherArea*> gatherAreas;
    std::vector<House*> houses;
    tw::GameObject* sea = nullptr;
    ::WavesConfig* wavesConfig = nullptr;
    std::vector<House*> aliveHouses;
    IslandMetadata* _metaData = nullptr;
};
