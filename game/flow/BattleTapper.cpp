/*
 * Plays script commands along two routes. Battle commands act inside the call: a team or target
 * name is looked up, its collider's centre goes through the battle camera to the battlefield as a
 * ray, or the battlefield's button handler is called directly. Screen commands are queued on one
 * shared scripted finger for the next frame, and ScreenBusy tells the script when that finger is
 * done. Managers and the battlefield are looked up afresh on each call, so nothing here points
 * into a battle that has ended.
 */
#include "flow/BattleTapper.h"

#include "battle/Battlefield.h"
#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/sides/DefenseSide.h"
#include "battle/sides/DefenseTeam.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "flow/CameraManager.h"
#include "flow/GameManager.h"
#include "flow/TimescaleService.h"
#include "flow/Wingman.h"
#include "troops/DefenderCommander.h"
#include "troops/Troop.h"

#include "engine/base/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/WindowApp.h"
#include "engine/ui/UIRect.h"
#include "ui/framework/UIFrame.h"
#include "ui/screens/UIManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The collider on the named child of the first object of that name carrying T.
template <typename T>
tw::Collider* FindNamedCollider(const std::vector<T*>& all, const std::string& name,
                                const char* childName) {
    // The first live object of that name decides: if it lacks the child or the collider the result
    // is null, and later objects of the same name are not tried. Objects being destroyed are
    // passed over.
    for (T* t : all) {
        tw::GameObject& go = t->gameObject();
        if (go.name() != name || go.isDestroying()) continue;
        tw::Transform* child = go.transform().Find(childName);
        return child ? child->gameObject().template GetComponent<tw::Collider>() : nullptr;
    }
    return nullptr;
}

// The collider counts as well as life, because SelectSlot aims at the centre of its bounds.
bool Tappable(const Troop* troop) {
    return troop && troop->IsAlive() && troop->collider();
}

}  // namespace

// Null before the game manager exists or while it has no battlefield; callers test for it.
Battlefield* BattleTapper::battlefield() {
    GameManager* gm = GameManager::Ins();
    return gm ? gm->Battlefield() : nullptr;
}

// The island's own lists: walking the whole scene for every scripted tap cost the simple
// player more than its decisions.
tw::Collider* BattleTapper::FindAreaCollider(const std::string& name) {
    Battlefield* bf = battlefield();
    if (!bf || !bf->Island()) return nullptr;
    return FindNamedCollider(bf->Island()->GatherAreas(), name, "Tap");
}

tw::Collider* BattleTapper::FindHouseCollider(const std::string& name) {
    Battlefield* bf = battlefield();
    if (!bf || !bf->Island()) return nullptr;
    return FindNamedCollider(bf->Island()->Houses(), name, "Body");
}

// Dead teams are skipped inside the loop, so a dead team does not hide a living one with the same
// slot number.
DefenseTeam* BattleTapper::FindTeam(int slot) {
    Battlefield* bf = battlefield();
    DefenseSide* side = bf ? bf->DefenseSide() : nullptr;
    if (!side) return nullptr;
    for (Team* team : side->Teams()) {
        auto* defense = dynamic_cast<DefenseTeam*>(team);
        if (defense && !defense->isDead() && defense->slot() == slot) return defense;
    }
    return nullptr;
}

void BattleTapper::TapThrough(glm::vec3 world) {
    GameManager* gm = GameManager::Ins();
    Battlefield* bf = battlefield();
    tw::Camera* camera = gm && gm->CameraManager() ? gm->CameraManager()->MainCamera() : nullptr;
    if (!bf || !camera) {
        tw::LogError("A scripted tap needs the battlefield and the battle camera");
        return;
    }
    // Only x and y go on; the depth is dropped, as a finger on the glass has none.
    glm::vec3 screen = camera->WorldToScreenPoint(world);
    bf->OnUserTap(camera->ScreenPointToRay(glm::vec2(screen.x, screen.y)));
}

// True means that a tap was sent, not that the battlefield selected the team. False covers both a
// slot without a living team and a team with no member that can be tapped.
bool BattleTapper::SelectSlot(int slot) {
    DefenseTeam* team = FindTeam(slot);
    if (!team) return false;
    // Through the commander while it lives, else through any living member.
    const Troop* through = team->commander();
    // The commander may be null here; Tappable refuses null, so that case falls through to the
    // members too.
    if (!Tappable(through)) {
        through = nullptr;
        for (const Troop* troop : team->troops())
            if (Tappable(troop)) {
                through = troop;
                break;
            }
    }
    if (!through) return false;
    TapThrough(through->collider()->bounds().center());
    return true;
}

void BattleTapper::TapTarget(const std::string& name) {
    // Areas come first: a house that shares its name with an area is reached only when the area
    // lookup gives no collider.
    tw::Collider* target = FindAreaCollider(name);
    if (!target) target = FindHouseCollider(name);
    if (!target) {
        // Names were checked when the island loaded; a target gone since is the game's doing.
        tw::LogWarning("Scripted tap: no area or house named \"{0}\" any more", name);
        return;
    }
    TapThrough(target->bounds().center());
}

void BattleTapper::TapPoint(glm::vec3 point) {
    TapThrough(point);
}

bool BattleTapper::PressButton(ScriptCommand::Kind kind) {
    Battlefield* bf = battlefield();
    // The selection is read at the press, so a select command must have taken effect before a
    // skill, item or recover command runs.
    if (!bf || !bf->selectTeam()) return false;
    switch (kind) {
        case ScriptCommand::Kind::Skill:
            bf->OnUserTapSkill();
            return true;
        case ScriptCommand::Kind::Item:
            bf->OnUserTapItem();
            return true;
        case ScriptCommand::Kind::Recover:
            bf->OnUserTapRecover();
            return true;
        // The other kinds have no command button and report false, like a press with no team
        // selected.
        default:
            return false;
    }
}

// Does nothing when the game manager or its wingman is missing, and the caller is not told.
void BattleTapper::SetDoubleSpeed(bool on) {
    GameManager* gm = GameManager::Ins();
    if (gm && gm->Wingman())
        gm->Wingman()->timeScale()->TurnAffect(TimescaleService::AffectID::DebugX2, on);
}

// Switches the pause effect alone, so the double speed switch keeps its setting through a pause.
void BattleTapper::SetPause(bool on) {
    GameManager* gm = GameManager::Ins();
    if (gm && gm->Wingman())
        gm->Wingman()->timeScale()->TurnAffect(TimescaleService::AffectID::Pause, on);
}

namespace {

// One finger for every screen command of the run, fed to the input at the start of the
// frames it is queued on, like the window's own events.
tw::ScriptedInput& Finger() {
    // Made and attached on the first call and never deleted, so the reference stays valid until
    // the process ends.
    static tw::ScriptedInput* finger = [] {
        auto* f = new tw::ScriptedInput();
        f->Attach();
        return f;
    }();
    return *finger;
}

}  // namespace

// The path is resolved below the UI frame's own transform. `why` is written only when the result
// is false.
bool BattleTapper::PressUI(const std::string& path, std::string& why) {
    GameManager* gm = GameManager::Ins();
    Orvel::LumoUI::UIFrame* frame = gm && gm->UIManager() ? gm->UIManager()->frame() : nullptr;
    tw::Transform* found = frame ? frame->transform().Find(path) : nullptr;
    if (!found) {
        why = "no UI object \"" + path + "\" below the UI frame";
        return false;
    }
    // Tests the whole parent chain: an active object under an inactive parent counts as hidden.
    if (!found->gameObject().activeInHierarchy()) {
        why = "UI object \"" + path + "\" is hidden";
        return false;
    }
    tw::UIRect* rect = found->gameObject().GetComponent<tw::UIRect>();
    if (!rect) {
        why = "\"" + path + "\" is not a UI element";
        return false;
    }
    const tw::Box2 box = rect->screenRect();
    // The middle of the box: corners (100, 40) and (300, 100) give a tap at (200, 70).
    TapScreen((box.min + box.max) * 0.5f);
    return true;
}

void BattleTapper::TapScreen(glm::vec2 point) {
    // Queued for the next frame, since the finger feeds the input at the start of a frame and this
    // one has already begun.
    Finger().Tap(tw::Time::frameCount() + 1, point);
}

void BattleTapper::DragScreen(glm::vec2 from, glm::vec2 to, double seconds) {
    // Sixty steps to a second: 0.5 s gives 30 steps. A time that rounds to none, such as 0 or
    // 0.005 s, still gets one step, so the finger reaches its end point.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds * 60.0)));
    Finger().Drag(tw::Time::frameCount() + 1, from, to, steps);
}

void BattleTapper::PinchScreen(glm::vec2 center, float fromGap, float toGap, double seconds) {
    // Counted like a drag: 1.5 s gives 90 steps from the first gap to the last.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds * 60.0)));
    Finger().Pinch(tw::Time::frameCount() + 1, center, fromGap, toGap, steps);
}

void BattleTapper::WheelScreen(glm::vec2 steps) {
    Finger().Wheel(tw::Time::frameCount() + 1, steps);
}

void BattleTapper::Screenshot(const std::string& file) {
    tw::WindowApp::RequestScreenshot(file);
}

bool BattleTapper::ScreenBusy() const {
    // Asked by frame number and not by seconds, so a gesture that a slow frame rate stretches
    // still holds the next command until its last step.
    return !Finger().finishedAt(tw::Time::frameCount());
}
