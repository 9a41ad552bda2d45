// A troop kind's statistics: health, defence, attacks, skill, ranges, speeds and the
// archer and commander extras. Attackers read the shared file; defence teams read
// runtime copies that team statistics make and upgrade.
#pragma once

#include "config/AttackConfig.h"
#include "config/Classify.h"
#include "config/ConfigRef.h"
#include "config/SkillExtraConfig.h"
#include "config/TroopExtraAI.h"
#include "config/UpgradeConfig.h"

#include "engine/core/Archive.h"

#include <glm/glm.hpp>

// Describes one troop kind as a TroopStatConfig made of smaller sections for range, movement,
// archers and commanders. Serialize passes the data through an archive; the sections that upgrades
// can change also carry a RuntimeBinding, set by RuntimeSetup and consulted by RuntimeUpdate,
// which changes the copy and leaves the base alone. Those sections are bound and upgraded
// separately, and the non-const accessors of TroopStatConfig give access to them for that. Readers
// use the const accessors, which return the current values, upgrades included.
class TroopStatRangeConfig {
public:
    float attack() const { return _attack; }
    float chase() const { return _chase; }
    float sight() const { return _sight; }
    // Neither this nor Serialize requires attack <= chase <= sight, an order that the defaults 3,
    // 10 and 20 follow.
    void Set(float attack, float chase, float sight) {
        _attack = attack;
        _chase = chase;
        _sight = sight;
    }

    void RuntimeSetup(const Key& key, const TroopStatRangeConfig* base, ResetActions& onReset);
    void RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect);

    void Serialize(tw::Archive& ar) {
        ar.Field("_attack", _attack, 0.f, 1000.f);
        ar.Field("_chase", _chase, 0.f, 1000.f);
        ar.Field("_sight", _sight, 0.f, 1000.f);
    }

private:
    float _attack = 3;
    float _chase = 10;
    float _sight = 20;
    // Left out of Serialize, because the base pointer and the key have meaning only in the running
    // game.
    RuntimeBinding<TroopStatRangeConfig> _runtime;
};

// Speeds come as pairs, each the two ends of a range, for level, up and down movement. The Speed
// upgrade changes all three pairs and leaves both thresholds alone, so the reset action skips the
// thresholds as well.
class TroopStatMoveConfig {
public:
    glm::vec2 speedRange() const { return _speedRange; }
    glm::vec2 upSpeedRange() const { return _upSpeedRange; }
    glm::vec2 downSpeedRange() const { return _downSpeedRange; }
    float walkThreshold() const { return _walkThreshold; }
    float idleThreshold() const { return _idleThreshold; }
    void SetSpeeds(glm::vec2 level, glm::vec2 up, glm::vec2 down) {
        _speedRange = level;
        _upSpeedRange = up;
        _downSpeedRange = down;
    }

    void RuntimeSetup(const Key& key, const TroopStatMoveConfig* base, ResetActions& onReset);
    void RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect);

    void Serialize(tw::Archive& ar) {
        ar.Field("_speedRange", _speedRange);
        ar.Field("_upSpeedRange", _upSpeedRange);
        ar.Field("_downSpeedRange", _downSpeedRange);
        ar.Field("_walkThreshold", _walkThreshold, 0.f, 100.f);
        ar.Field("_idleThreshold", _idleThreshold, 0.f, 100.f);
    }

private:
    glm::vec2 _speedRange{9, 11};
    glm::vec2 _upSpeedRange{7, 9};
    glm::vec2 _downSpeedRange{11, 15};
    float _walkThreshold = 3;
    float _idleThreshold = 0.1f;
    RuntimeBinding<TroopStatMoveConfig> _runtime;
};

// Only hitTargetRate takes part in upgrades; rangeIncreasePerMeter has no upgrade case and is
// missing from the reset action for that reason.
class TroopStatArcherConfig {
public:
    float HitTargetRate() const { return hitTargetRate; }
    float RangeIncreasePerMeter() const { return rangeIncreasePerMeter; }
    void SetHitTargetRate(float r) { hitTargetRate = r; }

    void RuntimeSetup(const Key& key, const TroopStatArcherConfig* base, ResetActions& onReset);
    void RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect);

    void Serialize(tw::Archive& ar) {
        ar.Field("hitTargetRate", hitTargetRate, 0.f, 1.f);
        ar.Field("rangeIncreasePerMeter", rangeIncreasePerMeter, 0.f, 1.f);
    }

private:
    // Serialized within 0 to 1, but an upgraded copy can go above 1, so code that reads it must
    // accept that.
    float hitTargetRate = 0.5f;  // probability
    float rangeIncreasePerMeter = 0.03f;
    RuntimeBinding<TroopStatArcherConfig> _runtime;
};

// The RecoverTime upgrade changes recoverTime. The attack delay and the colour have no upgrade
// case, so RuntimeUpdate leaves them alone.
class TroopStatCommanderConfig {
public:
    float RecoverTime() const { return recoverTime; }  // seconds
    float ArcherPikeAttackDelay() const { return archerPikeAttackDelay; }
    glm::vec4 Color() const { return _color; }  // RGBA
    void SetRecoverTime(float t) { recoverTime = t; }
    void SetArcherPikeAttackDelay(float t) { archerPikeAttackDelay = t; }

    void RuntimeSetup(const Key& key, const TroopStatCommanderConfig* base, ResetActions& onReset);
    void RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect);

    void Serialize(tw::Archive& ar) {
        ar.Field("recoverTime", recoverTime, 0.f, 600.f);
        ar.Field("archerPikeAttackDelay", archerPikeAttackDelay, 0.f, 60.f);
        ar.Field("_color", _color);
    }

private:
    float recoverTime = 7;
    float archerPikeAttackDelay = 3;
    glm::vec4 _color{0, 1, 0, 1};
    RuntimeBinding<TroopStatCommanderConfig> _runtime;
};

// Joins the sections and the values that belong to none of them. Its own RuntimeUpdate covers
// attackDelay, defense and attackEffectResistant; an effect meant for another section is only
// logged as not implemented if sent here, so the caller has to pick the right section.
class TroopStatConfig : public ConfigAsset {
public:
    const ::Classify& Classify() const { return _classify; }
    float Health() const { return health; }
    float Defense() const { return defense; }
    float AttackEffectResistant() const { return attackEffectResistant; }
    const AttackConfig& attackNormal() const { return _attackNormal; }
    const AttackConfig& attackSkill() const { return _attackSkill; }
    AttackConfig& attackNormal() { return _attackNormal; }
    AttackConfig& attackSkill() { return _attackSkill; }
    // A troop may have no skill, as the test in RuntimeSetup shows, so check the result before
    // use.
    const SkillExtraConfig* skillExtra() const { return _skillExtra.get(); }
    SkillExtraConfig* skillExtra() { return _skillExtra.get(); }
    const TroopStatRangeConfig& range() const { return _range; }
    TroopStatRangeConfig& range() { return _range; }
    const TroopStatMoveConfig& move() const { return _move; }
    TroopStatMoveConfig& move() { return _move; }
    glm::vec2 DepartSpeed() const { return departSpeed; }
    glm::vec2 AngularSpeedRange() const { return angularSpeedRange; }  // degrees per second
    float Acceleration() const { return acceleration; }
    const TroopStatArcherConfig& ArcherExtraStat() const { return _archerExtraStat; }
    TroopStatArcherConfig& ArcherExtraStat() { return _archerExtraStat; }
    const TroopStatCommanderConfig& CommanderExtraStat() const { return _commanderExtraStat; }
    TroopStatCommanderConfig& CommanderExtraStat() { return _commanderExtraStat; }
    const TroopExtraAI& ExtraAI() const { return _extraAI; }

    // A commander leading an Archer or Pike team attacks at its own pace.
    float AttackDelay(bool isCommanderTroop, DefenderID teamClass) const {
        // With the defaults, a commander of a Pike team waits 3 seconds and its troops 1. The
        // AttackDelay upgrade changes attackDelay alone, so it does not shorten the commander's 3.
        if (isCommanderTroop && (teamClass == DefenderID::Archer || teamClass == DefenderID::Pike))
            return _commanderExtraStat.ArcherPikeAttackDelay();
        // Also the answer for a commander of any other class, such as Infantry.
        return attackDelay;
    }
    // The delay without the commander exception, with the upgrades already applied to this object.
    // It is not read from the base that a runtime copy is bound to.
    float BaseAttackDelay() const { return attackDelay; }

    void SetClassify(const ::Classify& c) { _classify = c; }
    // Takes the values as given. On a bound copy the next reset overwrites the last three but not
    // health.
    void SetCore(float h, float delay, float def, float resistant) {
        health = h;
        attackDelay = delay;
        defense = def;
        attackEffectResistant = resistant;
    }
    // Replaces the skill without checking its kind against a team class; RuntimeSetup makes that
    // check, on the base's skill.
    void SetSkillExtra(ConfigRef<SkillExtraConfig> s) { _skillExtra = std::move(s); }

    // On a copy: binds it and, when the base has a skill, gives the copy its own copy of
    // it, of the kind the team's class needs (Infantry, Archer or Pike).
    void RuntimeSetup(const Key& key, DefenderID teamClass, const TroopStatConfig* base,
                      ResetActions& onReset);
    // Adds one effect to the current values, so call it once per upgrade after a reset; a second
    // call with the same effect adds the amount again.
    void RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect);

    void Serialize(tw::Archive& ar);

private:
    ::Classify _classify;
    float health = 50;
    float attackDelay = 1;  // seconds
    float defense = 3;
    float attackEffectResistant = 0;  // 0..1
    AttackConfig _attackNormal;
    AttackConfig _attackSkill;
    ConfigRef<SkillExtraConfig> _skillExtra;
    TroopStatRangeConfig _range;
    TroopStatMoveConfig _move;
    glm::vec2 departSpeed{6, 8};
    glm::vec2 angularSpeedRange{360, 720};
    float acceleration = 9999;
    TroopStatArcherConfig _archerExtraStat;
    TroopStatCommanderConfig _commanderExtraStat;
    TroopExtraAI _extraAI;
    RuntimeBinding<TroopStatConfig> _runtime;
};
