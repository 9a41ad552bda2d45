// The commander of a defence team: leads it, takes part in its class skill (leaps with
// the infantry, charges with the pikes, waits while the archers shoot) and carries out
// its item on a gather area (a war-hammer leap, a thrown bomb, a mine carried to the
// spot). It loses no health while any member of its team lives.
#pragma once

#include "troops/Defender.h"

#include "engine/tween/Sequence.h"
#include "troops/fsm/StateToken.h"

#include <glm/glm.hpp>

class GatherArea;
class ItemConfig;
class Mine;

class DefenderCommander : public Defender {
public:
    // Team size at which the commander starts taking damage: it is alone.
    static constexpr int kAloneTroopCount = 2;
    // The random spread of an item's landing point around the area's centre.
    static constexpr float kItemTargetSpread = 1.5f;

    // defenderID is the commander's own class (Commander); the team's class and item come
    // from the team's progress record.
    void Setup(CommanderID commanderID, DefenseTeam* team, DefenderID defenderID);
    CommanderID commanderID() const { return _commanderID; }
    DefenderID teamClassID() const { return _teamClassID; }
    ItemID itemID() const { return _itemID; }
    const ItemConfig* itemConfig() const { return _itemConfig; }
    glm::vec3 itemTarget() const { return _itemTarget; }
    // Seconds a recovery in a house takes.
    float GetRecoverTime() const;
    std::string KindName() const override;
    const TroopConfig* KindConfig() const override;

    // The damage counts only while the commander is the last of its team; effects always.
    void OnAttacked(glm::vec3 attackPosition, const AttackEffectUnit* attackEffect,
                    const AttackEffectUnit* deadEffect, float damage) override;
    using Troop::OnAttacked;

    // By the team's class: Infantry leaps, Pike charges, Archer waits on its first
    // archer; any other class has no skill (throws).
    void StartCastSkill(const SkillParams& param) override;
    // The team's item on the area: Warhammer, Bomb or Mines; any other item throws.
    void StartCastItem(GatherArea* area);
    // The bomb clip's events.
    void OnItemMid();
    void OnItemEnd();
    // Ends the item use: back to the gather area.
    void StopCastItem();

    // The archer the commander waits on while its team's volley runs, or null.
    Troop* waitedArcher() const { return _ieSkillArcher; }
    Mine* carriedMine() const { return _carriedMine; }

    void Update() override;

private:
    void CastSkillInfantry(const SkillParams& param);
    void CastSkillArcher(const SkillParams& param);
    void CastSkillPike(const SkillParams& param);
    void CastItemWarhammer();
    void CastItemBomb();
    void CastItemMines();
    // StopCastItem, but only for the Item entry this use began.
    void StopOwnItem();
    void StopArcherWait();
    void DropCarriedMine();
    bool InOwnItem() const;

    CommanderID _commanderID = CommanderID::CommanderBasic0;
    DefenderID _teamClassID = DefenderID::Militia;
    ItemID _itemID = static_cast<ItemID>(kEnumNone);
    const ItemConfig* _itemConfig = nullptr;
    glm::vec3 _itemTarget{0.f};
    // The archer-skill wait: the archer watched once per frame, null when none runs.
    Troop* _ieSkillArcher = nullptr;
    Battle::TroopFSM::StateToken _skillToken;
    Battle::TroopFSM::StateToken _itemToken;
    tw::Sequence _skillSequence;
    tw::Sequence _itemSequence;
    bool _bombThrown = false;
    // The mine in the hands, until it is thrown.
    Mine* _carriedMine = nullptr;
};
