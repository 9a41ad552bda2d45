/*
 * Works out from the saved progress which islands of a campaign are passed, reached or out of
 * reach, and makes the buttons and connecting lines match. The campaign's PrepareHome builds a
 * list of states parallel to its islands, gives each button its state, then hands the whole list
 * to the line drawer, which stretches images between button centres. Setup must have run before a
 * press can do anything, because a click travels from the button through its campaign pointer to
 * the campaign, and from there to the map window.
 */
#include "ui/screens/MapCampaign.h"

#include "ui/framework/UIUtil.h"
#include "ui/screens/MapWindow.h"

#include "battle/IslandMetadata.h"
#include "config/GameConfig.h"
#include "config/IslandsOutsideConfig.h"
#include "flow/Shortcut.h"
#include "presentation/SpriteHelper.h"
#include "progress/MapProgress.h"
#include "progress/Progress.h"
#include "progress/ProgressData.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/UIRect.h"

#include <fmt/format.h>

#include <cmath>

namespace {

// A missing config, island table or island entry comes back as null, so callers need a single
// check and supply their own fallback.
const IslandOutsideConfig* OutsideConfig(const std::string& islandID) {
    const GameConfig* config = Shortcut::Config();
    const IslandsOutsideConfig* outside = config ? config->IslandsOutside() : nullptr;
    return outside ? outside->GetIsland(islandID) : nullptr;
}

const MapProgress* Map() {
    ProgressData* data = Progress::data();
    return data ? &data->map() : nullptr;
}

// Accepts null, and calls the object only when its own active flag really changes.
void SetActive(tw::GameObject* object, bool on) {
    if (object && object->activeSelf() != on) object->SetActive(on);
}

}  // namespace

// --- MapLineImage -------------------------------------------------------------------------

void MapLineImage::Serialize(tw::Archive& ar) {
    ar.Field("angleDegrees", _angleDegrees);
    tw::Image::Serialize(ar);
}

// Builds the upright image first, then turns every vertex about the frame's origin while copying
// it into the shared draw list. An empty mesh returns before Begin, so it adds nothing to the
// list.
void MapLineImage::BuildMesh(tw::UIDrawList& list, float alpha) {
    tw::UIRect* r = rectTransform();
    if (!r) return;
    tw::UIMesh own;
    BuildMeshForRect(r->canvasRect(), own, alpha);
    if (own.empty()) return;
    const tw::UIFrame f = r->frame();
    const float a = glm::radians(_angleDegrees);
    const float c = std::cos(a), s = std::sin(a);
    const tw::Sprite* spr = sprite();
    tw::UIMesh& out = list.Begin(spr ? spr->texture : nullptr);
    // The list may already hold vertices of other images, so this image's indices are shifted past
    // them: with 8 vertices present, its own index 2 becomes 10.
    const auto base = static_cast<uint32_t>(out.vertices.size());
    for (tw::UIVertex v : own.vertices) {
        const glm::vec2 d = v.position - f.origin;
        // Standard 2D rotation of the offset from the origin: at 90 degrees an offset of (10, 0)
        // becomes (0, 10).
        v.position = f.origin + glm::vec2(d.x * c - d.y * s, d.x * s + d.y * c);
        out.vertices.push_back(v);
    }
    for (uint32_t i : own.indices) out.indices.push_back(base + i);
}

// --- IslandButton -------------------------------------------------------------------------

void IslandButton::Serialize(tw::Archive& ar) {
    ar.Field("islandMetadata", islandMetadata);
    ar.Field("button", button);
    ar.Field("_nameTxt", _nameTxt);
    ar.Field("_islandImg", _islandImg);
    ar.Field("_enemySample", _enemySample);
    ar.Field("_enemyHolder", _enemyHolder);
    ar.Field("_reward", _reward);
    ar.Field("_gem", _gem);
    ar.Field("_gemTxt", _gemTxt);
    ar.Field("_commander", _commander);
    ar.Field("_commanderImg", _commanderImg);
    ar.Field("_item", _item);
    ar.Field("_itemImg", _itemImg);
}

void IslandButton::Setup(MapCampaign* mapCampaign) {
    _mapCampaign = mapCampaign;
}

// Without metadata the id is an empty string.
std::string IslandButton::IslandId() const {
    return islandMetadata ? islandMetadata->IslandId() : std::string();
}

// Falls back to (0, 0) when the button has no rect. Lines, arrows and the choice of the furthest
// island all measure from this point.
glm::vec2 IslandButton::CanvasCenter() const {
    const tw::UIRect* r = gameObject().GetComponent<tw::UIRect>();
    return r ? r->canvasRect().center() : glm::vec2(0.f);
}

int IslandButton::attackerIconCount() const {
    if (!_enemyHolder || !_enemyHolder->activeSelf()) return 0;
    int n = 0;
    for (tw::Image* icon : _enemyIcons)
        if (icon && icon->gameObject().activeSelf()) ++n;
    return n;
}

void IslandButton::SetImagesMaterial(const std::vector<tw::Image*>& images, bool grayscale) {
    for (tw::Image* image : images)
        if (image) image->SetGrayscale(grayscale);
}

// Can be run again on the same button: icons are spawned anew, the reward parts are hidden before
// one is chosen, greyness is set both ways and the click handler is replaced. Nothing therefore
// lingers from the previous state.
void IslandButton::PrepareHome(IslandUIState state) {
    _state = state;
    const IslandOutsideConfig* config = OutsideConfig(IslandId());
    const MapProgress* map = Map();

    if (_nameTxt) {
        // An island without a config entry shows its raw id as its name.
        _nameTxt->SetText(config ? config->Name() : IslandId());
        _nameTxt->SetAlpha(state == IslandUIState::NotReached ? 0.5f : 1.f);
    }

    _enemyIcons.clear();
    if (state == IslandUIState::NotReached) {
        SetActive(_enemyHolder, false);
    } else if (_enemyHolder && _enemySample) {
        SetActive(_enemyHolder, true);
        // With no config the count is 0, so the loop below never dereferences it. The loop indexes
        // the icons by this count, so the spawn must return at least that many entries.
        const int count = config ? static_cast<int>(config->Attackers().size()) : 0;
        _enemyIcons = Orvel::Util::UIUtil::SpawnSample<tw::Image>(_enemyHolder->transform(),
                                                                  _enemySample->transform(), count);
        for (int i = 0; i < count; ++i) {
            const AttackerID id = config->Attackers()[static_cast<size_t>(i)];
            // Attackers the player has not met yet show the unknown icon. If there is no progress
            // data, that applies to all of them.
            const bool met = map && map->IsEncounteredThisAttacker(id);
            SpriteHelper::Apply(_enemyIcons[static_cast<size_t>(i)],
                                met ? SpriteHelper::GetAttacker(id) : SpriteHelper::AttackerUnknown());
        }
    }

    SetActive(_gem, false);
    SetActive(_commander, false);
    SetActive(_item, false);
    // A missing config counts as no reward, which hides the reward holder and keeps the cases that
    // read the config from running without one.
    const IslandRewardID reward = config ? config->Reward().Type() : IslandRewardID::None;
    SetActive(_reward, reward != IslandRewardID::None);
    switch (reward) {
        case IslandRewardID::None:
            break;
        case IslandRewardID::Gem:
            SetActive(_gem, true);
            if (_gemTxt) _gemTxt->SetText(fmt::format("{0}", config->Reward().GemQuantity()));
            break;
        case IslandRewardID::Item:
            SetActive(_item, true);
            SpriteHelper::Apply(_itemImg, SpriteHelper::GetItemIcon(config->Reward().ItemID(), 1));
            break;
        case IslandRewardID::Commander:
            SetActive(_commander, true);
            SpriteHelper::Apply(_commanderImg,
                                SpriteHelper::GetCommanderFlagNano(config->Reward().CommanderID()));
            break;
    }

    // A won island's raiders and reward are spent: they go grey; an island out of reach
    // shows its picture grey.
    const bool passed = state == IslandUIState::Passed;
    // Attacker icons and reward images are gathered in one list, so both turn grey together on a
    // passed island and regain colour together otherwise.
    std::vector<tw::Image*> badges = _enemyIcons;
    if (_reward) {
        std::vector<tw::Image*> rewardImages;
        _reward->GetComponentsInChildren<tw::Image>(rewardImages, true);
        badges.insert(badges.end(), rewardImages.begin(), rewardImages.end());
    }
    SetImagesMaterial(badges, passed);
    if (_islandImg) {
        _islandImg->SetGrayscale(state == IslandUIState::NotReached);
        SpriteHelper::Apply(_islandImg, SpriteHelper::GetIsland(IslandId(), !passed));
    }

    if (button) {
        // Home preparation repeats, and without this each pass would add another handler, making
        // one click report several presses.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this] {
            // The state is read at the moment of the click, not when the handler is attached.
            // Passed islands stay clickable; only those out of reach ignore the press.
            if (_state != IslandUIState::NotReached && _mapCampaign)
                _mapCampaign->OnIslandButtonPressed(islandMetadata);
        });
    }
}

// --- MapCampaignLineDrawer ----------------------------------------------------------------

void MapCampaignLineDrawer::Serialize(tw::Archive& ar) {
    ar.Field("_lineHolder", _lineHolder);
    ar.Field("_arrowHoler", _arrowHoler);
    ar.Field("_lineSample", _lineSample);
    ar.Field("_arrowSample", _arrowSample);
}

// Turns the image into a segment from a to b: centred on the midpoint, as wide as the distance and
// rotated to the direction. For local points (0, 0) and (30, 40) the centre is (15, 20), the width
// 50 and the angle about 53.1 degrees.
void MapCampaignLineDrawer::Place(MapLineImage* image, glm::vec2 a, glm::vec2 b) {
    if (!image) return;
    tw::UIRect* r = image->rectTransform();
    tw::UIRect* holder = r ? r->parentRect() : nullptr;
    if (!r || !holder) return;
    const tw::UIFrame hf = holder->frame();
    // Both points are converted before measuring, so the length is in the holder's units even when
    // the canvas scale differs.
    const glm::vec2 la = hf.ToLocal(a), lb = hf.ToLocal(b);
    // Anchored at the holder's pivot, so the anchored position is the holder-local point.
    r->SetAnchors(holder->pivot(), holder->pivot());
    // With the pivot in the middle, the anchored position is the segment's midpoint.
    r->SetPivot({0.5f, 0.5f});
    r->SetAnchoredPosition((la + lb) * 0.5f);
    const glm::vec2 d = lb - la;
    // Both anchors coincide, so the size delta is the actual size. Only the width changes; the
    // height keeps the thickness the image already had.
    r->SetSizeDelta({glm::length(d), r->sizeDelta().y});
    image->SetAngleDegrees(glm::degrees(std::atan2(d.y, d.x)));
}

// Spawns one line per edge, so a line and its edge share an index. Arrows are fewer: edges that
// lead from a passed island to a reached one are collected first, and arrows are spawned once
// their number is known.
void MapCampaignLineDrawer::Draw(const std::vector<IslandButton*>& islands,
                                 const std::vector<IslandUIState>& states,
                                 const std::vector<ConnectIsland>& connectIslands) {
    // Prefers the state in the given list and falls back to the button's own state for an island
    // that is not in it.
    auto stateOf = [&](const IslandButton* b) {
        for (size_t i = 0; i < islands.size() && i < states.size(); ++i)
            if (islands[i] == b) return states[i];
        return b ? b->state() : IslandUIState::NotReached;
    };
    _lines.clear();
    _arrows.clear();
    _arrowLines.clear();
    if (_lineHolder && _lineSample)
        _lines = Orvel::Util::UIUtil::SpawnSample<MapLineImage>(
            _lineHolder->transform(), _lineSample->transform(),
            static_cast<int>(connectIslands.size()));
    for (size_t k = 0; k < connectIslands.size(); ++k) {
        const ConnectIsland& edge = connectIslands[k];
        if (!edge.first || !edge.second) continue;
        const IslandUIState sa = stateOf(edge.first), sb = stateOf(edge.second);
        if (k < _lines.size() && _lines[k]) {
            Place(_lines[k], edge.first->CanvasCenter(), edge.second->CanvasCenter());
            // A line is fully opaque only when both of its islands are passed; otherwise it is
            // drawn at a third of that.
            _lines[k]->SetAlpha(sa == IslandUIState::Passed && sb == IslandUIState::Passed ? 1.f
                                                                                          : 0.33f);
        }
        // Edges are stored without a meaningful direction, so both orders are tested and the arrow
        // is recorded starting at the passed island.
        if (sa == IslandUIState::Passed && sb == IslandUIState::Reached)
            _arrowLines.push_back({edge.first, edge.second});
        else if (sb == IslandUIState::Passed && sa == IslandUIState::Reached)
            _arrowLines.push_back({edge.second, edge.first});
    }
    // Checked only here, so the arrow pairs are filled in even when there is nothing to draw them
    // with.
    if (!_arrowHoler || !_arrowSample) return;
    _arrows = Orvel::Util::UIUtil::SpawnSample<MapLineImage>(
        _arrowHoler->transform(), _arrowSample->transform(), static_cast<int>(_arrowLines.size()));
    for (size_t k = 0; k < _arrowLines.size() && k < _arrows.size(); ++k) {
        const glm::vec2 s = _arrowLines[k].start->CanvasCenter();
        // An arrow covers just the first half of its edge: between x = 0 and x = 100 it runs from
        // 0 to 50.
        const glm::vec2 m = (s + _arrowLines[k].end->CanvasCenter()) * 0.5f;
        Place(_arrows[k], s, m);
    }
}

// --- MapCampaign --------------------------------------------------------------------------

void MapCampaign::Serialize(tw::Archive& ar) {
    ar.Field("_lineDrawer", _lineDrawer);
    ar.Field("_islands", _islands);
    ar.Field("_start", _start);
    ar.Field("_end", _end);
    ar.Field("_connectIslands", _connectIslands);
}

// Gives each button its way back to this campaign, and keeps the index that is used for progress
// lookups and reported with presses.
void MapCampaign::Setup(MapWindow* mapWindow, int iCampaign) {
    _mapWindow = mapWindow;
    _iCampaign = iCampaign;
    for (IslandButton* island : _islands)
        if (island) island->Setup(this);
}

// States are settled in order: passed islands from the progress, then their neighbours, then the
// start. Reached does not spread further, so in a chain A-B-C with only A passed, B becomes
// reached and C stays out of reach.
bool MapCampaign::PrepareHome(bool isUnlocked) {
    const MapProgress* map = Map();
    std::vector<IslandUIState> states(_islands.size(), IslandUIState::NotReached);
    auto indexOf = [&](const IslandButton* b) -> int {
        for (size_t i = 0; i < _islands.size(); ++i)
            if (_islands[i] == b) return static_cast<int>(i);
        return -1;
    };
    for (size_t i = 0; i < _islands.size(); ++i)
        if (_islands[i] && map && map->IsIslandPassed(_iCampaign, _islands[i]->IslandId()))
            states[i] = IslandUIState::Passed;
    // Passed states are final before this loop and it changes only islands out of reach, so the
    // order of the edges does not affect the result.
    for (const ConnectIsland& edge : _connectIslands) {
        const int a = indexOf(edge.first), b = indexOf(edge.second);
        // An edge with an end outside the island list has no state to update.
        if (a < 0 || b < 0) continue;
        auto& sa = states[static_cast<size_t>(a)];
        auto& sb = states[static_cast<size_t>(b)];
        if (sa == IslandUIState::Passed && sb == IslandUIState::NotReached) sb = IslandUIState::Reached;
        if (sb == IslandUIState::Passed && sa == IslandUIState::NotReached) sa = IslandUIState::Reached;
    }
    // The start has no passed neighbour at first, so unlocking the campaign is what opens it. A
    // start that is already passed keeps that state.
    if (const int s = indexOf(_start); s >= 0 && isUnlocked &&
                                        states[static_cast<size_t>(s)] == IslandUIState::NotReached)
        states[static_cast<size_t>(s)] = IslandUIState::Reached;

    // Begins with the start island and moves to whichever reached island lies furthest right.
    // Passed islands are not candidates: with the start at x = 100 and reached islands at 250 and
    // 300, the one at 300 is chosen.
    _furthestReachedIsland = _start;
    for (size_t i = 0; i < _islands.size(); ++i) {
        IslandButton* island = _islands[i];
        if (!island) continue;
        island->PrepareHome(states[i]);
        if (states[i] == IslandUIState::Reached &&
            (!_furthestReachedIsland ||
             island->CanvasCenter().x > _furthestReachedIsland->CanvasCenter().x))
            _furthestReachedIsland = island;
    }
    if (_lineDrawer) _lineDrawer->Draw(_islands, states, _connectIslands);
    // Reads the state the loop above gave the end island, so this must follow it. A campaign with
    // no end island reports false.
    return _end && _end->state() == IslandUIState::Passed;
}

// Returns the island found by the last PrepareHome whether the campaign is being shown or hidden;
// the caller decides whether to use it.
IslandButton* MapCampaign::SetVisible(bool visible) {
    SetActive(&gameObject(), visible);
    return _furthestReachedIsland;
}

void MapCampaign::OnIslandButtonPressed(IslandMetadata* islandMetadata) {
    if (_mapWindow) _mapWindow->OnIslandButtonPressed(_iCampaign, islandMetadata);
}

// Gives an empty string when there is no second island or its slot is null.
std::string MapCampaign::SecondIslandID() const {
    return _islands.size() > 1 && _islands[1] ? _islands[1]->IslandId() : std::string();
}

TW_COMPONENT(MapLineImage)
TW_COMPONENT(IslandButton)
TW_COMPONENT(MapCampaignLineDrawer)
TW_COMPONENT(MapCampaign)
