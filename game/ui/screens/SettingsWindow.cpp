/*
 * Turns button presses into edits of the shared settings and shows the result as text. The
 * handlers that change a setting follow one path: edit a field in SettingsStore::data(), call
 * Commit, then Refresh. The window keeps no copy of the values, so Refresh rewrites the labels
 * from the store, and OnShow calls it to pick up changes made while the window was hidden.
 */
#include "ui/screens/SettingsWindow.h"

#include "presentation/TermHelper.h"
#include "progress/Settings.h"
#include "ui/framework/Group.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <fmt/format.h>
#include <string>

namespace {

// A key with no translation is shown as itself, so a missing term is visible on screen and not
// blank.
std::string Term(const std::string& key) {
    return TermHelper::Translate(key).value_or(key);
}

std::string OnOff(bool on) {
    return Term(on ? "settings/on" : "settings/off");
}

// Percent in whole steps, so repeated steps never drift (0.1 + 0.1 + 0.1 != 0.3).
float Stepped(float volume, int delta) {
    // A volume of 0.3 with delta 1 rounds to 3 steps, becomes 4 and returns about 0.4. From 1.0 it
    // would reach 11 steps, and the clamp holds it at 1. A stored value between steps, such as
    // 0.34, snaps to 3 steps before the delta is added.
    const float steps = std::round(volume / SettingsWindow::volumeStep) + static_cast<float>(delta);
    return std::clamp(steps * SettingsWindow::volumeStep, 0.f, 1.f);
}

std::string Percent(float volume) {
    // Rounds to the nearest percent: 0.699 shows 70%, where a plain cast would cut it to 69%.
    return fmt::format("{0}%", static_cast<int>(std::lround(volume * 100.f)));
}

// Skips a label that is not assigned, so Refresh can list its texts without a check for each.
void Set(tw::Text* text, std::string value) {
    if (text) text->SetText(std::move(value));
}

void Listen(tw::Button* button, std::function<void()> action) {
    if (button) button->onClick.AddListener(std::move(action));
}

}  // namespace

// Has to stay in step with the keys that OnOff and Refresh look up. The scale keys are built with
// the same pattern and EnumName call as in Refresh, so a change to one needs the same change in
// the other.
std::vector<std::string> SettingsWindow::TermKeys() {
    std::vector<std::string> keys{"settings/on", "settings/off"};
    for (const auto& entry : tw::EnumInfo<UIScaleStep>::entries)
        keys.push_back(fmt::format("settings/scale-{0}", tw::EnumName(entry.value)));
    return keys;
}

void SettingsWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_musicBtn", _musicBtn);
    ar.Field("_musicTxt", _musicTxt);
    ar.Field("_musicDownBtn", _musicDownBtn);
    ar.Field("_musicUpBtn", _musicUpBtn);
    ar.Field("_musicVolumeTxt", _musicVolumeTxt);
    ar.Field("_soundBtn", _soundBtn);
    ar.Field("_soundTxt", _soundTxt);
    ar.Field("_soundDownBtn", _soundDownBtn);
    ar.Field("_soundUpBtn", _soundUpBtn);
    ar.Field("_soundVolumeTxt", _soundVolumeTxt);
    ar.Field("_scaleBtn", _scaleBtn);
    ar.Field("_scaleTxt", _scaleTxt);
    ar.Field("_fullScreenBtn", _fullScreenBtn);
    ar.Field("_fullScreenTxt", _fullScreenTxt);
    ar.Field("_closeBtn", _closeBtn);
}

// Listeners are added without clearing earlier ones, so this relies on running a single time;
// after a second run one press would flip a toggle twice and leave it unchanged.
void SettingsWindow::OnSetup() {
    Window::OnSetup();
    Listen(_musicBtn, [this] { MusicBtnPressed(); });
    Listen(_musicDownBtn, [this] { MusicVolumeBtnPressed(-1); });
    Listen(_musicUpBtn, [this] { MusicVolumeBtnPressed(1); });
    Listen(_soundBtn, [this] { SoundBtnPressed(); });
    Listen(_soundDownBtn, [this] { SoundVolumeBtnPressed(-1); });
    Listen(_soundUpBtn, [this] { SoundVolumeBtnPressed(1); });
    Listen(_scaleBtn, [this] { ScaleBtnPressed(); });
    Listen(_fullScreenBtn, [this] { FullScreenBtnPressed(); });
    Listen(_closeBtn, [this] { CloseBtnPressed(); });
}

void SettingsWindow::OnShow() {
    Window::OnShow();
    Refresh();
}

void SettingsWindow::Refresh() {
    const Settings& s = SettingsStore::data();
    Set(_musicTxt, OnOff(s.musicOn));
    Set(_musicVolumeTxt, Percent(s.musicVolume));
    Set(_soundTxt, OnOff(s.soundOn));
    Set(_soundVolumeTxt, Percent(s.soundVolume));
    Set(_scaleTxt, Term(fmt::format("settings/scale-{0}", tw::EnumName(s.uiScale))));
    Set(_fullScreenTxt, OnOff(s.fullScreen));
}

void SettingsWindow::MusicBtnPressed() {
    SettingsStore::data().musicOn = !SettingsStore::data().musicOn;
    SettingsStore::Commit();
    Refresh();
}

void SettingsWindow::SoundBtnPressed() {
    SettingsStore::data().soundOn = !SettingsStore::data().soundOn;
    SettingsStore::Commit();
    Refresh();
}

void SettingsWindow::MusicVolumeBtnPressed(int delta) {
    Settings& s = SettingsStore::data();
    s.musicVolume = Stepped(s.musicVolume, delta);
    SettingsStore::Commit();
    Refresh();
}

void SettingsWindow::SoundVolumeBtnPressed(int delta) {
    Settings& s = SettingsStore::data();
    s.soundVolume = Stepped(s.soundVolume, delta);
    SettingsStore::Commit();
    Refresh();
}

void SettingsWindow::ScaleBtnPressed() {
    Settings& s = SettingsStore::data();
    s.uiScale = Settings::NextStep(s.uiScale);
    SettingsStore::Commit();
    Refresh();
}

void SettingsWindow::FullScreenBtnPressed() {
    SettingsStore::data().fullScreen = !SettingsStore::data().fullScreen;
    SettingsStore::Commit();
    Refresh();
}

void SettingsWindow::CloseBtnPressed() {
    // There is nothing to commit here, because each change was committed by its own handler.
    if (Owner()) Owner()->HideWindow(ID());
}

TW_COMPONENT(SettingsWindow)
