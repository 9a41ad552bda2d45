// Upgrade effects, level steps, the four upgrade tables and the runtime-copy plumbing
// that every upgradeable configuration record shares.
#pragma once

#include "config/ConfigRef.h"
#include "config/Identifiers.h"
#include "config/Key.h"
#include "util/SerializableDictionary.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

// One upgrade effect.
class UgradeUnitAffect {
public:
    UgradeUnitAffect() = default;
    UgradeUnitAffect(UpgradeID id, AddType type, float amount)
        : _affectID(id), _addType(type), _amount(amount) {}

    UpgradeID AffectID() const { return _affectID; }
    ::AddType AddType() const { return _addType; }
    float Amount() const { return _amount; }

    void Serialize(tw::Archive& ar) {
        ar.Field("_affectID", _affectID);
        ar.Field("_addType", _addType);
        ar.Field("_amount", _amount);
    }

private:
    UpgradeID _affectID = EnumNone<UpgradeID>();
    ::AddType _addType = AddType::Add;
    float _amount = 0.1f;
};

// One level step: bought for _cost coins, grants its affects in order.
class UpgradeUnit {
public:
    UpgradeUnit() = default;
    UpgradeUnit(int cost, std::vector<UgradeUnitAffect> affects)
        : _cost(cost), _affects(std::move(affects)) {}

    int Cost() const { return _cost; }
    const std::vector<UgradeUnitAffect>& Affects() const { return _affects; }

    void Serialize(tw::Archive& ar) {
        ar.Field("_cost", _cost, 0, 1000000);
        ar.Field("_affects", _affects);
    }

private:
    int _cost = 3;
    std::vector<UgradeUnitAffect> _affects;
};

using LevelList = std::vector<UpgradeUnit>;

// The increment of the add rule: the amount itself, or base x amount for AddPercent.
// The int form truncates toward zero; a vector's components are treated alike.
float CalculateAddAmount(float base, const UgradeUnitAffect& affect);
int CalculateAddAmount(int base, const UgradeUnitAffect& affect);
glm::vec2 CalculateAddAmount(glm::vec2 base, const UgradeUnitAffect& affect);

// The reset actions of one team's runtime copies. Each action belongs to a slot (the
// copy it restores); when a copy is replaced its slot's actions are dropped, so no
// action ever touches a discarded copy.
class ResetActions {
public:
    void SetSlot(int slot) { slot_ = slot; }
    void Add(std::function<void()> action) { actions_.push_back({slot_, std::move(action)}); }
    void DropSlot(int slot) {
        std::erase_if(actions_, [slot](const Entry& e) { return e.slot == slot; });
    }
    void Run() const {
        for (auto& e : actions_) e.action();
    }
    size_t size() const { return actions_.size(); }

private:
    struct Entry {
        int slot;
        std::function<void()> action;
    };
    std::vector<Entry> actions_;
    int slot_ = 0;
};

// The run-time members of a runtime copy: the key that may change it and the shared
// record it was copied from. Both are empty in shared configuration.
template <typename T>
class RuntimeBinding {
public:
    void Bind(const Key& key, const T* base) {
        _runtimeKey = key;
        _base = base;
    }
    // A key other than the bound one is ignored silently; a copy never bound is a
    // programming error.
    bool Accepts(const Key& key) const {
        if (!_runtimeKey) throw std::logic_error("RuntimeUpdate on a record that was never set up");
        return *_runtimeKey == key;
    }
    const T* base() const { return _base; }
    bool bound() const { return _runtimeKey.has_value(); }

private:
    std::optional<Key> _runtimeKey;
    const T* _base = nullptr;
};

inline void LogNotImplemented(UpgradeID id) {
    tw::LogError("Not implement for {0}", id);
}

// Levels of one class: one list per upgradable class.
class ClassLevelsConfig : public ConfigAsset {
public:
    // Infantry, Archer and Pike have lists; any other class is a programming error.
    const LevelList& operator[](DefenderID classID) const;
    LevelList& Levels(DefenderID classID);

    void Serialize(tw::Archive& ar) {
        ar.Field("_infantryLevels", _infantryLevels);
        ar.Field("_archerLevels", _archerLevels);
        ar.Field("_pikeLevels", _pikeLevels);
    }

private:
    LevelList _infantryLevels;
    LevelList _archerLevels;
    LevelList _pikeLevels;
};

class ClassUpgradeConfig : public ClassLevelsConfig {};
class SkillUpgradeConfig : public ClassLevelsConfig {};

class CommanderUpgradeConfig : public ConfigAsset {
public:
    // The commander's single step, or null.
    const UpgradeUnit* GetCommander(CommanderID id) const { return _commanders.TryGet(id); }
    Orvel::Util::SerializableDictionary<CommanderID, UpgradeUnit>& commanders() {
        return _commanders;
    }
    const Orvel::Util::SerializableDictionary<CommanderID, UpgradeUnit>& commanders() const {
        return _commanders;
    }

    void Serialize(tw::Archive& ar) { ar.Field("_commanders", _commanders); }

private:
    Orvel::Util::SerializableDictionary<CommanderID, UpgradeUnit> _commanders;
};

class ItemUpgradeConfig : public ConfigAsset {
public:
    // Every ItemID has a list; any other value is a programming error.
    const LevelList& GetItem(ItemID id) const;
    LevelList& Levels(ItemID id);

    void Serialize(tw::Archive& ar) {
        ar.Field("_ringofCommand", _ringofCommand);
        ar.Field("_warhammer", _warhammer);
        ar.Field("_warHorn", _warHorn);
        ar.Field("_bomb", _bomb);
        ar.Field("_philosophersStone", _philosophersStone);
        ar.Field("_mines", _mines);
        ar.Field("_holyGrail", _holyGrail);
        ar.Field("_jabena", _jabena);
        ar.Field("_luckyGem", _luckyGem);
    }

private:
    LevelList _ringofCommand, _warhammer, _warHorn, _bomb, _philosophersStone, _mines, _holyGrail,
        _jabena, _luckyGem;
};

class UpgradesConfig : public ConfigAsset {
public:
    const ClassUpgradeConfig* Class() const { return _class.get(); }
    const SkillUpgradeConfig* Skill() const { return _skill.get(); }
    const CommanderUpgradeConfig* Commander() const { return _commander.get(); }
    const ItemUpgradeConfig* Item() const { return _item.get(); }

    void Set(std::shared_ptr<ClassUpgradeConfig> c, std::shared_ptr<SkillUpgradeConfig> s,
             std::shared_ptr<CommanderUpgradeConfig> m, std::shared_ptr<ItemUpgradeConfig> i) {
        _class = ConfigRef<ClassUpgradeConfig>(std::move(c));
        _skill = ConfigRef<SkillUpgradeConfig>(std::move(s));
        _commander = ConfigRef<CommanderUpgradeConfig>(std::move(m));
        _item = ConfigRef<ItemUpgradeConfig>(std::move(i));
    }

    void Serialize(tw::Archive& ar) {
        ar.Field("_class", _class);
        ar.Field("_skill", _skill);
        ar.Field("_commander", _commander);
        ar.Field("_item", _item);
    }

private:
    ConfigRef<ClassUpgradeConfig> _class;
    ConfigRef<SkillUpgradeConfig> _skill;
    ConfigRef<CommanderUpgradeConfig> _commander;
    ConfigRef<ItemUpgradeConfig> _item;
};
