// What a save costs the main thread: serialising the whole progress tree to its one line of
// JSON, and hashing that line, for a well-advanced player (15 teams, 100 island records).
#include "progress/ProgressData.h"
#include "progress/save/LumoSave.h"
#include "progress/save/SaveHash.h"

#include "engine/base/Log.h"

#include <benchmark/benchmark.h>

namespace {

// Builds one large player record and times turning it into text, once with the hash and once
// without, so the gap between the two figures is the cost of hashing. Both benchmarks read the
// same record, which is made on first use with the log silenced.
class QuietSink : public tw::LogSink {
public:
    void Write(tw::LogLevel, std::string_view) override {}
};

// The static's initialiser runs once, on the first call. Both benchmarks fetch the record before
// their timed loop, so building it is not measured.
ProgressData& AdvancedPlayer() {
    static ProgressData data = [] {
        QuietSink quiet;
        tw::LogSink* previous = tw::SetLogSink(&quiet);
        ProgressData d;
        d.RuntimeSetup();
        const CommanderID commanders[] = {CommanderID::Commander0, CommanderID::Commander1,
                                          CommanderID::Commander2, CommanderID::Commander3,
                                          CommanderID::Commander4};
        for (int i = 0; i < 15; ++i) {
            // For i = 7 this makes a team for Commander2 (7 % 5), an Archer since 7 is odd,
            // holding item 7; the five commanders get three teams each.
            ProgressTeam& t = d.formation().CreateNewTeam(commanders[i % 5]);
            t.SetClass(i % 2 ? DefenderID::Archer : DefenderID::Pike);
            t.SetEquip(static_cast<ItemID>(i % 9));
            t.IncreaseSkillLevel();
        }
        d.inventory().OnEarn(CurrencyID::Coin, 123456);
        d.inventory().OnEarn(CurrencyID::Gem, 789);
        for (int i = 0; i < 6; ++i) d.inventory().OnEarn(static_cast<ItemID>(i));
        for (int i = 0; i < 100; ++i)
            d.map().OnBattleEnd(i % 2, "campaign-island-" + std::to_string(i), i % 3 != 0);
        // The sink is a local of this lambda, so the old one must be back before it is destroyed.
        tw::SetLogSink(previous);
        return d;
    }();
    return data;
}

void BM_SerialiseAndHashProgress(benchmark::State& state) {
    ProgressData& data = AdvancedPlayer();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = Orvel::LumoSave::LumoSave::ToText(data);
        std::string hash = Orvel::LumoSave::HashCodeText(text);
        benchmark::DoNotOptimize(hash);
        bytes = text.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerialiseAndHashProgress)->Unit(benchmark::kMicrosecond);

void BM_SerialiseProgressOnly(benchmark::State& state) {
    ProgressData& data = AdvancedPlayer();
    for (auto _ : state) benchmark::DoNotOptimize(Orvel::LumoSave::LumoSave::ToText(data));
}
BENCHMARK(BM_SerialiseProgressOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
