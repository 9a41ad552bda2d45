#include "troops/Defender.h"

#include "battle/GatherArea.h"
#include "battle/sides/DefenseTeam.h"
#include "config/GameConfig.h"
#include "config/TeamStat.h"
#include "config/TroopsConfig.h"
#include "engine/base/EnumInfo.h"
#include "engine/base/Random.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "flow/Shortcut.h"

namespace {

// Where a defender killed inside a destroyed house goes: out of sight below the island.
constexpr glm::vec3 kBelowIsland{0.f, -10.f, 0.f};
constexpr float kBelowIslandSpread = 5.f;

}  // namespace

void Defender::Setup(DefenseTeam* team, DefenderID classID) {
    const TeamStat* stat = team ? team->runtimeStat() : nullptr;
    SetupDefender(team, classID, stat ? stat->Member() : nullptr);
}

void Defender::SetupDefender(DefenseTeam* team, DefenderID defenderID,
                             const TroopStatConfig* stat) {
    _defenderID = defenderID;
    _inHouse = false;
    _gatherArea = nullptr;
    SetupTroop(team, stat);
}

DefenseTeam* Defender::defenseTeam() const {
    return static_cast<DefenseTeam*>(_team);
}

void Defender::GatherTo(GatherArea* gatherArea, glm::vec3 anchor) {
    _gatherArea = gatherArea;
    if (!gatherArea || !_alive) return;
    CommandMoveTo(gatherArea->position() + anchor);
}

void Defender::OnMoveArrived() {
    DefenseTeam* team = defenseTeam();
    if (!team) return;
    team->OnMemberGatherDone(this);
    // Only an arrival on the area the team still heads for holds it.
    if (IsCommander() && _gatherArea && team->gatherArea() == _gatherArea)
        _gatherArea->OnCommanderReached();
}

void Defender::OnEnterHouse(House*) {
    _inHouse = true;
    _moving = false;
    gameObject().SetActive(false);
}

void Defender::OnLeaveHouse() {
    _inHouse = false;
    gameObject().SetActive(true);
}

void Defender::GetKilledByHouseDestroyed() {
    gameObject().SetActive(true);
    _inHouse = false;
    const glm::vec3 spread(tw::Random::Range(-kBelowIslandSpread, kBelowIslandSpread), 0.f,
                           tw::Random::Range(-kBelowIslandSpread, kBelowIslandSpread));
    transform().SetPosition(kBelowIsland + spread);
    Kill(DeathCause::House);
}

std::string Defender::KindName() const {
    return tw::EnumName(_defenderID);
}

const TroopConfig* Defender::KindConfig() const {
    const GameConfig* config = Shortcut::Config();
    return config && config->Troops() ? config->Troops()->TryGetTroop(_defenderID) : nullptr;
}

TW_COMPONENT(Defender)
