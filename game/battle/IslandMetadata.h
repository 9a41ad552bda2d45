// Identifies an island outside its scene: its scene reference and its identifier,
// which keys the island's progress record, map entry and sprites.
#pragma once

#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"

#include <string>

class IslandMetadata : public tw::Component {
public:
    const tw::AssetRef& IslandSceneAR() const { return islandSceneAR; }
    const std::string& IslandId() const { return islandId; }

    void Set(tw::AssetRef sceneAR, std::string id) {
        islandSceneAR = std::move(sceneAR);
        islandId = std::move(id);
    }
    void CopyFrom(const IslandMetadata& other) { Set(other.islandSceneAR, other.islandId); }

    // Authoring: a fresh 7-character identifier (A-Z, 0-9), refused when one is set and
    // left empty when a sibling entry already has it; names the object "Island-" + id.
    void GenerateRandomID();
    // Authoring: takes manualIslandId when it starts with "$$$" (without the prefix);
    // the input is emptied either way.
    void ManualSetID();
    const std::string& manualIslandID() const { return manualIslandId; }
    void SetManualIslandID(std::string id) { manualIslandId = std::move(id); }

    void Serialize(tw::Archive& ar) override;

private:
    tw::AssetRef islandSceneAR;
    std::string islandId;
    // Authoring input, emptied after use.
    std::string manualIslandId;
};
