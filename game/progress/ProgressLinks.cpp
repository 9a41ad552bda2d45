#include "progress/ProgressLinks.h"

#include "flow/Constant.h"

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
    return gConfig;
}

TeamStat* RuntimeStat(int) {
    return nullptr;
}

int EnergyMax(int) {
    return Constant::Progress::maxEnergy;
}

double RecoverEnergyHours() {
    return 3.0;
}

const std::vector<AttackerID>* IslandAttackers(const std::string&) {
    return nullptr;
}

void RefreshTeamStats() {}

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
