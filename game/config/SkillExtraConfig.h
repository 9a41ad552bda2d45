// Skill parameters. A skill file names its kind in "type" ("DefenderArcherSEC", ...),
// which chooses the subtype that reads it.
#pragma once

#include "config/ConfigRef.h"
#include "config/UpgradeConfig.h"

#include "engine/core/Archive.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

// Parameters shared by all skills, used both as loaded configuration and as a team's runtime copy.
// A copy becomes upgradable once RuntimeSetup has bound it to its base; from then on the getters
// return the upgraded values. A subtype overrides TypeName and Serialize and must also be listed
// in CreateByType, or files naming it cannot be read.
class SkillExtraConfig : public ConfigAsset {
public:
    // The subtype's name as files write it.
    virtual const char* TypeName() const { return "SkillExtraConfig"; }

    glm::vec2 ScanYDistance() const { return _scanYDistance; }
    glm::vec2 ScanXZDistance() const { return _scanXZDistance; }
    bool AreaScanNeedStraightPath() const { return _areaScanNeedStraightPath; }
    float AoeRange() const { return _aoeRange; }
    int MaxCastTime() const { return _maxCastTime; }
    bool RangeScanEvenOnBoat() const { return _rangeScanEvenOnBoat; }
    float Cooldown() const { return _cooldown; }  // seconds

    // Sets five of the shared fields as given and leaves the two scan flags alone. It has nothing
    // to do with the base that RuntimeSetup binds.
    void SetBase(int maxCastTime, float aoeRange, float cooldown, glm::vec2 scanY,
                 glm::vec2 scanXZ) {
        _maxCastTime = maxCastTime;
        _aoeRange = aoeRange;
        _cooldown = cooldown;
        _scanYDistance = scanY;
        _scanXZDistance = scanXZ;
    }

    // Call on the copy, with the untouched original as base. The base is kept by pointer and read
    // at every reset and update, so it must outlive the binding.
    void RuntimeSetup(const Key& key, const SkillExtraConfig* base, ResetActions& onReset);
    // Adds one affect on top of the current values. Run the registered reset before applying a
    // full list again, or earlier upgrades count twice.
    void RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect);

    // An override must call SerializeBase, otherwise "type" and the shared fields are left out.
    virtual void Serialize(tw::Archive& ar);

    // Creates the subtype a type name stands for; null for an unknown name.
    static std::shared_ptr<SkillExtraConfig> CreateByType(const std::string& type);

protected:
    void SerializeBase(tw::Archive& ar);

private:
    int _maxCastTime = 0;
    float _aoeRange = 2;
    float _cooldown = 10;  // seconds
    // In both scan pairs upgrades move y alone, so x stays as configured.
    glm::vec2 _scanYDistance{-1, 5};
    glm::vec2 _scanXZDistance{0, 10};
    bool _areaScanNeedStraightPath = false;
    bool _rangeScanEvenOnBoat = false;
    RuntimeBinding<SkillExtraConfig> _runtime;
};

// Has no upgrades of its own: its delays and jump values keep what was loaded, and only the
// inherited fields change at runtime.
class DefenderInfantrySEC : public SkillExtraConfig {
public:
    const char* TypeName() const override { return "DefenderInfantrySEC"; }
    float StartDelayMax() const { return _startDelayMax; }
    float EndDelayMax() const { return _endDelayMax; }
    float JumpOffsetMax() const { return _jumpOffsetMax; }
    glm::vec2 JumpForceRange() const { return _jumpForceRange; }
    float JumpDuration() const { return _jumpDuration; }
    void Serialize(tw::Archive& ar) override;

private:
    float _startDelayMax = 0.5f;
    float _endDelayMax = 1;
    float _jumpOffsetMax = 1.5f;
    glm::vec2 _jumpForceRange{8, 10};
    float _jumpDuration = 0.5f;
};

// The start delay is a pair here, where the infantry skill has a single maximum. Like that skill,
// it adds no upgradable fields.
class DefenderPikeSEC : public SkillExtraConfig {
public:
    const char* TypeName() const override { return "DefenderPikeSEC"; }
    glm::vec2 StartDelayRange() const { return _startDelayRange; }
    float EndDelayMax() const { return _endDelayMax; }
    float OffsetMax() const { return _offsetMax; }
    float Velocity() const { return _velocity; }
    void Serialize(tw::Archive& ar) override;

private:
    glm::vec2 _startDelayRange{0.4f, 0.75f};
    float _endDelayMax = 1;
    float _offsetMax = 1.5f;
    float _velocity = 30;
};

// The one subtype with upgradable fields of its own. A runtime copy needs both RuntimeSetup and
// RuntimeSetup2, and each affect must go to the update method that knows its ID.
class DefenderArcherSEC : public SkillExtraConfig {
public:
    const char* TypeName() const override { return "DefenderArcherSEC"; }
    int NumberArrow() const { return _numberArrow; }
    float ShootWidth() const { return _shootWidth; }
    float ShootLenght() const { return _shootLenght; }
    float ShootHeight() const { return _shootHeight; }
    // Leaves _shootHeight as it is.
    void SetVolley(int arrows, float width, float length) {
        _numberArrow = arrows;
        _shootWidth = width;
        _shootLenght = length;
    }

    // The volley's own upgrades, bound with their own key next to the base ones.
    void RuntimeSetup2(const Key& key, const DefenderArcherSEC* base, ResetActions& onReset);
    // Handles the arrow count and the joint width and length upgrade; any other ID is logged and
    // changes nothing.
    void RuntimeUpdate2(const Key& key, const UgradeUnitAffect& affect);

    void Serialize(tw::Archive& ar) override;

private:
    int _numberArrow = 5;
    float _shootWidth = 5;
    float _shootLenght = 7;
    float _shootHeight = 15;
    // Typed to this class so that its base exposes the volley fields, which the inherited
    // binding's base does not.
    RuntimeBinding<DefenderArcherSEC> _runtime2;
};

// Adds no parameters; the separate class lets code tell this skill's kind apart from the others.
class AttackerHuscarlSEC : public SkillExtraConfig {
public:
    const char* TypeName() const override { return "AttackerHuscarlSEC"; }
    void Serialize(tw::Archive& ar) override;
};

// Repeats the infantry skill's jump fields and defaults, but the two are unrelated types, so a
// change to one does not reach the other.
class AttackerDualWielderSEC : public SkillExtraConfig {
public:
    const char* TypeName() const override { return "AttackerDualWielderSEC"; }
    glm::vec2 JumpForceRange() const { return _jumpForceRange; }
    float JumpDuration() const { return _jumpDuration; }
    void Serialize(tw::Archive& ar) override;

private:
    glm::vec2 _jumpForceRange{8, 10};
    float _jumpDuration = 0.5f;
};

// Chooses the class by looking at the JSON first, because the object must exist as the right
// subtype before its fields can be read.
template <>
struct ConfigFactory<SkillExtraConfig> {
    static std::shared_ptr<SkillExtraConfig> Create(const tw::Json& json, tw::Archive& ar);
};
