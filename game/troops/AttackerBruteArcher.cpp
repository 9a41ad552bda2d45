/*
 * Answers an attack request by firing a pooled spear at the target with the normal attack's
 * values.
 */
#include "troops/AttackerBruteArcher.h"

#include "config/GameConfig.h"
#include "config/TroopStatConfig.h"
#include "engine/core/ComponentRegistry.h"
#include "flow/Shortcut.h"
#include "troops/projectiles/Spear.h"
#include "util/PoolHelper.h"

void AttackerBruteArcher::RequestPerformAttack(const Key& key, Troop* target) {
    if (key != selfKey() || !target || !_stat) return;
    const GameConfig* config = Shortcut::Config();
    Spear* spear =
        config ? Orvel::Util::PoolHelper::GetPoolableObject<Spear>(config->SpearPrefab()) : nullptr;
    if (spear) spear->SetupAndFire(this, &_stat->attackNormal(), target);
    // Reached even when no spear could be had, so the sound does not depend on the shot.
    PlayAttackSound();
}

TW_COMPONENT(AttackerBruteArcher)
