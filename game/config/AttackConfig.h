// Attacks and their knock-back effects, per kind of struck troop.
#pragma once

#include "config/ConfigRef.h"
#include "config/Identifiers.h"
#include "config/UpgradeConfig.h"
#include "util/SerializableDictionary.h"

#include "engine/core/Archive.h"

#include <utility>

// The push and stun of one kind of hit. Upgrades raise force and stun duration, while type and fly
// angle keep their configured values.
class AttackEffectUnit {
public:
    AttackEffectType type() const { return _type; }
    float force() const { return _force; }
    float stunDuration() const { return _stunDuration; }
    float flyAlpha() const { return _flyAlpha; }  // degrees

    // Writes only the current values. On a bound unit the next reset puts the base's force and
    // stun duration back over them.
    void Set(AttackEffectType type, float force, float stunDuration, float flyAlpha = 15) {
        _type = type;
        _force = force;
        _stunDuration = stunDuration;
        _flyAlpha = flyAlpha;
    }

    void RuntimeSetup(const Key& key, const AttackEffectUnit* base, ResetActions& onReset);
    void RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect);

    // The two numbers after a value are its bounds, such as 0 to 600 seconds for the stun. The
    // binding is not stored, so a loaded unit has to go through RuntimeSetup before it can be
    // upgraded.
    void Serialize(tw::Archive& ar) {
        ar.Field("_type", _type);
        ar.Field("_force", _force, 0.f, 10000.f);
        ar.Field("_stunDuration", _stunDuration, 0.f, 600.f);
        ar.Field("_flyAlpha", _flyAlpha, -90.f, 90.f);
    }

private:
    AttackEffectType _type = AttackEffectType::PushBack;
    float _force = 10;
    float _stunDuration = 3;  // seconds
    float _flyAlpha = 15;     // degrees
    RuntimeBinding<AttackEffectUnit> _runtime;
};

// A land effect and a boat effect, each with a switch. Both units exist whatever the switches say,
// and a switched-off one is still bound and upgraded; the switch only matters when an effect is
// chosen.
class AttackEffect4Troop {
public:
    const AttackEffectUnit& onLand() const { return _onLand; }
    const AttackEffectUnit& onBoat() const { return _onBoat; }
    AttackEffectUnit& onLand() { return _onLand; }
    AttackEffectUnit& onBoat() { return _onBoat; }
    bool onLandApply() const { return _onLandApply; }
    bool onBoatApply() const { return _onBoatApply; }
    void SetApply(bool onLand, bool onBoat) {
        _onLandApply = onLand;
        _onBoatApply = onBoat;
    }

    void Serialize(tw::Archive& ar) {
        ar.Field("_onLandApply", _onLandApply);
        ar.Field("_onLand", _onLand);
        ar.Field("_onBoatApply", _onBoatApply);
        ar.Field("_onBoat", _onBoat);
    }

protected:
    // Only the boat switch is a parameter, because the land switch starts on for both derived
    // kinds.
    explicit AttackEffect4Troop(bool onBoatApply) : _onBoatApply(onBoatApply) {}

private:
    bool _onLandApply = true;
    AttackEffectUnit _onLand;
    bool _onBoatApply;
    AttackEffectUnit _onBoat;
};

// Starts with both effects on, so an attacker can be pushed on its boat as well as ashore.
class AttackEffect4Attacker : public AttackEffect4Troop {
public:
    AttackEffect4Attacker() : AttackEffect4Troop(true) {}
};

// The boat effect starts off, and GetEffect does not consult it for defenders even if it is
// switched on.
class AttackEffect4Defender : public AttackEffect4Troop {
public:
    AttackEffect4Defender() : AttackEffect4Troop(false) {}
};

// What is known of the struck troop when an effect is chosen.
struct StruckTroop {
    // The side decides which ID GetEffect reads, so the other one can stay at none. The boat flag
    // counts for attackers only.
    SideID side = SideID::Defense;
    DefenderID defenderID = EnumNone<DefenderID>();
    AttackerID attackerID = EnumNone<AttackerID>();
    bool onBoat = false;
};

// Effects are keyed by the kind of troop that is hit, not by the one that strikes. The pointers
// GetEffect returns lead into this object, so they are good only while it lives and its entries
// stay in place.
class AttackEffectConfig : public ConfigAsset {
public:
    const AttackEffectUnit& deadEffect() const { return _deadEffect; }
    AttackEffectUnit& deadEffect() { return _deadEffect; }
    auto& attackerEffects() { return _attackerEffects; }
    auto& defenderEffects() { return _defenderEffects; }
    const auto& attackerEffects() const { return _attackerEffects; }
    const auto& defenderEffects() const { return _defenderEffects; }

    // (effect or null, dead effect).
    std::pair<const AttackEffectUnit*, const AttackEffectUnit*> GetEffect(
        const StruckTroop& troop) const;

    void RuntimeSetup(const Key& key, const AttackEffectConfig* base, ResetActions& onReset);
    void RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect);

    void Serialize(tw::Archive& ar) {
        ar.Field("_deadEffect", _deadEffect);
        ar.Field("_attackerEffects", _attackerEffects);
        ar.Field("_defenderEffects", _defenderEffects);
    }

private:
    AttackEffectUnit _deadEffect;
    Orvel::Util::SerializableDictionary<AttackerID, AttackEffect4Attacker> _attackerEffects;
    Orvel::Util::SerializableDictionary<DefenderID, AttackEffect4Defender> _defenderEffects;
    RuntimeBinding<AttackEffectConfig> _runtime;
    // Empty until RuntimeSetup stores the key given to the units; RuntimeUpdate dereferences it
    // without a check of its own.
    std::optional<Key> _ownKey;
};

// The damage, projectile speed and optional effect of one attack. Upgrades through this class
// change the damage only.
class AttackConfig {
public:
    // The current value, with the upgrades applied since the last reset.
    float damage() const { return _damage; }
    float projectileSpeed() const { return _projectileSpeed; }
    const AttackEffectConfig* effect() const { return _effect.get(); }
    AttackEffectConfig* effect() { return _effect.get(); }
    const ConfigRef<AttackEffectConfig>& effectRef() const { return _effect; }

    void SetDamage(float d) { _damage = d; }
    void SetProjectileSpeed(float s) { _projectileSpeed = s; }
    // Also replaces the private copy of the effect that RuntimeSetup may have made.
    void SetEffect(ConfigRef<AttackEffectConfig> e) { _effect = std::move(e); }

    // The base must outlive this object's use, because both the reset action and RuntimeUpdate
    // read the damage from it.
    void RuntimeSetup(const Key& key, const AttackConfig* base, ResetActions& onReset);
    void RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect);

    void Serialize(tw::Archive& ar) {
        ar.Field("_damage", _damage, 0.f, 100000.f);
        ar.Field("_projectileSpeed", _projectileSpeed, 0.f, 1000.f);
        ar.Field("_effect", _effect);
    }

private:
    float _damage = 10;
    float _projectileSpeed = 0;  // distance per second
    // May be empty, in which case RuntimeSetup on an attack based on this one copies no effect.
    ConfigRef<AttackEffectConfig> _effect;
    RuntimeBinding<AttackConfig> _runtime;
};
