// After a lost battle: the teams that fought with their energy after it. Home records
// the loss; restart replays the island without recording anything.
#pragma once

#include "ui/framework/Window.h"

namespace tw {
class Button;
class GameObject;
}

class CommanderUI;

class LoseWindow : public Orvel::LumoUI::Window {
public:
    void RestartBtnPressed();
    void HomeBtnPressed();

    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;
    void OnShow() override;

private:
    tw::GameObject* _commanderUIsHolder = nullptr;
    CommanderUI* _commanderUISample = nullptr;
    tw::Button* _homeBtn = nullptr;
    tw::Button* _restartBtn = nullptr;
};
