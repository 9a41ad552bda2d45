/*
 * Records battle results and answers whether an island was played or passed. A result enters at
 * MapProgress, which checks the campaign index and notes the attackers, goes on to
 * CampaignProgress, which finds or creates the island's record, and ends at IslandProgress, which
 * counts it and reports the change. Queries take the same path but create no records. RuntimeSetup
 * has to come first, since an index without a campaign entry is refused.
 */
#include "progress/MapProgress.h"

#include "progress/Progress.h"
#include "progress/ProgressLinks.h"

#include "flow/Constant.h"

#include "engine/base/Log.h"

#include <algorithm>

void IslandProgress::OnBattleEnd(bool isWin) {
    if (isWin)
        ++_winCount;
    else
        ++_loseCount;
    // The only change report for the whole battle result. MapProgress adds the attackers before it
    // gets here, so the save requested covers them too.
    Progress::OnDataChanged(EventID::None);
}

void IslandProgress::Serialize(tw::Archive& ar) {
    ar.Field("_id", _id);
    ar.Field("_winCount", _winCount);
    ar.Field("_loseCount", _loseCount);
}

void CampaignProgress::OnBattleEnd(const std::string& islandID, bool isWin) {
    IslandProgress* island = GetIsland(islandID);
    // The first result for an island creates its record. Growing the vector can move the others,
    // so pointers from GetIsland must not be kept across this.
    if (!island) island = &_islands.emplace_back(islandID);
    island->OnBattleEnd(isWin);
}

bool CampaignProgress::IsIslandPassed(const std::string& islandID) const {
    const IslandProgress* island = GetIsland(islandID);
    // One win is enough and later losses do not undo it: 1 win and 3 losses still count as passed.
    return island && island->WinCount() > 0;
}

bool CampaignProgress::IsIslandPlayed(const std::string& islandID) const {
    const IslandProgress* island = GetIsland(islandID);
    return island && island->TotalPlay() > 0;
}

IslandProgress* CampaignProgress::GetIsland(const std::string& islandID) {
    // Shares the const search; removing const is valid because this overload runs on a non-const
    // object.
    return const_cast<IslandProgress*>(std::as_const(*this).GetIsland(islandID));
}

const IslandProgress* CampaignProgress::GetIsland(const std::string& islandID) const {
    const IslandProgress* found = nullptr;
    // There is no early exit, so with duplicate ids the last record is the one read and counted
    // on.
    for (const auto& i : _islands)
        if (i.Id() == islandID) found = &i;
    return found;
}

void CampaignProgress::Serialize(tw::Archive& ar) {
    ar.Field("_islands", _islands);
}

void MapProgress::OnBattleEnd(int iCampaign, const std::string& islandID, bool isWin) {
    // RuntimeSetup only lengthens the list, so its size alone would not hold the index below
    // maxCampaign.
    if (iCampaign < 0 || iCampaign >= Constant::maxCampaign ||
        iCampaign >= static_cast<int>(_campaigns.size())) {
        tw::LogError("OnWinOnIsland fail!");
        return;
    }
    if (const std::vector<AttackerID>* attackers = ProgressLinks::IslandAttackers(islandID)) {
        // Wins and losses both count as meeting the attackers. The check sees entries added
        // earlier in this loop, so an attacker listed twice is stored once.
        for (AttackerID a : *attackers)
            if (!IsEncounteredThisAttacker(a)) _encounterAttackers.push_back(a);
    } else {
        // The result still counts: losing a won battle to a content fault would be worse.
        tw::LogError("OnBattleEnd: island {0} is not in the map configuration", islandID);
    }
    _campaigns[iCampaign].OnBattleEnd(islandID, isWin);
}

bool MapProgress::IsIslandPassed(int iCampaign, const std::string& islandID) const {
    if (iCampaign < 0 || iCampaign >= static_cast<int>(_campaigns.size())) {
        tw::LogError("IsIslandPassed fail!");
        return false;
    }
    return _campaigns[iCampaign].IsIslandPassed(islandID);
}

bool MapProgress::IsIslandPlayed(int iCampaign, const std::string& islandID) const {
    if (iCampaign < 0 || iCampaign >= static_cast<int>(_campaigns.size())) {
        tw::LogError("IsIslandPlayed fail!");
        return false;
    }
    return _campaigns[iCampaign].IsIslandPlayed(islandID);
}

bool MapProgress::IsEncounteredThisAttacker(AttackerID attackerID) const {
    return std::find(_encounterAttackers.begin(), _encounterAttackers.end(), attackerID) !=
           _encounterAttackers.end();
}

void MapProgress::OnTutorialShowDone(TutorialID tutorialID) {
    _lastTutorialShow = tutorialID;
    Progress::OnDataChanged(EventID::None);
}

// Adds the campaigns a new or shorter loaded list lacks and removes none.
void MapProgress::RuntimeSetup() {
    while (static_cast<int>(_campaigns.size()) < Constant::maxCampaign) _campaigns.emplace_back();
    for (auto& c : _campaigns) c.RuntimeSetup();
    // 0 is no step's number: an old file's "not set".
    if (static_cast<int>(_lastTutorialShow) == 0)
        _lastTutorialShow = static_cast<TutorialID>(kEnumNone);
}

void MapProgress::Serialize(tw::Archive& ar) {
    ar.Field("_campaigns", _campaigns);
    ar.Field("_encounterAttackers", _encounterAttackers);
    ar.Field("_lastTutorialShow", _lastTutorialShow);
}
