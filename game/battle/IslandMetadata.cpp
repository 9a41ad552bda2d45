#include "battle/IslandMetadata.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"

void IslandMetadata::Serialize(tw::Archive& ar) {
    ar.Field("islandSceneAR", islandSceneAR);
    ar.Field("islandId", islandId);
    ar.Field("manualIslandId", manualIslandId);
}

TW_COMPONENT(IslandMetadata)
