/*
 * Checks a content folder and gathers what it finds as errors and warnings in one ContentReport.
 * RunContentCheck prints that report and turns it into an exit code; CheckContent builds it by
 * running a Checker and converts an exception into one more error. The Checker first loads the
 * root configuration with the files it refers to, then tests the typed tables against the enums
 * that index them, then goes back to the raw JSON for asset paths, waves and term keys, and
 * finally loads the island scenes into the world. Later steps lean on earlier ones: the boat seats
 * need the loaded configuration, and the repeat counts are added to warnings that earlier steps
 * have stored. A table that could not be loaded is reported once, and the checks that would read
 * it are skipped.
 */
#include "config/ContentCheck.h"

#include "battle/Boat.h"
#include "battle/sides/AttackSide.h"

#include "config/AudioConfig.h"
#include "config/ChestsConfig.h"
#include "config/GameConfig.h"
#include "config/ItemsConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "config/PresentationConfig.h"
#include "config/TeamStatConfig.h"
#include "config/TroopsConfig.h"
#include "config/TutorialsConfig.h"
#include "config/UpgradeConfig.h"
#include "config/WavesConfig.h"

#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "troops/TroopAnimContent.h"
#include "troops/TroopTemplateContent.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/locale/TermTable.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kLevelSteps = 3;  // levels run 0..3, so every list needs three steps
constexpr const char* kIslandFolder = "scenes/islands/";
constexpr size_t kDeploySlots = 4;  // Constant.defenseTeamSlotInBattle

// Names objects by their own name when a component is written out, so that a reference
// field reads as set (a name) or unset (null).
class NameRefs : public tw::RefContext {
public:
    // Finding objects is needed for reading only; this context serves writing, so there is nothing
    // to look up.
    tw::GameObject* FindObject(const std::string&) override { return nullptr; }
    // An object without a name is written as "?", because an empty id stands for a reference that
    // is not set. Without that, a nameless but valid door would be reported as missing.
    std::string IdOf(const tw::GameObject* object) override {
        return object ? (object->name().empty() ? "?" : object->name()) : "";
    }
};

// The JSON path of a loaded object's component in its scene file, found by walking the
// file along the object's names ("objects[0].children[3]"), then the first component of
// that type. Falls back to the names ("Island/Houses/House-1") when the file does not
// describe the object directly (a template).
std::string ComponentPath(const tw::Json& scene, const tw::GameObject& go, const char* type) {
    // The parent links lead from the object up to its root, while the file nests from the root
    // down, hence the reversal. The chain holds at least the object itself.
    std::vector<const tw::GameObject*> chain;
    for (const tw::Transform* t = &go.transform(); t; t = t->parent())
        chain.push_back(&t->gameObject());
    std::reverse(chain.begin(), chain.end());
    std::string names;
    for (const tw::GameObject* g : chain) names += (names.empty() ? "" : "/") + g->name();
    const tw::Json* list = scene.is_object() ? &scene["objects"] : nullptr;
    std::string path = "objects";
    const tw::Json* node = nullptr;
    // Each round finds one name of the chain in the current list and then moves on to that node's
    // children. For Island/Houses/House-1, with Houses as third child and House-1 as first, the
    // path grows to "objects[0].children[2].children[0]". Among siblings that share a name the
    // first one is taken, so the index can point at a twin. A name that is not found ends the walk
    // with the readable fallback.
    for (const tw::GameObject* g : chain) {
        if (!list || !list->is_array()) return names + "." + type;
        node = nullptr;
        for (size_t i = 0; i < list->size(); ++i) {
            const tw::Json& d = (*list)[i];
            if (d.is_object() && d.value("name", std::string()) == g->name()) {
                node = &d;
                path += fmt::format("[{}]", i);
                break;
            }
        }
        if (!node) return names + "." + type;
        auto children = node->find("children");
        list = children != node->end() ? &*children : nullptr;
        // The last object gets no ".children", since its components follow directly.
        if (g != chain.back()) path += ".children";
    }
    // After the loop node is the JSON of the object itself, because a failed lookup has already
    // returned.
    auto comps = node->find("components");
    if (comps != node->end() && comps->is_array())
        for (size_t i = 0; i < comps->size(); ++i)
            if ((*comps)[i].is_object() && (*comps)[i].value("type", std::string()) == type)
                return fmt::format("{}.components[{}]", path, i);
    return names + "." + type;
}

// One run over one content folder. It keeps its own copy of the folder path but only a reference
// to the report, which must outlive it. The maps and the boat lists at the end of the class carry
// state between steps, so an instance is meant for a single Run.
class Checker {
public:
    Checker(const std::string& contentDir, ContentReport& report)
        : dir_(contentDir), report_(report) {}

    // Runs the checks in an order that matters in three places: the configuration comes first
    // because the rest reads it, config_ is set before the island scenes, and the repeat counts
    // come last.
    void Run() {
        std::shared_ptr<GameConfig> config;
        std::vector<std::string> loaded;
        {
            // The loader writes its faults straight into the report. The block ends its life, and
            // with it its role as the current loader, before the checks start; the loaded objects
            // stay alive through the shared pointers that config holds.
            ConfigLoader loader(dir_, &report_.errors);
            config = loader.Load<GameConfig>(tw::AssetRef(GameConfig::kDefaultPath));
            loaded = loader.LoadedPaths();
        }
        // Without the root there is nothing to compare, and going on would list the files under
        // config/ as unreached.
        if (!config) return;
        // The UI setting is read on its own by the UI frame, and checked below.
        loaded.push_back(kUiSettingFile);
        CheckUnreached(loaded);
        CheckRoot(*config);
        if (auto* t = config->Troops()) CheckTroops(*t);
        if (auto* a = config->TroopsAsset()) {
            CheckTroopsAsset(*a);
            CheckTroopTemplateContent(dir_, *a, report_.errors);
        }
        if (auto* u = config->Upgrades()) CheckUpgrades(*u);
        if (auto* i = config->Items()) CheckItems(*i);
        if (auto* c = config->Chests()) CheckChests(*c);
        if (auto* f = config->Fogs()) CheckFogs(*f);
        if (auto* t = config->Tutorials()) CheckTutorials(*t);
        if (auto* i = config->IslandsOutside()) CheckIslands(*i);
        if (auto* a = config->Audio()) CheckAudio(*a);
        if (config->TeamConfig() && config->Upgrades()) CheckTeamSize(*config);
        // The list holds the files the loader read plus the UI setting, so asset paths named in
        // the UI setting are looked up too.
        for (const std::string& path : loaded) CheckReferencedFiles(path);
        CheckSceneWaves();
        // A borrowed pointer into the local shared pointer, good until Run returns. ReadBoatSeats,
        // reached through CheckIslandScenes, does nothing while it is null.
        config_ = config.get();
        CheckIslandScenes(config->IslandsOutside());
        CheckTroopAnimContent(dir_, config->Troops(), report_.errors, report_.warnings);
        CheckUiLayouts();
        // missing_ gives the position of a file's warning in the list, so this relies on warnings
        // being appended and not removed or reordered. A file named three times has one warning
        // and a count of 2, which makes "(named 2 more times)". Doing this last keeps the count
        // final.
        for (auto& [ref, count] : repeats_)
            report_.warnings[missing_[ref]].message += fmt::format(" (named {} more times)", count);
    }

private:
    // The file shown is the asset's source path, which ConfigLoader sets when it loads the object;
    // path is the field inside that file.
    void Error(const ConfigAsset& asset, std::string path, std::string message) {
        report_.errors.push_back({asset.source().path, std::move(path), std::move(message)});
    }
    void Warning(std::string file, std::string path, std::string message) {
        report_.warnings.push_back({std::move(file), std::move(path), std::move(message)});
    }

    // Reports a missing sub-configuration under the field name that the root file uses for it.
    void CheckRoot(const GameConfig& c) {
        // The two arrays are parallel: the name at position i belongs to the pointer at position
        // i. A new entry has to go into both at the same place, because the loop takes its length
        // from the names.
        const char* required[] = {"troops",         "teamConfig",     "troopsAsset",
                                  "chestsConfig",   "itemsConfig",    "materialsConfig",
                                  "upgradesConfig", "commonConfig",   "effectsConfig",
                                  "fogsConfig",     "spritesConfig",  "islandsOutsideConfig",
                                  "audioConfig",    "tutorialsConfig"};
        const void* present[] = {
            c.Troops(),    c.TeamConfig(),     c.TroopsAsset(), c.Chests(),        c.Items(),
            c.Materials(), c.Upgrades(),       c.Common(),      c.EffectsConfig(), c.Fogs(),
            c.Sprites(),   c.IslandsOutside(), c.Audio(),       c.Tutorials()};
        for (size_t i = 0; i < std::size(required); ++i)
            if (!present[i]) Error(c, required[i], "missing: the game needs this configuration");
        // The list is read by position, with BoatID as the index, so a missing or extra template
        // would shift or lose a boat size.
        if (c.BoatARs().size() != EnumValues<BoatID>().size())
            Error(c, "boatsAR",
                  fmt::format("expected one boat template per BoatID ({}), found {}",
                              EnumValues<BoatID>().size(), c.BoatARs().size()));
    }

    // Goes through the enum values rather than the table's entries, which is how a kind without an
    // entry is noticed. The type of id then picks the matching CheckClassify overload, so a table
    // keyed by a new enum needs an overload of its own.
    template <typename E>
    void CheckTroopTable(const TroopsConfig& t, const char* field,
                         const Orvel::Util::SerializableDictionary<E, TroopConfig>& table) {
        for (E id : EnumValues<E>()) {
            const TroopConfig* entry = table.TryGet(id);
            if (!entry) {
                Error(t, field,
                      fmt::format("no entry for {}; troops of that kind cannot be set up", id));
                continue;
            }
            if (!entry->stat()) {
                Error(t, fmt::format("{}[{}].stat", field, id), "missing troop statistics");
                continue;
            }
            CheckClassify(*entry->stat(), id);
        }
    }

    // The three overloads compare what a statistics file says about itself with the table slot
    // that uses it. This catches a file entered under the wrong kind, which would load without
    // complaint.
    void CheckClassify(const TroopStatConfig& s, AttackerID id) {
        const Classify& c = s.Classify();
        if (c.sideID() != SideID::Attack || c.attackerID() != id)
            Error(s, "_classify",
                  fmt::format("describes an attacker {}, but is used for {}", c.attackerID(), id));
    }
    void CheckClassify(const TroopStatConfig& s, DefenderID id) {
        const Classify& c = s.Classify();
        if (c.sideID() != SideID::Defense || c.defenderID() != id)
            Error(s, "_classify",
                  fmt::format("describes a defender {}, but is used for {}", c.defenderID(), id));
    }
    void CheckClassify(const TroopStatConfig& s, CommanderID id) {
        const Classify& c = s.Classify();
        // The commander id alone is not enough: Classify::KindValue uses it only when the defender
        // class is Commander. A file with the right commander id but class Militia would count as
        // militia in per-kind tables.
        if (c.sideID() != SideID::Defense || !c.IsCommander() || c.commanderID() != id)
            Error(s, "_classify",
                  fmt::format("describes commander {}, but is used for {}", c.commanderID(), id));
    }

    void CheckTroops(const TroopsConfig& t) {
        CheckTroopTable(t, "defenders", t.defenders);
        CheckTroopTable(t, "attackers", t.attackers);
        CheckTroopTable(t, "commanders", t.commanders);
        // Member classes: team statistics binds both attacks' effects and copies the skill
        // as the kind the class needs.
        struct Member {
            DefenderID id;
            const char* skill;
        };
        // A null skill means the class must not have one; otherwise the text is the type name the
        // skill must report. The Commander class is absent here because commanders have a table of
        // their own.
        const Member members[] = {{DefenderID::Militia, nullptr},
                                  {DefenderID::Infantry, "DefenderInfantrySEC"},
                                  {DefenderID::Archer, "DefenderArcherSEC"},
                                  {DefenderID::Pike, "DefenderPikeSEC"}};
        for (const Member& m : members) {
            const TroopConfig* entry = t.defenders.TryGet(m.id);
            // Missing entries and statistics were reported by CheckTroopTable above, so they are
            // passed over here.
            if (!entry || !entry->stat()) continue;
            const TroopStatConfig& s = *entry->stat();
            if (!s.attackNormal().effect())
                Error(s, "_attackNormal._effect", "member troops need an attack effect file");
            if (!s.attackSkill().effect())
                Error(s, "_attackSkill._effect", "member troops need an attack effect file");
            if (!m.skill && s.skillExtra())
                Error(s, "_skillExtra",
                      fmt::format("{} has no class skill; remove the skill", m.id));
            if (m.skill && !s.skillExtra())
                Error(s, "_skillExtra", fmt::format("{} needs a {} skill", m.id, m.skill));
            // Building a std::string makes this a comparison of the text and not of two pointers.
            if (m.skill && s.skillExtra() && std::string(s.skillExtra()->TypeName()) != m.skill)
                Error(s, "_skillExtra",
                      fmt::format("{} needs a {} skill, found {}", m.id, m.skill,
                                  s.skillExtra()->TypeName()));
        }
        for (auto& [id, entry] : t.attackers) {
            const TroopStatConfig* s = entry.stat();
            if (!s) continue;
            const SkillExtraConfig* skill = s->skillExtra();
            // Just two attacker kinds demand a skill of a given type. For the others wanted is
            // null and nothing is tested, so unlike Militia above, an attacker of another kind may
            // carry a skill.
            const char* wanted = id == AttackerID::Huscarl       ? "AttackerHuscarlSEC"
                                 : id == AttackerID::DualWielder ? "AttackerDualWielderSEC"
                                                                 : nullptr;
            if (wanted && (!skill || std::string(skill->TypeName()) != wanted))
                Error(*s, "_skillExtra", fmt::format("{} needs a {} skill", id, wanted));
        }
    }

    void CheckTroopsAsset(const TroopsAssetConfig& a) {
        // The sizes must match exactly, so a surplus template is an error as well as a missing
        // one.
        auto count = [&](const char* field, size_t have, size_t want) {
            if (have != want)
                Error(a, field, fmt::format("expected {} templates, found {}", want, have));
        };
        count("_commandersAR", a.commandersAR().size(), EnumValues<CommanderID>().size());
        count("_attackersAR", a.attackersAR().size(), EnumValues<AttackerID>().size());
        count("_infantrysAR", a.ClassList(DefenderID::Infantry).size(), kLevelSteps);
        count("_archersAR", a.ClassList(DefenderID::Archer).size(), kLevelSteps);
        count("_pikesAR", a.ClassList(DefenderID::Pike).size(), kLevelSteps);
        // The militia has a single template instead of a list per level, so it is tested for an
        // empty reference and not counted.
        if (a.GetDefenderAR(DefenderID::Militia, 0).empty())
            Error(a, "_militiaAR", "the militia template is missing");
    }

    // Fewer than three steps is an error, more are accepted. The loop covers the extra steps too,
    // so their effects must be valid even though CheckTeamSize counts just the first three. An
    // empty list gives one error and no loop.
    void CheckSteps(const ConfigAsset& asset, const std::string& field, const LevelList& steps) {
        if (steps.size() < static_cast<size_t>(kLevelSteps))
            Error(asset, field,
                  fmt::format("expected at least {} upgrade steps (levels 0 to 3), found {}",
                              kLevelSteps, steps.size()));
        for (size_t i = 0; i < steps.size(); ++i)
            CheckAffects(asset, fmt::format("{}[{}]", field, i), steps[i]);
    }

    // kEnumNone is the value of an enum field that was not set. The path names the exact effect,
    // as in "_infantryLevels[1]._affects[0]._affectID".
    void CheckAffects(const ConfigAsset& asset, const std::string& field, const UpgradeUnit& step) {
        for (size_t j = 0; j < step.Affects().size(); ++j)
            if (static_cast<int>(step.Affects()[j].AffectID()) == kEnumNone)
                Error(asset, fmt::format("{}._affects[{}]._affectID", field, j),
                      "an upgrade effect needs the statistic it changes");
    }

    void CheckUpgrades(const UpgradesConfig& u) {
        // Names and pointers are parallel again, and the 4 in the loop has to grow with them. The
        // null tests further down skip the tables reported here.
        const char* need[] = {"_class", "_skill", "_commander", "_item"};
        const void* have[] = {u.Class(), u.Skill(), u.Commander(), u.Item()};
        for (int i = 0; i < 4; ++i)
            if (!have[i]) Error(u, need[i], "missing upgrade table");
        const std::pair<DefenderID, const char*> classes[] = {
            {DefenderID::Infantry, "_infantryLevels"},
            {DefenderID::Archer, "_archerLevels"},
            {DefenderID::Pike, "_pikeLevels"}};
        // Militia is left out: it has no upgrade list in either table.
        for (auto [id, field] : classes) {
            if (u.Class()) CheckSteps(*u.Class(), field, (*u.Class())[id]);
            if (u.Skill()) CheckSteps(*u.Skill(), field, (*u.Skill())[id]);
        }
        if (const CommanderUpgradeConfig* c = u.Commander()) {
            // A commander has one upgrade step and not a list of levels, so the single step goes
            // to CheckAffects directly, without the length test of CheckSteps.
            for (CommanderID id : EnumValues<CommanderID>()) {
                const UpgradeUnit* step = c->GetCommander(id);
                if (!step)
                    Error(*c, "_commanders",
                          fmt::format("{} has no upgrade step; every commander needs one", id));
                else
                    CheckAffects(*c, fmt::format("_commanders[{}]", id), *step);
            }
        }
        if (const ItemUpgradeConfig* item = u.Item()) {
            for (ItemID id : EnumValues<ItemID>()) {
                // The field name is derived from the enum name by lowering its first letter and
                // adding an underscore: Warhammer is reported as "_warhammer". The error path is
                // right only while the serialised fields follow that pattern.
                std::string field = tw::EnumName(id);
                field[0] = static_cast<char>(std::tolower(field[0]));
                CheckSteps(*item, "_" + field, item->GetItem(id));
            }
        }
    }

    void CheckItems(const ItemsConfig& items) {
        for (ItemID id : EnumValues<ItemID>()) {
            const ItemConfig* item = items.Item(id);
            if (!item) {
                Error(items, "_items", fmt::format("no entry for {}", id));
                continue;
            }
            std::string at = fmt::format("_items[{}]", id);
            // The entry is found by its key but also carries an id of its own, and the two must
            // agree.
            if (item->itemID() != id)
                Error(items, at + "._itemID",
                      fmt::format("entry for {} says it is {}", id, item->itemID()));
            // These three kinds need both the castable flag and an effect file. The reach test
            // further down is wider and covers every castable item that is aimed at an area or a
            // house.
            bool thrown = id == ItemID::Warhammer || id == ItemID::Bomb || id == ItemID::Mines;
            if (thrown && !item->CanCast())
                Error(items, at + "._canCast",
                      fmt::format("{} is used in battle and must be castable", id));
            if (thrown && !item->AttackConfig().effect())
                Error(items, at + "._attackConfig._effect",
                      fmt::format("{} hits troops and needs an effect file", id));
            if (item->CanCast() && item->CastOnAreaOrHouse() && item->AreaXZDistanceMax() <= 0)
                Error(items, at + "._areaXZDistanceMax",
                      "a castable area item needs a reach above 0");
        }
    }

    void CheckChests(const ChestsConfig& c) {
        // The chest at position i must be of the i-th kind, because ChestsConfig::GetChest takes
        // the position from the id. With Gem and Item swapped, asking for the gem chest would hand
        // out the item chest.
        auto ids = EnumValues<ChestID>();
        if (c.chestConfigs.size() != ids.size())
            Error(c, "chestConfigs",
                  fmt::format("expected one chest per ChestID ({}), found {}", ids.size(),
                              c.chestConfigs.size()));
        // Stops at the shorter of the two lists, so a wrong count, reported just above, does not
        // lead past the end of either.
        for (size_t i = 0; i < c.chestConfigs.size() && i < ids.size(); ++i) {
            const ChestConfig* chest = c.chestConfigs[i].get();
            if (!chest) continue;
            if (chest->chestID() != ids[i])
                Error(*chest, "_chestID",
                      fmt::format("chestConfigs[{}] must be the {} chest, found {}", i, ids[i],
                                  chest->chestID()));
            // The weights are summed from the table that fits the kind the chest claims, not the
            // kind its position calls for; the other two tables are ignored. Two entries of weight
            // 0 give a total of 0 and an error, since draw chances are shares of the total. The
            // test is on the sum and not on single weights.
            float total = 0;
            size_t entries = 0;
            switch (chest->chestID()) {
                case ChestID::Gem:
                    for (auto& [q, wgt] : chest->Gems()) {
                        total += wgt;
                        ++entries;
                        // In a gem chest the key is itself the quantity, so a key of 0 or less
                        // would be a prize of nothing.
                        if (q <= 0)
                            Error(*chest, "_gems",
                                  fmt::format("gem quantity {} must be above 0", q));
                    }
                    break;
                case ChestID::Item:
                    for (auto& p : chest->Items()) total += p.second, ++entries;
                    break;
                case ChestID::Commander:
                    for (auto& p : chest->Commanders()) total += p.second, ++entries;
                    break;
            }
            if (entries == 0 || total <= 0)
                Error(*chest, "",
                      fmt::format("the {} chest has nothing to draw (no positive weight)",
                                  chest->chestID()));
        }
    }

    // A surplus template counts as an error too, since the size must equal the number of FogID
    // values.
    void CheckFogs(const FogsConfig& f) {
        if (f.prefabs().size() != EnumValues<FogID>().size())
            Error(f, "_prefabs",
                  fmt::format("expected one fog template per FogID ({}), found {}",
                              EnumValues<FogID>().size(), f.prefabs().size()));
    }

    void CheckTutorials(const TutorialsConfig& t) {
        // Asks for the ids of the enum one by one, so entries missing from the dictionary are
        // found by name.
        for (TutorialID id : EnumValues<TutorialID>())
            if (!t.dict().ContainsKey(id)) Error(t, "_dict", fmt::format("no entry for {}", id));
    }

    void CheckIslands(const IslandsOutsideConfig& c) {
        std::set<std::string> seen;
        for (size_t i = 0; i < c.Islands().size(); ++i) {
            const IslandOutsideConfig& island = c.Islands()[i];
            std::string at = fmt::format("_islands[{}]", i);
            if (island.ID().empty()) Error(c, at + "._id", "an island needs an id");
            // insert reports false when the id is already there, so the error falls on the later
            // of two equal entries. Empty ids go into the set as well: a second one gets both
            // messages.
            if (!seen.insert(island.ID()).second)
                Error(c, at + "._id",
                      fmt::format("\"{}\" is listed twice; only the later entry would be used",
                                  island.ID()));
            if (island.Attackers().empty())
                Error(c, at + "._attackers", "an island sends at least one attacker kind");
            for (size_t j = 0; j < island.Attackers().size(); ++j)
                if (static_cast<int>(island.Attackers()[j]) == kEnumNone)
                    Error(c, fmt::format("{}._attackers[{}]", at, j), "not an attacker kind");
            // The reward type decides which field counts. A gem reward may keep an unset item id,
            // and an item reward a quantity of 0, without an error.
            const IslandRewardConfig& r = island.Reward();
            if (r.Type() == IslandRewardID::Gem && r.GemQuantity() <= 0)
                Error(c, at + "._reward._gemQuantity", "a gem reward needs a quantity above 0");
            if (r.Type() == IslandRewardID::Item && static_cast<int>(r.ItemID()) == kEnumNone)
                Error(c, at + "._reward._itemID", "an item reward needs an item");
            if (r.Type() == IslandRewardID::Commander &&
                static_cast<int>(r.CommanderID()) == kEnumNone)
                Error(c, at + "._reward._commanderID", "a commander reward needs a commander");
        }
    }

    void CheckAudio(const AudioConfig& a) {
        // The battle and UI sound tables are looked up by kind without a fallback.
        for (AttackerID id : EnumValues<AttackerID>()) {
            // The lookup is called for its exception alone and its result is dropped. Only
            // std::out_of_range is taken as "no entry"; another exception would leave the checker
            // and end the run in CheckContent.
            try {
                (void)a.sound.battle.StartWaves(id);
            } catch (const std::out_of_range&) {
                Error(a, "sound.battle._startWaves", fmt::format("no wave sound for {}", id));
            }
        }
        for (CommanderID id : EnumValues<CommanderID>()) {
            try {
                (void)a.sound.ui.CommandersSelect(id);
            } catch (const std::out_of_range&) {
                Error(a, "sound.ui._commandersSelect", fmt::format("no select sound for {}", id));
            }
        }
        const TroopsSoundConfig* troops = a.sound.troops.get();
        // The probes below read this table, so the audio check ends here when it is null.
        if (!troops) {
            Error(a, "sound.troops", "missing troop sound table");
            return;
        }
        // Asks for a troop's sounds with a Classify built by hand, with the fields that do not
        // apply left unset. The field argument only tells the message which list to name.
        auto probe = [&](const Classify& c, const std::string& what, const char* field) {
            try {
                (void)troops->GetTroop(c);
            } catch (const std::out_of_range&) {
                Error(*troops, field, "no sounds for " + what);
            }
        };
        for (AttackerID id : EnumValues<AttackerID>())
            probe(Classify(SideID::Attack, EnumNone<DefenderID>(), EnumNone<CommanderID>(), id),
                  tw::EnumName(id), "_attackers");
        // The Commander class is skipped since a commander's sounds are looked up by CommanderID,
        // which the next loop covers with the class set to Commander.
        for (DefenderID id : EnumValues<DefenderID>())
            if (id != DefenderID::Commander)
                probe(
                    Classify(SideID::Defense, id, EnumNone<CommanderID>(), EnumNone<AttackerID>()),
                    tw::EnumName(id), "_defenders");
        for (CommanderID id : EnumValues<CommanderID>())
            probe(Classify(SideID::Defense, DefenderID::Commander, id, EnumNone<AttackerID>()),
                  tw::EnumName(id), "_commanders");
    }

    // Team size upgrades are not clamped, but a team never fields more than 18 troops
    // (the formation tables stop there): the largest reachable size must stay within.
    void CheckTeamSize(const GameConfig& config) {
        // Adds up the best case: base size, best commander, best class with its skill upgrades,
        // and best item. With a base of 9 and gains of 2, 4 and 3 the team reaches 18 and passes;
        // one more troop is an error.
        constexpr int kMaxTeamTroop = 18;
        const TeamStatConfig& team = *config.TeamConfig();
        const UpgradesConfig& u = *config.Upgrades();
        const int base = team.TroopCount();
        // Each effect is worked out from the base size, not from the size reached so far, so the
        // order of the effects does not change the sum.
        auto gain = [base](const UpgradeUnit& step) {
            int sum = 0;
            for (const UgradeUnitAffect& a : step.Affects())
                if (a.AffectID() == UpgradeID::TeamTroopCount) sum += CalculateAddAmount(base, a);
            return sum;
        };
        // Steps add up, so a fully upgraded list contributes the sum of its first three steps.
        // Steps beyond those are not counted, because levels end at 3.
        auto listGain = [&](const LevelList& steps) {
            int sum = 0;
            for (size_t i = 0; i < steps.size() && i < static_cast<size_t>(kLevelSteps); ++i)
                sum += gain(steps[i]);
            return sum;
        };
        // The three maxima start at 0, so a commander, class or item that makes the team smaller
        // does not lower the result; the question is the largest size a player can reach.
        int best = 0;
        if (u.Commander())
            for (auto& [id, step] : u.Commander()->commanders()) best = std::max(best, gain(step));
        int bestClass = 0;
        for (DefenderID id : {DefenderID::Infantry, DefenderID::Archer, DefenderID::Pike}) {
            // Class and skill upgrades of one class apply together and are added, while the
            // classes compete with each other. The best class upgrade of one class is therefore
            // not combined with the best skill upgrade of another.
            int g = (u.Class() ? listGain((*u.Class())[id]) : 0) +
                    (u.Skill() ? listGain((*u.Skill())[id]) : 0);
            bestClass = std::max(bestClass, g);
        }
        int bestItem = 0;
        if (u.Item())
            for (ItemID id : EnumValues<ItemID>())
                bestItem = std::max(bestItem, listGain(u.Item()->GetItem(id)));
        int largest = base + best + bestClass + bestItem;
        if (largest > kMaxTeamTroop)
            Error(team, "_troopCount",
                  fmt::format(
                      "with the best commander, class and item upgrades a team reaches {} troops; "
                      "at most {} fit a formation",
                      largest, kMaxTeamTroop));
    }

    // The waves live in island scenes (and templates): read every WavesConfig component.
    void CheckSceneWaves() {
        // With an error code, is_directory answers false for a folder that is not there instead of
        // throwing, so a content folder without templates is accepted.
        std::error_code ec;
        for (const char* folder : {"scenes", "templates"}) {
            fs::path root = fs::path(dir_) / folder;
            if (!fs::is_directory(root, ec)) continue;
            for (auto& entry : fs::recursive_directory_iterator(root, ec)) {
                if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
                std::string rel = fs::relative(entry.path(), dir_, ec).generic_string();
                if (rel.starts_with(kIslandFolder)) continue;  // loaded whole below
                std::ifstream in(entry.path());
                // The false turns exceptions off: bad text yields a discarded value, which becomes
                // an error for this file while the scan goes on.
                tw::Json json = tw::Json::parse(in, nullptr, false);
                if (json.is_discarded()) {
                    report_.errors.push_back({rel, "", "not valid JSON"});
                    continue;
                }
                FindWaves(rel, json, "");
            }
        }
    }

    // Reads a WavesConfig component as it stands in a scene file, where type and enabled sit
    // beside the wave fields in the same object.
    struct WavesInScene {
        WavesConfig waves;
        std::string type;
        bool enabled = true;
        void Serialize(tw::Archive& ar) {
            ar.Field("type", type);
            ar.Field("enabled", enabled);
            waves.Serialize(ar);
        }
    };

    // Searches the whole JSON tree for WavesConfig components and builds the path on the way down,
    // as in "objects[0].components[2]". The empty path at the root keeps the first key from
    // starting with a dot.
    void FindWaves(const std::string& file, const tw::Json& node, const std::string& path) {
        if (node.is_object()) {
            auto type = node.find("type");
            if (type != node.end() && type->is_string() && *type == "WavesConfig") {
                WavesInScene record;
                tw::Archive ar = tw::Archive::Reader(node, file);
                ar.ShareErrors(&report_.errors);
                // Faults the reader finds inside the component are then reported with their place
                // in the whole file and not relative to the component.
                ar.PushPath(path);
                ar.ReadRecord(node, record);
                const auto& waves = record.waves.Waves();
                if (waves.empty())
                    report_.errors.push_back({file, path, "an island needs at least one wave"});
                else if (!waves.back().IsFinal())
                    Warning(file, fmt::format("{}.waveConfigs[{}].isFinal", path, waves.size() - 1),
                            "the last wave is not marked final");
                // A component that was found is not searched further, so its own fields are not
                // walked again as plain nodes.
                return;
            }
            for (auto it = node.begin(); it != node.end(); ++it)
                FindWaves(file, it.value(), path.empty() ? it.key() : path + "." + it.key());
        } else if (node.is_array()) {
            for (size_t i = 0; i < node.size(); ++i)
                FindWaves(file, node[i], fmt::format("{}[{}]", path, i));
        }
    }

    // Island scenes: every scenes/islands/*.scene.json of the content folder or of the
    // folder the build generates (the island tool's output), loaded as the game loads them.
    void CheckIslandScenes(const IslandsOutsideConfig* outside) {
        std::vector<std::pair<std::string, bool>> scenes;  // reference, built by the tool
        // Holds the references taken so far. The content folder is listed first, so a scene that
        // exists in both folders is checked once, in the content folder's version and without the
        // hint about generated files.
        std::set<std::string> seen;
        std::vector<std::pair<fs::path, bool>> roots{{fs::path(dir_), false},
                                                     {tw::Assets::DefaultGeneratedDir(), true}};
        std::error_code ec;
        for (auto& [root, generated] : roots) {
            fs::path folder = root / kIslandFolder;
            if (!fs::is_directory(folder, ec)) continue;
            std::vector<std::string> files;
            for (auto& entry : fs::directory_iterator(folder, ec))
                if (entry.is_regular_file() &&
                    entry.path().filename().string().ends_with(".scene.json"))
                    files.push_back(entry.path().filename().string());
            // Directory iteration has no fixed order; sorting gives the same report on each
            // machine. The content folder's scenes still come before the generated ones.
            std::sort(files.begin(), files.end());
            for (const std::string& f : files)
                if (seen.insert(kIslandFolder + f).second)
                    scenes.push_back({kIslandFolder + f, generated});
        }
        if (scenes.empty()) return;
        // The checked folder comes first, the shipped content and generated files after
        // it, so a folder that holds only some files still finds the models and materials.
        std::vector<fs::path> savedRoots = tw::Assets::roots();
        std::vector<fs::path> withDir{fs::path(dir_)};
        withDir.insert(withDir.end(), savedRoots.begin(), savedRoots.end());
        tw::Assets::SetRoots(withDir);
        // Has to come after SetRoots, because the boat templates are read through tw::Assets, and
        // before the scenes, whose waves are compared with the seats.
        ReadBoatSeats();
        for (auto& [ref, generated] : scenes) CheckIslandScene(ref, generated, outside);
        // The roots are shared by the whole process, so the earlier ones are put back for whoever
        // uses assets next.
        tw::Assets::SetRoots(savedRoots);
    }

    void CheckIslandScene(const std::string& ref, bool generated,
                          const IslandsOutsideConfig* outside) {
        // Cuts the folder and the ending off the reference: "scenes/islands/north.scene.json"
        // gives "north". The caller passes only references with both parts. The id is used for the
        // expected scene name, the hint and the entry in the islands configuration.
        std::string id = ref.substr(std::string(kIslandFolder).size());
        id.resize(id.size() - std::string(".scene.json").size());
        // Faults in a built scene are fixed in its description.
        std::string hint = generated ? fmt::format(" (built from islands/{}.island.json)", id) : "";
        auto error = [&](const std::string& path, const std::string& message) {
            report_.errors.push_back({ref, path, message + hint});
        };
        // Load faults are collected apart and passed on unchanged; the hint about the description
        // file is added just to the messages made by the error lambda.
        std::vector<tw::SerialError> loadErrors;
        tw::World& world = tw::World::Get();
        tw::Scene* scene = tw::SceneLoader::LoadScene(tw::AssetRef(ref), &loadErrors);
        for (auto& e : loadErrors) report_.errors.push_back(e);
        if (!scene) return;
        // The file is read once more as plain JSON, because ComponentPath needs the raw nesting to
        // say where a loaded object is written.
        std::optional<tw::Json> json = tw::Assets::ReadJson(tw::AssetRef(ref));
        tw::Json file = json ? *json : tw::Json::object();

        std::vector<Island*> islands;
        for (tw::GameObject* root : scene->rootObjects())
            root->GetComponentsInChildren<Island>(islands, true);
        if (scene->name() != "Island-" + id)
            error("name", fmt::format("the scene is named \"{}\"; the game names island scenes "
                                      "\"Island-{}\"",
                                      scene->name(), id));
        // With several islands the count is reported and the first one is still examined; with
        // none the detailed check is left out.
        if (islands.size() != 1) {
            error("objects", fmt::format("an island scene holds one Island component, found {}",
                                         islands.size()));
        }
        if (!islands.empty()) CheckIsland(*islands[0], file, ref, id, outside, error);
        // The island pointers belong to the scene and end with it, so this must stay behind
        // CheckIsland. It also keeps the checked scenes from piling up in the world.
        world.UnloadScene(scene);
    }

    // Checks the loaded Island and what hangs on it: areas, sea, houses, waves and reward. The
    // error function comes from the caller, so the messages here carry the scene's reference and
    // hint.
    template <typename ErrorFn>
    void CheckIsland(Island& island, const tw::Json& file, const std::string& ref,
                     const std::string& id, const IslandsOutsideConfig* outside, ErrorFn& error) {
        const std::string at = ComponentPath(file, island.gameObject(), "Island");
        const auto& areas = island.GatherAreas();
        const auto& starts = island.StartAreas();
        if (areas.empty()) error(at + ".gatherAreas", "an island needs gather areas");
        if (starts.size() < kDeploySlots)
            error(at + ".startAreas",
                  fmt::format("expected at least {} start areas (one per deploy slot), found {}",
                              kDeploySlots, starts.size()));
        for (size_t i = 0; i < starts.size(); ++i) {
            if (!starts[i]) continue;  // an unresolved reference is a load error already
            // Compares pointers, so the start area must be the very object in the gather list and
            // not another area of the same name.
            if (std::find(areas.begin(), areas.end(), starts[i]) == areas.end())
                error(fmt::format("{}.startAreas[{}]", at, i),
                      fmt::format("\"{}\" is not one of the gather areas; only those are "
                                  "prepared for a battle",
                                  starts[i]->gameObject().name()));
        }
        if (!island.Sea()) error(at + ".sea", "missing: the sea object");
        if (island.Houses().empty()) error(at + ".houses", "an island needs at least one house");
        for (House* house : island.Houses())
            if (house) CheckHouse(*house, file, error);

        WavesConfig* waves = island.WavesConfig();
        if (!waves) {
            // Both the wave checks and the reward comparison below read this component, so the
            // island check ends here without it.
            error(at + ".wavesConfig", "missing: the object that carries the WavesConfig");
            return;
        }
        const std::string wat = ComponentPath(file, waves->gameObject(), "WavesConfig");
        const auto& list = waves->Waves();
        if (list.empty()) error(wat + ".waveConfigs", "an island needs at least one wave");
        for (size_t i = 0; i < list.size(); ++i) {
            int q = list[i].Quantity();
            if (q < WaveConfig::kMinQuantity || q > WaveConfig::kMaxQuantity) {
                error(fmt::format("{}.waveConfigs[{}].quantity", wat, i),
                      fmt::format("expected {} to {} troops (a boat size), found {}",
                                  WaveConfig::kMinQuantity, WaveConfig::kMaxQuantity, q));
                // A size outside the range has been reported, and asking for its boat would add a
                // second message about the same number.
                continue;
            }
            // The boat of the wave's size must seat the whole crew.
            const auto boat = static_cast<size_t>(AttackSide::NumberTroopToBoatID(q));
            if (boat < boatSeats_.size() && boatSeats_[boat] &&
                *boatSeats_[boat] < static_cast<size_t>(q))
                error(fmt::format("{}.waveConfigs[{}].quantity", wat, i),
                      fmt::format("{} troops do not fit the {} boat ({}): it has {} seats", q,
                                  static_cast<BoatID>(boat), boatRefs_[boat], *boatSeats_[boat]));
        }
        if (!list.empty() && !list.back().IsFinal())
            Warning(ref, fmt::format("{}.waveConfigs[{}].isFinal", wat, list.size() - 1),
                    "the last wave is not marked final");
        const IslandOutsideConfig* entry = outside ? outside->GetIsland(id) : nullptr;
        // An island without an entry in the islands configuration has no second reward to compare
        // with.
        if (!entry) return;
        const IslandRewardConfig& r = waves->Reward();
        const IslandRewardConfig& m = entry->Reward();
        // Types must match, and then just the field that belongs to the type. Two gem rewards of 5
        // are the same even if their unused item ids differ.
        bool same = r.Type() == m.Type() &&
                    (r.Type() != IslandRewardID::Gem || r.GemQuantity() == m.GemQuantity()) &&
                    (r.Type() != IslandRewardID::Item || r.ItemID() == m.ItemID()) &&
                    (r.Type() != IslandRewardID::Commander || r.CommanderID() == m.CommanderID());
        if (!same)
            error(wat + "._reward",
                  fmt::format("the reward differs from the island's entry in "
                              "config/islands-outside.json, which the map shows ({} {} gems, "
                              "item {}, commander {} here; {} {} gems, item {}, commander {} "
                              "there)",
                              r.Type(), r.GemQuantity(), r.ItemID(), r.CommanderID(), m.Type(),
                              m.GemQuantity(), m.ItemID(), m.CommanderID()));
    }

    // Writes the house out through the archive and looks at the resulting JSON, so the check works
    // on the serialised field names and needs no accessor for each reference.
    template <typename ErrorFn>
    void CheckHouse(House& house, const tw::Json& file, ErrorFn& error) {
        const std::string at = ComponentPath(file, house.gameObject(), "House");
        NameRefs names;
        tw::Json root;
        // NameRefs turns object references into names here, which is what makes a set reference
        // differ from null.
        tw::Archive ar = tw::Archive::Writer(root, &names);
        tw::Json fields = ar.WriteRecord(house);
        // A key that is absent and a key that is null both count as not set.
        auto unset = [&](const char* key) {
            return !fields.contains(key) || fields[key].is_null();
        };
        if (unset("_door")) error(at + "._door", "missing: the door volume teams walk into");
        if (unset("_bodyNormal") || unset("_bodyDestroyed"))
            error(at + (unset("_bodyNormal") ? "._bodyNormal" : "._bodyDestroyed"),
                  "missing: a house needs both looks, intact and ruined");
        if (unset("_recoverTxt")) error(at + "._recoverTxt", "missing: the countdown label");
        // Counts the burn points that are set; null entries in the list do not count. The health
        // is rounded up, so 4.5 needs 5 points and 4 points are an error.
        size_t points = 0;
        if (fields.contains("_burnPoints") && fields["_burnPoints"].is_array())
            for (const tw::Json& p : fields["_burnPoints"]) points += p.is_null() ? 0 : 1;
        const double health = std::ceil(house.totalHealth());
        if (static_cast<double>(points) < health)
            error(at + "._burnPoints",
                  fmt::format("{} burn points for a health of {}: every torch needs a point of "
                              "its own",
                              points, house.totalHealth()));
    }

    static constexpr const char* kUiSettingFile = "config/ui-setting.json";

    // Configuration files under config/ that the root never reaches are probably stale.
    void CheckUnreached(const std::vector<std::string>& loaded) {
        // Takes the paths the loader read, with the UI setting added by Run, as the set of files
        // in use. Its entries must be written like the paths built below, relative to the content
        // folder.
        std::set<std::string> reached(loaded.begin(), loaded.end());
        fs::path configDir = fs::path(dir_) / "config";
        std::error_code ec;
        if (!fs::is_directory(configDir, ec)) return;
        for (auto& entry : fs::recursive_directory_iterator(configDir, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            // generic_string gives forward slashes on every platform, as the asset paths have
            // them; with the native form the comparison would fail on Windows.
            std::string rel = fs::relative(entry.path(), dir_, ec).generic_string();
            if (!reached.count(rel))
                Warning(rel, "",
                        "not reached from " + std::string(GameConfig::kDefaultPath) +
                            "; nothing reads it");
        }
    }

    // The UI setting names a layout for each window, and every text a layout asks for by
    // term key is in the English terms: a missing one would show its key on screen.
    void CheckUiLayouts() {
        const std::string settingFile = kUiSettingFile;
        std::optional<tw::Json> setting = ReadJsonFile(settingFile);
        if (!setting) {
            report_.errors.push_back({settingFile, "", "missing or not JSON: no screen can be shown"});
        } else if (const tw::Json* windows = JsonAt(*setting, {"windowsConfig", "m_values"})) {
            for (size_t i = 0; i < windows->size(); ++i) {
                const tw::Json& w = (*windows)[i];
                // A window entry that is not an object, or whose layout is not a string, becomes
                // an empty reference and is reported as an error below. A usable path to a file
                // that does not exist is only a warning.
                std::string ref = w.is_object() && w.contains("window") && w["window"].is_string()
                                      ? w["window"].get<std::string>()
                                      : std::string();
                const std::string at = fmt::format("windowsConfig.m_values[{}].window", i);
                if (ref.empty() || !tw::IsSafeAssetPath(ref))
                    report_.errors.push_back({settingFile, at, "no usable layout path"});
                else if (!Exists(ref))
                    // Like every template the configuration names: the screen stays out.
                    Warning(settingFile, at, "layout \"" + ref + "\" does not exist yet");
            }
        }
        std::string termsText;
        {
            // If the file cannot be opened, the text stays empty and parsing goes on with that.
            std::ifstream in(fs::path(dir_) / "terms/en.terms");
            std::stringstream ss;
            ss << in.rdbuf();
            termsText = ss.str();
        }
        std::vector<tw::SerialError> termErrors;
        tw::TermTable terms = tw::TermTable::Parse(termsText, "terms/en.terms", termErrors);
        std::error_code ec;
        const fs::path uiDir = fs::path(dir_) / "ui";
        if (!fs::is_directory(uiDir, ec)) return;
        std::vector<fs::path> files;
        // Only names ending in ".template.json" are taken as layouts, at any depth under ui/;
        // other files there are passed over.
        for (auto& entry : fs::recursive_directory_iterator(uiDir, ec))
            if (entry.is_regular_file() && entry.path().string().ends_with(".template.json"))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            const std::string rel = fs::relative(path, dir_, ec).generic_string();
            std::optional<tw::Json> json = ReadJsonFile(rel);
            if (json) CheckTerms(rel, *json, "", terms);
        }
    }

    // Walks a layout and looks up the term of each TermText node. Unlike FindWaves it goes on
    // below a match, so terms nested deeper in the same node are checked too.
    void CheckTerms(const std::string& file, const tw::Json& node, const std::string& path,
                    const tw::TermTable& terms) {
        if (node.is_object()) {
            if (node.contains("type") && node["type"] == "TermText" && node.contains("term") &&
                node["term"].is_string()) {
                const std::string term = node["term"].get<std::string>();
                if (!terms.Contains(term))
                    report_.errors.push_back({file, path + ".term",
                                              "term \"" + term + "\" is not in terms/en.terms"});
            }
            for (auto it = node.begin(); it != node.end(); ++it)
                CheckTerms(file, it.value(), path.empty() ? it.key() : path + "." + it.key(), terms);
        } else if (node.is_array()) {
            for (size_t i = 0; i < node.size(); ++i)
                CheckTerms(file, node[i], fmt::format("{}[{}]", path, i), terms);
        }
    }

    // Reads a file of the content folder itself, without the asset roots. A file that cannot be
    // opened and one that is not JSON give the same empty result, so the caller cannot tell them
    // apart.
    std::optional<tw::Json> ReadJsonFile(const std::string& rel) {
        std::ifstream in(fs::path(dir_) / rel);
        if (!in) return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        tw::Json json = tw::Json::parse(text.str(), nullptr, false);
        if (json.is_discarded()) return std::nullopt;
        return json;
    }

    // Follows the keys down from the root and gives null when one is absent or when the last value
    // is not an array. A non-null result can therefore be indexed by the caller. The pointer
    // reaches into root and lives as long as it does.
    static const tw::Json* JsonAt(const tw::Json& root, std::initializer_list<const char*> keys) {
        const tw::Json* node = &root;
        for (const char* key : keys) {
            if (!node->is_object() || !node->contains(key)) return nullptr;
            node = &(*node)[key];
        }
        return node->is_array() ? node : nullptr;
    }

    // Every other asset path a configuration file names: missing ones are warnings.
    void CheckReferencedFiles(const std::string& file) {
        // Works on the raw text instead of the loaded objects, so asset paths are found in
        // whatever field they stand. A file that cannot be opened gives empty text, which is not
        // JSON, and the function returns.
        std::ifstream in(fs::path(dir_) / file);
        std::stringstream text;
        text << in.rdbuf();
        tw::Json json = tw::Json::parse(text.str(), nullptr, false);
        if (json.is_discarded()) return;
        Walk(file, json, "");
    }

    void Walk(const std::string& file, const tw::Json& node, const std::string& path) {
        if (node.is_object()) {
            for (auto it = node.begin(); it != node.end(); ++it)
                Walk(file, it.value(), path.empty() ? it.key() : path + "." + it.key());
        } else if (node.is_array()) {
            for (size_t i = 0; i < node.size(); ++i)
                Walk(file, node[i], fmt::format("{}[{}]", path, i));
        } else if (node.is_string()) {
            const std::string& s = node.get_ref<const std::string&>();
            // Decides by shape whether a string is an asset path: it needs a slash and a dot and
            // must have no space. "models/boat.glb" qualifies, "Yes/No" lacks the dot. Paths under
            // config/ are left out because following those is the loader's task.
            if (s.find('/') == std::string::npos || s.find('.') == std::string::npos ||
                s.find(' ') != std::string::npos || s.starts_with("config/") ||
                !tw::IsSafeAssetPath(s))
                return;
            if (Exists(s)) return;
            // One warning per missing file, at its first reference, however often it is named.
            auto [it, fresh] = missing_.try_emplace(s, report_.warnings.size());
            if (fresh)
                Warning(file, path, "\"" + s + "\" does not exist yet");
            else
                ++repeats_[s];
        }
    }

    // Looks in the content folder first and then in the folder of generated files, so assets made
    // by the build do not count as missing. A failed lookup is treated as not found.
    bool Exists(const std::string& ref) {
        std::error_code ec;
        if (fs::exists(fs::path(dir_) / ref, ec)) return true;
        return fs::exists(tw::Assets::DefaultGeneratedDir() / ref, ec);
    }

    // Seats of each boat size's template, read with the island scenes' roots.
    void ReadBoatSeats() {
        // Both lists get one element per boat template, even when the template cannot be read.
        // This keeps the positions equal to the BoatID values by which CheckIsland indexes them.
        boatSeats_.clear();
        boatRefs_.clear();
        if (!config_) return;
        for (const tw::AssetRef& ref : config_->BoatARs()) {
            boatRefs_.push_back(ref.path);
            std::optional<tw::Json> file = tw::Assets::ReadJson(ref);
            // An empty result means the number of seats is unknown, and CheckIsland then skips the
            // comparison. The warning is for a file that was read but has no Boat component.
            std::optional<size_t> seats = file ? Boat::SeatCountOf(*file) : std::nullopt;
            if (file && !seats) Warning(ref.path, "object", "no Boat component: no seat to count");
            boatSeats_.push_back(seats);
        }
    }

    std::string dir_;
    ContentReport& report_;
    // Borrowed from Run and null until the scene checks are about to start.
    const GameConfig* config_ = nullptr;
    std::vector<std::optional<size_t>> boatSeats_;
    std::vector<std::string> boatRefs_;
    // Maps a missing asset path to the position of its one warning in the report.
    std::map<std::string, size_t> missing_;
    // Counts the references to a missing path after the first; a path named once has no entry
    // here.
    std::map<std::string, int> repeats_;
};

}  // namespace

// The report lives outside the try block, so findings made before an exception are kept and the
// exception is added as a last error, without file or path. A run that broke off can therefore not
// pass as one without errors.
ContentReport CheckContent(const std::string& contentDir) {
    ContentReport report;
    try {
        Checker(contentDir, report).Run();
    } catch (const std::exception& e) {
        report.errors.push_back({"", "", std::string("the check stopped: ") + e.what()});
    }
    return report;
}

// Returns 0 when there are no errors and 1 otherwise, fit for a process exit code. Warnings do not
// count: 0 errors and 5 warnings still give 0. Errors are printed after the warnings, next to the
// summary line.
int RunContentCheck(const std::string& contentDir, std::ostream& out) {
    ContentReport report = CheckContent(contentDir);
    for (auto& w : report.warnings) out << "warning: " << w.ToString() << "\n";
    for (auto& e : report.errors) out << "error: " << e.ToString() << "\n";
    out << fmt::format("content check: {} error(s), {} warning(s) in {}\n", report.errors.size(),
                       report.warnings.size(), contentDir);
    return report.errors.empty() ? 0 : 1;
}
