/*
 * Runs the battle screen from its lifecycle calls and the desktop keys. OnSetup wires the parts
 * and records where the banner rests, so it has to come before the first banner; OnShow then puts
 * the zones into their starting state. Update turns key presses into calls on the pause handler,
 * the slot tapper and the command zone. The banner is driven by one stored sequence, killed before
 * it is replaced and when the window is destroyed.
 */
#include "ui/screens/BattleWindow.h"

#include "ui/screens/BattleCommandZone.h"
#include "ui/screens/BattleDebugZone.h"
#include "ui/screens/DebugWindow.h"
#include "ui/screens/InputReceiver.h"
#include "ui/screens/TutorialWindow.h"
#include "ui/screens/UIManager.h"

#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "flow/AudioService.h"
#include "flow/BattleTapper.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "ui/framework/Group.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UITweens.h"

#include <SDL_keycode.h>

void BattleWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_inputReceiver", _inputReceiver);
    ar.Field("_commandZone", _commandZone);
    ar.Field("_debugZone", _debugZone);
    ar.Field("_notiZone", _notiZone);
    ar.Field("_pauseBtn", _pauseBtn);
}

void BattleWindow::OnSetup() {
    Window::OnSetup();
    if (_inputReceiver) _inputReceiver->Setup();
    if (_commandZone) _commandZone->Setup(this);
    // Taken before the banner is ever moved; ShowFinalWaveNoti derives both ends of its slide from
    // this resting place.
    if (_notiZone) _notiAnchor = _notiZone->anchoredPosition();
    if (_pauseBtn) {
        _pauseBtn->onClick.RemoveAllListeners();
        _pauseBtn->onClick.AddListener([this] { PauseBtnPressed(); });
    }
}

void BattleWindow::OnShow() {
    Window::OnShow();
    if (_commandZone) _commandZone->Hide();
    RefreshDebugZone();
    if (_notiZone) _notiZone->gameObject().SetActive(false);
    // The chain outlives this window when the battle restarts: its callbacks find the
    // battle window of the moment.
    if (TutorialWindow* tutorial = Shortcut::Tutorial())
        tutorial->CheckAndShowBattle([](bool isOn) {
            // A false isOn holds the pause button, and Update checks the same flag so that Esc
            // cannot open the pause window either.
            GameManager* gm = GameManager::Ins();
            BattleWindow* battle = gm && gm->UIManager() ? gm->UIManager()->battleWindow() : nullptr;
            if (battle && battle->pauseBtn()) battle->pauseBtn()->SetInteractable(isOn);
        });
}

void BattleWindow::RefreshDebugZone() {
    if (!_debugZone) return;
    GameManager* gm = GameManager::Ins();
    DebugWindow* debug = gm && gm->UIManager() ? gm->UIManager()->debugWindow() : nullptr;
    // A missing manager or debug window counts as not shown, so the zone is switched off.
    _debugZone->gameObject().SetActive(debug && debug->gameObject().activeSelf());
    _debugZone->Refresh();
}

// The team matters only when turning the zone on; it is ignored when isOn is false.
void BattleWindow::TurnCommandUI(bool isOn, DefenseTeam* defenseTeam) {
    if (!_commandZone) return;
    if (isOn)
        _commandZone->Show(defenseTeam);
    else
        _commandZone->Hide();
}

void BattleWindow::ShowFinalWaveNoti() {
    if (!_notiZone) return;
    _notiZone->gameObject().SetActive(true);
    // An unfinished run would go on moving the same banner, and its final callback would hide the
    // new one midway.
    if (_bannerSequence) _bannerSequence->Kill();
    const tw::Box2 r = _notiZone->rect();
    // The banner starts one of its own heights above its rest. With a rest at y -50 and a height
    // of 120 it starts at 70, slides to -50 in 0.5 s, stays 3 s and slides back in 0.5 s.
    const glm::vec2 start = _notiAnchor + glm::vec2(0.f, r.max.y - r.min.y);
    _notiZone->SetAnchoredPosition(start);
    tw::UIRect* banner = _notiZone;
    // Real time: the banner reads the same when a selection slows the battle down.
    _bannerSequence = tw::Sequence::Create();
    _bannerSequence->Append(tw::DoAnchorPos(*banner, _notiAnchor, kBannerSlide).SetUpdate(true))
        .AppendInterval(kBannerStay)
        .Append(tw::DoAnchorPos(*banner, start, kBannerSlide).SetUpdate(true))
        .AppendCallback([banner] { banner->gameObject().SetActive(false); });
    _bannerSequence->SetUpdate(true);
}

void BattleWindow::PauseBtnPressed() {
    if (Owner()) Owner()->ShowWindow(WindowID::Pause);
    Shortcut::PlayUISound(&UISoundConfig::CommonBtn);
}

void BattleWindow::Update() {
    Orvel::LumoUI::Group* group = Owner();
    auto* pause = group ? group->GetWindow<Orvel::LumoUI::Window>(WindowID::Pause) : nullptr;
    const bool paused = pause && pause->IsOpen();
    // Esc is handled before the paused check so that it can also close the pause window. Its frame
    // ends here, so other keys pressed in it are ignored.
    if (tw::Input::GetKeyDown(SDLK_ESCAPE)) {
        if (paused)
            group->HideWindow(WindowID::Pause);
        else if (!_pauseBtn || _pauseBtn->IsInteractable())  // a tutorial step may hold it
            PauseBtnPressed();
        return;
    }
    if (paused) return;
    BattleTapper tapper;
    constexpr int kSlotKeys[] = {SDLK_1, SDLK_2, SDLK_3, SDLK_4};
    // Slots count from 0, so key 3 selects slot 2.
    for (int slot = 0; slot < 4; ++slot)
        if (tw::Input::GetKeyDown(kSlotKeys[slot])) tapper.SelectSlot(slot);
    // The buttons act only for a selected team, as their taps do.
    if (!_commandZone || !_commandZone->gameObject().activeSelf()) return;
    if (tw::Input::GetKeyDown(SDLK_r)) _commandZone->RecoverBtnPressed();
    if (tw::Input::GetKeyDown(SDLK_s)) _commandZone->SkillBtnPressed();
    if (tw::Input::GetKeyDown(SDLK_i)) _commandZone->ItemBtnPressed();
}

void BattleWindow::OnDestroy() {
    // The sequence holds a plain pointer to the banner and must not run on after the window is
    // gone.
    if (_bannerSequence) _bannerSequence->Kill();
}

TW_COMPONENT(BattleWindow)
