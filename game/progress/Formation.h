// The owned teams and the order they were last played in.
#pragma once

#include "progress/ProgressTeam.h"

#include <span>
#include <vector>

class Formation {
public:
    // One team of a finished battle, in deployment order.
    struct PlayedTeam {
        int teamID = 0;
        // Whether the defence side still counted the team as fighting at the end.
        bool commanderSurvive = false;
    };

    const std::vector<ProgressTeam>& teams() const { return _teams; }
    std::vector<ProgressTeam>& teams() { return _teams; }
    // Least to most recently played; the deploy screen reads it from the back.
    const std::vector<int>& recentPlayTeams() const { return _recentPlayTeams; }

    // The new team; the reference stays valid until the next team is created.
    ProgressTeam& CreateNewTeam(CommanderID commanderID);
    ProgressTeam* GetTeam(int teamID);
    bool IsOwnedThisCommander(CommanderID commanderID) const;
    // Energy of every team that fought, then the played teams move to the back of
    // recentPlayTeams so that reading it from the back gives them in deployment order.
    void OnBattleEnd(std::span<const PlayedTeam> played);

    void RuntimeSetup() {}
    void Serialize(tw::Archive& ar);

private:
    friend class ProgressValidator;

    std::vector<ProgressTeam> _teams;
    std::vector<int> _recentPlayTeams;
};
