/*
 * Tracks which defence team holds a square of the island and fades the square's tint to match.
 * RegisterTeam makes the area Targeted, OnCommanderReached makes it Holded and DeregisterTeam
 * returns it to Free. SetVisible shows or hides areas that are not Targeted. Fades run through
 * FadeTo, which records where the tween is heading so that SetVisible can recognise a repeated
 * request. PreprareBattle resets all of this and gives the area its own material.
 */
#include "battle/GatherArea.h"

#include "battle/Island.h"
#include "battle/sides/DefenseTeam.h"
#include "config/GameConfig.h"
#include "config/PresentationConfig.h"
#include "engine/base/Log.h"
#include "engine/core/Archive.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "flow/BattleTrace.h"
#include "flow/GameManager.h"

#include <array>
#include <cmath>

namespace {

constexpr glm::vec3 kHalfSize{2.5f, 0.f, 2.5f};
// Both areas use the same four offsets, so the neighbour test gives the same answer from either
// side.
constexpr std::array<glm::vec3, 4> kCornerOffsets{
    glm::vec3(2.5f, 0.f, 2.5f), glm::vec3(-2.5f, 0.f, -2.5f), glm::vec3(-2.5f, 0.f, 2.5f),
    glm::vec3(2.5f, 0.f, -2.5f)};
// Negative alpha marks "no settle colour"; real targets have alpha 0 or more, so Near cannot
// confuse the two.
constexpr tw::Color kNoSettle{0.f, 0.f, 0.f, -1.f};

bool Near(tw::Color a, tw::Color b) {
    constexpr float eps = 1e-4f;
    return std::abs(a.r - b.r) < eps && std::abs(a.g - b.g) < eps && std::abs(a.b - b.b) < eps &&
           std::abs(a.a - b.a) < eps;
}

// The configured area material, or a plain transparent one when the configuration or its
// file is missing: an island must stay playable without its looks.
std::shared_ptr<tw::Material> GatherAreaMaterial() {
    // Shared by all areas, so a missing material is reported once rather than for each square.
    static bool warned = false;
    const GameManager* gm = GameManager::Ins();
    const GameConfig* config = gm ? gm->Config() : nullptr;
    const MaterialsConfig* materials = config ? config->Materials() : nullptr;
    std::shared_ptr<tw::Material> loaded;
    if (materials && !materials->GatherArea().empty() &&
        tw::Assets::Exists(materials->GatherArea()))
        loaded = tw::Material::Load(materials->GatherArea());
    if (loaded) return loaded;
    if (!warned) {
        warned = true;
        tw::LogWarning("GatherArea material \"{0}\" not found: areas are drawn plain",
                       materials ? materials->GatherArea().path : std::string());
    }
    auto plain = std::make_shared<tw::Material>(tw::Color::White(), false);
    plain->SetTransparent(true);
    return plain;
}

}  // namespace

void GatherArea::Serialize(tw::Archive& ar) {
    ar.Field("_arrow", _arrow);
    ar.Field("_renderer", _renderer);
    ar.Field("_tweenDuration", _tweenDuration);
}

void GatherArea::PreprareBattle(Island* island) {
    _island = island;
    StopFade();
    // position() is the corner with the smallest x and z, hence the half-size shift to the middle.
    _center = position() + kHalfSize;
    _material = GatherAreaMaterial()->Clone();
    _color = tw::Color::White();
    if (_renderer) _renderer->SetSharedMaterial(_material);
    _registedTeam = nullptr;
    GetAllNeighbours();
    // ChangeState refuses a change to the current state, so an area left Free by an earlier battle
    // needs this out-of-range value first.
    _state = static_cast<State>(-1);
    ChangeState(State::Free);
}

void GatherArea::GetAllNeighbours() {
    _neighbours.clear();
    if (!_island) return;
    glm::vec3 myCenter = position() + kHalfSize;
    for (GatherArea* other : _island->GatherAreas()) {
        if (!other || other == this) continue;
        // The other area may not be prepared yet: take its centre from where it stands.
        glm::vec3 otherCenter = other->position() + kHalfSize;
        // Heights 3 apart still pass here, but the corner distance below also counts height: with
        // a sideways gap of 1 it is about 3.16 and passes, with a gap of 2 it is about 3.61 and
        // fails.
        if (std::abs(myCenter.y - otherCenter.y) >= kNeighbourHeight) continue;
        bool close = false;
        for (const glm::vec3& a : kCornerOffsets) {
            for (const glm::vec3& b : kCornerOffsets) {
                // On level ground a straight gap of 3 between edges makes neighbours and a gap of
                // 4 does not; touching areas share corners at distance 0.
                if (glm::distance(myCenter + a, otherCenter + b) < kNeighbourDistance) {
                    close = true;
                    break;
                }
            }
            if (close) break;
        }
        if (close) _neighbours.push_back(other);
    }
}

void GatherArea::RegisterTeam(DefenseTeam* newTeam, GatherArea* teamNewPreviousArea) {
    // The holder moves away first (and normally deregisters on the way).
    if (_registedTeam && _registedTeam != newTeam)
        _registedTeam->OnLostAreaByOtherTeam(newTeam, teamNewPreviousArea);
    // Assigned after the old holder has been told, so a DeregisterTeam call made on the way still
    // finds that holder registered and cannot wipe the new one.
    _registedTeam = newTeam;
    // Retargeting an area that is already Targeted is legal, whereas ChangeState would log it as
    // an error.
    if (_state != State::Targeted) ChangeState(State::Targeted);
    UseOwnMaterial();
    gameObject().SetActive(true);
    _color = (newTeam ? newTeam->commanderColor() : tw::Color::White()).WithAlpha(0.6f);
    // No settle alpha and no switch-off: the team tint stays at 0.6 until the commander arrives or
    // the team leaves.
    FadeTo(_color, -1.f, false);
}

void GatherArea::DeregisterTeam(DefenseTeam* team) {
    ChangeState(State::Free);
    if (team == _registedTeam) _registedTeam = nullptr;
    UseOwnMaterial();
    _color = tw::Color::White().WithAlpha(0.25f);
    _material->SetColor(_color);
}

void GatherArea::OnCommanderReached() {
    if (_state != State::Holded) ChangeState(State::Holded);
    UseOwnMaterial();
    // Only alpha is cleared. The team's colour stays in _color, so a later SetVisible(true) shows
    // the held area in that colour.
    _color.a = 0.f;
    FadeTo(_color, -1.f, true);
}

void GatherArea::SetVisible(bool isVisible) {
    UseOwnMaterial();
    if (_state == State::Targeted) {
        // A team is on its way here: the area keeps its team colour and stays tappable.
        gameObject().SetActive(true);
        return;
    }
    bool holded = _state == State::Holded;
    // A show overshoots and then settles: a held area goes to 1 and rests at 0.9, a free one goes
    // to 0.4 and rests at 0.25.
    tw::Color target = _color.WithAlpha(isVisible ? (holded ? 1.f : 0.4f) : 0.f);
    tw::Color settle = isVisible ? _color.WithAlpha(holded ? 0.9f : 0.25f) : kNoSettle;

    // Target refreshes ask every 0.1 s; restarting a 0.25 s fade each time would never let
    // a hide finish, and hidden areas would stay on and catch taps.
    bool active = gameObject().activeSelf();
    if (isVisible) {
        // A show in progress matches in either leg: heading for the peak with the settle colour
        // pending, or already heading for the settle colour with none pending.
        bool showRunning = _fading && !_fadeSwitchOff &&
                           ((Near(_fadeTarget, target) && Near(_fadeSettle, settle)) ||
                            (Near(_fadeTarget, settle) && Near(_fadeSettle, kNoSettle)));
        if (showRunning || (!_fading && active && Near(shownColor(), settle))) return;
    } else {
        bool hideRunning = _fading && _fadeSwitchOff && Near(_fadeTarget, target);
        if (hideRunning || (!_fading && !active && Near(shownColor(), target))) return;
    }

    // A hide also begins switched on; the end of its fade switches the object off.
    gameObject().SetActive(true);
    _color = target;
    FadeTo(target, settle.a, !isVisible);
}

void GatherArea::ChangeState(State newState) {
    if (newState == _state) {
        tw::LogError("Area {0} change state to {1} fail!", gameObject().name(), newState);
        return;
    }
    _state = newState;
    if (BattleTrace::On())
        BattleTrace::Emit("area_state",
                          {{"area", gameObject().name()}, {"state", tw::EnumName(newState)}});
}

void GatherArea::ClearBattle() {
    StopFade();
}

void GatherArea::OnDestroy() {
    StopFade();
}

glm::vec3 GatherArea::position() const {
    return transform().position();
}

// Before a material exists there is nothing on screen to read, so the intended colour stands in.
tw::Color GatherArea::shownColor() const {
    return _material ? _material->color() : _color;
}

// The tween's callbacks capture this area, so ClearBattle and OnDestroy come here to end it before
// the area goes away.
void GatherArea::StopFade() {
    _visualTween.Kill();
    _fading = false;
    _fadeSettle = kNoSettle;
    _fadeSwitchOff = false;
}

// Covers calls that arrive before PreprareBattle; callers may use _material without a null check
// afterwards.
void GatherArea::UseOwnMaterial() {
    if (_material) return;
    _material = GatherAreaMaterial()->Clone();
    if (_renderer) _renderer->SetSharedMaterial(_material);
}

// Runs one or two legs of _tweenDuration each: a held show at the default 0.25 s takes 0.25 s to
// alpha 1 and another 0.25 s to 0.9. The fields are set after StopFade because it clears them.
void GatherArea::FadeTo(tw::Color target, float settleAlpha, bool switchOffAtEnd) {
    StopFade();
    _fading = true;
    _fadeTarget = target;
    _fadeSettle = settleAlpha >= 0.f ? target.WithAlpha(settleAlpha) : kNoSettle;
    _fadeSwitchOff = switchOffAtEnd;

    auto finish = [this] {
        _fading = false;
        _fadeSettle = kNoSettle;
        if (_fadeSwitchOff) gameObject().SetActive(false);
        _fadeSwitchOff = false;
    };
    auto fade = [this](tw::Color to) {
        // The raw pointer stays valid during a fade because PreprareBattle stops the fade before
        // replacing _material.
        tw::Material* material = _material.get();
        return tw::Tweens::To<tw::Color>([material] { return material->color(); },
                                         [material](tw::Color c) { material->SetColor(c); }, to,
                                         _tweenDuration)
            .SetEase(tw::Ease::Linear)
            .SetUpdate(true)
            .SetTarget(this);
    };
    _visualTween = fade(target).OnComplete([this, fade, finish] {
        if (Near(_fadeSettle, kNoSettle)) {
            finish();
            return;
        }
        // Moving the settle colour into the target is what lets SetVisible recognise the second
        // leg. Keeping the new tween in _visualTween lets StopFade end this leg too.
        _fadeTarget = _fadeSettle;
        _fadeSettle = kNoSettle;
        _visualTween = fade(_fadeTarget).OnComplete(finish);
    });
}

TW_COMPONENT(GatherArea)
