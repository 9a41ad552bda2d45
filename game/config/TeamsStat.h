// The registry of every owned team's effective statistics, refreshed after each
// progress change. Entries live as long as the game; they are never removed.
#pragma once

#include "config/TeamStat.h"

#include <map>
#include <memory>

class Formation;
class GameConfig;

class TeamsStat {
public:
    // At start-up, right after progress is loaded: the loaded formation and the
    // configuration progress uses.
    static void Setup();
    // The same with an explicit formation and configuration (tests, tools).
    static void Setup(const GameConfig* config, const Formation* formation);
    // Does nothing before Setup. Otherwise refreshes every team of the formation, in
    // list order, creating the statistics of a team seen for the first time.
    static void OnProgressDataChanged();
    // Null for a team id without statistics.
    static TeamStat* GetRuntimeStat(int teamID);
    static bool setupDone() { return _setupDone; }
    // Forgets everything (tests; a new run in the same process).
    static void Clear();

    static float CalculateAddAmount(float base, const UgradeUnitAffect& affect) {
        return ::CalculateAddAmount(base, affect);
    }
    static int CalculateAddAmount(int base, const UgradeUnitAffect& affect) {
        return ::CalculateAddAmount(base, affect);
    }
    static glm::vec2 CalculateAddAmount(glm::vec2 base, const UgradeUnitAffect& affect) {
        return ::CalculateAddAmount(base, affect);
    }

private:
    static inline const GameConfig* _config = nullptr;
    static inline const Formation* _formation = nullptr;
    static inline std::map<int, std::unique_ptr<TeamStat>> _teams;
    static inline bool _setupDone = false;
};
