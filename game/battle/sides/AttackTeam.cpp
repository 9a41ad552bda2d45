#include "battle/sides/AttackTeam.h"

#include "battle/Battlefield.h"
#include "battle/Boat.h"
#include "battle/sides/AttackSide.h"
#include "config/GameConfig.h"
#include "config/TroopsConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "flow/AssetLoader.h"
#include "flow/GameManager.h"
#include "flow/Wingman.h"
#include "troops/Attacker.h"
#include "util/PoolHelper.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

namespace {

std::shared_ptr<tw::ObjectTemplate> LoadedTemplate(const tw::AssetRef& ref) {
    GameManager* gm = GameManager::Ins();
    AssetLoader* loader = gm && gm->Wingman() ? gm->Wingman()->assetLoader() : nullptr;
    std::shared_ptr<tw::ObjectTemplate> tmpl = loader ? loader->GetInstantAsset(ref) : nullptr;
    if (!tmpl) throw std::runtime_error(fmt::format("{0} was not loaded before use", ref.path));
    return tmpl;
}

}  // namespace

void AttackTeam::Setup(AttackSide* side, const WaveConfig& wave, int waveIndex) {
    _wave = wave;
    Team::Setup(side);
    SetTraceName("wave-" + std::to_string(waveIndex + 1));

    const BoatID boatID = AttackSide::NumberTroopToBoatID(wave.Quantity());
    const GameManager* gm = GameManager::Ins();
    const GameConfig* config = gm ? gm->Config() : nullptr;
    if (!config || !config->TroopsAsset()) throw std::runtime_error("No game configuration");
    const int boatIndex = static_cast<int>(boatID);
    if (boatIndex < 0 || boatIndex >= static_cast<int>(config->BoatARs().size()))
        throw std::runtime_error(fmt::format("No boat for {0} troops", wave.Quantity()));
    const tw::AssetRef& boatRef = config->BoatARs()[static_cast<size_t>(boatIndex)];
    const tw::AssetRef& attackerRef = config->TroopsAsset()->GetAttackerAR(wave.AttackerId());
    // Both templates are checked before anything is built, so a failed launch leaves
    // nothing behind.
    std::shared_ptr<tw::ObjectTemplate> boatTemplate = LoadedTemplate(boatRef);
    LoadedTemplate(attackerRef);

    const Battlefield* battlefield = side ? side->Battlefield() : nullptr;
    tw::Transform* holder = battlefield && battlefield->UnitsHolder()
                                ? &battlefield->UnitsHolder()->transform()
                                : nullptr;
    tw::GameObject* boatObject = tw::Instantiate(*boatTemplate, holder);
    _boat = boatObject ? boatObject->GetComponent<::Boat>() : nullptr;
    if (!_boat) {
        if (boatObject) tw::GameObject::Destroy(boatObject);
        throw std::runtime_error(fmt::format("{0} has no Boat", boatRef.path));
    }
    _boat->Setup(this, wave, boatID);

    for (int s = 0; s < wave.Quantity(); ++s) {
        tw::Transform* anchor = _boat->GetSailorAnchor(s);
        Attacker* attacker = Orvel::Util::PoolHelper::GetPoolableObject<Attacker>(attackerRef);
        if (!attacker) {
            if (s == 0) {
                tw::GameObject::Destroy(boatObject);
                _boat = nullptr;
            }
            throw std::runtime_error(fmt::format("{0} has no Attacker", attackerRef.path));
        }
        attacker->Setup(this, wave.AttackerId(), anchor);
        // It faces the boat's way.
        attacker->transform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    }
    _boat->StartDepart();

    _state = State::OnBoat;
    _attackHouseWaiters.clear();
    _departFlags.clear();
    _departTime = std::numeric_limits<double>::lowest();
    _frequencyAgent.StartListen();
}

void AttackTeam::OnUpdate() {}

void AttackTeam::OnTeamDie() {
    _frequencyAgent.StopListen();
    _attackHouseWaiters.clear();
}
