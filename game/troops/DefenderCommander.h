// The commander of a defence team: leads it, carries its flag and casts its item.
#pragma once

#include "troops/Defender.h"

class DefenderCommander : public Defender {
public:
    void Setup(CommanderID commanderID, DefenseTeam* team, DefenderID teamClassID);
    CommanderID commanderID() const { return _commanderID; }
    DefenderID teamClassID() const { return _teamClassID; }
    bool IsCommander() const override { return true; }
    // Seconds a recovery in a house takes.
    float GetRecoverTime() const;
    std::string KindName() const override;
    const TroopConfig* KindConfig() const override;

private:
    CommanderID _commanderID = CommanderID::CommanderBasic0;
    DefenderID _teamClassID = DefenderID::Militia;
};
