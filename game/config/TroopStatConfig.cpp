/*
 * Applies upgrades to runtime copies of a troop's statistics, section by section. RuntimeSetup
 * binds a copy to its base and registers an action that puts the upgradable values back;
 * RuntimeUpdate then adds one upgrade's amount. That amount is worked out from the base value, not
 * the current one, so repeated percentages add up instead of compounding. The reset actions must
 * run before a set of upgrades is applied again, or the new amounts pile up on the old.
 * TroopStatConfig does not forward setup or updates to its sections, which have bindings of their
 * own.
 */
#include "config/TroopStatConfig.h"

#include <algorithm>

void TroopStatRangeConfig::RuntimeSetup(const Key& key, const TroopStatRangeConfig* base,
                                        ResetActions& onReset) {
    _runtime.Bind(key, base);
    // The action captures this, so the object must stay at the same address for as long as onReset
    // may run it. Base values are read when it runs, not when it is added.
    onReset.Add([this] {
        _attack = _runtime.base()->_attack;
        _chase = _runtime.base()->_chase;
        _sight = _runtime.base()->_sight;
    });
}

void TroopStatRangeConfig::RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime.Accepts(key)) return;
    const TroopStatRangeConfig& b = *_runtime.base();
    switch (affect.AffectID()) {
        case UpgradeID::Range:
        case UpgradeID::ArcherRange:
            // A percentage scales each distance by itself, while a flat amount moves all three
            // equally: from 3, 10 and 20, AddPercent with 0.1 gives 3.3, 11 and 22, and a flat 2
            // gives 5, 12 and 22.
            _attack += CalculateAddAmount(b._attack, affect);
            _chase += CalculateAddAmount(b._chase, affect);
            _sight += CalculateAddAmount(b._sight, affect);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}

void TroopStatMoveConfig::RuntimeSetup(const Key& key, const TroopStatMoveConfig* base,
                                       ResetActions& onReset) {
    _runtime.Bind(key, base);
    onReset.Add([this] {
        _speedRange = _runtime.base()->_speedRange;
        _upSpeedRange = _runtime.base()->_upSpeedRange;
        _downSpeedRange = _runtime.base()->_downSpeedRange;
    });
}

void TroopStatMoveConfig::RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime.Accepts(key)) return;
    const TroopStatMoveConfig& b = *_runtime.base();
    switch (affect.AffectID()) {
        case UpgradeID::Speed:
            // Both ends of a range move: at 10 percent {9, 11} becomes {9.9, 12.1}. A second such
            // upgrade gives {10.8, 13.2}, since it is also taken from the base.
            _speedRange += CalculateAddAmount(b._speedRange, affect);
            _upSpeedRange += CalculateAddAmount(b._upSpeedRange, affect);
            _downSpeedRange += CalculateAddAmount(b._downSpeedRange, affect);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}

void TroopStatArcherConfig::RuntimeSetup(const Key& key, const TroopStatArcherConfig* base,
                                         ResetActions& onReset) {
    _runtime.Bind(key, base);
    onReset.Add([this] { hitTargetRate = _runtime.base()->hitTargetRate; });
}

void TroopStatArcherConfig::RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime.Accepts(key)) return;
    switch (affect.AffectID()) {
        // Not clamped: a rate above 1 simply always hits.
        case UpgradeID::ArcherHitTargetRate:
            hitTargetRate += CalculateAddAmount(_runtime.base()->hitTargetRate, affect);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}

void TroopStatCommanderConfig::RuntimeSetup(const Key& key, const TroopStatCommanderConfig* base,
                                            ResetActions& onReset) {
    _runtime.Bind(key, base);
    onReset.Add([this] { recoverTime = _runtime.base()->recoverTime; });
}

void TroopStatCommanderConfig::RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime.Accepts(key)) return;
    switch (affect.AffectID()) {
        case UpgradeID::RecoverTime:
            // A shorter recovery needs a negative amount: AddPercent with -0.1 takes 7 seconds to
            // 6.3.
            recoverTime += CalculateAddAmount(_runtime.base()->recoverTime, affect);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}

void TroopStatConfig::Serialize(tw::Archive& ar) {
    ar.Field("_classify", _classify);
    ar.Field("health", health, 0.f, 100000.f);
    ar.Field("attackDelay", attackDelay, 0.f, 60.f);
    ar.Field("defense", defense, 0.f, 10000.f);
    ar.Field("attackEffectResistant", attackEffectResistant, 0.f, 1.f);
    ar.Field("_attackNormal", _attackNormal);
    ar.Field("_attackSkill", _attackSkill);
    ar.Field("_skillExtra", _skillExtra);
    ar.Field("_range", _range);
    ar.Field("_move", _move);
    ar.Field("departSpeed", departSpeed);
    ar.Field("angularSpeedRange", angularSpeedRange);
    ar.Field("acceleration", acceleration, 0.f, 100000.f);
    ar.Field("_archerExtraStat", _archerExtraStat);
    ar.Field("_commanderExtraStat", _commanderExtraStat);
    ar.Field("_extraAI", _extraAI);
}

void TroopStatConfig::RuntimeSetup(const Key& key, DefenderID teamClass,
                                   const TroopStatConfig* base, ResetActions& onReset) {
    _runtime.Bind(key, base);
    // The base is dereferenced here, so it must not be null. Without a skill the team class is not
    // looked at, so Militia passes; with one it throws below.
    if (base->_skillExtra) {
        const char* wanted = nullptr;
        switch (teamClass) {
            case DefenderID::Infantry:
                wanted = "DefenderInfantrySEC";
                break;
            case DefenderID::Archer:
                wanted = "DefenderArcherSEC";
                break;
            case DefenderID::Pike:
                wanted = "DefenderPikeSEC";
                break;
            default:
                throw std::logic_error(fmt::format("Not implement for {0}", teamClass));
        }
        // Converting to std::string compares the text rather than two pointers. A class without a
        // wanted kind has already thrown.
        if (std::string(base->_skillExtra->TypeName()) != wanted)
            throw std::logic_error(fmt::format("{0} needs a {1} skill, but {2} is a {3}", teamClass,
                                               wanted, base->_skillExtra->name(),
                                               base->_skillExtra->TypeName()));
        // Keeps the base's asset reference but holds a deep copy, so changes made through
        // skillExtra() do not reach the base's skill object.
        _skillExtra =
            ConfigRef<SkillExtraConfig>(base->_skillExtra.ref(), DeepCopy(*base->_skillExtra));
    }
    // Resets just the three values that RuntimeUpdate below can change. A new upgrade case needs
    // its value added here too, or it would keep growing with each refresh.
    onReset.Add([this] {
        const TroopStatConfig& b = *_runtime.base();
        attackDelay = b.attackDelay;
        defense = b.defense;
        attackEffectResistant = b.attackEffectResistant;
    });
}

void TroopStatConfig::RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime.Accepts(key)) return;
    const TroopStatConfig& b = *_runtime.base();
    switch (affect.AffectID()) {
        case UpgradeID::AttackDelay:
            attackDelay += CalculateAddAmount(b.attackDelay, affect);
            break;
        case UpgradeID::Defense:
            defense += CalculateAddAmount(b.defense, affect);
            break;
        case UpgradeID::AttackEffectResistant:
            // The clamp applies at every step: a base of 0.8 with AddPercent 0.5 gives 0.8 + 0.4 =
            // 1.2, held at 1. A percentage of the default base 0 adds nothing, so only a flat
            // amount can raise it.
            attackEffectResistant = std::clamp(
                attackEffectResistant + CalculateAddAmount(b.attackEffectResistant, affect), 0.f,
                1.f);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}
