/*
 * Loads the root configuration and lists its serialised fields. Load passes the caller's error
 * list and the content folder to a ConfigLoader, which builds the GameConfig, and Serialize names
 * every member for the archive. The quoted names are the keys in the JSON file, so changing one
 * means changing the shipped data with it.
 */
#include "config/GameConfig.h"

#include "config/AudioConfig.h"
#include "config/ChestsConfig.h"
#include "config/CommonConfig.h"
#include "config/ItemsConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "config/PresentationConfig.h"
#include "config/TeamStatConfig.h"
#include "config/TroopsConfig.h"
#include "config/TutorialsConfig.h"
#include "config/UpgradeConfig.h"

// Constructor and destructor are defined here because the header only forward declares the
// configuration classes the references point to, while their headers are included above.
GameConfig::GameConfig() = default;
GameConfig::~GameConfig() = default;

std::shared_ptr<GameConfig> GameConfig::Load(const tw::AssetRef& ref,
                                             std::vector<tw::SerialError>& errors,
                                             const std::string& contentRoot) {
    // The loader gets the address of the caller's list, so problems are added behind whatever that
    // list already holds.
    ConfigLoader loader(contentRoot, &errors);
    return loader.Load<GameConfig>(ref);
}

void GameConfig::Serialize(tw::Archive& ar) {
    ar.Field("homeScene", homeScene);
    ar.Field("emptyScene", emptyScene);
    ar.Field("troops", troops);
    ar.Field("teamConfig", teamConfig);
    ar.Field("troopsAsset", troopsAsset);
    ar.Field("boatsAR", boatsAR);
    ar.Field("arrowPrefab", arrowPrefab);
    ar.Field("torchPrefab", torchPrefab);
    ar.Field("axePrefab", axePrefab);
    ar.Field("spearPrefab", spearPrefab);
    ar.Field("bombPrefab", bombPrefab);
    ar.Field("minePrefab", minePrefab);
    ar.Field("chestsConfig", chestsConfig);
    ar.Field("itemsConfig", itemsConfig);
    ar.Field("materialsConfig", materialsConfig);
    ar.Field("upgradesConfig", upgradesConfig);
    ar.Field("commonConfig", commonConfig);
    ar.Field("effectsConfig", effectsConfig);
    ar.Field("fogsConfig", fogsConfig);
    ar.Field("spritesConfig", spritesConfig);
    ar.Field("islandsOutsideConfig", islandsOutsideConfig);
    ar.Field("audioConfig", audioConfig);
    ar.Field("tutorialsConfig", tutorialsConfig);
}
