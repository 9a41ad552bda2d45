/*
 * Runs the attackers' half of a battle. PrepareBattle loads the templates, StartBattle starts the
 * wave schedule as a detached task, and each launch builds an AttackTeam that the side then owns.
 * Victory needs both an end to the launches and no team left, so it is tested when the teams die
 * and once more when the schedule runs out. The cancellation source ties the schedule to the
 * battle: OnEndGame, ClearBattle and the destructor cancel it.
 */
#include "battle/sides/AttackSide.h"

#include "battle/Boat.h"
#include "battle/Island.h"
#include "battle/sides/AttackTeam.h"
#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "config/TroopsConfig.h"
#include "config/WavesConfig.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "flow/AssetLoader.h"
#include "flow/AudioService.h"
#include "flow/BattleTrace.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "flow/Wingman.h"
#include "troops/Troop.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Null when there is no game manager or it has no Wingman, so callers test the result.
AssetLoader* Loader() {
    GameManager* gm = GameManager::Ins();
    return gm && gm->Wingman() ? gm->Wingman()->assetLoader() : nullptr;
}

}  // namespace

AttackSide::~AttackSide() {
    if (waveCancel) waveCancel->Cancel();
}

tw::Task<> AttackSide::LoadTemplate(tw::AssetRef assetRef) {
    // A reference is listed once however many waves share it; ClearBattle walks this list to
    // release the templates.
    if (std::find(_assetReferences.begin(), _assetReferences.end(), assetRef) ==
        _assetReferences.end())
        _assetReferences.push_back(assetRef);
    AssetLoader* loader = Loader();
    if (!loader) {
        tw::LogError("No asset loader to load {0}", assetRef.path);
        co_return;
    }
    co_await loader->GetAsset(assetRef);
}

tw::Task<> AttackSide::PrepareBattle(::Battlefield* bf, ::Island* island) {
    Side::PrepareBattle(bf, island, SideID::Attack);
    _wavesConfig = island ? island->WavesConfig() : nullptr;
    teams.clear();
    _assetReferences.clear();
    _launchedWaves = 0;
    _doneSpawn = false;

    // Everything a wave needs is loaded now, so a launch takes it at once.
    const GameConfig* config = Shortcut::Config();
    if (_wavesConfig && config) {
        for (const WaveConfig& wave : _wavesConfig->Waves()) {
            // A wave of 6 maps to Large, and the value of that enumerator is the index into
            // BoatARs. A quantity outside 1 to 12 gives -1, which the range test below turns away.
            const int boatIndex = static_cast<int>(NumberTroopToBoatID(wave.Quantity()));
            // A wave without a boat size has nothing to load; its launch fails and is
            // logged, and the other waves still come.
            if (boatIndex >= 0 && boatIndex < static_cast<int>(config->BoatARs().size()))
                co_await LoadTemplate(config->BoatARs()[static_cast<size_t>(boatIndex)]);
            if (config->TroopsAsset())
                co_await LoadTemplate(config->TroopsAsset()->GetAttackerAR(wave.AttackerId()));
        }
    }
    _doneSpawn = false;
}

void AttackSide::StartBattle() {
    StartWaves().Forget();
}

tw::Task<> AttackSide::StartWaves() {
    // Starting again replaces the schedule: the old one is cancelled before its source is dropped,
    // so two schedules never launch side by side.
    if (waveCancel) waveCancel->Cancel();
    waveCancel = std::make_unique<tw::CancellationSource>();
    const tw::CancellationToken token = waveCancel->Token();
    const size_t count = _wavesConfig ? _wavesConfig->Waves().size() : 0;
    // Delays of 5, 10 and 10 launch the waves at 5, 15 and 25 after the start.
    for (size_t i = 0; i < count; ++i) {
        // Each delay counts from the previous launch, on game time.
        co_await tw::Delay(_wavesConfig->Waves()[i].Delay(), token);
        const WaveConfig wave = _wavesConfig->Waves()[i];
        PlayWaveSound(wave);
        LaunchWave(wave, static_cast<int>(i));
    }
    _doneSpawn = true;
    // No attack team can die any more when none is alive now (no waves, or the last
    // ones failed to spawn): without this the battle could never be won.
    if (teams.empty()) OnAllTeamDie();
}

void AttackSide::PlayWaveSound(const WaveConfig& wave) const {
    AudioService* audio = Shortcut::Audio();
    const GameConfig* config = Shortcut::Config();
    if (!audio || !config || !config->Audio()) return;
    const BattleSoundConfig& sounds = config->Audio()->sound.battle;
    try {
        audio->PlaySound(wave.IsFinal() ? sounds.FinalWave()
                                        : sounds.StartWaves(wave.AttackerId()));
    } catch (const std::out_of_range&) {
        // A missing sound costs no more than this log line: the exception ends here and the caller
        // goes on to launch the wave.
        tw::LogError("No wave sound for {0}", tw::EnumName(wave.AttackerId()));
    }
}

// A failed setup is caught here, so the schedule carries on with the next wave. Only a team whose
// setup succeeded is passed to AddTeam and counted in _launchedWaves.
void AttackSide::LaunchWave(const WaveConfig& wave, int waveIndex) {
    auto team = std::make_unique<AttackTeam>();
    AttackTeam* raw = team.get();
    try {
        raw->Setup(this, wave, waveIndex);
    } catch (const std::exception& e) {
        tw::LogError("AttackSide StartWaves Exception {0}", e.what());
        // Troops that made it aboard point at the team: keep it alive while they go.
        _ownedTeams.push_back(std::move(team));
        // The loop runs over a copy because a kill may take the troop out of the team's own list.
        const std::vector<Troop*> crew = raw->troops();
        for (Troop* troop : crew) troop->Kill(Troop::DeathCause::Hit);
        return;
    }
    AddTeam(std::move(team));
    ++_launchedWaves;
    if (BattleTrace::On())
        BattleTrace::Emit("wave_launched",
                          {{"wave", waveIndex + 1},
                           {"attacker", tw::EnumName(wave.AttackerId())},
                           {"quantity", wave.Quantity()},
                           {"boat", raw->boat() ? tw::EnumName(raw->boat()->boatID()) : ""}});
}

BoatID AttackSide::NumberTroopToBoatID(int numberTroop) {
    if (numberTroop >= 1 && numberTroop <= 2) return BoatID::Small;
    if (numberTroop >= 3 && numberTroop <= 4) return BoatID::Normal;
    if (numberTroop >= 5 && numberTroop <= 8) return BoatID::Large;
    if (numberTroop >= 9 && numberTroop <= 12) return BoatID::Huge;
    tw::LogError("NumberTroopToBoatID fail!");
    return EnumNone<BoatID>();
}

void AttackSide::OnAllTeamDie() {
    // Between two waves there may be no team alive; that is no victory while launches are still to
    // come.
    if (!_doneSpawn) return;
    GameManager* gm = GameManager::Ins();
    if (gm && gm->IsBattling()) gm->RequestEndBattle(true);
}

void AttackSide::OnEndGame() {
    Side::OnEndGame();
    if (waveCancel) waveCancel->Cancel();
}

tw::Task<> AttackSide::ClearBattle() {
    // The schedule stops first, so that no later wave looks for a template released below.
    if (waveCancel) waveCancel->Cancel();
    if (AssetLoader* loader = Loader())
        for (const tw::AssetRef& ref : _assetReferences) loader->RequestReleaseAsset(ref);
    // _ownedTeams also holds the teams of failed launches, which may have no boat, hence the null
    // test.
    for (const std::unique_ptr<Team>& team : _ownedTeams)
        if (auto* attackTeam = dynamic_cast<AttackTeam*>(team.get()))
            if (attackTeam->boat()) attackTeam->boat()->ClearBattle();
    co_return;
}
