// Campaign progress: per-island win and loss counts, attackers met, tutorial step reached.
#pragma once

#include "config/Identifiers.h"

#include "engine/core/Archive.h"

#include <string>
#include <vector>

// The results of one island. Both counts only go up here, one per finished battle.
class IslandProgress {
public:
    IslandProgress() = default;
    explicit IslandProgress(std::string id) : _id(std::move(id)) {}

    const std::string& Id() const { return _id; }
    int WinCount() const { return _winCount; }
    int LoseCount() const { return _loseCount; }
    // Computed on each call, so it cannot disagree with the two counts: 2 wins and 3 losses give
    // 5.
    int TotalPlay() const { return _winCount + _loseCount; }

    void OnBattleEnd(bool isWin);
    void Serialize(tw::Archive& ar);

private:
    // Lets the validator reach the fields directly; Progress::Setup runs it on a loaded tree
    // before that tree becomes the current one.
    friend class ProgressValidator;

    std::string _id;
    int _winCount = 0;
    int _loseCount = 0;
};

// Holds records only for islands with a result or loaded from a save, so a missing record means
// not played.
class CampaignProgress {
public:
    const std::vector<IslandProgress>& islands() const { return _islands; }

    void OnBattleEnd(const std::string& islandID, bool isWin);
    bool IsIslandPassed(const std::string& islandID) const;
    bool IsIslandPlayed(const std::string& islandID) const;
    // The last record with that id, or null.
    IslandProgress* GetIsland(const std::string& islandID);
    const IslandProgress* GetIsland(const std::string& islandID) const;

    void RuntimeSetup() {}
    void Serialize(tw::Archive& ar);

private:
    friend class ProgressValidator;

    std::vector<IslandProgress> _islands;
};

// A campaign is known only by its position in the list, which is what iCampaign refers to;
// reordering the entries would reassign their results.
class MapProgress {
public:
    const std::vector<CampaignProgress>& campaigns() const { return _campaigns; }
    const std::vector<AttackerID>& encounterAttackers() const { return _encounterAttackers; }
    TutorialID LastTutorialShow() const { return _lastTutorialShow; }

    void OnBattleEnd(int iCampaign, const std::string& islandID, bool isWin);
    bool IsIslandPassed(int iCampaign, const std::string& islandID) const;
    bool IsIslandPlayed(int iCampaign, const std::string& islandID) const;
    bool IsEncounteredThisAttacker(AttackerID attackerID) const;
    void OnTutorialShowDone(TutorialID tutorialID);

    void RuntimeSetup();
    void Serialize(tw::Archive& ar);

private:
    friend class ProgressValidator;

    std::vector<CampaignProgress> _campaigns;
    // In order of first meeting; OnBattleEnd adds an attacker only if it is absent.
    std::vector<AttackerID> _encounterAttackers;
    // kEnumNone stands for no step shown yet; RuntimeSetup turns a loaded 0 into it.
    TutorialID _lastTutorialShow = static_cast<TutorialID>(kEnumNone);
};
