// The attackers' side: loads every boat and attacker template of the island's waves,
// then launches the waves one after another; wins the battle when every wave has been
// launched and every attack team is dead.
#pragma once

#include "battle/sides/Side.h"
#include "engine/async/Cancellation.h"
#include "engine/core/AssetRef.h"

#include <memory>
#include <vector>

class WaveConfig;
class WavesConfig;

class AttackSide : public Side {
public:
    // A schedule still waiting must not wake up on a side that is gone.
    ~AttackSide() override;

    tw::Task<> PrepareBattle(::Battlefield* battlefield, ::Island* island);
    void StartBattle();
    tw::Task<> StartWaves();
    // 1-2 Small, 3-4 Normal, 5-8 Large, 9-12 Huge; anything else logs and gives -1.
    static BoatID NumberTroopToBoatID(int numberTroop);
    void OnAllTeamDie() override;
    void OnEndGame() override;
    tw::Task<> ClearBattle() override;

    bool doneSpawn() const { return _doneSpawn; }
    // Waves launched so far.
    int launchedWaves() const { return _launchedWaves; }
    const std::vector<tw::AssetRef>& assetReferences() const { return _assetReferences; }

private:
    tw::Task<> LoadTemplate(tw::AssetRef assetRef);
    void PlayWaveSound(const WaveConfig& wave) const;
    void LaunchWave(const WaveConfig& wave, int waveIndex);

    const WavesConfig* _wavesConfig = nullptr;
    bool _doneSpawn = false;
    std::vector<tw::AssetRef> _assetReferences;
    std::unique_ptr<tw::CancellationSource> waveCancel;
    int _launchedWaves = 0;
};
