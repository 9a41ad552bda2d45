/*
 * Keeps a team's effective statistics in step with its progress record. A refresh replaces the
 * copies whose base configuration changed, gathers the upgrades the team's levels have earned,
 * resets all copies to their base values and applies the upgrades one by one. The copies share one
 * key, which each part checks before accepting a change. Reset actions are kept in four slots, for
 * commander, member, team and item, so one copy can be replaced without disturbing the others.
 */
#include "config/TeamStat.h"

#include "config/GameConfig.h"
#include "config/TroopsConfig.h"
#include "progress/ProgressTeam.h"

#include "engine/base/Log.h"

#include <algorithm>

// Stores only the record's address and builds no statistics. The record must stay where it is
// until OnProgressDataChanged supplies a new address.
TeamStat::TeamStat(const ProgressTeam& team) : _progress(&team) {}

TeamStat::~TeamStat() = default;

void TeamStat::OnProgressDataChanged(const GameConfig& config, const ProgressTeam& team) {
    // Must come first, since both helpers below read the team through _progress.
    _progress = &team;
    ReSetup(config);
    RecalculateUpgradeUnits(config);
    // Clears the previous refresh's upgrades before the list is applied again. With a base of 10
    // and an upgrade of 5, a second refresh gives 15; without the reset it would give 20.
    _resetAllRuntime.Run();
    for (const UgradeUnitAffect& affect : _affectUnits) Apply(affect);
}

// Replaces a copy only when its base has changed, then binds the new copies. Missing troop or team
// configuration throws, while a missing item simply leaves the team without one.
void TeamStat::ReSetup(const GameConfig& config) {
    const TroopsConfig* troops = config.Troops();
    if (!troops) throw std::logic_error("Team statistics need the troop configuration");

    bool commanderReplaced = false, memberReplaced = false, teamReplaced = false,
         itemReplaced = false;

    const auto& commanderBase = troops->GetTroop(_progress->commanderID()).statShared();
    if (!commanderBase)
        throw std::out_of_range(
            fmt::format("No troop statistics for {0}", _progress->commanderID()));
    // Compares addresses, not contents: the same shared object means the existing copy and its
    // bindings stay in use. Holding the shared pointer also keeps the base alive for the bindings
    // that point into it.
    if (commanderBase != _commanderBase) {
        _commanderBase = commanderBase;
        _commander = DeepCopy(*commanderBase);
        commanderReplaced = true;
    }

    const auto& memberBase = troops->GetTroop(_progress->classID()).statShared();
    if (!memberBase)
        throw std::out_of_range(fmt::format("No troop statistics for {0}", _progress->classID()));
    // The class is compared as well, because it is passed to the member's RuntimeSetup: two
    // classes sharing one statistics object still need a new binding.
    if (memberBase != _memberBase || _memberClass != _progress->classID()) {
        _memberBase = memberBase;
        _memberClass = _progress->classID();
        _member = DeepCopy(*memberBase);
        memberReplaced = true;
    }

    const auto& teamBase = config.TeamConfigShared();
    if (!teamBase) throw std::logic_error("Team statistics need the team configuration");
    if (teamBase != _teamBase) {
        _teamBase = teamBase;
        _team = DeepCopy(*teamBase);
        teamReplaced = true;
    }

    // Stays null when the team has no item or no item configuration is loaded. Losing an item
    // therefore counts as a change below and drops the old copy.
    const ItemConfig* itemBase = nullptr;
    if (_progress->hasItem() && config.Items())
        itemBase = config.Items()->Item(_progress->itemID());
    if (itemBase != _itemBase) {
        _itemBase = itemBase;
        // Cleared before the test, so a null base leaves no item behind.
        _item.reset();
        if (itemBase) {
            _item = std::make_unique<ItemConfig>();
            CopyThroughJson(*itemBase, *_item);
        }
        itemReplaced = true;
    }

    // A replaced copy's reset actions would restore a copy that no longer exists: drop
    // them before binding the new one.
    if (commanderReplaced) {
        // Dropping removes the old copy's actions; setting the slot directs those added by the
        // next RuntimeSetup calls into it, so they can later be dropped together.
        _resetAllRuntime.DropSlot(kCommanderSlot);
        _resetAllRuntime.SetSlot(kCommanderSlot);
        // Only this part of the commander is bound, as Apply sends the commander nothing but
        // RecoverTime.
        _commander->CommanderExtraStat().RuntimeSetup(_key, &_commanderBase->CommanderExtraStat(),
                                                      _resetAllRuntime);
    }
    if (memberReplaced) {
        _resetAllRuntime.DropSlot(kMemberSlot);
        _resetAllRuntime.SetSlot(kMemberSlot);
        const TroopStatConfig& b = *_memberBase;
        TroopStatConfig& m = *_member;
        // Each part keeps its own binding and base, so every part that Apply updates has to be set
        // up here with the same key.
        m.RuntimeSetup(_key, _memberClass, &b, _resetAllRuntime);
        m.attackNormal().RuntimeSetup(_key, &b.attackNormal(), _resetAllRuntime);
        m.range().RuntimeSetup(_key, &b.range(), _resetAllRuntime);
        m.ArcherExtraStat().RuntimeSetup(_key, &b.ArcherExtraStat(), _resetAllRuntime);
        if (m.skillExtra() && b.skillExtra())
            m.skillExtra()->RuntimeSetup(_key, b.skillExtra(), _resetAllRuntime);
        m.attackSkill().RuntimeSetup(_key, &b.attackSkill(), _resetAllRuntime);
        // An archer skill gets a second binding for its volley, in addition to the general one
        // above.
        if (auto* archer = dynamic_cast<DefenderArcherSEC*>(m.skillExtra()))
            archer->RuntimeSetup2(_key, dynamic_cast<const DefenderArcherSEC*>(b.skillExtra()),
                                  _resetAllRuntime);
        // Members without effect files would have nothing to upgrade; the content check
        // reports them, and here they are skipped rather than dereferenced.
        if (m.attackNormal().effect() && b.attackNormal().effect())
            m.attackNormal().effect()->RuntimeSetup(_key, b.attackNormal().effect(),
                                                    _resetAllRuntime);
        if (m.attackSkill().effect() && b.attackSkill().effect())
            m.attackSkill().effect()->RuntimeSetup(_key, b.attackSkill().effect(),
                                                   _resetAllRuntime);
        m.move().RuntimeSetup(_key, &b.move(), _resetAllRuntime);
    }
    if (teamReplaced) {
        _resetAllRuntime.DropSlot(kTeamSlot);
        _resetAllRuntime.SetSlot(kTeamSlot);
        _team->RuntimeSetup(_key, _teamBase.get(), _resetAllRuntime);
    }
    if (itemReplaced) {
        _resetAllRuntime.DropSlot(kItemSlot);
        _resetAllRuntime.SetSlot(kItemSlot);
        // With no item the slot stays empty, so no reset can reach the destroyed copy.
        if (_item) {
            _item->RuntimeSetup(_key, _itemBase, _resetAllRuntime);
            _item->AttackConfig().RuntimeSetup(_key, &_itemBase->AttackConfig(), _resetAllRuntime);
        }
    }
}

namespace {
// Levels are cumulative: level n takes the affects of the first n steps. With three steps, level 2
// takes steps 0 and 1, level 5 takes all three and logs an error, and a level of 0 or below takes
// none.
void AppendSteps(std::vector<UgradeUnitAffect>& out, const LevelList& steps, int level,
                 const char* what) {
    int count = std::clamp(level, 0, static_cast<int>(steps.size()));
    if (count < level)
        tw::LogError("{0} level {1} has only {2} upgrade steps", what, level, steps.size());
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), steps[i].Affects().begin(), steps[i].Affects().end());
}
}  // namespace

// Collects affects in a fixed order: class, skill, commander, item. Without an upgrade
// configuration the list is left empty, so the copies stay at their base values.
void TeamStat::RecalculateUpgradeUnits(const GameConfig& config) {
    _affectUnits.clear();
    const UpgradesConfig* upgrades = config.Upgrades();
    if (!upgrades) return;
    const DefenderID classID = _progress->classID();
    // Militia skips both class and skill steps, but its commander and item upgrades still count.
    if (classID != DefenderID::Militia) {
        if (upgrades->Class())
            AppendSteps(_affectUnits, (*upgrades->Class())[classID], _progress->classLevel(),
                        "Class");
        if (upgrades->Skill())
            AppendSteps(_affectUnits, (*upgrades->Skill())[classID], _progress->skillLevel(),
                        "Skill");
    }
    // A commander brings a single upgrade unit, not a list of levels. If it is missing, an error
    // is logged and the rest of the list is still built.
    const UpgradeUnit* commander =
        upgrades->Commander() ? upgrades->Commander()->GetCommander(_progress->commanderID())
                              : nullptr;
    if (commander)
        _affectUnits.insert(_affectUnits.end(), commander->Affects().begin(),
                            commander->Affects().end());
    else
        tw::LogError("No upgrade step for commander {0}", _progress->commanderID());
    if (_progress->hasItem() && upgrades->Item())
        AppendSteps(_affectUnits, upgrades->Item()->GetItem(_progress->itemID()),
                    _progress->itemLevel(), "Item");
}

// Routes one affect to the part that owns the value. The part then checks the key and works out
// the amount.
void TeamStat::Apply(const UgradeUnitAffect& affect) {
    TroopStatConfig& m = *_member;
    switch (affect.AffectID()) {
        case UpgradeID::NormalAttackDamage:
            m.attackNormal().RuntimeUpdate(_key, affect);
            break;
        case UpgradeID::Defense:
        case UpgradeID::AttackDelay:
        case UpgradeID::AttackEffectResistant:
            m.RuntimeUpdate(_key, affect);
            break;
        case UpgradeID::Range:
            m.range().RuntimeUpdate(_key, affect);
            break;
        case UpgradeID::ArcherRange:
            // Changes the same range as the case above, but for archers alone; for other classes
            // the affect is dropped without a log.
            if (_memberClass == DefenderID::Archer) m.range().RuntimeUpdate(_key, affect);
            break;
        case UpgradeID::ArcherHitTargetRate:
            m.ArcherExtraStat().RuntimeUpdate(_key, affect);
            break;
        case UpgradeID::SkillYDistance:
        case UpgradeID::SkillXZDistance:
        case UpgradeID::SkillAOERange:
        case UpgradeID::SkillCooldown:
            // Troops without extra skill parameters ignore these affects.
            if (m.skillExtra()) m.skillExtra()->RuntimeUpdate(_key, affect);
            break;
        case UpgradeID::SkillArcherNumberArrow:
        case UpgradeID::SKillArcherShootWidthLenght:
            // The cast gives null for a missing skill as well as for one of another kind, so
            // either is skipped.
            if (auto* archer = dynamic_cast<DefenderArcherSEC*>(m.skillExtra()))
                archer->RuntimeUpdate2(_key, affect);
            break;
        case UpgradeID::SkillAttackDamage:
            m.attackSkill().RuntimeUpdate(_key, affect);
            break;
        case UpgradeID::AttackEffect:
            // One affect changes the effects of both attacks, and either may be absent.
            if (m.attackNormal().effect()) m.attackNormal().effect()->RuntimeUpdate(_key, affect);
            if (m.attackSkill().effect()) m.attackSkill().effect()->RuntimeUpdate(_key, affect);
            break;
        case UpgradeID::Speed:
            m.move().RuntimeUpdate(_key, affect);
            break;
        case UpgradeID::RecoverTime:
            // The one case that touches the commander's copy; the others change the member, the
            // team or the item.
            _commander->CommanderExtraStat().RuntimeUpdate(_key, affect);
            break;
        // The item's cast time and war horn count live in the team tunables, so they apply even
        // when _item is null.
        case UpgradeID::SkillUpgradeCost:
        case UpgradeID::ItemUpgradeCost:
        case UpgradeID::TeamTroopCount:
        case UpgradeID::Energy:
        case UpgradeID::ItemWarHornTroopNumber:
        case UpgradeID::ItemCastTime:
        case UpgradeID::BonusCoinPerWin:
        case UpgradeID::WinGem:
            _team->RuntimeUpdate(_key, affect);
            break;
        case UpgradeID::ItemAttackDamage:
            if (_item) _item->AttackConfig().RuntimeUpdate(_key, affect);
            break;
        case UpgradeID::ItemCooldown:
            if (_item) _item->RuntimeUpdate(_key, affect);
            break;
        default:
            LogNotImplemented(affect.AffectID());
    }
}
