/*
 * Drives the controls of the selected team. Setup wires the buttons and records the layout, Show
 * fills in the team's icons, counts and positions, and Update then refreshes cooldown fills and
 * readiness until Hide clears the team. Setup must precede Show, because Show places the buttons
 * and flag relative to the anchors Setup recorded. Button presses do not act on the team here:
 * they go to the Battlefield, and Update picks up changes from the team's cast times and counts.
 */
#include "ui/screens/BattleCommandZone.h"

#include "ui/screens/CommanderUI.h"

#include "battle/Battlefield.h"
#include "battle/sides/DefenseTeam.h"
#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "config/ItemsConfig.h"
#include "config/SkillExtraConfig.h"
#include "config/TeamStat.h"
#include "config/TeamStatConfig.h"
#include "config/TroopStatConfig.h"
#include "flow/AudioService.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "presentation/SpriteHelper.h"
#include "progress/ProgressTeam.h"

#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

#include <fmt/format.h>

namespace {

void PlayCommonButton() {
    Shortcut::PlayUISound(&UISoundConfig::CommonBtn);
}

std::vector<tw::Image*> ImagesUnder(tw::Button* button) {
    std::vector<tw::Image*> images;
    if (button) button->gameObject().GetComponentsInChildren<tw::Image>(images, true);
    return images;
}

tw::UIRect* RectOf(tw::Button* button) {
    return button ? button->gameObject().GetComponent<tw::UIRect>() : nullptr;
}

Battlefield* TheBattlefield() {
    GameManager* gm = GameManager::Ins();
    return gm ? gm->Battlefield() : nullptr;
}

}  // namespace

void BattleCommandZone::Serialize(tw::Archive& ar) {
    ar.Field("_flag", _flag);
    ar.Field("_commanderUI", _commanderUI);
    ar.Field("_skillImg", _skillImg);
    ar.Field("_skillFillImg", _skillFillImg);
    ar.Field("_itemImg", _itemImg);
    ar.Field("_itemFillImg", _itemFillImg);
    ar.Field("_itemBtn", _itemBtn);
    ar.Field("_recoverBtn", _recoverBtn);
    ar.Field("_skillBtn", _skillBtn);
    ar.Field("_itemCountTxt", _itemCountTxt);
}

void BattleCommandZone::Setup(BattleWindow* battleWindow) {
    _battleWindow = battleWindow;
    if (_commanderUI) _commanderUI->Setup();
    _recoverImgs = ImagesUnder(_recoverBtn);
    _skillImgs = ImagesUnder(_skillBtn);
    _itemImgs = ImagesUnder(_itemBtn);
    auto wire = [](tw::Button* button, auto fn) {
        if (!button) return;
        // Clearing first keeps one handler per button when Setup runs again; otherwise one tap
        // would fire twice.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(fn);
    };
    wire(_recoverBtn, [this] { RecoverBtnPressed(); });
    wire(_skillBtn, [this] { SkillBtnPressed(); });
    wire(_itemBtn, [this] { ItemBtnPressed(); });
    // Anchors are recorded on the first run only. Show moves the flag and buttons, so recording
    // again later would take shifted positions as the starting layout.
    if (_setupOnce) return;
    _setupOnce = true;
    if (_flag) _flagStartAnchor = _flag->anchoredPosition();
    _units = {RectOf(_recoverBtn), RectOf(_skillBtn), RectOf(_itemBtn)};
    if (_units[2]) _unitStartAnchor = _units[2]->anchoredPosition();
    // The step from recover to skill serves as the spacing for all three slots.
    if (_units[0] && _units[1])
        _unitDistance = _units[1]->anchoredPosition() - _units[0]->anchoredPosition();
}

void BattleCommandZone::Show(DefenseTeam* defenseTeam) {
    gameObject().SetActive(true);
    _defenseTeam = defenseTeam;
    ProgressTeam* p = defenseTeam ? defenseTeam->progressData() : nullptr;
    if (!p) return;
    if (_flag)
        SpriteHelper::Apply(_flag->gameObject().GetComponent<tw::Image>(),
                            SpriteHelper::GetCommanderFlag(p->commanderID()));
    if (_commanderUI) _commanderUI->SetProgressTeam(p);

    const bool hasSkill = p->skillLevel() > 0;
    if (_skillBtn) _skillBtn->gameObject().SetActive(hasSkill);
    if (hasSkill) SpriteHelper::Apply(_skillImg, SpriteHelper::GetSkillIcon(p->classID(), p->skillLevel()));

    const bool hasItem = p->itemLevel() > 0;
    if (_itemBtn) _itemBtn->gameObject().SetActive(hasItem);
    if (hasItem) {
        SpriteHelper::Apply(_itemImg, SpriteHelper::GetItemIcon(p->itemID(), p->itemLevel()));
        const TeamStat* stat = defenseTeam->runtimeStat();
        // With a limit of 3 and one cast used, 2 remain and the label reads X2. The badge around
        // the text shows only for 1 to 10 left, and a missing stat counts as a limit of 0.
        const int limit = stat && stat->Team() ? stat->Team()->ItemCastMaxTime() : 0;
        const int remaining = limit - defenseTeam->itemCastCount();
        if (_itemCountTxt) {
            if (tw::Transform* badge = _itemCountTxt->transform().parent())
                badge->gameObject().SetActive(remaining >= 1 && remaining <= 10);
            _itemCountTxt->SetText(fmt::format("X{0}", remaining));
        }
    }

    // Recovering needs a free place: 2 troops out of a TroopCount of 3 enable the button, 3 out of
    // 3 grey it. Update leaves this button alone, so a change in troops shows up at the next Show.
    const bool canRecover = static_cast<int>(defenseTeam->troops().size()) < defenseTeam->TroopCount();
    if (_recoverBtn) _recoverBtn->SetInteractable(canRecover);
    SetImagesGrayscale(_recoverImgs, canRecover);

    // Buttons pack towards the item slot; the flag moves along by each hidden one.
    const int hidden = (hasSkill ? 0 : 1) + (hasItem ? 0 : 1);
    if (_flag) _flag->SetAnchoredPosition(_flagStartAnchor - _unitDistance * static_cast<float>(hidden));
    glm::vec2 cursor = _unitStartAnchor;
    // Walks back from the item slot and steps only past visible buttons. With the item slot at x
    // 300 and a step of 100, a hidden skill button puts the item at 300 and recover at 200.
    for (int i = 2; i >= 0; --i) {
        tw::UIRect* unit = _units[static_cast<size_t>(i)];
        if (!unit || !unit->gameObject().activeSelf()) continue;
        unit->SetAnchoredPosition(cursor);
        cursor -= _unitDistance;
    }
}

void BattleCommandZone::Hide() {
    gameObject().SetActive(false);
    // Clearing the team makes Update return early and defenseTeam() report no selection.
    _defenseTeam = nullptr;
}

void BattleCommandZone::SetImagesGrayscale(const std::vector<tw::Image*>& images, bool normal) {
    // The two flags mean opposites, so equal values mark an image in the wrong state: grey while
    // normal is true is switched back to colour.
    for (tw::Image* image : images)
        if (image && image->grayscale() == normal) image->SetGrayscale(!normal);
}

void BattleCommandZone::SetReady(tw::Button* button, const std::vector<tw::Image*>& images, bool ready) {
    if (button && button->interactable() != ready) button->SetInteractable(ready);
    SetImagesGrayscale(images, ready);
}

void BattleCommandZone::Update() {
    DefenseTeam* team = _defenseTeam;
    ProgressTeam* p = team ? team->progressData() : nullptr;
    const TeamStat* stat = team ? team->runtimeStat() : nullptr;
    if (!p || !stat) return;
    const double now = tw::Time::time();

    if (_skillBtn && _skillBtn->gameObject().activeInHierarchy()) {
        bool ready = false;
        if (p->classID() != DefenderID::Militia) {
            const SkillExtraConfig* skill = stat->Member() ? stat->Member()->skillExtra() : nullptr;
            const float cooldown = skill ? skill->Cooldown() : 0.f;
            // Time left until the next cast: cooldown 10, last cast at 50 and now 54 leave 6, so
            // the fill is 0.6 and the cooldown is over from 60 on. A cooldown of 0 skips the
            // division.
            const double left = cooldown + team->skillLastCast() - now;
            if (_skillFillImg)
                _skillFillImg->SetFillAmount(cooldown > 0.f ? static_cast<float>(left / cooldown) : 0.f);
            ready = p->skillLevel() != 0 && left <= 0.0;
        }
        SetReady(_skillBtn, _skillImgs, ready);
    }

    if (_itemBtn && _itemBtn->gameObject().activeInHierarchy()) {
        const ItemConfig* item = stat->Item();
        bool ready = false;
        if (p->hasItem() && item) {
            const double left = item->Cooldown() + team->itemLastCast() - now;
            if (_itemFillImg)
                _itemFillImg->SetFillAmount(item->Cooldown() > 0.f ? static_cast<float>(left / item->Cooldown()) : 0.f);
            const int limit = stat->Team() ? stat->Team()->ItemCastMaxTime() : 0;
            const bool fullTeam = static_cast<int>(team->troops().size()) >= team->TroopCount();
            // A war horn is also refused while the team has all its troops; other items ignore
            // that. The cast limit is the same one Show counts down from.
            ready = team->itemCastCount() < limit && item->CanCast() && left <= 0.0 &&
                    !(p->itemID() == ItemID::WarHorn && fullTeam);
        }
        SetReady(_itemBtn, _itemImgs, ready);
    }
}

// Clicks and the window's keyboard shortcuts both come through these handlers. The sound plays
// even when there is no battlefield to take the tap.
void BattleCommandZone::RecoverBtnPressed() {
    if (Battlefield* bf = TheBattlefield()) bf->OnUserTapRecover();
    PlayCommonButton();
}

void BattleCommandZone::SkillBtnPressed() {
    if (Battlefield* bf = TheBattlefield()) bf->OnUserTapSkill();
    PlayCommonButton();
}

void BattleCommandZone::ItemBtnPressed() {
    if (Battlefield* bf = TheBattlefield()) bf->OnUserTapItem();
    PlayCommonButton();
}

TW_COMPONENT(BattleCommandZone)
