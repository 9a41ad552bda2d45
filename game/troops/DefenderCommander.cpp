#include "troops/DefenderCommander.h"

#include "engine/base/EnumInfo.h"
#include "engine/core/ComponentRegistry.h"

void DefenderCommander::Setup(CommanderID commanderID, DefenseTeam* team, DefenderID teamClassID) {
    _commanderID = commanderID;
    _teamClassID = teamClassID;
    SetupDefender(team, DefenderID::Commander, nullptr);
}
float DefenderCommander::GetRecoverTime() const { return 7.f; }
std::string DefenderCommander::KindName() const { return tw::EnumName(_commanderID); }

TW_COMPONENT(DefenderCommander)
