// Localisation term keys built from identifiers by fixed patterns, and their texts in the
// current language. A missing term gives none; screens that show level descriptions put
// an empty text in its place.
#pragma once

#include "config/Identifiers.h"

#include <optional>
#include <string>

class TermHelper {
public:
    // The term (the key lower-cased) in the current language, or none.
    static std::optional<std::string> Translate(const std::string& key);

    static std::optional<std::string> CommanderName(CommanderID id);
    static std::optional<std::string> CommanderShortInfo(CommanderID id);
    static std::optional<std::string> CommanderLongInfo(CommanderID id);
    static std::optional<std::string> DefenderName(DefenderID id);
    static std::optional<std::string> DefenderLevelInfo(DefenderID id, int level);
    static std::optional<std::string> DefenderSkillName(DefenderID id);
    static std::optional<std::string> DefenderSkillLevelInfo(DefenderID id, int level);
    static std::optional<std::string> ItemName(ItemID id);
    static std::optional<std::string> ItemLevelInfo(ItemID id, int level);
    static std::optional<std::string> TutorialMessage(TutorialID id);

    // The keys as built, before Translate lower-cases them (content checks use these).
    struct Key {
        static std::string CommanderName(CommanderID id);
        static std::string CommanderShortInfo(CommanderID id);
        static std::string CommanderLongInfo(CommanderID id);
        static std::string DefenderName(DefenderID id);
        static std::string DefenderLevelInfo(DefenderID id, int level);
        static std::string DefenderSkillName(DefenderID id);
        static std::string DefenderSkillLevelInfo(DefenderID id, int level);
        static std::string ItemName(ItemID id);
        static std::string ItemLevelInfo(ItemID id, int level);
        static std::string TutorialMessage(TutorialID id);
    };
};
