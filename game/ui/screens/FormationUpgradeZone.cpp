/*
 * Drives the side of the formation screen where a team's class, skill and item are bought and its
 * energy restored. RefreshRightZone reads the showing team and wires up the choice buttons. A tap
 * on a choice calls RequestChangeUpgradeBtn, which describes it and arms the single upgrade button
 * with its action. Pressing that button runs the action and refreshes the zone, so the next prices
 * come from the new levels. OnSetup has to come first, as it supplies the window and the price
 * tables.
 */
#include "ui/screens/FormationUpgradeZone.h"

#include "ui/screens/FormationClassSelector.h"
#include "ui/screens/FormationItemSelector.h"
#include "ui/screens/FormationSelectableBtn.h"
#include "ui/screens/FormationWindow.h"
#include "ui/screens/TutorialWindow.h"

#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "config/TeamStat.h"
#include "config/TeamStatConfig.h"
#include "config/TeamsStat.h"
#include "config/UpgradeConfig.h"
#include "flow/AudioService.h"
#include "flow/Constant.h"
#include "flow/Shortcut.h"
#include "presentation/EmojiHelper.h"
#include "presentation/SpriteHelper.h"
#include "presentation/TermHelper.h"
#include "progress/Inventory.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "progress/ProgressTeam.h"

#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

namespace {

// Null when either the game config or its audio part is missing; callers then skip the sound.
const UISoundConfig* UISounds() {
    const GameConfig* config = Shortcut::Config();
    return config && config->Audio() ? &config->Audio()->sound.ui : nullptr;
}

// Accepts a null clip and a missing audio service, so a sound can never stop the action it goes
// with.
void Play(const AudioClipRef* clip) {
    if (AudioService* audio = Shortcut::Audio(); audio && clip) audio->PlaySound(*clip);
}

// A term with "{0}"-style places, or the fallback when the term is missing or malformed.
template <typename... Args>
std::string FormatTerm(const char* key, const char* fallback, const Args&... args) {
    // The pattern is known only at run time, so a translation with a bad placeholder makes fmt
    // throw instead of failing to compile. The caller's fallback is then used with the same
    // arguments, which means the fallback itself must be well formed.
    const std::string pattern = TermHelper::Translate(key).value_or(fallback);
    try {
        return fmt::format(fmt::runtime(pattern), args...);
    } catch (const fmt::format_error&) {
        return fmt::format(fmt::runtime(fallback), args...);
    }
}

// Rounds up, so 0.75 x 50 = 37.5 costs 38. As a float 0.6 lies slightly above its written value:
// 0.6 x 100 comes to about 60.000002, which would round up to 61, but with 0.0001 taken off first
// it gives 60.
int ScaledPrice(float scale, int cost) {
    // A small tolerance keeps 0.9 x 100 at 90 although 0.9f is a little above 0.9.
    return static_cast<int>(std::ceil(static_cast<double>(scale) * cost - 1e-4));
}

// Null when the team has no runtime stat; the price methods then use a scale of 1, which is the
// plain cost.
const TeamStatConfig* TeamTunables(const ProgressTeam& team) {
    TeamStat* stat = TeamsStat::GetRuntimeStat(team.ID());
    return stat ? stat->Team() : nullptr;
}

}  // namespace

// The strings are the names the archive knows the fields by, so they have to change together with
// any data that uses them. A part left unset stays a null pointer, which is why the methods below
// test each one.
void FormationUpgradeZone::Serialize(tw::Archive& ar) {
    ar.Field("_commanderShortInfoTxt", _commanderShortInfoTxt);
    ar.Field("_commanderLongInfoTxt", _commanderLongInfoTxt);
    ar.Field("_energyTxt", _energyTxt);
    ar.Field("_energyRecoverBtn", _energyRecoverBtn);
    ar.Field("_upgradeBtn", _upgradeBtn);
    ar.Field("_upgradeBtnTxt", _upgradeBtnTxt);
    ar.Field("_skillBtn", _skillBtn);
    ar.Field("_classNextLevelBtn", _classNextLevelBtn);
    ar.Field("_skillNextLevelBtn", _skillNextLevelBtn);
    ar.Field("_itemNextLevelBtn", _itemNextLevelBtn);
    ar.Field("_classSelector", _classSelector);
    ar.Field("_itemSelector", _itemSelector);
    ar.Field("_itemBtnTxt", _itemBtnTxt);
    ar.Field("_itemBtnImg", _itemBtnImg);
    ar.Field("_classBtnTxt", _classBtnTxt);
    ar.Field("_classBtnImg", _classBtnImg);
    ar.Field("_skillBtnTxt", _skillBtnTxt);
    ar.Field("_skillBtnImg", _skillBtnImg);
    ar.Field("_upgradeItemTitleTxt", _upgradeItemTitleTxt);
    ar.Field("_upgradeItemContentTxt", _upgradeItemContentTxt);
}

// The current level is also the index of the next level's cost: a team at level 1 pays levels[1]
// to reach level 2. An empty result means there is nothing to buy, and the caller hides the
// button. Militia has none because it picks a class through the class selector instead.
std::optional<int> FormationUpgradeZone::ClassPrice(const UpgradesConfig& config,
                                                    ProgressTeam& team) {
    if (team.classID() == DefenderID::Militia ||
        team.classLevel() >= Constant::Progress::maxClassLevel)
        return std::nullopt;
    if (!config.Class()) return std::nullopt;
    const LevelList& levels = (*config.Class())[team.classID()];
    // The table may hold fewer levels than the maximum allows. With three entries, level 2 still
    // reads levels[2], while level 3 ends the track here instead of reading past the end.
    if (team.classLevel() >= static_cast<int>(levels.size())) return std::nullopt;
    return levels[static_cast<size_t>(team.classLevel())].Cost();
}

// Works like ClassPrice, but the cost is scaled by the team's own stat. A skill can be at level 0,
// in which case levels[0] is the price of learning it.
std::optional<int> FormationUpgradeZone::SkillPrice(const UpgradesConfig& config,
                                                    ProgressTeam& team) {
    if (team.classID() == DefenderID::Militia ||
        team.skillLevel() >= Constant::Progress::maxSkillLevel)
        return std::nullopt;
    if (!config.Skill()) return std::nullopt;
    const LevelList& levels = (*config.Skill())[team.classID()];
    if (team.skillLevel() >= static_cast<int>(levels.size())) return std::nullopt;
    const TeamStatConfig* tunables = TeamTunables(team);
    const float scale = tunables ? tunables->SkillUpgradeCostScale() : 1.f;
    return ScaledPrice(scale, levels[static_cast<size_t>(team.skillLevel())].Cost());
}

// Depends on holding an item and not on the class, so a Militia team with an item gets a price
// too.
std::optional<int> FormationUpgradeZone::ItemPrice(const UpgradesConfig& config,
                                                   ProgressTeam& team) {
    if (!team.hasItem() || team.itemLevel() >= Constant::Progress::maxItemLevel || !config.Item())
        return std::nullopt;
    const LevelList& levels = config.Item()->GetItem(team.itemID());
    if (team.itemLevel() >= static_cast<int>(levels.size())) return std::nullopt;
    const TeamStatConfig* tunables = TeamTunables(team);
    const float scale = tunables ? tunables->ItemUpgradeCostScale() : 1.f;
    return ScaledPrice(scale, levels[static_cast<size_t>(team.itemLevel())].Cost());
}

// With the fallback pattern, "Archer" and 2 give "Archer - Level 2". A missing name becomes an
// empty string, and the level is still shown.
std::string FormationUpgradeZone::LevelTitle(const std::optional<std::string>& name, int level) {
    return FormatTerm(kLevelTitleTerm, "{0} - Level {1}", name.value_or(""), level);
}

// Each part is padded to two digits, so hour 1, minute 2 and second 3 read 01:02:03.
std::string FormationUpgradeZone::LongTimeString(int64_t ticks) {
    const tw::DateTime time(ticks);
    return fmt::format("{0:02}:{1:02}:{2:02}", time.Hour(), time.Minute(), time.Second());
}

// Meant to run once per zone: the recover button's listener is added without removing earlier
// ones, so a second call would make one press act twice.
void FormationUpgradeZone::OnSetup(FormationWindow* formationWindow) {
    _formationWindow = formationWindow;
    if (_classSelector) _classSelector->Setup(this);
    if (_itemSelector) _itemSelector->Setup(this);
    const GameConfig* config = Shortcut::Config();
    // Kept for later refreshes. While it is null no next-level price can be worked out, and those
    // buttons stay hidden.
    _upgradesConfig = config ? config->Upgrades() : nullptr;
    if (_energyRecoverBtn)
        _energyRecoverBtn->onClick.AddListener([this] { EnergyRecoverBtnPressed(); });
}

void FormationUpgradeZone::OnShow() {
    // Nothing has been chosen yet when the screen opens, so there is nothing for this button to
    // buy.
    if (_upgradeBtn) _upgradeBtn->gameObject().SetActive(false);
    CheckAndStartTapArcherTut();
}

void FormationUpgradeZone::CheckAndStartTapArcherTut() {
    TutorialWindow* tutorial = Shortcut::Tutorial();
    // The tutorial points at both the archer choice and the upgrade button, so it is not started
    // unless both of their owners exist.
    if (!tutorial || !_classSelector || !_upgradeBtn) return;
    // Its end starts the upgrade-button step (CheckAndStartTapUpgradeTut's part).
    tutorial->CheckAndShowFormation(_classSelector->archerButton(), &_upgradeBtn->transform(),
                                    _classSelector->coinPrice());
}

namespace {
void NotifyTutorialDone(TutorialID step) {
    if (TutorialWindow* tutorial = Shortcut::Tutorial()) tutorial->NotifyDone(step);
}
}  // namespace

// The team is set first because the refresh reads it. The selection is cleared last, so that it
// also covers item buttons laid out during the refresh.
void FormationUpgradeZone::OnCommanderTabChanged(ProgressTeam* team) {
    _showingTeam = team;
    RefreshRightZone();
    SelectThisButtonOnly(nullptr);
}

// Text and icon take turns: a null sprite shows the text as a placeholder, and a real one hides
// the text and shows the icon.
void FormationUpgradeZone::ShowTrack(tw::Text* txt, tw::Image* img, const tw::Sprite* sprite) {
    if (txt) txt->gameObject().SetActive(sprite == nullptr);
    if (img) {
        img->gameObject().SetActive(sprite != nullptr);
        if (sprite) SpriteHelper::Apply(img, sprite);
    }
}

namespace {
// Does nothing for a missing part or for one already in the wanted state, so refreshes do not
// switch objects needlessly.
void SetShown(tw::Component* part, bool shown) {
    if (part && part->gameObject().activeSelf() != shown) part->gameObject().SetActive(shown);
}
}  // namespace

// Rebuilds the whole zone from the showing team, one track after another. Each track works out a
// price, shows the next-level button only if there is one, and wires that button to offer the next
// level. Without a team everything stays as it was.
void FormationUpgradeZone::RefreshRightZone() {
    ProgressTeam* t = _showingTeam;
    if (!t) return;
    if (_commanderShortInfoTxt)
        _commanderShortInfoTxt->SetText(
            TermHelper::CommanderShortInfo(t->commanderID()).value_or(""));
    if (_commanderLongInfoTxt)
        _commanderLongInfoTxt->SetText(
            TermHelper::CommanderLongInfo(t->commanderID()).value_or(""));

    // The countdown and the recover button appear together, and only at zero energy or below.
    const bool exhausted = t->energy() <= 0;
    SetShown(_energyTxt, exhausted);
    SetShown(_energyRecoverBtn, exhausted);
    if (exhausted && _energyTxt)
        _energyTxt->SetText(TermHelper::Translate(kRecoverInTerm).value_or("Recover in") + " " +
                            LongTimeString(t->energyRecoverTick()));

    const bool militia = t->classID() == DefenderID::Militia;
    const DefenderID classID = t->classID();

    // Skill track.
    if (_skillBtn && _skillBtn->activeSelf() == militia) _skillBtn->SetActive(!militia);
    // Militia is ruled out before the price is asked for, so its next-level skill button is hidden
    // along with the rest of the track.
    std::optional<int> skillPrice =
        militia || !_upgradesConfig ? std::nullopt : SkillPrice(*_upgradesConfig, *t);
    SetShown(_skillNextLevelBtn, skillPrice.has_value());
    // At skill level 0 there is no icon to show yet, so a null sprite brings up the text instead.
    if (!militia)
        ShowTrack(
            _skillBtnTxt, _skillBtnImg,
            t->skillLevel() <= 0 ? nullptr : SpriteHelper::GetSkillIcon(classID, t->skillLevel()));
    if (skillPrice && _skillNextLevelBtn) {
        // Copied into the callbacks, so what is charged matches what was shown. A team at skill
        // level 1 is offered level 2.
        const int price = *skillPrice, next = t->skillLevel() + 1;
        FormationSelectableBtn* btn = _skillNextLevelBtn;
        // Two steps are nested here. The outer callback runs on a tap and only presents the
        // choice; the inner one runs when the upgrade button is pressed, and it alone spends coins
        // and raises the level.
        btn->Setup(SpriteHelper::GetSkillIcon(classID, next), price,
                   [this, btn, price, classID, next] {
                       RequestChangeUpgradeBtn(
                           [this, price] {
                               ProgressData* data = Progress::data();
                               // Checked again because the action runs later than the refresh that
                               // created it.
                               if (!data || !_showingTeam) return;
                               data->inventory().OnSpent(CurrencyID::Coin, price);
                               _showingTeam->IncreaseSkillLevel();
                           },
                           btn, price, LevelTitle(TermHelper::DefenderSkillName(classID), next),
                           TermHelper::DefenderSkillLevelInfo(classID, next).value_or(""));
                   });
    }

    // Class track.
    if (_classSelector) _classSelector->SetVisisble(militia);
    // Needs no Militia test of its own, as ClassPrice returns nothing for that class.
    std::optional<int> classPrice =
        !_upgradesConfig ? std::nullopt : ClassPrice(*_upgradesConfig, *t);
    SetShown(_classNextLevelBtn, classPrice.has_value());
    // Militia counts as having no class yet, so this track shows its text while the class selector
    // is visible.
    ShowTrack(_classBtnTxt, _classBtnImg,
              militia ? nullptr : SpriteHelper::GetDefenderIcon(classID, t->classLevel()));
    if (classPrice && _classNextLevelBtn) {
        const int price = *classPrice, next = t->classLevel() + 1;
        FormationSelectableBtn* btn = _classNextLevelBtn;
        // Follows the same two steps as the skill track, with the class level raised in the inner
        // callback.
        btn->Setup(SpriteHelper::GetDefenderIcon(classID, next), price,
                   [this, btn, price, classID, next] {
                       RequestChangeUpgradeBtn(
                           [this, price] {
                               ProgressData* data = Progress::data();
                               if (!data || !_showingTeam) return;
                               data->inventory().OnSpent(CurrencyID::Coin, price);
                               _showingTeam->IncreaseClassLevel();
                           },
                           btn, price, LevelTitle(TermHelper::DefenderName(classID), next),
                           TermHelper::DefenderLevelInfo(classID, next).value_or(""));
                   });
    }

    // Item track.
    ProgressData* data = Progress::data();
    // The choice of items appears only for a team without one, and only if the inventory has
    // something to offer. Progress data is tested before the inventory is read.
    const bool chooseItem = !t->hasItem() && data && !data->inventory().items().empty();
    // Passing true also lays the item buttons out again, so each refresh picks up changes in the
    // inventory.
    if (_itemSelector) _itemSelector->SetVisible(chooseItem);
    std::optional<int> itemPrice =
        !_upgradesConfig ? std::nullopt : ItemPrice(*_upgradesConfig, *t);
    SetShown(_itemNextLevelBtn, itemPrice.has_value());
    ShowTrack(_itemBtnTxt, _itemBtnImg,
              t->hasItem() ? SpriteHelper::GetItemIcon(t->itemID(), t->itemLevel()) : nullptr);
    if (itemPrice && _itemNextLevelBtn) {
        const int price = *itemPrice, next = t->itemLevel() + 1;
        // Copied so that the tap callback can build its icon title and description without asking
        // the team again.
        const ItemID itemID = t->itemID();
        FormationSelectableBtn* btn = _itemNextLevelBtn;
        btn->Setup(SpriteHelper::GetItemIcon(itemID, next), price,
                   [this, btn, price, itemID, next] {
                       RequestChangeUpgradeBtn(
                           [this, price] {
                               ProgressData* d = Progress::data();
                               if (!d || !_showingTeam) return;
                               d->inventory().OnSpent(CurrencyID::Coin, price);
                               // The item stays the same and only its level rises; the first equip
                               // goes through the item selector.
                               _showingTeam->IncreaseItemLevel();
                           },
                           btn, price, LevelTitle(TermHelper::ItemName(itemID), next),
                           TermHelper::ItemLevelInfo(itemID, next).value_or(""));
                   });
    }

    // The title and description belong to a choice, and a refresh leaves none presented.
    // RequestChangeUpgradeBtn shows them again.
    SetShown(_upgradeItemTitleTxt, false);
    SetShown(_upgradeItemContentTxt, false);
}

// Passing null clears every marker found. The buttons are collected afresh on each call because
// the item buttons are spawned as needed and no fixed list would hold them all.
void FormationUpgradeZone::SelectThisButtonOnly(FormationSelectableBtn* btn) {
    std::vector<FormationSelectableBtn*> all;
    gameObject().GetComponentsInChildren<FormationSelectableBtn>(all);
    for (FormationSelectableBtn* b : all) b->SetSelected(b == btn);
}

// Shared by all the tracks and both selectors. It marks the tapped button, shows what it offers
// and makes the one upgrade button carry out the given action. Nothing is bought until that button
// is pressed.
void FormationUpgradeZone::RequestChangeUpgradeBtn(std::function<void()> action,
                                                   FormationSelectableBtn* selectingBtn,
                                                   int coinPrice, const std::string& itemTitle,
                                                   const std::string& itemContent) {
    SelectThisButtonOnly(selectingBtn);
    if (_upgradeBtn) _upgradeBtn->gameObject().SetActive(true);
    // A price of 0 reads as equipping, while any other price is written out with the coin sign.
    if (_upgradeBtnTxt)
        _upgradeBtnTxt->SetText(
            coinPrice != 0
                ? FormatTerm(kUpgradePriceTerm, "Upgrade: {0} {1}", coinPrice, EmojiHelper::Coin)
                : TermHelper::Translate(kEquipTerm).value_or("Equip"));
    SetShown(_upgradeItemTitleTxt, true);
    SetShown(_upgradeItemContentTxt, true);
    if (_upgradeItemTitleTxt) _upgradeItemTitleTxt->SetText(itemTitle);
    if (_upgradeItemContentTxt) _upgradeItemContentTxt->SetText(itemContent);

    if (_upgradeBtn) {
        // Drops the action of the choice made before; otherwise one press would buy both.
        _upgradeBtn->onClick.RemoveAllListeners();
        ProgressData* data = Progress::data();
        const int coins = data ? data->inventory()[CurrencyID::Coin] : 0;
        // Having exactly the price is enough: 6 coins buy a choice that costs 6, and 5 do not.
        // Without progress data even a free choice counts as out of reach.
        _upgradeAffordable = data && coins >= coinPrice;
        tw::Image* look = _upgradeBtn->gameObject().GetComponent<tw::Image>();
        if (look)
            look->SetColor(_upgradeAffordable ? tw::Color(1, 1, 1, 1)
                                              : tw::Color(0.5f, 0.5f, 0.5f, 1));
        // When the coins fall short the button stays visible but grey, and it has no listener, so
        // a press does nothing.
        if (_upgradeAffordable) {
            // The action is copied into the listener because it has to outlive this call.
            _upgradeBtn->onClick.AddListener([this, action, coinPrice] {
                ProgressData* d = Progress::data();
                // The wallet may have shrunk since the choice was shown.
                if (!d || d->inventory()[CurrencyID::Coin] < coinPrice) return;
                // The order matters: the action changes the team first, so that the refresh reads
                // the new level and works out the following price. The selection is cleared after
                // the refresh has rebuilt the choices. RefreshRightZone rewires the choice buttons
                // but not the upgrade button, so it does not remove the listener that is running.
                action();
                _upgradeBtn->gameObject().SetActive(false);
                RefreshRightZone();
                if (_formationWindow) _formationWindow->OnSomethingUpgraded();
                SelectThisButtonOnly(nullptr);
                // A paid upgrade and a free equip have different sounds, told apart by the price.
                if (const UISoundConfig* ui = UISounds())
                    Play(coinPrice != 0 ? &ui->UpgradeBtn() : &ui->CommonBtn());
                NotifyTutorialDone(TutorialID::FormationTapUpgrade);
            });
        }
    }
    if (const UISoundConfig* ui = UISounds()) Play(&ui->CommonBtn());
    // Reported at the end, when the upgrade button is already visible and armed, because the next
    // tutorial step points at it.
    NotifyTutorialDone(TutorialID::FormationTapArcher);
}

void FormationUpgradeZone::EnergyRecoverBtnPressed() {
    ProgressData* data = Progress::data();
    // Exactly the price in gems is enough. With fewer gems, no team or no progress data, nothing
    // is spent and the energy stays as it is.
    if (data && _showingTeam && data->inventory()[CurrencyID::Gem] >= kEnergyRecoverGemPrice) {
        data->inventory().OnSpent(CurrencyID::Gem, kEnergyRecoverGemPrice);
        _showingTeam->RecoverEnergy();
        if (_formationWindow) _formationWindow->OnSomethingUpgraded();
        // Reads the restored energy, which hides the countdown and this button once it is above
        // zero.
        RefreshRightZone();
    }
    // Plays on each press, whether or not the energy was restored.
    if (const UISoundConfig* ui = UISounds()) Play(ui->RecoverBtn());
}

// Looks at the button's own switch only, so it can be true while a parent object is hidden.
bool FormationUpgradeZone::upgradeBtnShown() const {
    return _upgradeBtn && _upgradeBtn->gameObject().activeSelf();
}
std::string FormationUpgradeZone::upgradeBtnText() const {
    // Like the text getters below, gives an empty string when the part is missing.
    return _upgradeBtnTxt ? _upgradeBtnTxt->text() : std::string();
}
std::string FormationUpgradeZone::titleText() const {
    return _upgradeItemTitleTxt ? _upgradeItemTitleTxt->text() : std::string();
}
std::string FormationUpgradeZone::contentText() const {
    return _upgradeItemContentTxt ? _upgradeItemContentTxt->text() : std::string();
}
std::string FormationUpgradeZone::energyText() const {
    return _energyTxt ? _energyTxt->text() : std::string();
}
// Unlike upgradeBtnShown(), this also needs every parent to be active, so it is false for parts of
// a hidden screen.
bool FormationUpgradeZone::Shown(const tw::Component* part) const {
    return part && part->gameObject().activeInHierarchy();
}

TW_COMPONENT(FormationUpgradeZone)
