/*
 * Looks up the named sprites once at set-up and answers later requests from tables, so no getter
 * searches an atlas by name. The RuntimeSetup overloads lead from the game configuration to the
 * two atlases and then to the filled tables. Enum identifiers become table positions, while
 * islands are found by their string. Getters run inside Guarded, so a bad identifier or level is
 * logged and gives null. Apply then gives an image the sprite together with the atlas that holds
 * it.
 */
#include "presentation/SpriteHelper.h"

#include "config/GameConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "config/PresentationConfig.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "flow/GameManager.h"

#include <fmt/format.h>

#include <stdexcept>

namespace {

// Without an atlas the result is null, but callers still store it, so the tables keep their full
// length and later entries keep their positions.
SpriteHelper::SpriteRef Find(const tw::SpriteAtlas* atlas, const std::string& name) {
    return atlas ? atlas->TryGetSprite(name) : nullptr;
}

// The field name serves only the log messages. Null means no atlas was named or it failed to load;
// set-up goes on either way.
std::shared_ptr<const tw::SpriteAtlas> LoadAtlas(const tw::AssetRef& ref, const char* field) {
    if (ref.empty()) {
        tw::LogWarning("Sprites configuration: {0} names no atlas; its pictures stay empty", field);
        return nullptr;
    }
    std::vector<tw::SerialError> errors;
    std::shared_ptr<tw::SpriteAtlas> atlas = tw::SpriteAtlas::Load(ref, &errors);
    if (!atlas) {
        // Only the first error is reported when the load fails.
        std::string why = errors.empty() ? "cannot be loaded" : errors.front().ToString();
        tw::LogWarning(
            "Sprites configuration: {0}: atlas {1} is missing ({2}); its pictures stay empty",
            field, ref.path, why);
        return nullptr;
    }
    // An atlas can load and still report errors; they are logged and the atlas is used.
    for (const tw::SerialError& e : errors)
        tw::LogWarning("Sprites configuration: {0}: {1}", field, e.ToString());
    return atlas;
}

// The entry at an identifier's position (and level); out of range is an exception the
// getters turn into a logged error.
template <typename E>
size_t PositionOf(E id, size_t count) {
    // With 5 entries, positions 0 to 4 pass; a negative one or 5 throws.
    int position = EnumPosition(id);
    if (position < 0 || static_cast<size_t>(position) >= count)
        throw std::out_of_range(fmt::format("{0} {1} has no sprite entry ({2} entries)",
                                            tw::EnumInfo<E>::TypeName(), id, count));
    return static_cast<size_t>(position);
}

// The identifier picks the row and the level picks the column. N is the row's fixed length: with N
// = 3, levels 0, 1 and 2 pass, and level 3 throws with the range given as 0..2.
template <typename E, size_t N>
SpriteHelper::SpriteRef AtLevel(const std::vector<std::array<SpriteHelper::SpriteRef, N>>& grid,
                                E id, int level, const char* what) {
    const auto& row = grid[PositionOf(id, grid.size())];
    if (level < 0 || level >= static_cast<int>(N))
        throw std::out_of_range(
            fmt::format("{0} level {1} of {2} is outside 0..{3}", what, level, id, N - 1));
    return row[static_cast<size_t>(level)];
}

template <typename E>
SpriteHelper::SpriteRef At(const std::vector<SpriteHelper::SpriteRef>& table, E id) {
    return table[PositionOf(id, table.size())];
}

// Runs a lookup; a failure is logged and gives none.
template <typename F>
SpriteHelper::SpriteRef Guarded(F lookup) {
    // Catches what derives from std::exception, which includes the out_of_range thrown by the
    // lookups, so a bad request costs one picture and does not stop the caller.
    try {
        return lookup();
    } catch (const std::exception& e) {
        tw::LogError("Exception {0}", e.what());
        return nullptr;
    }
}

}  // namespace

void SpriteHelper::Clear() {
    _classesAtlas.reset();
    _maptipAtlas.reset();
    _commanders.clear();
    _flags.clear();
    _flagMinis.clear();
    _flagNanos.clear();
    _defenders.clear();
    _skills.clear();
    _items.clear();
    _attackers.clear();
    _attackerUnknown = nullptr;
    _islands.clear();
}

void SpriteHelper::RuntimeSetup() {
    GameManager* gm = GameManager::Ins();
    const GameConfig* config = gm ? gm->Config() : nullptr;
    if (!config) {
        tw::LogError("SpriteHelper.RuntimeSetup: no game configuration; every picture stays empty");
        // Removes pictures left from an earlier set-up. With the tables empty, the getters log an
        // error and return null.
        Clear();
        return;
    }
    RuntimeSetup(config->Sprites(), config->IslandsOutside());
}

void SpriteHelper::RuntimeSetup(const SpritesConfig* sprites, const IslandsOutsideConfig* islands) {
    std::shared_ptr<const tw::SpriteAtlas> classes, maptip;
    if (sprites) {
        classes = LoadAtlas(sprites->Classes(), "_classes");
        maptip = LoadAtlas(sprites->Maptip(), "_maptip");
    } else {
        tw::LogWarning(
            "SpriteHelper.RuntimeSetup: no sprites configuration; every picture stays empty");
    }
    // Runs even when both atlases are null. The tables then hold null for each known identifier,
    // so a getter returns null without logging an error, unlike after a bare Clear.
    RuntimeSetup(std::move(classes), std::move(maptip), islands);
}

void SpriteHelper::RuntimeSetup(std::shared_ptr<const tw::SpriteAtlas> classes,
                                std::shared_ptr<const tw::SpriteAtlas> maptip,
                                const IslandsOutsideConfig* islands) {
    // The tables are filled by appending. Without this, a second set-up would add its entries
    // behind the old ones, and lookups would keep finding the old sprites.
    Clear();
    // Holding the shared pointers keeps the atlases alive while the tables refer to their sprites,
    // and lets Apply match a sprite to its atlas.
    _classesAtlas = std::move(classes);
    _maptipAtlas = std::move(maptip);
    const tw::SpriteAtlas* c = _classesAtlas.get();

    // The getters find entries through EnumPosition, so EnumValues must list the identifiers in
    // that same order. The four tables grow together, one entry for each commander.
    for (CommanderID id : EnumValues<CommanderID>()) {
        // An identifier named A is looked up as A, A-Flag, A-FlagMini and A-FlagNano.
        std::string name = tw::EnumName(id);
        _commanders.push_back(Find(c, name));
        _flags.push_back(Find(c, name + "-Flag"));
        _flagMinis.push_back(Find(c, name + "-FlagMini"));
        _flagNanos.push_back(Find(c, name + "-FlagNano"));
    }
    for (DefenderID id : EnumValues<DefenderID>()) {
        // The reference stays valid through this pass, because _defenders grows again only in the
        // next one.
        auto& classRow = _defenders.emplace_back();
        // Levels count from 0 both in the table and in the picture name: the first column holds
        // the name ending in -LV0.
        for (int level = 0; level < kClassLevels; ++level)
            classRow[level] = Find(c, fmt::format("Class-{0}-LV{1}", id, level));
        auto& skillRow = _skills.emplace_back();
        for (int level = 0; level < kSkillLevels; ++level)
            skillRow[level] = Find(c, fmt::format("Skill-{0}-LV{1}", id, level));
    }
    for (ItemID id : EnumValues<ItemID>()) {
        auto& row = _items.emplace_back();
        // Item levels also start at 0, with their own count, kItemLevels.
        for (int level = 0; level < kItemLevels; ++level)
            row[level] = Find(c, fmt::format("Item-{0}-LV{1}", id, level));
    }
    for (AttackerID id : EnumValues<AttackerID>())
        _attackers.push_back(Find(c, fmt::format("Attacker{0}", id)));
    // This picture belongs to no identifier in the loop, so it is kept outside the table.
    _attackerUnknown = Find(c, "Attacker-Unknown");

    // Without an islands configuration the map stays empty and GetIsland fails for any identifier.
    // The pair stores the "on" picture at 0 and "off" at 1, the order GetIsland reads. An island
    // with identifier 3 is looked up as Map-3-on and Map-3-off.
    if (islands)
        for (const IslandOutsideConfig& island : islands->Islands())
            _islands[island.ID()] = {Find(_maptipAtlas.get(), "Map-" + island.ID() + "-on"),
                                     Find(_maptipAtlas.get(), "Map-" + island.ID() + "-off")};
}

// An identifier outside the table is logged, whereas one whose picture was not found at set-up
// gives null silently. The same holds for the other table getters.
SpriteHelper::SpriteRef SpriteHelper::GetCommander(CommanderID commanderID) {
    return Guarded([&] { return At(_commanders, commanderID); });
}
SpriteHelper::SpriteRef SpriteHelper::GetCommanderFlag(CommanderID commanderID) {
    return Guarded([&] { return At(_flags, commanderID); });
}
SpriteHelper::SpriteRef SpriteHelper::GetCommanderFlagMini(CommanderID commanderID) {
    return Guarded([&] { return At(_flagMinis, commanderID); });
}
SpriteHelper::SpriteRef SpriteHelper::GetCommanderFlagNano(CommanderID commanderID) {
    return Guarded([&] { return At(_flagNanos, commanderID); });
}
SpriteHelper::SpriteRef SpriteHelper::GetDefenderIcon(DefenderID defenderID, int level) {
    return Guarded([&] { return AtLevel(_defenders, defenderID, level, "class"); });
}
// Skills have their own level count, so a level accepted for the class icon need not be accepted
// here.
SpriteHelper::SpriteRef SpriteHelper::GetSkillIcon(DefenderID defenderID, int level) {
    return Guarded([&] { return AtLevel(_skills, defenderID, level, "skill"); });
}
SpriteHelper::SpriteRef SpriteHelper::GetItemIcon(ItemID itemID, int level) {
    return Guarded([&] { return AtLevel(_items, itemID, level, "item"); });
}
SpriteHelper::SpriteRef SpriteHelper::GetAttacker(AttackerID attackerID) {
    return Guarded([&] { return At(_attackers, attackerID); });
}
SpriteHelper::SpriteRef SpriteHelper::GetIsland(const std::string& islandID, bool onOff) {
    return Guarded([&] {
        auto it = _islands.find(islandID);
        // Guarded catches this, so the caller sees null and the log names the island.
        if (it == _islands.end())
            throw std::out_of_range(fmt::format(
                "island \"{0}\" is not in the islands-outside configuration", islandID));
        return it->second[onOff ? 0 : 1];
    });
}

// Returns false and leaves the image as it was when either argument is null or the sprite belongs
// to neither atlas, for example one kept from before a later set-up replaced them.
bool SpriteHelper::Apply(tw::Image* image, SpriteRef sprite) {
    if (!image || !sprite) return false;
    // The sprite gives its atlas only as an address, but SetSprite also takes a shared pointer, so
    // the one with that address is searched for here.
    for (const auto& atlas : {_classesAtlas, _maptipAtlas})
        if (atlas && sprite->atlas == atlas.get()) {
            // The atlases are held as const, and the cast removes that for SetSprite. The result
            // shares ownership with the pointer held here; no atlas is copied.
            image->SetSprite(sprite, std::const_pointer_cast<tw::SpriteAtlas>(atlas));
            return true;
        }
    return false;
}
