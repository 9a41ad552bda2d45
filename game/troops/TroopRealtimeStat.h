// A troop's ranges as they are right now: archers reach further the higher they stand.
#pragma once

class Troop;
class TroopStatRangeConfig;

class TroopRealtimeStat {
public:
    void Setup(Troop* troop);

    // Recomputed on every read, since the troop's height changes as it moves.
    float rangeAttack() const;
    float rangeChase() const;
    float rangeSight() const;

    bool isArcher() const { return _isArcher; }

private:
    float Scaled(float range) const;

    Troop* _troop = nullptr;
    bool _isArcher = false;
    const TroopStatRangeConfig* _range = nullptr;
    float _increaseRangePerMeter = 0.f;
};
