// What the progress model reads from the rest of the game: effective team statistics,
// configuration tunables and the local clock. Kept in one place so the model's own
// files stay about progress.
#pragma once

#include "config/Identifiers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GameConfig;
class TeamStat;

namespace ProgressLinks {

// The configuration progress reads (the energy refill time, the map entries). Set by
// Progress::Setup from the game's configuration; tests set their own.
void UseConfig(const GameConfig* config);
const GameConfig* config();

TeamStat* RuntimeStat(int teamID);
// The team's effective maximum energy; the fresh team tunables' value before statistics
// know the team.
int EnergyMax(int teamID);
// Hours an exhausted team rests (CommonConfig; 3, its fresh value, without a configuration).
double RecoverEnergyHours();
// The attacker kinds of an island's map entry, or null when the island is not listed.
const std::vector<AttackerID>* IslandAttackers(const std::string& islandID);
// Rebuilds every team's effective statistics after a change.
void RefreshTeamStats();

// Local time now in ticks (100 ns since 1 January of year 1); tests fix it with
// tw::DateTime::SetNowOverride.
int64_t NowTicks();

}  // namespace ProgressLinks
