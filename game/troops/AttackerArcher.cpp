/*
 * Replaces the attack of a raider with a pooled arrow fired at the target, deciding beforehand
 * whether it is forced to hit.
 */
#include "troops/AttackerArcher.h"

#include "config/GameConfig.h"
#include "config/TroopStatConfig.h"
#include "engine/base/Random.h"
#include "engine/core/ComponentRegistry.h"
#include "flow/Shortcut.h"
#include "troops/projectiles/Arrow.h"
#include "util/PoolHelper.h"

void AttackerArcher::RequestPerformAttack(const Key& key, Troop* target) {
    if (key != selfKey() || !target || !_stat) return;
    const GameConfig* config = Shortcut::Config();
    Arrow* arrow =
        config ? Orvel::Util::PoolHelper::GetPoolableObject<Arrow>(config->ArrowPrefab()) : nullptr;
    if (arrow) {
        // A rate of 0.3 forces a hit on about three shots in ten.
        const bool forceHit = tw::Random::Value() < _stat->ArcherExtraStat().HitTargetRate();
        arrow->SetupAndFire(this, &_stat->attackNormal(), target, forceHit);
    }
    // Outside the arrow check, so it does not depend on the pool.
    PlayAttackSound();
}

TW_COMPONENT(AttackerArcher)
