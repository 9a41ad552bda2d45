/*
 * Gives a team's commander its class skill and its item. Skills branch on the team's class: two
 * hand the motion to shared skill moves and keep the returned sequence, while the archer one holds
 * the skill state until Update sees a watched archer finish. Items branch on the item identifier;
 * each enters the brain's item state and leaves it from a tween, a clip event or the mine order's
 * callback. Tokens tie those later steps to the use that began them. Setup must run first, as it
 * picks the class, item and configuration.
 */
#include "troops/DefenderCommander.h"

#include "battle/GatherArea.h"
#include "battle/sides/DefenseTeam.h"
#include "config/GameConfig.h"
#include "config/ItemsConfig.h"
#include "config/PresentationConfig.h"
#include "config/SkillExtraConfig.h"
#include "config/TeamStat.h"
#include "config/TroopStatConfig.h"
#include "config/TroopsConfig.h"
#include "engine/base/EnumInfo.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "flow/Shortcut.h"
#include "presentation/EffectHelper.h"
#include "progress/ProgressTeam.h"
#include "troops/DefenderSkillMoves.h"
#include "troops/TroopAnimator.h"
#include "troops/fsm/DefenderBrain.h"
#include "troops/fsm/DefenderItem.h"
#include "troops/projectiles/Bomb.h"
#include "troops/projectiles/Mine.h"
#include "util/PoolHelper.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

using Battle::TroopFSM::DefenderBrain;
using Battle::TroopFSM::DefenderItem;
using Battle::TroopFSM::EState;

namespace {

// The member statistics' skill configuration as the subtype the class needs; the wrong
// subtype is a content error in the statistics.
template <typename SEC>
const SEC& MemberSkill(const DefenderCommander& commander, const char* typeName) {
    // The skill's figures come from the members' statistics, while the callers pass the attack
    // from the commander's own.
    const DefenseTeam* team = commander.defenseTeam();
    const TeamStat* stat = team ? team->runtimeStat() : nullptr;
    const TroopStatConfig* member = stat ? stat->Member() : nullptr;
    const SEC* config = member ? dynamic_cast<const SEC*>(member->skillExtra()) : nullptr;
    if (!config)
        throw std::logic_error(
            fmt::format("{0}: the members' skill configuration is not a {1}", commander.traceName(),
                        typeName));
    return *config;
}

}  // namespace

void DefenderCommander::Setup(CommanderID commanderID, DefenseTeam* team, DefenderID defenderID) {
    // Stored before SetupDefender runs, because that calls the overridden KindConfig(), which
    // looks up the configuration by this identifier.
    _commanderID = commanderID;
    // Clears what an earlier use of the object may have left, so a commander set up again does not
    // act on an old archer, bomb or mine.
    _ieSkillArcher = nullptr;
    _skillToken = {};
    _itemToken = {};
    _bombThrown = false;
    _carriedMine = nullptr;
    const TeamStat* stat = team ? team->runtimeStat() : nullptr;
    SetupDefender(team, DefenderID::Commander, stat ? stat->Commander() : nullptr);
    const ProgressTeam* progress = team ? team->progressData() : nullptr;
    if (progress) {
        // The recorded class and item win over the defenderID argument, which counts only when
        // there is no record.
        _teamClassID = progress->classID();
        _itemID = progress->itemID();
    } else {
        // Without a record the caller's class is all there is.
        _teamClassID = defenderID == DefenderID::Commander ? DefenderID::Militia : defenderID;
        _itemID = static_cast<ItemID>(kEnumNone);
    }
    _itemConfig = stat ? stat->Item() : nullptr;
}

float DefenderCommander::GetRecoverTime() const {
    return _stat ? _stat->CommanderExtraStat().RecoverTime() : 7.f;
}

std::string DefenderCommander::KindName() const {
    return tw::EnumName(_commanderID);
}

const TroopConfig* DefenderCommander::KindConfig() const {
    const GameConfig* config = Shortcut::Config();
    return config && config->Troops() ? config->Troops()->TryGetTroop(_commanderID) : nullptr;
}

void DefenderCommander::OnAttacked(glm::vec3 attackPosition, const AttackEffectUnit* attackEffect,
                                   const AttackEffectUnit* deadEffect, float damage) {
    const ::Team* team = Team();
    // A missing team counts as alone. Otherwise the hit is passed on with zero damage instead of
    // being dropped, so the base class still receives its position and effects.
    const bool alone = !team || static_cast<int>(team->troops().size()) < kAloneTroopCount;
    Defender::OnAttacked(attackPosition, attackEffect, deadEffect, alone ? damage : 0.f);
}

// ---- Class skill

void DefenderCommander::StartCastSkill(const SkillParams& param) {
    Defender::StartCastSkill(param);
    if (!IsAlive()) return;
    switch (_teamClassID) {
        case DefenderID::Infantry:
            CastSkillInfantry(param);
            return;
        case DefenderID::Archer:
            CastSkillArcher(param);
            return;
        case DefenderID::Pike:
            CastSkillPike(param);
            return;
        // Militia and the other classes without a case end here, and the cast throws with the
        // class's name.
        default:
            throw std::logic_error(fmt::format("Not implement for {0}", tw::EnumName(_teamClassID)));
    }
}

void DefenderCommander::CastSkillInfantry(const SkillParams& param) {
    // Looked up before anything is stopped, so a wrong configuration throws while the running
    // sequence is still untouched.
    const auto& config = MemberSkill<DefenderInfantrySEC>(*this, "DefenderInfantrySEC");
    StopArcherWait();
    // The old sequence is killed before its handle is overwritten; afterwards this field could no
    // longer stop it, and two motions might move the troop at once.
    _skillSequence.Kill();
    _skillSequence = DefenderSkillMoves::Leap(*this, config, Stat()->attackSkill(), param);
}

void DefenderCommander::CastSkillPike(const SkillParams& param) {
    // The same order as in CastSkillInfantry: the configuration is checked first, then the old
    // motion is stopped and the new one started.
    const auto& config = MemberSkill<DefenderPikeSEC>(*this, "DefenderPikeSEC");
    StopArcherWait();
    _skillSequence.Kill();
    _skillSequence =
        DefenderSkillMoves::Charge(*this, config, Stat()->attackSkill(), param, false, nullptr);
}

void DefenderCommander::CastSkillArcher(const SkillParams&) {
    _skillSequence.Kill();
    // Entered before an archer is looked for; a team without archers then leaves the state again
    // through the same token.
    _skillToken = DefenderSkillMoves::EnterSkill(*this);
    StopArcherWait();
    // The first non-commander in team order stands for the whole volley; the others are not
    // watched.
    Troop* firstArcher = nullptr;
    if (::Team* team = Team())
        for (Troop* troop : team->troops())
            if (!troop->IsCommander()) {
                firstArcher = troop;
                break;
            }
    if (!firstArcher) {
        DefenderSkillMoves::LeaveSkill(*this, _skillToken);
        return;
    }
    // Watched from the next frame on, so an archer cast after the commander in team
    // order has entered its volley by then.
    _ieSkillArcher = firstArcher;
}

void DefenderCommander::StopArcherWait() {
    _ieSkillArcher = nullptr;
}

void DefenderCommander::Update() {
    Defender::Update();
    if (!_ieSkillArcher) return;
    // Checked before the archer is looked at, so a wait from a broken-off skill cannot end a later
    // one.
    if (!_skillToken.IsCurrent()) {
        // The commander left its Skill some other way (knocked back, dead): nothing to end.
        _ieSkillArcher = nullptr;
        return;
    }
    const ::Team* team = Team();
    const bool stillInTeam =
        team && std::find(team->troops().begin(), team->troops().end(), _ieSkillArcher) !=
                    team->troops().end();
    // Membership is tested first, so a troop taken off the team is not followed through its
    // pointer. Its leaving ends the commander's skill just as a finished volley does.
    if (stillInTeam && _ieSkillArcher->IsSkilling()) return;
    _ieSkillArcher = nullptr;
    DefenderSkillMoves::LeaveSkill(*this, _skillToken);
}

// ---- Items

void DefenderCommander::StartCastItem(GatherArea* area) {
    if (!IsAlive()) {
        tw::LogError("{0} is dead and cannot use {1}", traceName(), tw::EnumName(_itemID));
        return;
    }
    if (!area) {
        tw::LogError("{0} has no area to use {1} on", traceName(), tw::EnumName(_itemID));
        return;
    }
    if (!_itemConfig) {
        tw::LogError("{0} has no configuration for {1}", traceName(), tw::EnumName(_itemID));
        return;
    }
    // Chosen once per use and stored, so the turn and the jump or throw share one point. The
    // random offset comes first and the walkable lookup second, since the offset could otherwise
    // push the point off walkable ground.
    _itemTarget = DefenderSkillMoves::NearestWalkable(
        area->center() + DefenderSkillMoves::RandomFlatOffset(kItemTargetSpread));
    switch (_itemID) {
        case ItemID::Warhammer:
            CastItemWarhammer();
            return;
        case ItemID::Bomb:
            CastItemBomb();
            return;
        case ItemID::Mines:
            CastItemMines();
            return;
        default:
            throw std::logic_error(fmt::format("Not implement for {0}", tw::EnumName(_itemID)));
    }
}

bool DefenderCommander::InOwnItem() const {
    DefenderBrain* brain = DefenderSkillMoves::BrainOf(*this);
    // Both tests are needed: the token tells this use from a later one, and the state confirms
    // that the brain is still in Item.
    return brain && _itemToken.IsCurrent() && brain->InState(EState::Item);
}

void DefenderCommander::StopCastItem() {
    if (DefenderBrain* brain = DefenderSkillMoves::BrainOf(*this)) brain->OnCastItemStop();
}

void DefenderCommander::StopOwnItem() {
    // For callbacks that may come late: StopCastItem alone would end whichever item use is running
    // by then.
    if (InOwnItem()) StopCastItem();
}

void DefenderCommander::CastItemWarhammer() {
    DefenderBrain* brain = DefenderSkillMoves::BrainOf(*this);
    if (!brain) return;
    _itemSequence.Kill();
    brain->OnCastItemStart(ItemID::Warhammer);
    // If the brain is not in Item after the start, a default token is stored rather than the token
    // of whatever state it is in.
    _itemToken = brain->InState(EState::Item) ? brain->EntryToken() : Battle::TroopFSM::StateToken();
    DefenderSkillMoves::TurnToward(*this, _itemTarget);

    const WarHammerJumpConfig& jump = _itemConfig->WarHammerJump();
    const glm::vec2 heights = jump.JumpForceRange();
    const float hopHeight = tw::Random::Range(heights.x, heights.y);
    const float endDelay = tw::Random::Range(0.f, jump.EndDelayMax());
    DefenderCommander* self = this;
    // Points into _itemConfig, so that configuration has to outlive the sequence.
    const AttackConfig* blast = &_itemConfig->AttackConfig();
    _itemSequence = tw::Sequence::Create();
    _itemSequence.Append(tw::DoJump(transform(), _itemTarget, hopHeight, 1, jump.JumpDuration())
                             .SetEase(tw::Ease::Linear));
    // With a jump of 0.6 seconds and a drawn delay of 0.2, the blast comes 0.8 seconds after the
    // start, not at the touchdown.
    _itemSequence.AppendInterval(endDelay);
    _itemSequence.AppendCallback([self, blast] {
        DefenderSkillMoves::DamageAround(*self, DefenderSkillMoves::kWarhammerBlastRange, *blast);
        if (const EffectsConfig* effects = EffectHelper::Config())
            EffectHelper::PlayVFX(effects->ItemWarhammerGrounding(), self->Position());
        // Comes last, so the damage and the effect belong to the use before its state ends.
        self->StopOwnItem();
    });
    // Without tracking, the hop and its blast could run on after the commander's death.
    TrackSequence(_itemSequence);
}

void DefenderCommander::CastItemBomb() {
    DefenderBrain* brain = DefenderSkillMoves::BrainOf(*this);
    if (!brain) return;
    _itemSequence.Kill();
    brain->OnCastItemStart(ItemID::Bomb);
    _itemToken = brain->InState(EState::Item) ? brain->EntryToken() : Battle::TroopFSM::StateToken();
    // Reset for each use, or OnItemMid would refuse to throw after the first one.
    _bombThrown = false;
    DefenderSkillMoves::TurnToward(*this, _itemTarget);
    if (_animator) {
        // The handlers may still be there from an earlier bomb, so they come off before going on
        // again.
        _animator->itemMid.Remove(this, &DefenderCommander::OnItemMid);
        _animator->itemEnd.Remove(this, &DefenderCommander::OnItemEnd);
        _animator->itemMid.Add(this, &DefenderCommander::OnItemMid);
        _animator->itemEnd.Add(this, &DefenderCommander::OnItemEnd);
    }
}

void DefenderCommander::OnItemMid() {
    // One bomb per use, however often the clip raises its middle event.
    if (_bombThrown || !InOwnItem() || !_itemConfig) return;
    const GameConfig* config = Shortcut::Config();
    if (!config) return;
    Bomb* bomb = DefenderSkillMoves::TakePooled<Bomb>(config->BombPrefab());
    if (!bomb) return;
    // Set once a bomb is really in hand, so when the pool gives none a later middle event of the
    // same use can try again.
    _bombThrown = true;
    bomb->SetupAndFire(this, &_itemConfig->AttackConfig(), _itemTarget,
                       _itemConfig->BombThrow().ThrowHeight());
}

void DefenderCommander::CastItemMines() {
    DefenderBrain* brain = DefenderSkillMoves::BrainOf(*this);
    const GameConfig* config = Shortcut::Config();
    if (!brain || !config) return;
    _itemSequence.Kill();
    // A mine still in the hands from an interrupted use is put away: one at a time.
    DropCarriedMine();
    Mine* mine = DefenderSkillMoves::TakePooled<Mine>(config->MinePrefab());
    // The mine is taken before the brain is told, so a failed take leaves the commander out of the
    // item state.
    if (!mine) return;
    mine->Setup(this, &_itemConfig->AttackConfig());
    // Recorded before the order goes out, so the order's callback and DropCarriedMine can both
    // recognise this mine.
    _carriedMine = mine;
    DefenderCommander* self = this;
    // A local copy, which a later cast's new _itemTarget cannot change under the callback.
    const glm::vec3 target = _itemTarget;
    DefenderItem::MinesOrder order{target, [self, mine, target] {
                                       // The field may hold a newer mine by the time this runs,
                                       // and that one must stay recorded.
                                       if (self->_carriedMine == mine) self->_carriedMine = nullptr;
                                       // The mine may have been thrown, pooled or taken by another
                                       // carrier since, so it is thrown only if this commander
                                       // still carries it.
                                       if (mine->carrier() == self &&
                                           mine->state() == Mine::State::Carrying)
                                           mine->Throw(target);
                                       self->StopOwnItem();
                                   }};
    brain->OnCastItemStart(ItemID::Mines, Battle::TroopFSM::MakeInject(std::move(order)));
    _itemToken = brain->InState(EState::Item) ? brain->EntryToken() : Battle::TroopFSM::StateToken();
    DefenderSkillMoves::TurnToward(*this, target);
    // A carrier that dies takes its unthrown mine out of the battle with it.
    TrackStop([self] { self->DropCarriedMine(); });
}

void DefenderCommander::DropCarriedMine() {
    Mine* mine = _carriedMine;
    // Cleared first, so a second call finds nothing to put away.
    _carriedMine = nullptr;
    // A mine already thrown, or now held by another carrier, is left alone; returning it to the
    // pool would pull it out of use.
    if (mine && mine->carrier() == this && mine->state() == Mine::State::Carrying)
        Orvel::Util::PoolHelper::TryPool(&mine->gameObject());
}

void DefenderCommander::OnItemEnd() {
    // Does not ask whether a bomb was thrown: the end of the clip closes the use either way.
    if (InOwnItem()) StopCastItem();
}

TW_COMPONENT(DefenderCommander)
