// The root of all tunable game data. One file ("config/game-config.json") names every
// other configuration file by asset path; loading the root loads them all, each once.
// Configuration is shared and read-only at run time; only team statistics make copies.
#pragma once

#include "config/ConfigRef.h"

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <memory>
#include <string>
#include <vector>

class TroopsConfig;
class TeamStatConfig;
class TroopsAssetConfig;
class ChestsConfig;
class ItemsConfig;
class MaterialsConfig;
class UpgradesConfig;
class CommonConfig;
class EffectsConfig;
class FogsConfig;
class SpritesConfig;
class IslandsOutsideConfig;
class AudioConfig;
class TutorialsConfig;

class GameConfig : public ConfigAsset {
public:
    // Where the shipped root lives under content/.
    static constexpr const char* kDefaultPath = "config/game-config.json";

    GameConfig();
    ~GameConfig() override;

    // Loads the root and every configuration file below it. Every problem is appended
    // to errors (file, field path, reason); what could be read is kept. contentRoot is
    // the folder asset paths are relative to; empty uses tw::Assets' roots.
    static std::shared_ptr<GameConfig> Load(const tw::AssetRef& ref,
                                            std::vector<tw::SerialError>& errors,
                                            const std::string& contentRoot = "");

    const tw::AssetRef& HomeScene() const { return homeScene; }
    const tw::AssetRef& EmptyScene() const { return emptyScene; }
    const TroopsConfig* Troops() const { return troops.get(); }
    const TeamStatConfig* TeamConfig() const { return teamConfig.get(); }
    const TroopsAssetConfig* TroopsAsset() const { return troopsAsset.get(); }
    const std::vector<tw::AssetRef>& BoatARs() const { return boatsAR; }
    const tw::AssetRef& ArrowPrefab() const { return arrowPrefab; }
    const tw::AssetRef& TorchPrefab() const { return torchPrefab; }
    const tw::AssetRef& AxePrefab() const { return axePrefab; }
    const tw::AssetRef& SpearPrefab() const { return spearPrefab; }
    const tw::AssetRef& BombPrefab() const { return bombPrefab; }
    const tw::AssetRef& MinePrefab() const { return minePrefab; }
    const ChestsConfig* Chests() const { return chestsConfig.get(); }
    const ItemsConfig* Items() const { return itemsConfig.get(); }
    const MaterialsConfig* Materials() const { return materialsConfig.get(); }
    const UpgradesConfig* Upgrades() const { return upgradesConfig.get(); }
    const CommonConfig* Common() const { return commonConfig.get(); }
    const ::EffectsConfig* EffectsConfig() const { return effectsConfig.get(); }
    const FogsConfig* Fogs() const { return fogsConfig.get(); }
    const SpritesConfig* Sprites() const { return spritesConfig.get(); }
    const IslandsOutsideConfig* IslandsOutside() const { return islandsOutsideConfig.get(); }
    const AudioConfig* Audio() const { return audioConfig.get(); }
    const TutorialsConfig* Tutorials() const { return tutorialsConfig.get(); }

    // The shared team tunables as the object team statistics compare against.
    const std::shared_ptr<TeamStatConfig>& TeamConfigShared() const { return teamConfig.shared(); }

    void Serialize(tw::Archive& ar);

private:
    tw::AssetRef homeScene;
    tw::AssetRef emptyScene;
    ConfigRef<TroopsConfig> troops;
    ConfigRef<TeamStatConfig> teamConfig;
    ConfigRef<TroopsAssetConfig> troopsAsset;
    std::vector<tw::AssetRef> boatsAR;  // indexed by BoatID value
    tw::AssetRef arrowPrefab;
    tw::AssetRef torchPrefab;
    tw::AssetRef axePrefab;
    tw::AssetRef spearPrefab;
    tw::AssetRef bombPrefab;
    tw::AssetRef minePrefab;
    ConfigRef<ChestsConfig> chestsConfig;
    ConfigRef<ItemsConfig> itemsConfig;
    ConfigRef<MaterialsConfig> materialsConfig;
    ConfigRef<UpgradesConfig> upgradesConfig;
    ConfigRef<CommonConfig> commonConfig;
    ConfigRef<::EffectsConfig> effectsConfig;
    ConfigRef<FogsConfig> fogsConfig;
    ConfigRef<SpritesConfig> spritesConfig;
    ConfigRef<IslandsOutsideConfig> islandsOutsideConfig;
    ConfigRef<AudioConfig> audioConfig;
    ConfigRef<TutorialsConfig> tutorialsConfig;
};
