// The player's settings: music and sound on or off with their volumes, the interface
// scale and full screen. Every change is saved at once and applied.
#pragma once

#include <string>
#include <vector>

#include "ui/framework/Window.h"

namespace tw {
class Button;
class Text;
}  // namespace tw

class SettingsWindow : public Orvel::LumoUI::Window {
public:
    static constexpr float volumeStep = 0.1f;
    // The term keys the window builds in code.
    static std::vector<std::string> TermKeys();

    void MusicBtnPressed();
    void SoundBtnPressed();
    // delta is a number of volume steps (+1 or -1); the volume stays within 0 and 1.
    void MusicVolumeBtnPressed(int delta);
    void SoundVolumeBtnPressed(int delta);
    void ScaleBtnPressed();
    void FullScreenBtnPressed();
    void CloseBtnPressed();

    // The texts shown for each setting.
    void Refresh();
    tw::Text* musicTxt() const { return _musicTxt; }
    tw::Text* musicVolumeTxt() const { return _musicVolumeTxt; }
    tw::Text* scaleTxt() const { return _scaleTxt; }

    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;
    void OnShow() override;

private:
    tw::Button* _musicBtn = nullptr;
    tw::Text* _musicTxt = nullptr;
    tw::Button* _musicDownBtn = nullptr;
    tw::Button* _musicUpBtn = nullptr;
    tw::Text* _musicVolumeTxt = nullptr;
    tw::Button* _soundBtn = nullptr;
    tw::Text* _soundTxt = nullptr;
    tw::Button* _soundDownBtn = nullptr;
    tw::Button* _soundUpBtn = nullptr;
    tw::Text* _soundVolumeTxt = nullptr;
    tw::Button* _scaleBtn = nullptr;
    tw::Text* _scaleTxt = nullptr;
    tw::Button* _fullScreenBtn = nullptr;
    tw::Text* _fullScreenTxt = nullptr;
    tw::Button* _closeBtn = nullptr;
};
