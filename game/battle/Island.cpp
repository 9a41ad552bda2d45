/*
 * Keeps the areas and houses of an island and answers the battle's questions about them: which are
 * free, which is nearest and what is left at the end. PrepareBattle comes before those questions,
 * since it fills aliveHouses from the scene's list. A house that burns down reports to
 * OnAHouseDestroyed and drops out of aliveHouses but stays in houses. Searches and the remaining
 * reward therefore see living houses only, while highlighting reaches the ruined ones too.
 */
#include "battle/Island.h"

#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/IslandMetadata.h"
#include "config/WavesConfig.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "util/OrvelExtensions.h"

#include <limits>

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

// Replaces the scene's lists but not aliveHouses, so PrepareBattle has to follow before houses are
// searched.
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
    aliveHouses.clear();
    // Rebuilt from the full list, so houses lost in an earlier battle return. Nulls are dropped
    // here, which lets the loops over aliveHouses skip that check.
    for (House* house : houses)
        if (house) aliveHouses.push_back(house);
    // Houses find their neighbouring areas from the areas' centres: areas first.
    for (GatherArea* area : gatherAreas)
        if (area) area->PreprareBattle(this);
    for (House* house : aliveHouses) house->PrepareBattle(this);
}

void Island::RequestShowGatherArea(bool isShow) {
    for (GatherArea* area : gatherAreas)
        if (area) area->SetVisible(isShow);
}

// Areas not in the list are hidden, so an empty list hides them all.
void Island::RequestShowGatherArea(const std::vector<GatherArea*>& areas) {
    for (GatherArea* area : gatherAreas)
        if (area) area->SetVisible(OvContains(areas, area));
}

void Island::RequestShowHouseTappableEffect(const std::vector<House*>& tapableHouses) {
    for (House* house : houses)
        if (house) house->SetTapableEffect(OvContains(tapableHouses, house));
}

std::vector<House*> Island::GetAllFreeHouses() const {
    std::vector<House*> free;
    for (House* house : aliveHouses)
        if (house->availableForRecover()) free.push_back(house);
    return free;
}

// Null customAreas means the whole island, while an empty list means no candidates and gives null.
GatherArea* Island::GetNearestFreeArea(glm::vec3 sourcePoint,
                                       const std::vector<GatherArea*>* customAreas) const {
    const std::vector<GatherArea*>& areas = customAreas ? *customAreas : gatherAreas;
    GatherArea* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (GatherArea* area : areas) {
        if (!area || !area->isEmpty()) continue;
        glm::vec3 d = area->center() - sourcePoint;
        // Squared distances keep the same order without a root: an offset of (3, 0, 4) gives 25
        // and beats (0, 0, 6) with 36.
        float distance = glm::dot(d, d);
        // Strictly nearer: on a tie the earlier area in the list stays.
        if (distance < best) {
            best = distance;
            nearest = area;
        }
    }
    return nearest;
}

House* Island::GetNearestFreeHouse(glm::vec3 sourcePoint) const {
    House* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (House* house : aliveHouses) {
        if (!house->availableForRecover()) continue;
        // Measured to the house object's position, not to the centre of its body.
        glm::vec3 d = house->position() - sourcePoint;
        float distance = glm::dot(d, d);
        if (distance < best) {
            best = distance;
            nearest = house;
        }
    }
    return nearest;
}

House* Island::GetRandomAliveHouse() const {
    // No house left is a normal end of the attackers' search, not an error.
    if (aliveHouses.empty()) return nullptr;
    House* const* pick = OvRandomElement(aliveHouses);
    return pick ? *pick : nullptr;
}

// Changes aliveHouses, so it must not be reached from inside a loop over that list. A house
// already removed is ignored.
void Island::OnAHouseDestroyed(House* house) {
    std::erase(aliveHouses, house);
}

// Two living houses worth 10 each give 20 coins. The reward points into wavesConfig and is null
// without one.
Island::RemainReward Island::CalculateRemainReward() const {
    RemainReward remain;
    for (House* house : aliveHouses) remain.coins += house->coinReward();
    remain.houses = static_cast<int>(aliveHouses.size());
    remain.reward = wavesConfig ? &wavesConfig->Reward() : nullptr;
    return remain;
}

// Clears the areas only; aliveHouses keeps its content until the next PrepareBattle.
void Island::ClearBattle() {
    for (GatherArea* area : gatherAreas)
        if (area) area->ClearBattle();
}

float Island::SeaLevel() const {
    return sea ? sea->transform().position().y : 0.f;
}

std::string Island::ID() const {
    return _metaData ? _metaData->IslandId() : std::string();
}

TW_COMPONENT(Island)
