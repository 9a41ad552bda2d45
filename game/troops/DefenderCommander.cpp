#include "troops/DefenderCommander.h"

#include "battle/sides/DefenseTeam.h"
#include "config/GameConfig.h"
#include "config/TeamStat.h"
#include "config/TroopStatConfig.h"
#include "config/TroopsConfig.h"
#include "engine/base/EnumInfo.h"
#include "engine/core/ComponentRegistry.h"
#include "flow/Shortcut.h"

void DefenderCommander::Setup(CommanderID commanderID, DefenseTeam* team, DefenderID teamClassID) {
    _commanderID = commanderID;
    _teamClassID = teamClassID;
    const TeamStat* stat = team ? team->runtimeStat() : nullptr;
    SetupDefender(team, DefenderID::Commander, stat ? stat->Commander() : nullptr);
}

float DefenderCommander::GetRecoverTime() const {
    return _stat ? _stat->CommanderExtraStat().RecoverTime() : 7.f;
}

std::string DefenderCommander::KindName() const {
    return tw::EnumName(_commanderID);
}

const TroopConfig* DefenderCommander::KindConfig() const {
    const GameConfig* config = Shortcut::Config();
    return config && config->Troops() ? config->Troops()->TryGetTroop(_commanderID) : nullptr;
}

TW_COMPONENT(DefenderCommander)
