// After a won battle: the raiders beaten, the teams with their energy after it and, on
// an island not won before, the reward. Home pays the reward and records the win;
// restart replays the island without paying or recording anything.
#pragma once

#include "ui/framework/Window.h"

namespace tw {
class Button;
class Image;
class Text;
class GameObject;
}  // namespace tw

class CommanderUI;
class IslandRewardConfig;

class WinWindow : public Orvel::LumoUI::Window {
public:
    void RestartBtnPressed();
    void HomeBtnPressed();

    bool hasReward() const { return _hasReward; }
    int coins() const { return _nCoin; }
    int bonusCoins() const { return _nBonusCoin; }
    int gems() const { return _nGem; }

    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;
    void OnShow() override;

private:
    void ShowReward();

    tw::GameObject* _attackersHolder = nullptr;
    tw::GameObject* _attackerSample = nullptr;
    tw::GameObject* _commanderUIsHolder = nullptr;
    CommanderUI* _commanderUISample = nullptr;
    tw::GameObject* _rewards = nullptr;
    tw::Text* _rewardsTxt = nullptr;
    tw::Image* _islandImg = nullptr;
    tw::Text* _coinTxt = nullptr;
    tw::GameObject* _gem = nullptr;
    tw::Text* _gemTxt = nullptr;
    tw::GameObject* _commander = nullptr;
    tw::Image* _commanderImg = nullptr;
    tw::Image* _commanderFlagImg = nullptr;
    tw::Text* _commanderTxt = nullptr;
    tw::GameObject* _item = nullptr;
    tw::Image* _itemImg = nullptr;
    tw::Text* _itemTxt = nullptr;
    tw::Button* _homeBtn = nullptr;
    tw::Button* _restartBtn = nullptr;

    bool _hasReward = false;
    int _nCoin = 0;
    int _nBonusCoin = 0;
    int _nGem = 0;
    const IslandRewardConfig* _islandReward = nullptr;
};
