/*
 * Chooses the effect for a struck troop and applies upgrades to run-time attack data. RuntimeSetup
 * binds an object to a key and a base and registers an action that copies the base values back; it
 * has to come before RuntimeUpdate, which reads that base. Each increase is calculated from the
 * base value and added to the current one, so upgrades do not compound.
 */
#include "config/AttackConfig.h"

void AttackEffectUnit::RuntimeSetup(const Key& key, const AttackEffectUnit* base,
                                    ResetActions& onReset) {
    _runtime.Bind(key, base);
    // The action holds this object's address, so the object must neither move nor die while
    // onReset can still run it. Type and fly angle are left out because RuntimeUpdate does not
    // change them.
    onReset.Add([this] {
        _force = _runtime.base()->_force;
        _stunDuration = _runtime.base()->_stunDuration;
    });
}

void AttackEffectUnit::RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime.Accepts(key)) return;
    const AttackEffectUnit& b = *_runtime.base();
    switch (affect.AffectID()) {
        case UpgradeID::AttackEffect:
            // With a base force of 10 and an affect that works out to 2, applying it twice gives
            // 12 and then 14.
            _force += CalculateAddAmount(b._force, affect);
            _stunDuration += CalculateAddAmount(b._stunDuration, affect);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}

std::pair<const AttackEffectUnit*, const AttackEffectUnit*> AttackEffectConfig::GetEffect(
    const StruckTroop& troop) const {
    const AttackEffectUnit* effect = nullptr;
    const AttackEffect4Defender* d =
        troop.side == SideID::Defense ? _defenderEffects.TryGet(troop.defenderID) : nullptr;
    // For defenders only the land effect is considered, whatever onBoat says. A defender with no
    // entry, or with the land effect switched off, ends with a null effect.
    if (d && d->onLandApply()) {
        effect = &d->onLand();
    } else if (troop.side == SideID::Attack) {
        if (const AttackEffect4Attacker* a = _attackerEffects.TryGet(troop.attackerID)) {
            if (troop.onBoat)
                effect = a->onBoatApply() ? &a->onBoat() : nullptr;
            else
                effect = a->onLandApply() ? &a->onLand() : nullptr;
        }
    }
    // The second pointer is never null, even when no effect applies.
    return {effect, &_deadEffect};
}

void AttackEffectConfig::RuntimeSetup(const Key& key, const AttackEffectConfig* base,
                                      ResetActions& onReset) {
    _runtime.Bind(key, base);
    _ownKey = key;
    // Enumeration order, so the binding does not depend on how the file lists entries.
    for (AttackerID id : EnumValues<AttackerID>()) {
        AttackEffect4Attacker* mine = _attackerEffects.TryGet(id);
        const AttackEffect4Attacker* from = base->_attackerEffects.TryGet(id);
        // An entry is bound only when both dictionaries have it, since its reset needs a base
        // entry to copy from. The dead effect is not bound here.
        if (!mine || !from) continue;
        mine->onBoat().RuntimeSetup(key, &from->onBoat(), onReset);
        mine->onLand().RuntimeSetup(key, &from->onLand(), onReset);
    }
    for (DefenderID id : EnumValues<DefenderID>()) {
        AttackEffect4Defender* mine = _defenderEffects.TryGet(id);
        const AttackEffect4Defender* from = base->_defenderEffects.TryGet(id);
        if (!mine || !from) continue;
        mine->onBoat().RuntimeSetup(key, &from->onBoat(), onReset);
        mine->onLand().RuntimeSetup(key, &from->onLand(), onReset);
    }
}

void AttackEffectConfig::RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime.Accepts(key)) return;
    // Refused here once, so that the units below do not each log the same ID.
    if (affect.AffectID() != UpgradeID::AttackEffect) {
        LogNotImplemented(affect.AffectID());
        return;
    }
    for (AttackerID id : EnumValues<AttackerID>()) {
        if (AttackEffect4Attacker* e = _attackerEffects.TryGet(id)) {
            // The units get the key they were bound with in RuntimeSetup, not the caller's.
            e->onBoat().RuntimeUpdate(*_ownKey, affect);
            e->onLand().RuntimeUpdate(*_ownKey, affect);
        }
    }
    for (DefenderID id : EnumValues<DefenderID>()) {
        if (AttackEffect4Defender* e = _defenderEffects.TryGet(id)) {
            e->onBoat().RuntimeUpdate(*_ownKey, affect);
            e->onLand().RuntimeUpdate(*_ownKey, affect);
        }
    }
}

void AttackConfig::RuntimeSetup(const Key& key, const AttackConfig* base, ResetActions& onReset) {
    _runtime.Bind(key, base);
    if (base->_effect)
        _effect = ConfigRef<AttackEffectConfig>(base->_effect.ref(), DeepCopy(*base->_effect));
    onReset.Add([this] { _damage = _runtime.base()->_damage; });
}

void AttackConfig::RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime.Accepts(key)) return;
    switch (affect.AffectID()) {
        // The three IDs share one branch because an AttackConfig does not know which kind of
        // attack it describes; the caller must pass on only the ID meant for it.
        case UpgradeID::NormalAttackDamage:
        case UpgradeID::SkillAttackDamage:
        case UpgradeID::ItemAttackDamage:
            _damage += CalculateAddAmount(_runtime.base()->_damage, affect);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}
