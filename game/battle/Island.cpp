#include "battle/Island.h"

#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/IslandMetadata.h"
#include "config/WavesConfig.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"

void CameraAdjust::Serialize(tw::Archive& ar) {
    ar.Field("_center", _center);
    ar.Field("_islandRadius", _islandRadius);
}

void Island::Serialize(tw::Archive& ar) {
    ar.Field("_name", _name);
    ar.Field("_cameraAdjust", _cameraAdjust);
    ar.Field("_weatherConfig", _weatherConfig);
    ar.Field("startAreas", startAreas);
    ar.Field("gatherAreas", gatherAreas);
    ar.Field("houses", houses);
    ar.Field("sea", sea);
    ar.Field("wavesConfig", wavesConfig);
}

void Island::SetContent(std::vector<GatherArea*> areas, std::vector<GatherArea*> starts,
                        std::vector<House*> allHouses, tw::GameObject* seaObject,
                        ::WavesConfig* waves) {
    gatherAreas = std::move(areas);
    startAreas = std::move(starts);
    houses = std::move(allHouses);
    sea = seaObject;
    wavesConfig = waves;
}

void Island::PrepareBattle(IslandMetadata* metaData) {
    _metaData = metaData;
    aliveHouses = houses;
    for (GatherArea* area : gatherAreas) area->PreprareBattle(this);
    for (House* house : houses) house->PrepareBattle(this);
}

void Island::RequestShowGatherArea(bool isShow) {
    for (GatherArea* area : gatherAreas) area->SetVisible(isShow);
}
void Island::RequestShowGatherArea(const std::vector<GatherArea*>&) {}
void Island::RequestShowHouseTappableEffect(const std::vector<House*>&) {}
std::vector<House*> Island::GetAllFreeHouses() const { return {}; }
GatherArea* Island::GetNearestFreeArea(glm::vec3, const std::vector<GatherArea*>*) const {
    return nullptr;
}
House* Island::GetNearestFreeHouse(glm::vec3) const { return nullptr; }
House* Island::GetRandomAliveHouse() const { return nullptr; }
void Island::OnAHouseDestroyed(House*) {}
Island::RemainReward Island::CalculateRemainReward() const { return {}; }
void Island::ClearBattle() {}

float Island::SeaLevel() const {
    return sea ? sea->transform().position().y : 0.f;
}

std::string Island::ID() const {
    return _metaData ? _metaData->IslandId() : std::string();
}

TW_COMPONENT(Island)
