#include "troops/Attacker.h"

#include "battle/sides/AttackTeam.h"
#include "config/GameConfig.h"
#include "config/TroopsConfig.h"
#include "engine/base/EnumInfo.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "flow/Shortcut.h"

void Attacker::Setup(AttackTeam* team, AttackerID attackerID, tw::Transform* boatAnchor) {
    _attackerID = attackerID;
    const GameConfig* config = Shortcut::Config();
    const TroopConfig* troopConfig =
        config && config->Troops() ? config->Troops()->TryGetTroop(attackerID) : nullptr;
    // Aboard, the agent would snap the raider onto the nearest walkable ground.
    if (auto* agent = gameObject().GetComponent<tw::NavMeshAgent>()) agent->SetEnabled(false);
    if (boatAnchor) {
        transform().SetParent(boatAnchor, false);
        transform().SetLocalPosition(glm::vec3(0.f));
    }
    SetupTroop(team, troopConfig ? troopConfig->stat() : nullptr);
}

AttackTeam* Attacker::attackTeam() const {
    return static_cast<AttackTeam*>(_team);
}

std::string Attacker::KindName() const {
    return tw::EnumName(_attackerID);
}

const TroopConfig* Attacker::KindConfig() const {
    const GameConfig* config = Shortcut::Config();
    return config && config->Troops() ? config->Troops()->TryGetTroop(_attackerID) : nullptr;
}

TW_COMPONENT(Attacker)
