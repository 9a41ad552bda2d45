/*
 * Shows the victory screen and pays its reward. OnShow works out the coins, gems and island reward
 * once and keeps them in members; ShowReward only displays them, and HomeBtnPressed pays those
 * same amounts, so what the player sees is what they get. An island already passed gives no
 * reward, and restarting leaves without paying. The lists of raiders and team cards are filled
 * whether or not there is a reward.
 */
#include "ui/screens/WinWindow.h"

#include "ui/framework/UIUtil.h"
#include "ui/screens/CommanderUI.h"
#include "ui/screens/ResultScreen.h"

#include "battle/Battlefield.h"
#include "battle/Island.h"
#include "battle/IslandMetadata.h"
#include "battle/sides/DefenseSide.h"
#include "config/IslandRewardConfig.h"
#include "config/TeamStat.h"
#include "config/TeamStatConfig.h"
#include "config/TeamsStat.h"
#include "config/WavesConfig.h"
#include "flow/GameManager.h"
#include "presentation/SpriteHelper.h"
#include "progress/Formation.h"
#include "progress/Inventory.h"
#include "progress/MapProgress.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "progress/ProgressTeam.h"

#include "engine/base/EnumInfo.h"
#include "engine/base/Random.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <map>
#include <string>

namespace {

// Both helpers accept null, so a layout may leave out any part that goes through them.
void SetActive(tw::GameObject* object, bool isActive) {
    if (object) object->SetActive(isActive);
}

void SetText(tw::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

}  // namespace

void WinWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_attackersHolder", _attackersHolder);
    ar.Field("_attackerSample", _attackerSample);
    ar.Field("_commanderUIsHolder", _commanderUIsHolder);
    ar.Field("_commanderUISample", _commanderUISample);
    ar.Field("_rewards", _rewards);
    ar.Field("_rewardsTxt", _rewardsTxt);
    ar.Field("_islandImg", _islandImg);
    ar.Field("_coinTxt", _coinTxt);
    ar.Field("_gem", _gem);
    ar.Field("_gemTxt", _gemTxt);
    ar.Field("_commander", _commander);
    ar.Field("_commanderImg", _commanderImg);
    ar.Field("_commanderFlagImg", _commanderFlagImg);
    ar.Field("_commanderTxt", _commanderTxt);
    ar.Field("_item", _item);
    ar.Field("_itemImg", _itemImg);
    ar.Field("_itemTxt", _itemTxt);
    ar.Field("_homeBtn", _homeBtn);
    ar.Field("_restartBtn", _restartBtn);
}

void WinWindow::OnSetup() {
    Window::OnSetup();
    // Each button is optional; the listeners are added at setup, not on each show, so one press
    // runs its handler once.
    if (_homeBtn) _homeBtn->onClick.AddListener([this] { HomeBtnPressed(); });
    if (_restartBtn) _restartBtn->onClick.AddListener([this] { RestartBtnPressed(); });
}

void WinWindow::OnShow() {
    Window::OnShow();
    ResultScreen::PlayUISoundVictory(true);
    GameManager* gm = GameManager::Ins();
    ProgressData* data = Progress::data();
    Battlefield* bf = gm ? gm->Battlefield() : nullptr;
    Island* island = bf ? bf->Island() : nullptr;
    DefenseSide* side = bf ? bf->DefenseSide() : nullptr;
    IslandMetadata* meta = gm ? gm->islandMeta() : nullptr;

    // Progress changes only on the way home, so this is the state before this battle.
    _hasReward = data && gm && meta && !data->map().IsIslandPassed(gm->iCampaign(), meta->IslandId());
    // The window can be shown again after another battle, so the old amounts are cleared before
    // the reward test; otherwise they would remain when there is nothing to win.
    _nCoin = _nBonusCoin = _nGem = 0;
    _islandReward = nullptr;
    if (_hasReward && island) {
        // What the island still has to give, as coins and possibly one special reward, which may
        // be null.
        const Island::RemainReward remain = island->CalculateRemainReward();
        _nCoin = remain.coins;
        _islandReward = remain.reward;
        if (side)
            for (ProgressTeam* team : side->progressTeams()) {
                TeamStat* stat = team ? TeamsStat::GetRuntimeStat(team->ID()) : nullptr;
                if (!stat || !stat->Team()) continue;
                _nBonusCoin += stat->Team()->BonusCoinPerWin();
                _nGem += stat->Team()->WinGem();
            }
        // About half the time the teams' gems are rolled again around their sum. A small sum can
        // fall to zero or below, as 1 gives the bounds -1 and 2, which is why display and payout
        // both test for more than zero. The roll is made here once, not at payout, so the two
        // agree.
        if (_nGem > 0 && tw::Random::Value() < 0.5f) _nGem = tw::Random::Range(_nGem - 2, _nGem + 1);
        // Gems from the island are added after the roll, so chance does not change them.
        if (_islandReward && _islandReward->Type() == IslandRewardID::Gem)
            _nGem += _islandReward->GemQuantity();
    }

    // The raiders of every wave, by kind in declaration order.
    if (_attackersHolder && _attackerSample && island && island->WavesConfig()) {
        std::map<AttackerID, int> counts;
        // Waves of the same kind are added up: waves of 3 and 4 make one entry showing 7.
        for (const WaveConfig& wave : island->WavesConfig()->Waves()) counts[wave.AttackerId()] += wave.Quantity();
        std::vector<std::pair<AttackerID, int>> shown;
        // Walking the enum rather than the map gives declaration order. Looking up a kind that did
        // not appear creates a zero count, which the test leaves out.
        for (const auto& entry : tw::EnumInfo<AttackerID>::entries)
            if (counts[entry.value] > 0) shown.push_back({entry.value, counts[entry.value]});
        // One entry is asked for per kind, so entry i belongs to shown[i]; the two lists must stay
        // in step.
        auto entries = Orvel::Util::UIUtil::SpawnSample<tw::Image>(
            _attackersHolder->transform(), _attackerSample->transform(), static_cast<int>(shown.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i]) continue;
            SpriteHelper::Apply(entries[i], SpriteHelper::GetAttacker(shown[i].first));
            if (tw::Text* count = entries[i]->gameObject().GetComponentInChildren<tw::Text>())
                count->SetText(std::to_string(shown[i].second));
        }
    }

    ResultScreen::SpawnTeamCards(_commanderUIsHolder ? &_commanderUIsHolder->transform() : nullptr,
                                 _commanderUISample);

    SetActive(_rewards, _hasReward);
    if (_rewardsTxt) _rewardsTxt->gameObject().SetActive(_hasReward);
    if (_hasReward) ShowReward();
}

// Reads only what OnShow has stored, so it must run after the amounts are final. Each optional
// part is switched on or off explicitly, since an earlier show may have left it the other way.
void WinWindow::ShowReward() {
    GameManager* gm = GameManager::Ins();
    IslandMetadata* meta = gm ? gm->islandMeta() : nullptr;
    if (meta) SpriteHelper::Apply(_islandImg, SpriteHelper::GetIsland(meta->IslandId(), true));
    // Base and bonus coins appear as one sum, the same one that is paid on the way home.
    SetText(_coinTxt, std::to_string(_nCoin + _nBonusCoin));
    SetActive(_gem, _nGem > 0);
    SetText(_gemTxt, std::to_string(_nGem));
    // A missing reward counts as None, so the Commander and Item branches can use _islandReward
    // without a null check.
    const IslandRewardID type = _islandReward ? _islandReward->Type() : IslandRewardID::None;
    SetActive(_commander, type == IslandRewardID::Commander);
    if (type == IslandRewardID::Commander) {
        const CommanderID id = _islandReward->CommanderID();
        SpriteHelper::Apply(_commanderImg, SpriteHelper::GetCommander(id));
        SpriteHelper::Apply(_commanderFlagImg, SpriteHelper::GetCommanderFlagMini(id));
        SetText(_commanderTxt, tw::EnumName(id));
    }
    SetActive(_item, type == IslandRewardID::Item);
    if (type == IslandRewardID::Item) {
        const ItemID id = _islandReward->ItemID();
        SpriteHelper::Apply(_itemImg, SpriteHelper::GetItemIcon(id, 1));
        SetText(_itemTxt, tw::EnumName(id));
    }
}

void WinWindow::HomeBtnPressed() {
    ProgressData* data = Progress::data();
    // _hasReward is the answer from OnShow, taken before this battle was committed. Asking the map
    // again after CommitBattle could give a different one.
    if (_hasReward && data) {
        data->inventory().OnEarn(CurrencyID::Coin, _nCoin + _nBonusCoin);
        if (_nGem > 0) data->inventory().OnEarn(CurrencyID::Gem, _nGem);
        // A commander becomes a new team and an item goes into the inventory. A gem reward needs
        // no branch, as it is already part of _nGem.
        if (_islandReward && _islandReward->Type() == IslandRewardID::Commander)
            data->formation().CreateNewTeam(_islandReward->CommanderID());
        else if (_islandReward && _islandReward->Type() == IslandRewardID::Item)
            data->inventory().OnEarn(_islandReward->ItemID());
    }
    // Runs with or without a reward, and before the home screen is loaded.
    ResultScreen::CommitBattle(true);
    if (GameManager* gm = GameManager::Ins()) gm->LoadHomeFromBattle(false);
    ResultScreen::PlayUISoundContinue();
}

// Neither pays the reward nor commits the battle, so the amounts worked out in OnShow are given up
// and the next victory works them out afresh.
void WinWindow::RestartBtnPressed() {
    if (GameManager* gm = GameManager::Ins()) gm->LoadBattleFromBattle(false);
    ResultScreen::PlayUISoundRestart();
}

TW_COMPONENT(WinWindow)
