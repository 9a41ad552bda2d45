// A team's effective statistics: private runtime copies of its commander's and class's
// troop statistics, the team tunables and its item, reset and re-upgraded from the
// team's levels after every progress change.
#pragma once

#include "config/ItemsConfig.h"
#include "config/Key.h"
#include "config/TeamStatConfig.h"
#include "config/TroopStatConfig.h"
#include "config/UpgradeConfig.h"

#include <memory>
#include <vector>

class GameConfig;
class ProgressTeam;

class TeamStat {
public:
    explicit TeamStat(const ProgressTeam& team);
    ~TeamStat();
    TeamStat(const TeamStat&) = delete;
    TeamStat& operator=(const TeamStat&) = delete;

    // Null until the first refresh.
    const TroopStatConfig* Commander() const { return _commander.get(); }
    const TroopStatConfig* Member() const { return _member.get(); }
    const TeamStatConfig* Team() const { return _team.get(); }
    // Null when the team has no item (or the item has no configuration).
    const ItemConfig* Item() const { return _item.get(); }

    const ProgressTeam* progress() const { return _progress; }
    const std::vector<UgradeUnitAffect>& affectUnits() const { return _affectUnits; }
    const Key& key() const { return _key; }

    // team: the current record of this team (records move when the formation grows).
    void OnProgressDataChanged(const GameConfig& config, const ProgressTeam& team);

private:
    enum Slot { kCommanderSlot = 0, kMemberSlot = 1, kTeamSlot = 2, kItemSlot = 3 };

    void ReSetup(const GameConfig& config);
    void RecalculateUpgradeUnits(const GameConfig& config);
    void Apply(const UgradeUnitAffect& affect);

    const ProgressTeam* _progress;
    std::vector<UgradeUnitAffect> _affectUnits;
    std::shared_ptr<const TroopStatConfig> _commanderBase;
    std::shared_ptr<const TroopStatConfig> _memberBase;
    std::shared_ptr<const TeamStatConfig> _teamBase;
    const ItemConfig* _itemBase = nullptr;
    std::shared_ptr<TroopStatConfig> _commander;
    std::shared_ptr<TroopStatConfig> _member;
    std::shared_ptr<TeamStatConfig> _team;
    std::unique_ptr<ItemConfig> _item;
    DefenderID _memberClass = EnumNone<DefenderID>();
    Key _key;
    ResetActions _resetAllRuntime;
};
