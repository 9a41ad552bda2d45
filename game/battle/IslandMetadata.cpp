/*
 * Stores an island's scene reference and identifier, and offers two authoring routes to fill in
 * the identifier. One draws random characters and compares the result with the sibling objects;
 * the other strips a prefix from typed input. Both write islandId and rename the object to match.
 */
#include "battle/IslandMetadata.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <string_view>

namespace {
constexpr std::string_view kManualPrefix = "$$$";
constexpr int kRandomIdLength = 7;
}  // namespace

void IslandMetadata::Serialize(tw::Archive& ar) {
    ar.Field("islandSceneAR", islandSceneAR);
    ar.Field("islandId", islandId);
    ar.Field("manualIslandId", manualIslandId);
}

void IslandMetadata::GenerateRandomID() {
    // The identifier keys other data about the island, so a new one is drawn only while islandId
    // is empty.
    if (!islandId.empty()) {
        tw::LogError("Generate Random ID is not allowed!");
        return;
    }
    std::string alphabet;
    for (char c = 'A'; c <= 'Z'; ++c) alphabet += c;
    for (char c = '0'; c <= '9'; ++c) alphabet += c;
    std::string id;
    for (int i = 0; i < kRandomIdLength; ++i)
        id +=
            alphabet[static_cast<size_t>(tw::Random::Range(0, static_cast<int>(alphabet.size())))];

    // The sibling entries of the campaign map must keep distinct identifiers.
    if (tw::Transform* parent = transform().parent()) {
        for (tw::Transform* sibling : parent->children()) {
            auto* other = sibling->gameObject().GetComponent<IslandMetadata>();
            // The parent's children include this object, hence the test against itself.
            if (other && other != this && other->islandId == id) {
                tw::LogError("Generate Random ID fail! Because it duplicate!");
                id.clear();
                break;
            }
        }
    }
    islandId = id;
    gameObject().SetName("Island-" + islandId);
}

void IslandMetadata::ManualSetID() {
    if (!manualIslandId.empty() && manualIslandId.starts_with(kManualPrefix)) {
        // "$$$ABC" gives "ABC". Unlike the random route, this one replaces an identifier that is
        // already set.
        islandId = manualIslandId.substr(kManualPrefix.size());
        gameObject().SetName("Island-" + islandId);
    } else {
        tw::LogError("Manual set ID is not allowed!");
    }
    manualIslandId.clear();
}

TW_COMPONENT(IslandMetadata)
