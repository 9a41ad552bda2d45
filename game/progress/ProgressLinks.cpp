/*
 * Answers the progress model's questions about team statistics, configuration and time by
 * forwarding them to the systems that hold the answers. Configuration reads go through config(),
 * which prefers the pointer given to UseConfig over Shortcut::Config(). Where a lookup yields
 * null, the caller gets a fixed fallback or null.
 */
#include "progress/ProgressLinks.h"

#include "config/CommonConfig.h"
#include "config/GameConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "config/TeamStat.h"
#include "config/TeamStatConfig.h"
#include "config/TeamsStat.h"
#include "flow/Constant.h"
#include "flow/Shortcut.h"

#include "engine/base/DateTime.h"

namespace ProgressLinks {

namespace {
// Not owned, so the configuration must outlive its use here; passing null to UseConfig sends reads
// back to Shortcut::Config().
const GameConfig* gConfig = nullptr;
}  // namespace

void UseConfig(const GameConfig* config) {
    gConfig = config;
}
const GameConfig* config() {
    return gConfig ? gConfig : Shortcut::Config();
}

TeamStat* RuntimeStat(int teamID) {
    return TeamsStat::GetRuntimeStat(teamID);
}

int EnergyMax(int teamID) {
    const TeamStat* stat = RuntimeStat(teamID);
    if (stat && stat->Team()) return stat->Team()->EnergyMax();
    return Constant::Progress::maxEnergy;
}

double RecoverEnergyHours() {
    const GameConfig* c = config();
    if (c && c->Common()) return c->Common()->CommanderRecoverEnergyTime();
    return 3.0;
}

const std::vector<AttackerID>* IslandAttackers(const std::string& islandID) {
    const GameConfig* c = config();
    if (!c || !c->IslandsOutside()) return nullptr;
    const IslandOutsideConfig* island = c->IslandsOutside()->GetIsland(islandID);
    return island ? &island->Attackers() : nullptr;
}

void RefreshTeamStats() {
    TeamsStat::OnProgressDataChanged();
}

int64_t NowTicks() {
    return tw::DateTime::Now().Ticks();
}

}  // namespace ProgressLinks
