#include "progress/ProgressLinks.h"

#include "config/CommonConfig.h"
#include "config/GameConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "config/TeamStat.h"
#include "config/TeamStatConfig.h"
#include "config/TeamsStat.h"
#include "flow/Constant.h"
#include "flow/Shortcut.h"

#include <chrono>
#include <ctime>

namespace ProgressLinks {

namespace {
const GameConfig* gConfig = nullptr;
std::optional<int64_t> gNowOverride;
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
    if (gNowOverride) return *gNowOverride;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    // Ticks of 1970-01-01 counted from 0001-01-01.
    constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
    const int64_t sinceEpoch100ns =
        duration_cast<microseconds>(now.time_since_epoch()).count() * 10;
    return kUnixEpochTicks + sinceEpoch100ns + static_cast<int64_t>(local.tm_gmtoff) * 10'000'000;
}

void SetNowOverride(std::optional<int64_t> ticks) {
    gNowOverride = ticks;
}

}  // namespace ProgressLinks
