// The right-hand zone of the formation screen: the selected team's commander texts, its
// energy and refill, and the class, skill and item tracks. Every choice first selects a
// button and shows a title, a description and the single upgrade button with its price;
// the upgrade button then performs the change through the progress operations.
#pragma once

#include "config/Identifiers.h"
#include "engine/core/Component.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tw {
class Button;
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace tw

class FormationClassSelector;
class FormationItemSelector;
class FormationSelectableBtn;
class FormationWindow;
class ProgressTeam;
class UpgradesConfig;

class FormationUpgradeZone : public tw::Component {
public:
    static constexpr int kEnergyRecoverGemPrice = 10;
    // Term keys the zone asks for in code (its layout names the others).
    static constexpr const char* kLevelTitleTerm = "ui/level-title";
    static constexpr const char* kUpgradePriceTerm = "ui/upgrade-price";
    static constexpr const char* kEquipTerm = "ui/equip";
    static constexpr const char* kRecoverInTerm = "ui/recover-in";
    static std::vector<std::string> TermKeys() {
        return {kLevelTitleTerm, kUpgradePriceTerm, kEquipTerm, kRecoverInTerm};
    }

    // Coins of the team's next step on a track, or none when there is no next step
    // (Militia, level 3, no item, or the table ends). Skill and item prices are scaled by
    // the team's effective cost scales and rounded up; class prices are never scaled.
    static std::optional<int> ClassPrice(const UpgradesConfig& config, ProgressTeam& team);
    static std::optional<int> SkillPrice(const UpgradesConfig& config, ProgressTeam& team);
    static std::optional<int> ItemPrice(const UpgradesConfig& config, ProgressTeam& team);
    // "{name} - Level {level}" in the current language.
    static std::string LevelTitle(const std::optional<std::string>& name, int level);
    // The clock time as hours, minutes and seconds.
    static std::string LongTimeString(int64_t ticks);

    void OnSetup(FormationWindow* formationWindow);
    void OnShow();
    void OnCommanderTabChanged(ProgressTeam* team);
    void RequestChangeUpgradeBtn(std::function<void()> action, FormationSelectableBtn* selectingBtn,
                                 int coinPrice, const std::string& itemTitle,
                                 const std::string& itemContent);
    void SelectThisButtonOnly(FormationSelectableBtn* btn);
    void EnergyRecoverBtnPressed();
    void RefreshRightZone();
    // Starts the class-choice tutorial step when it is the next one.
    void CheckAndStartTapArcherTut();

    ProgressTeam* showingTeam() const { return _showingTeam; }
    // What the zone shows (tests, tutorials).
    FormationSelectableBtn* classNextLevelBtn() const { return _classNextLevelBtn; }
    FormationSelectableBtn* skillNextLevelBtn() const { return _skillNextLevelBtn; }
    FormationSelectableBtn* itemNextLevelBtn() const { return _itemNextLevelBtn; }
    FormationClassSelector* classSelector() const { return _classSelector; }
    FormationItemSelector* itemSelector() const { return _itemSelector; }
    tw::Button* upgradeBtn() const { return _upgradeBtn; }
    tw::Button* energyRecoverBtn() const { return _energyRecoverBtn; }
    bool upgradeBtnShown() const;
    // Whether the shown upgrade button would act (the player can pay its price).
    bool upgradeAffordable() const { return _upgradeAffordable; }
    std::string upgradeBtnText() const;
    std::string titleText() const;
    std::string contentText() const;
    std::string energyText() const;
    bool Shown(const tw::Component* part) const;

    void Serialize(tw::Archive& ar) override;

private:
    void ShowTrack(tw::Text* txt, tw::Image* img, const tw::Sprite* sprite);

    tw::Text* _commanderShortInfoTxt = nullptr;
    tw::Text* _commanderLongInfoTxt = nullptr;
    tw::Text* _energyTxt = nullptr;
    tw::Button* _energyRecoverBtn = nullptr;
    tw::Button* _upgradeBtn = nullptr;
    tw::Text* _upgradeBtnTxt = nullptr;
    tw::GameObject* _skillBtn = nullptr;
    FormationSelectableBtn* _classNextLevelBtn = nullptr;
    FormationSelectableBtn* _skillNextLevelBtn = nullptr;
    FormationSelectableBtn* _itemNextLevelBtn = nullptr;
    FormationClassSelector* _classSelector = nullptr;
    FormationItemSelector* _itemSelector = nullptr;
    tw::Text* _itemBtnTxt = nullptr;
    tw::Image* _itemBtnImg = nullptr;
    tw::Text* _classBtnTxt = nullptr;
    tw::Image* _classBtnImg = nullptr;
    tw::Text* _skillBtnTxt = nullptr;
    tw::Image* _skillBtnImg = nullptr;
    tw::Text* _upgradeItemTitleTxt = nullptr;
    tw::Text* _upgradeItemContentTxt = nullptr;

    FormationWindow* _formationWindow = nullptr;
    ProgressTeam* _showingTeam = nullptr;
    const UpgradesConfig* _upgradesConfig = nullptr;
    bool _upgradeAffordable = false;
};
