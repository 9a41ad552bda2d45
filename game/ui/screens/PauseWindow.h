// Freezes game time while shown; resume, restart or leave the battle, or open the
// settings over it.
#pragma once

#include "ui/framework/Window.h"

namespace tw {
class Button;
}

class PauseWindow : public Orvel::LumoUI::Window {
public:
    void ResumeBtnPressed();
    void RestartBtnPressed();
    void ExitBtnPressed();
    void SettingsBtnPressed();

    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;
    void OnShow() override;
    void OnHide() override;

private:
    tw::Button* _resumeBtn = nullptr;
    tw::Button* _restartBtn = nullptr;
    tw::Button* _exitBtn = nullptr;
    tw::Button* _settingsBtn = nullptr;
};
