// What the win and lose screens share: the cards of the teams that fought, each with
// the energy it will have after the battle, and committing or replaying the battle.
#pragma once

namespace tw {
class Transform;
}

class CommanderUI;

namespace ResultScreen {

// One card per deployed team, in deployment order: a survivor previews one energy less,
// a fallen team none.
void SpawnTeamCards(tw::Transform* holder, CommanderUI* sample);
// Energy spent and the recent-team list, the win or loss counted on the map.
void CommitBattle(bool isWin);
void PlayUISoundVictory(bool isWin);
void PlayUISoundContinue();
void PlayUISoundRestart();

}  // namespace ResultScreen
