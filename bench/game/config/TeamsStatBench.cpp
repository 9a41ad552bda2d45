// Refreshing every team's effective statistics, as each progress change does.
#include "config/GameConfig.h"
#include "config/TeamsStat.h"
#include "progress/Formation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Fixture {
    std::shared_ptr<GameConfig> config;
    Formation formation;

    Fixture() {
        std::vector<tw::SerialError> errors;
        config = GameConfig::Load(tw::AssetRef(GameConfig::kDefaultPath), errors, TW_CONTENT_DIR);
        if (!config || !errors.empty()) {
            std::fprintf(stderr, "shipped configuration did not load\n");
            std::abort();
        }
        TeamsStat::Setup(config.get(), &formation);
        const DefenderID classes[] = {DefenderID::Infantry, DefenderID::Archer, DefenderID::Pike,
                                      DefenderID::Militia};
        // Fifteen teams with levels and items, like a late game.
        for (int i = 0; i < 15; ++i) {
            ProgressTeam& team = formation.CreateNewTeam(EnumAt<CommanderID>(i));
            if (classes[i % 4] != DefenderID::Militia) {
                team.SetClass(classes[i % 4]);
                team.IncreaseClassLevel();
                team.IncreaseClassLevel();
                team.IncreaseSkillLevel();
                team.IncreaseSkillLevel();
            }
            team.SetEquip(EnumAt<ItemID>(i % 9));
            team.IncreaseItemLevel();
        }
    }
    ~Fixture() { TeamsStat::Clear(); }
};

// One progress change (a team equips another item) and the refresh of all 15 teams it
// triggers, the replaced item copy included.
void BM_RefreshAfterItemChange(benchmark::State& state) {
    Fixture f;
    ProgressTeam& team = f.formation.teams()[3];
    bool flip = false;
    for (auto _ : state) {
        team.SetEquip(flip ? ItemID::Bomb : ItemID::Mines);
        flip = !flip;
        benchmark::DoNotOptimize(TeamsStat::GetRuntimeStat(team.ID())->Item());
    }
}
BENCHMARK(BM_RefreshAfterItemChange)->Unit(benchmark::kMicrosecond);

// The refresh alone, when no team changed commander, class or item (only levels or the
// wallet): every copy is reset and re-upgraded.
void BM_RefreshLevelsOnly(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        TeamsStat::OnProgressDataChanged();
        benchmark::DoNotOptimize(TeamsStat::GetRuntimeStat(0)->Member());
    }
}
BENCHMARK(BM_RefreshLevelsOnly)->Unit(benchmark::kMicrosecond);

// A class change: the member copy (statistics, skill and effect files) is rebuilt.
void BM_RefreshAfterClassChange(benchmark::State& state) {
    Fixture f;
    ProgressTeam& team = f.formation.teams()[0];
    bool flip = false;
    for (auto _ : state) {
        team.SetClass(flip ? DefenderID::Infantry : DefenderID::Archer);
        flip = !flip;
        benchmark::DoNotOptimize(TeamsStat::GetRuntimeStat(team.ID())->Member());
    }
}
BENCHMARK(BM_RefreshAfterClassChange)->Unit(benchmark::kMicrosecond);

}  // namespace
