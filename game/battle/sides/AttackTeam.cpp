#include "battle/sides/AttackTeam.h"

#include "battle/sides/AttackSide.h"

void AttackTeam::Setup(AttackSide* side, const WaveConfig& wave, int) {
    _wave = wave;
    Team::Setup(side);
}
void AttackTeam::OnUpdate() {}
