/*
 * Lets the player choose the teams for a battle and hands them to the game manager. A tap on a
 * slot makes it the window's current slot and opens the selector, which asks the window for that
 * slot and the teams already placed, then lists the rest. A choice goes back through
 * OnTeamSelected or OnTeamClear, which change the current slot. The slots themselves hold the
 * selection: SlotTeams reads it from them both for the selector's filter and for the final
 * deployment. Teams are plain pointers into the progress formation, which owns them.
 */
#include "ui/screens/DeployWindow.h"

#include "ui/framework/UIUtil.h"
#include "ui/screens/CommanderUI.h"
#include "ui/screens/TutorialWindow.h"

#include "battle/IslandMetadata.h"
#include "config/AudioConfig.h"
#include "config/GameConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "flow/AudioService.h"
#include "flow/Constant.h"
#include "flow/GameManager.h"
#include "flow/Shortcut.h"
#include "presentation/SpriteHelper.h"
#include "progress/Formation.h"
#include "progress/MapProgress.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"
#include "progress/ProgressTeam.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

#include <algorithm>
#include <limits>

namespace {

const UISoundConfig* UISounds() {
    return Shortcut::UISounds();
}

void Play(const AudioClipRef& clip) {
    Shortcut::PlaySound(clip);
}

void PlayCommon() {
    if (const UISoundConfig* ui = UISounds()) Play(ui->CommonBtn());
}

void PlayCommanderSelect(const ProgressTeam* team) {
    if (const UISoundConfig* ui = UISounds(); ui && team) Play(ui->CommandersSelect(team->commanderID()));
}

// Writes only on a change, so repeated refreshes do not activate an object that is already in the
// wanted state. Null objects are skipped.
void SetActive(tw::GameObject* object, bool on) {
    if (object && object->activeSelf() != on) object->SetActive(on);
}

void SetActive(tw::UIRect* rect, bool on) {
    if (rect) SetActive(&rect->gameObject(), on);
}

// Moves the element so its pivot sits at that canvas height.
void SetCanvasY(tw::UIRect* rect, float canvasY) {
    if (!rect) return;
    const tw::UIFrame f = rect->frame();
    // Anchored positions are in the element's own units, so the canvas distance is divided by its
    // scale. To go from 200 to 300 at scale 2, the anchor moves by 50. A zero scale counts as 1 to
    // avoid dividing by zero.
    const float scale = f.scale.y != 0.f ? f.scale.y : 1.f;
    glm::vec2 p = rect->anchoredPosition();
    p.y += (canvasY - f.origin.y) / scale;
    rect->SetAnchoredPosition(p);
}

float CanvasY(const tw::UIRect* rect) {
    return rect ? rect->frame().origin.y : 0.f;
}

tw::UIRect* RectOf(const tw::Component* c) {
    return c ? c->gameObject().GetComponent<tw::UIRect>() : nullptr;
}

}  // namespace

// --- DeploySlotButton ---------------------------------------------------------------------

void DeploySlotButton::Serialize(tw::Archive& ar) {
    // Only layout references pass through the archive. The team, the card sprite and the start
    // anchors are runtime state, filled by Setup and SetProgressTeam.
    ar.Field("_button", _button);
    ar.Field("_commanderUI", _commanderUI);
    ar.Field("_availableTxt", _availableTxt);
    ar.Field("_flag", _flag);
    ar.Field("_class", _class);
    ar.Field("_skill", _skill);
    ar.Field("_item", _item);
    ar.Field("_flagImg", _flagImg);
    ar.Field("_classImg", _classImg);
    ar.Field("_skillImg", _skillImg);
    ar.Field("_itemImg", _itemImg);
}

void DeploySlotButton::Setup() {
    if (_commanderUI) _commanderUI->Setup();
    // The layout is measured once. SetProgressTeam moves the flag and badges and clearing the slot
    // changes the card's picture, so a second measurement would take shifted values for the
    // original ones.
    if (_setupOnce) return;
    _setupOnce = true;
    if (tw::Image* frame = _commanderUI ? _commanderUI->gameObject().GetComponent<tw::Image>() : nullptr)
        _cardSprite = frame->spriteName();
    if (_flag) _flagStartAnchor = _flag->anchoredPosition();
    if (_item) _unitStartAnchor = _item->anchoredPosition();
    _units = {_class, _skill, _item};
    // The step from class to skill serves for the whole row, so the layout has to keep the same
    // step from skill to item.
    if (_class && _skill) _unitDistance = _skill->anchoredPosition() - _class->anchoredPosition();
}

// Needs Setup first, for the anchors and the card sprite. A null team only clears the record and
// leaves the visuals alone; ClearTeamAndSetSprite is what draws an empty slot.
void DeploySlotButton::SetProgressTeam(ProgressTeam* team) {
    _team = team;
    _hasTeam = team != nullptr;
    if (!team) return;
    if (_commanderUI) {
        tw::Image* frame = _commanderUI->gameObject().GetComponent<tw::Image>();
        // An empty slot shows another picture on this same frame, so the card's own picture is put
        // back before the team is drawn.
        if (frame && !_cardSprite.empty() && frame->spriteName() != _cardSprite) frame->SetSprite(_cardSprite);
        _commanderUI->SetProgressTeam(team);
    }
    SetActive(_flag, true);
    SpriteHelper::Apply(_flagImg, SpriteHelper::GetCommanderFlag(team->commanderID()));
    if (_availableTxt) SetActive(&_availableTxt->gameObject(), false);

    // Militia is the class without a badge, and a skill or item at level 0 has none either.
    const bool hasClass = team->classID() != DefenderID::Militia;
    const bool hasSkill = team->skillLevel() > 0;
    const bool hasItem = team->itemLevel() > 0;
    SetActive(_class, hasClass);
    SetActive(_skill, hasSkill);
    SetActive(_item, hasItem);
    if (hasClass) SpriteHelper::Apply(_classImg, SpriteHelper::GetDefenderIcon(team->classID(), team->classLevel()));
    if (hasSkill) SpriteHelper::Apply(_skillImg, SpriteHelper::GetSkillIcon(team->classID(), team->skillLevel()));
    if (hasItem) SpriteHelper::Apply(_itemImg, SpriteHelper::GetItemIcon(team->itemID(), team->itemLevel()));

    // Badges pack towards the item slot; the flag follows them so no gap opens between
    // the flag and the first badge.
    const int hidden = (hasClass ? 0 : 1) + (hasSkill ? 0 : 1) + (hasItem ? 0 : 1);
    // The offset starts from the stored anchor, not the current position, so repeated calls do not
    // add up. With only the skill missing, hidden is 1 and the flag moves one step towards the
    // item slot.
    if (_flag) _flag->SetAnchoredPosition(_flagStartAnchor + _unitDistance * static_cast<float>(hidden));
    glm::vec2 cursor = _unitStartAnchor;
    // Runs from item to class, so the last visible badge takes the item's place. With no skill,
    // the item stays at the start anchor and the class lands one step before it, where the skill
    // would be.
    for (int i = 2; i >= 0; --i) {
        tw::UIRect* unit = _units[static_cast<size_t>(i)];
        if (!unit || !unit->gameObject().activeSelf()) continue;
        unit->SetAnchoredPosition(cursor);
        cursor -= _unitDistance;
    }
}

// Counterpart of SetProgressTeam: drops the team, hides the flag and all three badges, and shows
// the availability text that a placed team hides.
void DeploySlotButton::ClearTeamAndSetSprite(const std::string& sprite) {
    _team = nullptr;
    _hasTeam = false;
    SetActive(_flag, false);
    SetActive(_class, false);
    SetActive(_skill, false);
    SetActive(_item, false);
    if (_commanderUI) _commanderUI->SetOnlySprite(sprite);
    if (_availableTxt) SetActive(&_availableTxt->gameObject(), true);
}

// The order is flag, class, skill, item. An element absent from the layout counts as not shown.
std::array<bool, 4> DeploySlotButton::badgesShown() const {
    auto on = [](const tw::UIRect* r) { return r && r->gameObject().activeSelf(); };
    return {on(_flag), on(_class), on(_skill), on(_item)};
}

// --- DeployTeamSelector -------------------------------------------------------------------

void DeployTeamSelector::Serialize(tw::Archive& ar) {
    ar.Field("_scrollRect", _scrollRect);
    ar.Field("_simplePool", _simplePool);
    ar.Field("_teamButtonSample", _teamButtonSample);
    ar.Field("_padBottom", _padBottom);
    ar.Field("_closeBtn", _closeBtn);
    ar.Field("_dotLineLeavesHolder", _dotLineLeavesHolder);
    ar.Field("_dotLineLeafSample", _dotLineLeafSample);
    ar.Field("_dotLineCross", _dotLineCross);
    ar.Field("_dotLineRoot", _dotLineRoot);
    ar.Field("_entryHeight", _entryHeight);
}

void DeployTeamSelector::Setup(DeployWindow* deployWindow) {
    _deployWindow = deployWindow;
    if (tw::Button* clear = clearButton()) {
        clear->onClick.RemoveAllListeners();
        clear->onClick.AddListener([this] { OnClearBtnPressed(); });
    }
    Hide();
}

bool DeployTeamSelector::isOpen() const {
    return gameObject().activeSelf();
}

// In this selector _closeBtn is the list's clear entry, which empties the current slot. Closing
// without a change is the window's own _teamSelectorCloseBtn.
tw::Button* DeployTeamSelector::clearButton() const {
    return _closeBtn ? _closeBtn->gameObject().GetComponent<tw::Button>() : nullptr;
}

// Every opening rebuilds the list, so it reflects the slots and the formation of that moment.
// Closing only hides the object and tells the window; the old rows stay in place until the next
// opening returns them to the pool.
void DeployTeamSelector::SetVisible(bool visible) {
    gameObject().SetActive(visible);
    if (_deployWindow) _deployWindow->OnTeamSelectorOnOff(visible);
    if (!visible) return;

    auto [rootSlot, used] = _deployWindow ? _deployWindow->GetCurrentSlotInfo()
                                          : std::pair<DeploySlotButton*, std::vector<ProgressTeam*>>{};
    _rootSlot = rootSlot;

    tw::UIRect* content = _scrollRect ? _scrollRect->content() : nullptr;
    if (content) {
        // The rows are gathered first because pooling moves them to another parent, which would
        // change the child list while it is being walked.
        std::vector<DeploySlotButton*> listed;
        for (tw::Transform* child : content->transform().children())
            if (auto* entry = child->gameObject().GetComponent<DeploySlotButton>()) listed.push_back(entry);
        for (DeploySlotButton* entry : listed) PoolSlotButton(entry);
    }
    _slotButtons.clear();

    ProgressData* data = Progress::data();
    if (data && content) {
        for (ProgressTeam& team : data->formation().teams()) {
            // Teams in any slot are left out, including the one in the tapped slot, so the list
            // cannot place a team twice.
            if (std::find(used.begin(), used.end(), &team) != used.end()) continue;
            DeploySlotButton* entry = GetSlotButton();
            if (!entry) break;
            // The row must leave the pool before the next GetSlotButton call, which takes the
            // first usable child it finds there and would otherwise return this one again.
            entry->transform().SetParent(&content->transform(), false);
            entry->transform().SetAsLastSibling();
            _slotButtons.push_back(entry);
            // Must precede SetProgressTeam, which positions the badges from the anchors measured
            // here. On a reused row the measuring is skipped.
            entry->Setup();
            entry->SetProgressTeam(&team);
            if (tw::Button* b = entry->button()) {
                // A reused row still carries the listener for its earlier team. The new one
                // captures a pointer to the team inside the formation, so the teams must stay
                // where they are while the list can be tapped.
                b->onClick.RemoveAllListeners();
                ProgressTeam* chosen = &team;
                b->onClick.AddListener([this, chosen] { OnSlotButtonPressed(chosen); });
            }
        }
    }
    // The list's own layout: the clear entry, then one row per team, then the pad.
    float y = 0.f;
    auto place = [&](tw::UIRect* r) {
        if (!r) return;
        r->SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
        r->SetPivot({0.5f, 1.f});
        // Rows hang from the content's top edge, so y grows downwards and is negated. A missing
        // element returns earlier and takes up no row.
        r->SetAnchoredPosition({r->anchoredPosition().x, -y});
        y += _entryHeight;
    };
    // A clear entry placed outside the scrolled content keeps its own position and uses no row.
    if (_closeBtn && content && _closeBtn->parentRect() == content) place(_closeBtn);
    for (DeploySlotButton* entry : _slotButtons) place(RectOf(entry));
    if (_padBottom) {
        _padBottom->transform().SetAsLastSibling();
        place(_padBottom);
    }
    // With rows of 100, a clear entry, three teams and the pad, the tops lie at 0, -100, -200,
    // -300 and -400 and the content becomes 500 high.
    if (content) content->SetSizeWithCurrentAnchors(1, y);
    if (_teamButtonSample) SetActive(&_teamButtonSample->gameObject(), false);

    // One leaf more than there are teams, because leaf 0 belongs to the clear entry: three teams
    // need four leaves.
    if (_dotLineLeavesHolder && _dotLineLeafSample)
        _dotLineLeaves = Orvel::Util::UIUtil::SpawnSample<tw::Image>(
            _dotLineLeavesHolder->transform(), _dotLineLeafSample->transform(),
            static_cast<int>(_slotButtons.size()) + 1);
    if (_scrollRect) {
        _scrollRect->onValueChanged.RemoveAllListeners();
        _scrollRect->onValueChanged.AddListener([this](glm::vec2 p) { OnScrollRectValueChanged(p); });
    }
    // Draws the connecting lines once for the new list; without this they would keep their old
    // places until the first scroll.
    OnScrollRectValueChanged(_scrollRect ? _scrollRect->normalizedPosition() : glm::vec2(0.f));
}

// Redraws the lines from the tapped slot to the list's rows. The scroll value itself is not used,
// since the positions are read from the elements, and that lets SetVisible call this directly.
void DeployTeamSelector::OnScrollRectValueChanged(glm::vec2) {
    // The limits start inverted, so lowest stays above highest until something is tracked. The
    // check before the cross is resized relies on this.
    float lowest = std::numeric_limits<float>::max(), highest = std::numeric_limits<float>::lowest();
    auto track = [&](float y) {
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    };
    const tw::UIRect* root = RectOf(_rootSlot);
    if (root) track(root->canvasRect().center().y);
    for (size_t i = 0; i < _dotLineLeaves.size(); ++i) {
        // Leaf i belongs to row i - 1, after the clear entry. A leaf without a matching row has no
        // target and is left where it is.
        const tw::UIRect* target = i == 0 ? _closeBtn
                                          : (i - 1 < _slotButtons.size() ? RectOf(_slotButtons[i - 1]) : nullptr);
        tw::UIRect* leaf = RectOf(_dotLineLeaves[i]);
        if (!target || !leaf) continue;
        const float y = target->canvasRect().center().y;
        SetCanvasY(leaf, y);
        track(CanvasY(leaf));
    }
    if (root && _dotLineRoot) SetCanvasY(RectOf(_dotLineRoot), root->canvasRect().center().y);
    if (tw::UIRect* cross = RectOf(_dotLineCross); cross && lowest <= highest) {
        // The vertical line spans all tracked heights, the root slot included. With the root at
        // 500 and leaves at 700, 600 and 400, it is centred on 550 and 300 high, or 150 in its own
        // units at scale 2. This needs its pivot at mid-height.
        SetCanvasY(cross, (lowest + highest) * 0.5f);
        const float scale = cross->frame().scale.y != 0.f ? cross->frame().scale.y : 1.f;
        cross->SetSizeDelta({cross->sizeDelta().x, (highest - lowest) / scale});
    }
}

void DeployTeamSelector::OnSlotButtonPressed(ProgressTeam* team) {
    // A team without energy is listed but cannot be chosen: the tap does nothing and the selector
    // stays open.
    if (!team || team->energy() <= 0) return;
    if (_deployWindow) _deployWindow->OnTeamSelected(team);
    Hide();
    PlayCommanderSelect(team);
}

void DeployTeamSelector::OnClearBtnPressed() {
    if (_deployWindow) _deployWindow->OnTeamClear();
    Hide();
    PlayCommon();
}

// Reuses a row from the pool or else copies the sample, and returns it active. The result is null
// when there is neither a pooled row nor a sample, and SetVisible then stops filling the list.
DeploySlotButton* DeployTeamSelector::GetSlotButton() {
    DeploySlotButton* entry = nullptr;
    if (_simplePool) {
        for (tw::Transform* child : _simplePool->transform().children()) {
            entry = child->gameObject().GetComponent<DeploySlotButton>();
            // The sample may sit in the pool too; handing it out as a row would use up the
            // template for later copies.
            if (entry && entry != _teamButtonSample) break;
            entry = nullptr;
        }
    }
    if (!entry && _teamButtonSample) {
        tw::GameObject* copy = tw::Instantiate(_teamButtonSample->gameObject(),
                                               _simplePool ? &_simplePool->transform() : nullptr);
        entry = copy ? copy->GetComponent<DeploySlotButton>() : nullptr;
    }
    if (entry) entry->gameObject().SetActive(true);
    return entry;
}

// Without a pool the row is only deactivated and keeps its parent.
void DeployTeamSelector::PoolSlotButton(DeploySlotButton* slotButton) {
    if (!slotButton) return;
    slotButton->gameObject().SetActive(false);
    if (_simplePool) slotButton->transform().SetParent(&_simplePool->transform(), false);
}

// --- DeployIslandInfo ---------------------------------------------------------------------

void DeployIslandInfo::Serialize(tw::Archive& ar) {
    ar.Field("_islandNameTxt", _islandNameTxt);
    ar.Field("_attackerHolder", _attackerHolder);
    ar.Field("_attackerSample", _attackerSample);
}

void DeployIslandInfo::Setup() {
    GameManager* gm = GameManager::Ins();
    const std::string id = gm && gm->islandMeta() ? gm->islandMeta()->IslandId() : std::string();
    const GameConfig* config = Shortcut::Config();
    const IslandOutsideConfig* island =
        config && config->IslandsOutside() ? config->IslandsOutside()->GetIsland(id) : nullptr;
    // An island missing from the configuration shows its raw id as the name and, with a count of
    // 0, no attackers.
    if (_islandNameTxt) _islandNameTxt->SetText(island ? island->Name() : id);
    _attackers.clear();
    if (!_attackerHolder || !_attackerSample) return;
    const int count = island ? static_cast<int>(island->Attackers().size()) : 0;
    _attackers = Orvel::Util::UIUtil::SpawnSample<tw::Image>(_attackerHolder->transform(),
                                                             _attackerSample->transform(), count);
    const ProgressData* data = Progress::data();
    for (int i = 0; i < count; ++i) {
        const AttackerID attacker = island->Attackers()[static_cast<size_t>(i)];
        // Attackers the player has not met show the unknown picture, and without progress data
        // that is all of them.
        const bool met = data && data->map().IsEncounteredThisAttacker(attacker);
        SpriteHelper::Apply(_attackers[static_cast<size_t>(i)],
                            met ? SpriteHelper::GetAttacker(attacker) : SpriteHelper::AttackerUnknown());
    }
}

void DeployIslandInfo::SetVisible(bool visible) {
    SetActive(&gameObject(), visible);
}

std::string DeployIslandInfo::islandName() const {
    return _islandNameTxt ? _islandNameTxt->text() : std::string();
}

// --- DeployWindow -------------------------------------------------------------------------

void DeployWindow::Serialize(tw::Archive& ar) {
    Window::Serialize(ar);
    ar.Field("_islandInfo", _islandInfo);
    ar.Field("_slotButtons", _slotButtons);
    ar.Field("_teamSelector", _teamSelector);
    ar.Field("_emptySpr", _emptySpr);
    ar.Field("_deployBtn", _deployBtn);
    ar.Field("_exitBtn", _exitBtn);
    ar.Field("_teamSelectorCloseBtn", _teamSelectorCloseBtn);
}

void DeployWindow::OnSetup() {
    Window::OnSetup();
    if (_islandInfo) _islandInfo->Setup();
    // A wrong number of slots is only logged. The code below goes by the list's real size, so
    // setup continues with the slots there are.
    if (static_cast<int>(_slotButtons.size()) != Constant::defenseTeamSlotInBattle)
        tw::LogError("Setup fail!");
    for (DeploySlotButton* slot : _slotButtons) {
        if (!slot) continue;
        slot->Setup();
        slot->ClearTeamAndSetSprite(_emptySpr);
        if (tw::Button* b = slot->button()) {
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([this, slot] { OnSlotButtonClicked(slot); });
        }
    }
    auto wire = [](tw::GameObject* object, std::function<void()> fn) {
        if (tw::Button* b = object ? object->GetComponent<tw::Button>() : nullptr) {
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener(std::move(fn));
        }
    };
    wire(_deployBtn, [this] { DeployBtnPressed(); });
    wire(_exitBtn, [this] { ExitBtnPressed(); });
    wire(_teamSelectorCloseBtn, [this] { TeamSelectorCloseBtnPressed(); });
    if (_teamSelector) _teamSelector->Setup(this);

    ProgressData* data = Progress::data();
    if (!data) return;
    Formation& formation = data->formation();
    const std::vector<int> recent = formation.recentPlayTeams();
    size_t next = 0;
    // Fills the slots from the end of the recent list. For recent teams 4, 7, 9 the first slot
    // gets 9, the second 7 and the third 4, if all have energy.
    for (auto it = recent.rbegin(); it != recent.rend() && next < _slotButtons.size(); ++it) {
        ProgressTeam* team = formation.GetTeam(*it);
        // Checked before next advances, so a vanished or exhausted team leaves no gap: if 7 has no
        // energy, the second slot gets 4.
        if (!team || team->energy() <= 0) continue;
        // OnTeamSelected works on the current slot and clears it afterwards, so it is set anew for
        // each team.
        _currentSlotBtn = _slotButtons[next++];
        OnTeamSelected(team);
    }
    _currentSlotBtn = nullptr;
}

void DeployWindow::OnShow() {
    Window::OnShow();
    if (TutorialWindow* tutorial = Shortcut::Tutorial())
        tutorial->CheckAndShow(TutorialID::DeployTapDeploy,
                               _deployBtn ? &_deployBtn->transform() : nullptr);
}

void DeployWindow::OnSlotButtonClicked(DeploySlotButton* slot) {
    // Has to be set before the selector opens, because SetVisible reads it back through
    // GetCurrentSlotInfo to know where the lines start.
    _currentSlotBtn = slot;
    if (_teamSelector) _teamSelector->Show();
    if (slot && slot->hasTeam())
        PlayCommanderSelect(slot->team());
    else
        PlayCommon();
}

std::pair<DeploySlotButton*, std::vector<ProgressTeam*>> DeployWindow::GetCurrentSlotInfo() const {
    return {_currentSlotBtn, SlotTeams()};
}

// Teams come in slot order with empty slots left out, so a position in the result is not a slot
// number: with only slots 0 and 2 filled, the team of slot 2 is at index 1.
std::vector<ProgressTeam*> DeployWindow::SlotTeams() const {
    std::vector<ProgressTeam*> teams;
    for (DeploySlotButton* slot : _slotButtons)
        if (slot && slot->hasTeam()) teams.push_back(slot->team());
    return teams;
}

// Shared by the selector and the prefill in OnSetup. Clearing the current slot ends the choice, so
// a further call without a new slot changes nothing.
void DeployWindow::OnTeamSelected(ProgressTeam* team) {
    if (_currentSlotBtn && team) _currentSlotBtn->SetProgressTeam(team);
    _currentSlotBtn = nullptr;
}

void DeployWindow::OnTeamClear() {
    if (_currentSlotBtn) _currentSlotBtn->ClearTeamAndSetSprite(_emptySpr);
}

void DeployWindow::TeamSelectorCloseBtnPressed() {
    // Closing this way forgets the slot without touching its team.
    _currentSlotBtn = nullptr;
    if (_teamSelector) _teamSelector->Hide();
    PlayCommon();
}

// The deploy and exit buttons and the island info give way to the selector's close button while
// the selector is open, so a battle cannot be started from these buttons halfway through a choice.
void DeployWindow::OnTeamSelectorOnOff(bool isOn) {
    SetActive(_deployBtn, !isOn);
    SetActive(_exitBtn, !isOn);
    if (_islandInfo) _islandInfo->SetVisible(!isOn);
    SetActive(_teamSelectorCloseBtn, isOn);
}

void DeployWindow::DeployBtnPressed() {
    std::vector<ProgressTeam*> teams = SlotTeams();
    // With no team placed the battle does not start, but the press still plays its sound and
    // counts for the tutorial.
    if (teams.empty()) {
        tw::Log("Require at least 1 team!");
    } else if (GameManager* gm = GameManager::Ins()) {
        gm->UserDeployDone(teams);
    }
    if (const UISoundConfig* ui = UISounds()) Play(ui->DeployBtn());
    // Even with no team: the step teaches where the button is.
    if (TutorialWindow* tutorial = Shortcut::Tutorial())
        tutorial->NotifyDone(TutorialID::DeployTapDeploy);
}

void DeployWindow::ExitBtnPressed() {
    if (GameManager* gm = GameManager::Ins()) gm->LoadHomeFromBattle(true).Forget();
}

TW_COMPONENT(DeploySlotButton)
TW_COMPONENT(DeployTeamSelector)
TW_COMPONENT(DeployIslandInfo)
TW_COMPONENT(DeployWindow)
