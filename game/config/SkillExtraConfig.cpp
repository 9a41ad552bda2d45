/*
 * Reads and writes skill parameters, creates the subtype a JSON object names, and applies upgrades
 * to runtime copies. Reading starts in Create, which picks the class from "type"; that object's
 * Serialize then handles the shared fields through SerializeBase and adds its own. For upgrades,
 * RuntimeSetup binds a copy to its base and registers a reset, after which RuntimeUpdate adds
 * amounts worked out from the base. The archer's volley has a second pair of these methods with
 * its own binding.
 */
#include "config/SkillExtraConfig.h"

void SkillExtraConfig::SerializeBase(tw::Archive& ar) {
    // A local copy, because the object's class is already fixed: whatever the archive does with
    // this string cannot change the kind.
    std::string type = TypeName();
    ar.Field("type", type);
    ar.Field("_maxCastTime", _maxCastTime, 0, 1000);
    ar.Field("_aoeRange", _aoeRange, 0.f, 1000.f);
    ar.Field("_cooldown", _cooldown, 0.f, 3600.f);
    ar.Field("_scanYDistance", _scanYDistance);
    ar.Field("_scanXZDistance", _scanXZDistance);
    ar.Field("_areaScanNeedStraightPath", _areaScanNeedStraightPath);
    ar.Field("_rangeScanEvenOnBoat", _rangeScanEvenOnBoat);
}

void SkillExtraConfig::Serialize(tw::Archive& ar) {
    SerializeBase(ar);
}

void SkillExtraConfig::RuntimeSetup(const Key& key, const SkillExtraConfig* base,
                                    ResetActions& onReset) {
    _runtime.Bind(key, base);
    // The action captures this object's address, so it must be dropped before the object is
    // destroyed or moved. It restores exactly the four fields that RuntimeUpdate can change; a new
    // upgrade case there needs its line here, or its effect would pile up with each refresh.
    onReset.Add([this] {
        const SkillExtraConfig& b = *_runtime.base();
        _scanYDistance = b._scanYDistance;
        _scanXZDistance = b._scanXZDistance;
        _aoeRange = b._aoeRange;
        _cooldown = b._cooldown;
    });
}

// Amounts come from the base value, not the current one, so upgrades add up instead of
// compounding: a range of 2 with two amounts of 0.5 ends at 3.
void SkillExtraConfig::RuntimeUpdate(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime.Accepts(key)) return;
    const SkillExtraConfig& b = *_runtime.base();
    switch (affect.AffectID()) {
        case UpgradeID::SkillYDistance:
            // Only y moves; x keeps its base value. The default {-1, 5} with an amount of 2
            // becomes {-1, 7}.
            _scanYDistance.y += CalculateAddAmount(b._scanYDistance.y, affect);
            break;
        case UpgradeID::SkillXZDistance:
            _scanXZDistance.y += CalculateAddAmount(b._scanXZDistance.y, affect);
            break;
        case UpgradeID::SkillAOERange:
            _aoeRange += CalculateAddAmount(b._aoeRange, affect);
            break;
        case UpgradeID::SkillCooldown:
            _cooldown += CalculateAddAmount(b._cooldown, affect);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}

void DefenderInfantrySEC::Serialize(tw::Archive& ar) {
    SerializeBase(ar);
    ar.Field("_startDelayMax", _startDelayMax, 0.f, 60.f);
    ar.Field("_endDelayMax", _endDelayMax, 0.f, 60.f);
    ar.Field("_jumpOffsetMax", _jumpOffsetMax, 0.f, 100.f);
    ar.Field("_jumpForceRange", _jumpForceRange);
    ar.Field("_jumpDuration", _jumpDuration, 0.f, 60.f);
}

void DefenderPikeSEC::Serialize(tw::Archive& ar) {
    SerializeBase(ar);
    ar.Field("_startDelayRange", _startDelayRange);
    ar.Field("_endDelayMax", _endDelayMax, 0.f, 60.f);
    ar.Field("_offsetMax", _offsetMax, 0.f, 100.f);
    ar.Field("_velocity", _velocity, 0.f, 1000.f);
}

void DefenderArcherSEC::Serialize(tw::Archive& ar) {
    SerializeBase(ar);
    ar.Field("_numberArrow", _numberArrow, 0, 100);
    ar.Field("_shootWidth", _shootWidth, 0.f, 100.f);
    ar.Field("_shootLenght", _shootLenght, 0.f, 100.f);
    ar.Field("_shootHeight", _shootHeight, 0.f, 100.f);
}

// Leaves out _shootHeight because no case in RuntimeUpdate2 changes it.
void DefenderArcherSEC::RuntimeSetup2(const Key& key, const DefenderArcherSEC* base,
                                      ResetActions& onReset) {
    _runtime2.Bind(key, base);
    onReset.Add([this] {
        const DefenderArcherSEC& b = *_runtime2.base();
        _numberArrow = b._numberArrow;
        _shootWidth = b._shootWidth;
        _shootLenght = b._shootLenght;
    });
}

void DefenderArcherSEC::RuntimeUpdate2(const Key& key, const UgradeUnitAffect& affect) {
    if (!_runtime2.Accepts(key)) return;
    const DefenderArcherSEC& b = *_runtime2.base();
    switch (affect.AffectID()) {
        case UpgradeID::SKillArcherShootWidthLenght:
            // One affect changes both sides, each by an amount taken from its own base value, so
            // width and length need not grow equally.
            _shootWidth += CalculateAddAmount(b._shootWidth, affect);
            _shootLenght += CalculateAddAmount(b._shootLenght, affect);
            break;
        case UpgradeID::SkillArcherNumberArrow:
            _numberArrow += CalculateAddAmount(b._numberArrow, affect);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}

void AttackerHuscarlSEC::Serialize(tw::Archive& ar) {
    SerializeBase(ar);
}

void AttackerDualWielderSEC::Serialize(tw::Archive& ar) {
    SerializeBase(ar);
    ar.Field("_jumpForceRange", _jumpForceRange);
    ar.Field("_jumpDuration", _jumpDuration, 0.f, 60.f);
}

// These strings must equal the TypeName() of the class they create, since SerializeBase writes
// that name and this function has to recognise it on reading.
std::shared_ptr<SkillExtraConfig> SkillExtraConfig::CreateByType(const std::string& type) {
    if (type == "DefenderInfantrySEC") return std::make_shared<DefenderInfantrySEC>();
    if (type == "DefenderArcherSEC") return std::make_shared<DefenderArcherSEC>();
    if (type == "DefenderPikeSEC") return std::make_shared<DefenderPikeSEC>();
    if (type == "AttackerHuscarlSEC") return std::make_shared<AttackerHuscarlSEC>();
    if (type == "AttackerDualWielderSEC") return std::make_shared<AttackerDualWielderSEC>();
    if (type == "SkillExtraConfig") return std::make_shared<SkillExtraConfig>();
    return nullptr;
}

std::shared_ptr<SkillExtraConfig> ConfigFactory<SkillExtraConfig>::Create(const tw::Json& json,
                                                                          tw::Archive& ar) {
    auto it = json.is_object() ? json.find("type") : json.end();
    // The object test comes first, so the iterator is examined only when find() produced it. A
    // missing or non-string "type" is reported and gives null.
    if (!json.is_object() || it == json.end() || !it->is_string()) {
        ar.ErrorAt("type", "expected the skill's kind, e.g. \"DefenderArcherSEC\"");
        return nullptr;
    }
    auto made = SkillExtraConfig::CreateByType(it->get<std::string>());
    // An unknown kind is reported under the same field and also returns null, so callers must
    // handle null in both cases.
    if (!made) ar.ErrorAt("type", "unknown skill kind \"" + it->get<std::string>() + "\"");
    return made;
}
