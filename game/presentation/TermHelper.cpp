/*
 * Turns identifiers into localisation keys and the keys into texts. Each text getter calls the Key
 * function of the same name, which formats the key, and hands the result to Translate, which
 * lower-cases it and asks tw::Localization. A getter adds no fallback of its own, so the caller
 * has to deal with an empty result. No state is kept: every call formats and looks up afresh.
 */
#include "presentation/TermHelper.h"

#include "engine/locale/Localization.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

std::optional<std::string> TermHelper::Translate(const std::string& key) {
    std::string term = key;
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold. A key "item/X-name" is looked up as
    // "item/x-name"; the caller's string keeps its case.
    std::transform(term.begin(), term.end(), term.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tw::Localization::GetTranslation(term, true);
}

std::string TermHelper::Key::CommanderName(CommanderID id) {
    return fmt::format("commander/{0}-name", id);
}
std::string TermHelper::Key::CommanderShortInfo(CommanderID id) {
    return fmt::format("commander/{0}-short-description", id);
}
std::string TermHelper::Key::CommanderLongInfo(CommanderID id) {
    return fmt::format("commander/{0}-long-description", id);
}
std::string TermHelper::Key::DefenderName(DefenderID id) {
    return fmt::format("class/{0}-name", id);
}
std::string TermHelper::Key::DefenderLevelInfo(DefenderID id, int level) {
    // The level goes in as given, without padding or a range check: level 3 ends the key in
    // "-lv3-description".
    return fmt::format("class/{0}-lv{1}-description", id, level);
}
std::string TermHelper::Key::DefenderSkillName(DefenderID id) {
    return fmt::format("class/{0}-skill-name", id);
}
std::string TermHelper::Key::DefenderSkillLevelInfo(DefenderID id, int level) {
    return fmt::format("class/{0}-skill-lv{1}-description", id, level);
}
std::string TermHelper::Key::ItemName(ItemID id) {
    return fmt::format("item/{0}-name", id);
}
std::string TermHelper::Key::ItemLevelInfo(ItemID id, int level) {
    return fmt::format("item/{0}-lv{1}-description", id, level);
}
std::string TermHelper::Key::TutorialMessage(TutorialID id) {
    // The cast gives fmt an integer, which the 04d format needs. A step numbered 12 starts
    // "tutorial/0012-", followed by the identifier's own text and "-message".
    return fmt::format("tutorial/{0:04d}-{1}-message", static_cast<int>(id), id);
}

std::optional<std::string> TermHelper::CommanderName(CommanderID id) {
    return Translate(Key::CommanderName(id));
}
std::optional<std::string> TermHelper::CommanderShortInfo(CommanderID id) {
    return Translate(Key::CommanderShortInfo(id));
}
std::optional<std::string> TermHelper::CommanderLongInfo(CommanderID id) {
    return Translate(Key::CommanderLongInfo(id));
}
std::optional<std::string> TermHelper::DefenderName(DefenderID id) {
    return Translate(Key::DefenderName(id));
}
std::optional<std::string> TermHelper::DefenderLevelInfo(DefenderID id, int level) {
    return Translate(Key::DefenderLevelInfo(id, level));
}
std::optional<std::string> TermHelper::DefenderSkillName(DefenderID id) {
    return Translate(Key::DefenderSkillName(id));
}
std::optional<std::string> TermHelper::DefenderSkillLevelInfo(DefenderID id, int level) {
    return Translate(Key::DefenderSkillLevelInfo(id, level));
}
std::optional<std::string> TermHelper::ItemName(ItemID id) {
    return Translate(Key::ItemName(id));
}
std::optional<std::string> TermHelper::ItemLevelInfo(ItemID id, int level) {
    return Translate(Key::ItemLevelInfo(id, level));
}
std::optional<std::string> TermHelper::TutorialMessage(TutorialID id) {
    return Translate(Key::TutorialMessage(id));
}
