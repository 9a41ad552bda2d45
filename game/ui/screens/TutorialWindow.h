// The tutorial overlay: ten fixed steps, each shown when the screen that owns it asks and
// the previous step is the last one recorded in the map progress, and completed by the
// action it teaches. A Full step darkens the screen around a hole over its focus and
// blocks every touch outside the hole; a Compact step shows an animated hand and lets
// the whole screen through. All waits and animations run on real time. A step whose
// focus is destroyed or hidden, or that was shown from a group of screens no longer
// current, is taken down unrecorded, so its screen shows it again next time.
#pragma once

#include "config/Identifiers.h"
#include "config/TutorialsConfig.h"
#include "ui/framework/Window.h"

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <string>

class MapProgress;
namespace tw {
class GameObject;
class Image;
class Text;
class Transform;
class UIRect;
}  // namespace tw

class TutorialWindow : public Orvel::LumoUI::Window {
public:
    using Mode = TutorialMode;
    static constexpr float handTravel = 150.f;    // canvas units either side
    static constexpr float introSeconds = 0.25f;  // hole and message animations
    static constexpr float messageDelaySeconds = 0.5f;

    // Shows the step when it is the next one; focus (a UI element or a scene object) is
    // where a Full step's hole goes.
    void CheckAndShow(TutorialID tutorialID, tw::Transform* focus = nullptr,
                      std::function<void()> onStart = nullptr,
                      std::function<void()> onDone = nullptr);
    // Completes the step when it is the one shown and the window is up.
    void NotifyDone(TutorialID tutorialID);
    // Lays the four pads around the hole.
    void FitPad();

    // Entry points of the screens that own steps with callbacks.
    // The battle screen, when shown: the five battle steps as one chain, each shown after
    // the previous one completes. It starts at whichever battle step is next, so a game
    // closed in the middle of the chain goes on with it in the next battle.
    // setPauseInteractable turns the battle window's pause button.
    void CheckAndShowBattle(std::function<void(bool)> setPauseInteractable);
    // The formation zone, when shown: the archer step (focus: the archer class button),
    // which tops the coins up to classPrice and is recorded at its start; its completion
    // shows the upgrade step (focus: the upgrade button).
    void CheckAndShowFormation(tw::Transform* archerBtn, tw::Transform* upgradeBtn, int classPrice);
    static constexpr int defenseMessageMs = 5000;  // real time

    // The step whose order rule would let it show now.
    static bool IsNext(TutorialID tutorialID, TutorialID lastShown);
    // Position in declaration order; -1 for "none".
    static int PositionOf(TutorialID tutorialID);

    std::optional<TutorialID> shownStep() const;
    // The show sequence has reached its message (hole or hand in place).
    bool messageVisible() const;
    bool blockerActive() const;
    tw::UIRect* hole() const { return _hole; }
    tw::UIRect* pad(int i) const;  // 0 left, 1 right, 2 up, 3 down
    tw::Image* hand() const { return _hand; }
    tw::Text* messageText() const { return _messageTxt; }
    tw::GameObject* modeFull() const { return _modeFull; }
    tw::GameObject* modeCompact() const { return _modeCompact; }

    void Serialize(tw::Archive& ar) override;
    void Update() override;
    void OnDestroy() override;

protected:
    void OnSetup() override;
    void OnHide() override;

private:
    tw::Task<> IEShow(tw::CancellationToken token);
    void ShowCompact();
    void ShowFull();
    void StopAnimations();
    glm::vec2 FocusCanvasPoint() const;
    // Takes a shown step down without recording it (its screen went away); the screen
    // shows it again when it is next shown.
    void Withdraw();
    std::optional<GroupID> CurrentGroup() const;
    void CheckBattleStep(TutorialID tutorialID, std::function<void(bool)> pause);
    tw::Task<> IEDefenseMessage(tw::CancellationToken token);

    tw::GameObject* _raycastBlocker = nullptr;
    tw::GameObject* _modeFull = nullptr;
    tw::UIRect* _hole = nullptr;
    tw::UIRect* _padLeft = nullptr;
    tw::UIRect* _padRight = nullptr;
    tw::UIRect* _padUp = nullptr;
    tw::UIRect* _padDown = nullptr;
    tw::GameObject* _modeCompact = nullptr;
    tw::Image* _hand = nullptr;
    tw::UIRect* _message = nullptr;
    tw::Text* _messageTxt = nullptr;
    std::string _handSlideSprite;
    std::string _handPinchSprite;

    MapProgress* _mapProgress = nullptr;
    const TutorialsConfig* _configs = nullptr;
    TutorialID _tutorialID = static_cast<TutorialID>(kEnumNone);
    TutorialConfig _config;
    tw::Transform* _focus = nullptr;
    std::optional<tw::CancellationSource> _ieShow;
    tw::CancellationSource _defenseWait;
    int _destroyObserver = -1;
    bool _focusLost = false;
    std::optional<GroupID> _shownInGroup;
    std::function<void()> _onStart, _onDone;
    glm::vec2 _holeSize{0.f};
    float _holeFade = 1.f;
    glm::vec2 _messageAnchor{0.f}, _handAnchor{0.f};
};
