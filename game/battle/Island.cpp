#include "battle/Island.h"

#include "battle/IslandMetadata.h"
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
    ar.Field("sea", sea);
}

void Island::PrepareBattle(IslandMetadata* metaData) {
    _metaData = metaData;
    // Gather areas, then houses (which find their areas from the areas' centres),
    // are prepared here once they exist.
}

void Island::ClearBattle() {}

float Island::SeaLevel() const {
    return sea ? sea->transform().position().y : 0.f;
}

std::string Island::ID() const {
    return _metaData ? _metaData->IslandId() : std::string();
}

TW_COMPONENT(Island)
