// Game speed from the effects that are on (team selected, pause, debug double speed).
// The effects multiply; the product drives the engine's time scale.
#pragma once

#include <array>
#include <cstdint>

class GameManager;
class Wingman;

class TimescaleService {
public:
    enum class AffectID : int32_t { TroopSelect = 0, Pause = 1, DebugX2 = 2 };
    static constexpr int kAffectCount = 3;

    TimescaleService();

    // Nothing happens when the effect is already in that state.
    void TurnAffect(AffectID affectID, bool isOn);
    bool GetAffectStatus(AffectID affectID) const;
    // Sets the engine's time scale from the effects that are on.
    void Apply();
    // Every effect off, normal speed. Ignored when both callers are null.
    void Reset(GameManager* commander0, Wingman* commander1);
    // What Apply sets, without touching the engine.
    float CurrentScale() const;

private:
    std::array<bool, kAffectCount> _affects{};
    std::array<float, kAffectCount> _affectsMultipler{};
};
