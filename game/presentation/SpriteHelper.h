// Every UI picture found by a fixed naming scheme from the sprite atlases, resolved once
// at start-up into tables indexed by identifier position and level.
//
// Lookups never throw: an identifier or level outside its table, or an island not in the
// islands-outside configuration, is logged as "Exception {0}" and gives null. A name the
// atlas lacks leaves its entry null without a message (the screens' art may come later).
#pragma once

#include "config/Identifiers.h"
#include "flow/Constant.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IslandsOutsideConfig;
class SpritesConfig;
namespace tw {
class Image;
struct Sprite;
class SpriteAtlas;
}  // namespace tw

class SpriteHelper {
public:
    using SpriteRef = const tw::Sprite*;

    // From the game configuration's sprites and islands-outside configurations.
    static void RuntimeSetup();
    // Loads the two atlases the configuration names; a missing atlas is a warning and
    // leaves its tables empty.
    static void RuntimeSetup(const SpritesConfig* sprites, const IslandsOutsideConfig* islands);
    // Fills every table from atlases already loaded (either may be null).
    static void RuntimeSetup(std::shared_ptr<const tw::SpriteAtlas> classes,
                             std::shared_ptr<const tw::SpriteAtlas> maptip,
                             const IslandsOutsideConfig* islands);

    static SpriteRef GetCommander(CommanderID commanderID);
    static SpriteRef GetCommanderFlag(CommanderID commanderID);
    static SpriteRef GetCommanderFlagMini(CommanderID commanderID);
    static SpriteRef GetCommanderFlagNano(CommanderID commanderID);
    static SpriteRef GetDefenderIcon(DefenderID defenderID, int level);
    static SpriteRef GetSkillIcon(DefenderID defenderID, int level);
    static SpriteRef GetItemIcon(ItemID itemID, int level);
    static SpriteRef GetAttacker(AttackerID attackerID);
    // The "on" picture when onOff is true, else the "off" one.
    static SpriteRef GetIsland(const std::string& islandID, bool onOff);
    static SpriteRef AttackerUnknown() { return _attackerUnknown; }
    // Puts a looked-up sprite on the image, with the atlas that holds it; a null sprite
    // leaves the image as it is and returns false.
    static bool Apply(tw::Image* image, SpriteRef sprite);

private:
    static constexpr int kClassLevels = Constant::Progress::maxClassLevel + 1;
    static constexpr int kSkillLevels = Constant::Progress::maxSkillLevel + 1;
    static constexpr int kItemLevels = Constant::Progress::maxItemLevel + 1;

    static void Clear();

    // The atlases stay loaded so the sprites they hold stay valid.
    static inline std::shared_ptr<const tw::SpriteAtlas> _classesAtlas, _maptipAtlas;
    static inline std::vector<SpriteRef> _commanders, _flags, _flagMinis, _flagNanos;
    static inline std::vector<std::array<SpriteRef, kClassLevels>> _defenders;
    static inline std::vector<std::array<SpriteRef, kSkillLevels>> _skills;
    static inline std::vector<std::array<SpriteRef, kItemLevels>> _items;
    static inline std::vector<SpriteRef> _attackers;
    static inline SpriteRef _attackerUnknown = nullptr;
    static inline std::map<std::string, std::array<SpriteRef, 2>> _islands;
};
