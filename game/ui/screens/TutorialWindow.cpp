/*
 * Shows tutorial steps one at a time in the order of the TutorialID entries, accepting a step only
 * if the progress holds the one before it as last shown. CheckAndShow stores the step and starts
 * IEShow, which waits, shows either a hole over the focus or an animated hand, and then slides in
 * the message. NotifyDone records the step, hides the window and runs the step's onDone, which may
 * start the next one. Withdraw, called by Update when the focus or the window group has gone,
 * hides the window without recording or chaining.
 */
#include "ui/screens/TutorialWindow.h"

#include "config/GameConfig.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "ui/screens/UIManager.h"
#include "presentation/TermHelper.h"
#include "progress/Inventory.h"
#include "progress/MapProgress.h"
#include "progress/Progress.h"
#include "ui/framework/Group.h"

#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UITweens.h"

#include <algorithm>
#include <vector>

namespace {

MapProgress* Map() {
    ProgressData* data = Progress::data();
    return data ? &data->map() : nullptr;
}

glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, glm::vec2 t) {
    return a + (b - a) * t;
}

// Puts the element's rectangle over the canvas rectangle [min, max].
void PlaceOnCanvas(tw::UIRect& rect, glm::vec2 min, glm::vec2 max) {
    tw::UIRect* parent = rect.parentRect();
    const tw::UIFrame pf = parent ? parent->frame() : tw::UIFrame{};
    // Canvas units become the parent's local units here, since anchored positions and sizes are
    // relative to the parent.
    const glm::vec2 size = (max - min) / pf.scale;
    const glm::vec2 centre = pf.ToLocal((min + max) * 0.5f);
    rect.SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    // The absolute value keeps the size positive if min and max come swapped or the parent's scale
    // is negative.
    rect.SetSizeDelta(glm::abs(size));
    const glm::vec2 reference = Lerp(pf.rect.min, pf.rect.max, glm::vec2(0.5f));
    // SetAnchoredPosition places the pivot, measured from the anchor at the parent's centre. For a
    // size of 200 by 100 with its local centre at (200, 150), a pivot of (0, 0) and a parent
    // centred on (0, 0), the result is (100, 100), the rectangle's lower left corner.
    rect.SetAnchoredPosition(centre - (glm::vec2(0.5f) - rect.pivot()) * glm::abs(size) -
                             reference);
}

int AnimMs(float seconds) {
    // Adding a half rounds to the nearest millisecond, where the cast alone would cut off the
    // fraction.
    return static_cast<int>(seconds * 1000.f + 0.5f);
}

}  // namespace

void TutorialWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_raycastBlocker", _raycastBlocker);
    ar.Field("_modeFull", _modeFull);
    ar.Field("_hole", _hole);
    ar.Field("_padLeft", _padLeft);
    ar.Field("_padRight", _padRight);
    ar.Field("_padUp", _padUp);
    ar.Field("_padDown", _padDown);
    ar.Field("_modeCompact", _modeCompact);
    ar.Field("_hand", _hand);
    ar.Field("_message", _message);
    ar.Field("_messageTxt", _messageTxt);
    ar.Field("_handSlideSprite", _handSlideSprite);
    ar.Field("_handPinchSprite", _handPinchSprite);
}

int TutorialWindow::PositionOf(TutorialID tutorialID) {
    const auto& entries = tw::EnumInfo<TutorialID>::entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].value == tutorialID) return static_cast<int>(i);
    return -1;
}

// A last shown step at position 2 admits only the step at position 3. A value that is not in the
// table counts as -1, so the step at position 0 is then next.
bool TutorialWindow::IsNext(TutorialID tutorialID, TutorialID lastShown) {
    const int position = PositionOf(tutorialID);
    return position >= 0 && position == PositionOf(lastShown) + 1;
}

void TutorialWindow::OnSetup() {
    Window::OnSetup();
    // A negative id means no observer is registered, so repeated setup adds just one. The observer
    // drops _focus as its object is destroyed, before the pointer can dangle. _focusLost is needed
    // besides, because a null _focus also stands for a step shown without one.
    if (_destroyObserver < 0)
        _destroyObserver = tw::World::Get().AddDestroyObserver([this](tw::GameObject& go) {
            if (_focus && &_focus->gameObject() == &go) {
                _focus = nullptr;
                _focusLost = true;
            }
        });
    _mapProgress = Map();
    const GameConfig* config = Shortcut::Config();
    _configs = config ? config->Tutorials() : nullptr;
    // The hole's size and alpha and the resting places of the message and hand are read here,
    // before any animation changes them. Later steps start from these values.
    if (_hole) _holeSize = _hole->sizeDelta();
    if (_hole)
        if (auto* image = _hole->gameObject().GetComponent<tw::Image>())
            _holeFade = image->color().a;
    if (_message) _messageAnchor = _message->anchoredPosition();
    if (_hand)
        if (auto* r = _hand->gameObject().GetComponent<tw::UIRect>())
            _handAnchor = r->anchoredPosition();
}

// A step that is not next is ignored and neither callback runs, so callers may ask on every show.
// onStart runs at once when the step is accepted, before the configured delay; onDone waits for
// NotifyDone.
void TutorialWindow::CheckAndShow(TutorialID tutorialID, tw::Transform* focus,
                                  std::function<void()> onStart, std::function<void()> onDone) {
    // The progress tree is looked up again: it is replaced by a new game or a reload.
    _mapProgress = Map();
    if (!_mapProgress || !IsNext(tutorialID, _mapProgress->LastTutorialShow())) return;
    // Tries again in case the configuration was not available during OnSetup.
    if (!_configs) {
        const GameConfig* config = Shortcut::Config();
        _configs = config ? config->Tutorials() : nullptr;
    }
    if (!_configs) {
        tw::LogError("TutorialWindow has no tutorials configuration: {0} is not shown", tutorialID);
        return;
    }
    _focus = focus;
    _focusLost = false;
    // Update compares the current group with this one and withdraws the step when they differ.
    _shownInGroup = CurrentGroup();
    _tutorialID = tutorialID;
    _config = _configs->GetTutorial(tutorialID);
    _onStart = std::move(onStart);
    _onDone = std::move(onDone);
    if (Owner()) Owner()->ShowWindow(ID());
    // Stays up through both delays; IEShow lowers it when the message is due.
    if (_raycastBlocker) _raycastBlocker->SetActive(true);
    if (_modeFull) _modeFull->SetActive(false);
    if (_modeCompact) _modeCompact->SetActive(false);
    if (_message) _message->gameObject().SetActive(false);
    if (_onStart) _onStart();
    if (_ieShow) _ieShow->Cancel();
    StopAnimations();
    // A cancelled source stays cancelled, so each run gets a new one.
    _ieShow.emplace();
    IEShow(_ieShow->Token()).Forget();
}

// Both delays take the token, which lets OnHide, OnDestroy or a newer CheckAndShow stop the
// sequence. The delays use unscaled time, so they also pass while the game is frozen.
tw::Task<> TutorialWindow::IEShow(tw::CancellationToken token) {
    co_await tw::DelayUnscaledMs(AnimMs(_config.Delay()), token);
    const bool full = _config.Mode() == Mode::Full;
    if (_modeFull) _modeFull->SetActive(full);
    if (_modeCompact) _modeCompact->SetActive(!full);
    if (full)
        ShowFull();
    else
        ShowCompact();
    co_await tw::DelayUnscaledMs(AnimMs(messageDelaySeconds), token);
    if (_raycastBlocker) _raycastBlocker->SetActive(false);
    if (_message) {
        _message->gameObject().SetActive(true);
        if (_messageTxt) {
            const std::optional<std::string> text = TermHelper::TutorialMessage(_tutorialID);
            // Without a text for the step, its identifier is shown instead.
            _messageTxt->SetText(text.value_or(fmt::format("{0}", _tutorialID)));
        }
        // Starts one message height above its resting place and slides down. With a height of 120
        // and a resting y of -40, it goes from 80 to -40.
        _message->SetAnchoredPosition(_messageAnchor + glm::vec2(0.f, _message->rect().size().y));
        tw::DoAnchorPos(*_message, _messageAnchor, introSeconds).SetUpdate(true).SetTarget(this);
    }
}

void TutorialWindow::ShowCompact() {
    if (!_hand) return;
    tw::UIRect* handRect = _hand->gameObject().GetComponent<tw::UIRect>();
    tw::Transform& t = _hand->gameObject().transform();
    StopAnimations();
    _hand->gameObject().SetActive(true);
    // An earlier animation may have been killed halfway, so scale and position are reset before a
    // new one starts.
    t.SetLocalScale(glm::vec3(1.f));
    if (handRect) handRect->SetAnchoredPosition(_handAnchor);
    if (_tutorialID == TutorialID::BattleHandSlide) {
        _hand->SetSprite(_handSlideSprite);
        if (handRect) {
            // Each loop runs from handTravel left of the resting place to handTravel right of it
            // in one second, then jumps back and repeats until StopAnimations.
            handRect->SetAnchoredPosition(_handAnchor + glm::vec2(-handTravel, 0.f));
            tw::DoAnchorPos(*handRect, _handAnchor + glm::vec2(handTravel, 0.f), 1.f)
                .SetLoops(-1, tw::LoopType::Restart)
                .SetEase(tw::Ease::Linear)
                .SetUpdate(true)
                .SetTarget(this);
        }
    } else if (_tutorialID == TutorialID::BattleHandPinch) {
        _hand->SetSprite(_handPinchSprite);
        // Starts at 0.85 and swings to 1.15 and back without end, to suggest a pinch.
        t.SetLocalScale(glm::vec3(0.85f));
        tw::DoScale(t, 1.15f, 1.f).SetLoops(-1, tw::LoopType::Yoyo).SetUpdate(true).SetTarget(this);
    } else {
        // Other compact steps have no gesture, so just the message appears.
        _hand->gameObject().SetActive(false);
    }
}

void TutorialWindow::ShowFull() {
    if (!_hole) return;
    const glm::vec2 c = FocusCanvasPoint();
    const glm::vec2 half = _holeSize * 0.5f;
    PlaceOnCanvas(*_hole, c - half, c + half);
    FitPad();
    // Opens at twice its size and shrinks to it: a hole 200 wide starts at 400. OutBack overshoots
    // slightly below 200 before settling.
    _hole->SetSizeDelta(_holeSize * 2.f);
    FitPad();
    tw::DoSizeDelta(*_hole, _holeSize, introSeconds)
        .SetEase(tw::Ease::OutBack)
        .SetUpdate(true)
        .SetTarget(this)
        .OnUpdate([this] { FitPad(); });
    std::vector<tw::Image*> images;
    if (_modeFull) _modeFull->GetComponentsInChildren(images);
    for (tw::Image* image : images) {
        // Every image under the full mode object fades from clear to the alpha the hole's image
        // had at setup.
        image->SetAlpha(0.f);
        tw::DoFade(*image, _holeFade, introSeconds).SetUpdate(true).SetTarget(this);
    }
}

// A focus with a UI rectangle gives that rectangle's centre, and a world object is projected
// through the main camera. With no focus, or with no camera or canvas to project it, the window's
// own centre is used, and the origin if the window has no rectangle.
glm::vec2 TutorialWindow::FocusCanvasPoint() const {
    tw::UIRect* own = gameObject().GetComponent<tw::UIRect>();
    tw::Canvas* canvas = own ? own->canvas() : nullptr;
    if (_focus) {
        if (auto* r = _focus->gameObject().GetComponent<tw::UIRect>()) {
            const tw::Box2 b = r->canvasRect();
            return (b.min + b.max) * 0.5f;
        }
        if (tw::Camera* camera = tw::Camera::main(); camera && canvas) {
            const glm::vec3 s = camera->WorldToScreenPoint(_focus->position());
            return canvas->ScreenToCanvas(glm::vec2(s.x, s.y));
        }
    }
    // No focus: the middle of the screen.
    if (own) {
        const tw::Box2 b = own->canvasRect();
        return (b.min + b.max) * 0.5f;
    }
    return glm::vec2(0.f);
}

void TutorialWindow::FitPad() {
    if (!_hole || !_modeFull) return;
    auto* screen = _modeFull->GetComponent<tw::UIRect>();
    if (!screen) return;
    const tw::Box2 hole = _hole->canvasRect();
    const tw::Box2 all = screen->canvasRect();
    const glm::vec2 B = hole.min, T = hole.max;
    // The hole is counted in the outer bounds so no pad turns inside out. If the hole's left edge
    // is at -50 and the screen starts at 0, minX is -50 and the left pad gets zero width.
    const float minX = std::min({B.x, T.x, all.min.x, all.max.x});
    const float maxX = std::max({B.x, T.x, all.min.x, all.max.x});
    const float minY = std::min({B.y, T.y, all.min.y, all.max.y});
    const float maxY = std::max({B.y, T.y, all.min.y, all.max.y});
    // The side pads take the full height and the upper and lower ones just the hole's width, so
    // they do not overlap. On an 800 by 600 screen with a hole from (300, 200) to (500, 400), the
    // left pad spans x 0 to 300, the right 500 to 800, the upper y 400 to 600 and the lower y 0 to
    // 200.
    if (_padLeft) PlaceOnCanvas(*_padLeft, {minX, minY}, {B.x, maxY});
    if (_padRight) PlaceOnCanvas(*_padRight, {T.x, minY}, {maxX, maxY});
    if (_padUp) PlaceOnCanvas(*_padUp, {B.x, T.y}, {T.x, maxY});
    if (_padDown) PlaceOnCanvas(*_padDown, {B.x, minY}, {T.x, B.y});
}

void TutorialWindow::NotifyDone(TutorialID tutorialID) {
    // Callers report an action whenever it happens; the call counts only while that very step is
    // open.
    if (!gameObject().activeSelf() || !IsOpen() || tutorialID != _tutorialID) return;
    // Recorded before onDone runs, because a chained CheckAndShow accepts the next step only when
    // this one is the last shown.
    if (MapProgress* map = Map()) map->OnTutorialShowDone(tutorialID);
    if (Owner()) Owner()->HideWindow(ID());
    // Moved out and cleared first, since the callback may call CheckAndShow, which assigns _onDone
    // anew while the old function is still running.
    std::function<void()> done = std::move(_onDone);
    _onDone = nullptr;
    if (done) done();
}

// Resumes the battle tutorial at whichever of these steps is due and starts that one alone; the
// following ones are chained by CheckBattleStep. When none is due, nothing happens.
void TutorialWindow::CheckAndShowBattle(std::function<void(bool)> setPauseInteractable) {
    for (TutorialID step :
         {TutorialID::BattleHandSlide, TutorialID::BattleHandPinch, TutorialID::BattleTapDefender,
          TutorialID::BattleTapArea, TutorialID::BattleDefenseMessage}) {
        MapProgress* map = Map();
        if (map && IsNext(step, map->LastTutorialShow())) {
            CheckBattleStep(step, setPauseInteractable);
            return;
        }
    }
}

void TutorialWindow::CheckBattleStep(TutorialID tutorialID, std::function<void(bool)> pause) {
    // Holds its own copy of the callback, because the step's callbacks run long after this call
    // has returned.
    auto turn = [pause](bool isOn) {
        if (pause) pause(isOn);
    };
    // The chain ends here: this step starts a timer that completes it, and names no follower.
    if (tutorialID == TutorialID::BattleDefenseMessage) {
        CheckAndShow(tutorialID, nullptr, [this] {
            // Cancels a wait left from an earlier showing, so an old timer cannot close the new
            // message early.
            _defenseWait.Cancel();
            _defenseWait = tw::CancellationSource();
            IEDefenseMessage(_defenseWait.Token()).Forget();
        });
        return;
    }
    // Takes the entry right after this step, so the table must have one, and the battle steps must
    // stay in playing order.
    const TutorialID next = static_cast<TutorialID>(
        tw::EnumInfo<TutorialID>::entries[static_cast<size_t>(PositionOf(tutorialID) + 1)].value);
    CheckAndShow(
        tutorialID, nullptr, [turn] { turn(false); },
        [this, turn, next, pause] {
            // The pause control is given back before the next step starts, which takes it away
            // again if it is accepted and is not the closing message.
            turn(true);
            CheckBattleStep(next, pause);
        });
}

tw::Task<> TutorialWindow::IEDefenseMessage(tw::CancellationToken token) {
    co_await tw::DelayUnscaledMs(defenseMessageMs, token);
    // Has no effect if the step has meanwhile been closed or replaced.
    NotifyDone(TutorialID::BattleDefenseMessage);
}

void TutorialWindow::CheckAndShowFormation(tw::Transform* archerBtn, tw::Transform* upgradeBtn,
                                           int classPrice) {
    CheckAndShow(
        TutorialID::FormationTapArcher, archerBtn,
        [classPrice] {
            ProgressData* data = Progress::data();
            if (!data) return;
            // Tops the player up to exactly the price: with a price of 100 and 30 coins held, 70
            // are added, and with 120 held none are.
            const int missing = classPrice - data->inventory()[CurrencyID::Coin];
            if (missing > 0) data->inventory().OnEarn(CurrencyID::Coin, missing);
            // Recorded at once: a game closed now does not teach the class again.
            data->map().OnTutorialShowDone(TutorialID::FormationTapArcher);
        },
        [this, upgradeBtn] { CheckAndShow(TutorialID::FormationTapUpgrade, upgradeBtn); });
}

// Leaves _onDone untouched, because NotifyDone hides the window first and only then takes the
// callback.
void TutorialWindow::OnHide() {
    Window::OnHide();
    if (_ieShow) _ieShow->Cancel();
    _ieShow.reset();
    StopAnimations();
}

void TutorialWindow::Update() {
    if (!IsOpen()) return;
    // A focus no longer on screen: its window went (the deploy screen once a battle is
    // deployed without its button).
    const bool focusHidden = _focus && !_focus->gameObject().activeInHierarchy();
    if (_focusLost || focusHidden || CurrentGroup() != _shownInGroup) Withdraw();
}

// Drops the callbacks before hiding, so an interrupted step neither counts as done here nor leads
// to the next.
void TutorialWindow::Withdraw() {
    _focusLost = false;
    _focus = nullptr;
    _onStart = nullptr;
    _onDone = nullptr;
    if (Owner()) Owner()->HideWindow(ID());
}

std::optional<GroupID> TutorialWindow::CurrentGroup() const {
    GameManager* gm = GameManager::Ins();
    // Two empty results compare equal, so a missing UI manager alone does not make Update withdraw
    // a step.
    return gm && gm->UIManager() ? gm->UIManager()->currentGroup() : std::nullopt;
}

void TutorialWindow::OnDestroy() {
    // The observer captures this window, so it must be removed before the window is gone.
    if (_destroyObserver >= 0) tw::World::Get().RemoveDestroyObserver(_destroyObserver);
    _destroyObserver = -1;
    _defenseWait.Cancel();
    if (_ieShow) _ieShow->Cancel();
    _ieShow.reset();
    StopAnimations();
    Window::OnDestroy();
}

void TutorialWindow::StopAnimations() {
    // Every animation of the window is tied to it; children are not touched here, since
    // this also runs while they are being destroyed.
    tw::Tweens::Kill(this);
}

std::optional<TutorialID> TutorialWindow::shownStep() const {
    if (!IsOpen()) return std::nullopt;
    return _tutorialID;
}

// The message object can stay active after hiding, so the window has to be open as well.
bool TutorialWindow::messageVisible() const {
    return IsOpen() && _message && _message->gameObject().activeSelf();
}

bool TutorialWindow::blockerActive() const {
    return _raycastBlocker && _raycastBlocker->activeSelf();
}

// Pads are numbered left, right, up, down from 0 to 3; other numbers give null.
tw::UIRect* TutorialWindow::pad(int i) const {
    switch (i) {
        case 0:
            return _padLeft;
        case 1:
            return _padRight;
        case 2:
            return _padUp;
        case 3:
            return _padDown;
    }
    return nullptr;
}

TW_COMPONENT(TutorialWindow)
