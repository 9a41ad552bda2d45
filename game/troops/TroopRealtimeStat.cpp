/*
 * Works out a troop's attack, chase and sight ranges from its stat configuration, with a height
 * bonus for archers; without a stat they are 0.
 */
#include "troops/TroopRealtimeStat.h"

#include "config/TroopStatConfig.h"
#include "troops/Troop.h"

void TroopRealtimeStat::Setup(Troop* troop) {
    _troop = troop;
    const TroopStatConfig* stat = troop ? troop->Stat() : nullptr;
    _isArcher = stat && stat->Classify().IsArcher();
    _range = stat ? &stat->range() : nullptr;
    _increaseRangePerMeter = stat ? stat->ArcherExtraStat().RangeIncreasePerMeter() : 0.f;
}

float TroopRealtimeStat::Scaled(float range) const {
    if (!_isArcher || !_troop) return range;
    // With a range of 5 and an increase of 0.02, height 10 gives 5 * 1.2 = 6, and height -10 gives
    // 4.
    return range * (1.f + _troop->Position().y * _increaseRangePerMeter);
}

float TroopRealtimeStat::rangeAttack() const {
    return _range ? Scaled(_range->attack()) : 0.f;
}

float TroopRealtimeStat::rangeChase() const {
    return _range ? Scaled(_range->chase()) : 0.f;
}

float TroopRealtimeStat::rangeSight() const {
    return _range ? Scaled(_range->sight()) : 0.f;
}
