/*
 * Passes a progress change on to the statistics of every team in the formation, creating an entry
 * the first time a team id appears. Setup stores plain pointers, so the configuration and
 * formation must stay alive until Clear or another Setup.
 */
#include "config/TeamsStat.h"

#include "config/GameConfig.h"
#include "progress/Formation.h"
#include "progress/Progress.h"
#include "progress/ProgressLinks.h"

#include "engine/base/Log.h"

void TeamsStat::Setup() {
    ProgressData* data = Progress::data();
    Setup(ProgressLinks::config(), data ? &data->formation() : nullptr);
}

void TeamsStat::Setup(const GameConfig* config, const Formation* formation) {
    // Destroys the old statistics, so pointers obtained earlier from GetRuntimeStat dangle.
    _teams.clear();
    _config = config;
    _formation = formation;
    // Set before the refresh, which returns at once while this is false.
    _setupDone = true;
    OnProgressDataChanged();
}

void TeamsStat::OnProgressDataChanged() {
    if (!_setupDone) return;
    if (!_config || !_formation) {
        tw::LogError("TeamsStat has no {0}", !_config ? "configuration" : "formation");
        return;
    }
    for (const ProgressTeam& team : _formation->teams()) {
        auto& stat = _teams[team.ID()];
        if (!stat) stat = std::make_unique<TeamStat>(team);
        stat->OnProgressDataChanged(*_config, team);
    }
}

TeamStat* TeamsStat::GetRuntimeStat(int teamID) {
    auto it = _teams.find(teamID);
    return it == _teams.end() ? nullptr : it->second.get();
}

void TeamsStat::Clear() {
    _teams.clear();
    _config = nullptr;
    _formation = nullptr;
    _setupDone = false;
}
