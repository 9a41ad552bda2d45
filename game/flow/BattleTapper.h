// A script's commands as a player's input on the battle view: every tap is a ray of the
// battle camera through a screen point, handed to the battlefield like the battle
// screen's input receiver does, and the command buttons call what the command zone's
// buttons call.
#pragma once

#include "flow/BattleScript.h"

#include <glm/glm.hpp>

#include <string>

class Battlefield;
class DefenseTeam;
class GatherArea;
class House;
namespace tw {
class Collider;
}

class BattleTapper : public ScriptInput {
public:
    // The loaded island's area (its "Tap" collider) or house (its "Body" collider) of
    // that scene object name, or null.
    static tw::Collider* FindAreaCollider(const std::string& name);
    static tw::Collider* FindHouseCollider(const std::string& name);
    // The living deployed team of the deploy slot, or null.
    static DefenseTeam* FindTeam(int slot);

    bool SelectSlot(int slot) override;
    void TapTarget(const std::string& name) override;
    void TapPoint(glm::vec3 point) override;
    bool PressButton(ScriptCommand::Kind kind) override;
    void SetDoubleSpeed(bool on) override;
    void SetPause(bool on) override;
    bool PressUI(const std::string& path, std::string& why) override;
    void TapScreen(glm::vec2 point) override;
    void DragScreen(glm::vec2 from, glm::vec2 to, double seconds) override;
    void PinchScreen(glm::vec2 center, float fromGap, float toGap, double seconds) override;
    void WheelScreen(glm::vec2 steps) override;
    void Screenshot(const std::string& file) override;
    bool ScreenBusy() const override;

private:
    static Battlefield* battlefield();
    // Projects the world point to the screen and taps there, so the ray is the one a
    // finger on that pixel would make.
    static void TapThrough(glm::vec3 world);
};
