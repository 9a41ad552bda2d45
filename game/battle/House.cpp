/*
 * Carries one house through a battle: its health, its burning, its highlight and the recovery of a
 * team that retreats into it. PrepareBattle has to run first, because it sets the island pointer,
 * door volume, body materials and base scale that the other methods use. Torches lower the health
 * until the intact body gives way to the ruined one, while a commander walking in starts a
 * countdown coroutine. Both the normal end of that countdown and destruction during it go through
 * OnRecoverDone, which sends the team out and frees the house. _defenseTeam is the claim on the
 * house: while it is set, no other team finds the house free.
 */
#include "battle/House.h"

#include "battle/GatherArea.h"
#include "battle/Island.h"
#include "battle/sides/DefenseTeam.h"
#include "config/AudioConfig.h"
#include "config/CommonConfig.h"
#include "config/GameConfig.h"
#include "config/PresentationConfig.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/Archive.h"
#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "flow/AudioService.h"
#include "flow/BattleTrace.h"
#include "flow/ColliderHelper.h"
#include "flow/GameManager.h"
#include "flow/LayerHelper.h"
#include "flow/Shortcut.h"
#include "presentation/EffectHelper.h"
#include "presentation/EffectUnit.h"
#include "troops/Defender.h"
#include "troops/DefenderCommander.h"
#include "util/OrvelExtensions.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace {

constexpr float kNeighbourRayLength = 100.f;
// Measured from the raised area centre to the point hit on the house, not to the house's centre. A
// wall hit at 4.9 makes the area a neighbour, one at 5.1 does not.
constexpr float kNeighbourMaxHitDistance = 5.f;
constexpr float kPulseScale = 1.1f;
constexpr float kPulseSeconds = 0.15f;

// Null while there is no GameManager, so callers test the result and fall back to built-in values.
const GameConfig* Config() {
    const GameManager* gm = GameManager::Ins();
    return gm ? gm->Config() : nullptr;
}

// The configured tappable look, or a plain see-through one when the configuration or its
// file is missing: a battle must go on without its looks.
std::shared_ptr<tw::Material> HouseTapableMaterial() {
    // Static, so the warning is logged once for all houses and not again for each one prepared.
    static bool warned = false;
    const GameConfig* config = Config();
    const MaterialsConfig* materials = config ? config->Materials() : nullptr;
    std::shared_ptr<tw::Material> loaded;
    if (materials && !materials->HouseTapable().empty() &&
        tw::Assets::Exists(materials->HouseTapable()))
        loaded = tw::Material::Load(materials->HouseTapable());
    if (loaded) return loaded;
    if (!warned) {
        warned = true;
        tw::LogWarning("HouseTapable material \"{0}\" not found: houses are highlighted plain",
                       materials ? materials->HouseTapable().path : std::string());
    }
    // PrepareBattle reads only the colour, transparency and lighting of this material, so it needs
    // no texture.
    auto plain = std::make_shared<tw::Material>(tw::Color(1.f, 1.f, 1.f, 0.75f), false);
    plain->SetTransparent(true);
    return plain;
}

// World bounds of every mesh drawn below the object; the object's position when none is.
tw::Bounds BodyBounds(const tw::GameObject& body) {
    std::vector<tw::MeshRenderer*> renderers;
    body.GetComponentsInChildren<tw::MeshRenderer>(renderers, true);
    bool any = false;
    tw::Bounds box;
    for (tw::MeshRenderer* r : renderers) {
        if (!r->mesh()) continue;
        glm::vec3 lo = r->mesh()->boundsMin();
        glm::vec3 hi = r->mesh()->boundsMax();
        const glm::mat4& m = r->transform().localToWorldMatrix();
        // The three low bits of i choose low or high for x, y and z: i = 5 gives hi.x, lo.y, hi.z.
        // All eight corners are needed because under a rotation any of them can become the
        // outermost in world space.
        for (int i = 0; i < 8; ++i) {
            glm::vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
            glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.f));
            // The first corner starts the box. Growing a default box instead could pull in a point
            // that belongs to no mesh.
            if (!any) {
                box.min = box.max = w;
                any = true;
            } else {
                box.min = glm::min(box.min, w);
                box.max = glm::max(box.max, w);
            }
        }
    }
    if (!any) box.min = box.max = body.transform().position();
    return box;
}

}  // namespace

// Only the scene's set-up is stored. Health, claim, countdown and materials are battle state and
// are rebuilt by PrepareBattle.
void House::Serialize(tw::Archive& ar) {
    ar.Field("_door", _door);
    ar.Field("_recoverTxt", _recoverTxt);
    ar.Field("_bodyNormal", _bodyNormal);
    ar.Field("_bodyDestroyed", _bodyDestroyed);
    ar.Field("_coinReward", _coinReward);
    ar.Field("_totalHealth", _totalHealth);
    ar.Field("_burnPoints", _burnPoints);
    ar.Field("_houseDestroyRecoverTroopCount", _houseDestroyRecoverTroopCount);
}

// Puts the house back to full health, intact and unclaimed. An earlier countdown and pulse are
// stopped first so that neither can act on the new battle's state. Without an island the house
// simply gets no neighbouring areas.
void House::PrepareBattle(Island* island) {
    StopRecovery();
    _scaleTween.Kill();
    _island = island;
    _center = _bodyNormal ? BodyBounds(*_bodyNormal).center() : position();

    // Areas that face the house: an unobstructed line from the area to the house, short.
    _neighborAreas.clear();
    if (_island) {
        const glm::vec3 up{0.f, 1.f, 0.f};
        for (GatherArea* area : _island->GatherAreas()) {
            if (!area) continue;
            glm::vec3 origin = area->center() + up;
            // Both ends are raised by one unit, so the ray keeps the slope between the two centres
            // but starts above the area's own centre.
            glm::vec3 direction = (_center + up) - origin;
            // An area centred on the house has no direction, and normalising a zero vector would
            // give NaN.
            if (glm::dot(direction, direction) < 1e-12f) continue;
            tw::RaycastHit hit;
            if (!tw::Physics::Raycast(origin, glm::normalize(direction), kNeighbourRayLength,
                                      static_cast<uint32_t>(LayerHelper::mapMask), hit))
                continue;
            // The collider may sit on a child object, so the house is looked for among its
            // parents. Another owner means that something else stands in between.
            if (ColliderHelper::GetOnParent<House>(hit.collider) != this) continue;
            if (glm::distance(hit.point, origin) <= kNeighbourMaxHitDistance)
                _neighborAreas.push_back(area);
        }
    }

    _defenseTeam = nullptr;
    _remainHealth = _totalHealth;

    // Only the door's volume is wanted; it must never block or trigger anything.
    if (_door) {
        // The box is copied once into _doorMin and _doorMax, and later code works from that copy
        // with the collider off.
        _door->SetEnabled(true);
        tw::Bounds doorBox = _door->bounds();
        _doorMin = doorBox.min;
        _doorMax = doorBox.max;
        _door->SetEnabled(false);
    }

    // The lowest possible time lets the first throw go ahead whatever the clock shows.
    _nextThrowableTime = std::numeric_limits<double>::lowest();
    ShowLabel(false);

    _bodyParts.clear();
    _tapableShown = false;
    if (_bodyNormal) {
        // The reference height for Pulse, which starts from this scale each time.
        _bodyBaseScale = _bodyNormal->transform().localScale();
        std::shared_ptr<tw::Material> tapableLook = HouseTapableMaterial();
        std::vector<tw::MeshRenderer*> renderers;
        _bodyNormal->GetComponentsInChildren<tw::MeshRenderer>(renderers, true);
        for (tw::MeshRenderer* r : renderers) {
            // Called for its effect: the renderer must hold a material before the lines below copy
            // and clone it.
            if (!r->sharedMaterial()) r->material();  // the renderer's own colour material
            BodyPart part;
            part.renderer = r;
            part.base = r->sharedMaterial();
            // The tappable look over this part's own texture.
            part.tapable = part.base->Clone();
            // Each part has its own clone, so only colour, transparency and lighting change, and
            // the base stays as it was for switching back.
            part.tapable->SetColor(tapableLook->color());
            part.tapable->SetTransparent(tapableLook->transparent());
            part.tapable->SetLit(tapableLook->lit());
            _bodyParts.push_back(std::move(part));
        }
    }

    const GameConfig* config = Config();
    _throwPeriod = config && config->Common() ? config->Common()->HouseThrowDelay() : 3.f;

    _isRecovering = false;
    if (_bodyNormal) _bodyNormal->SetActive(true);
    if (_bodyDestroyed) _bodyDestroyed->SetActive(false);
    _burnEffects.clear();
    _burnedPoints.clear();
    _lastRecover.reset();
}

// Null when no neighbouring area is empty, even if the island has free areas elsewhere.
GatherArea* House::GetNearFreeNeighborArea(glm::vec3 sourcePosition) const {
    return _island ? _island->GetNearestFreeArea(sourcePosition, &_neighborAreas) : nullptr;
}

// With 5 health the fifth torch destroys the house, and a sixth returns at the first line, so the
// destruction steps run once per battle.
void House::OnAttacked(Attacker*, glm::vec3 burnPosition) {
    if (!isAlive()) return;
    // Every torch costs one point, whoever threw it.
    _remainHealth -= 1.f;
    const EffectsConfig* effects = EffectHelper::Config();
    if (effects) _burnEffects.push_back(EffectHelper::PlayVFX(effects->HouseBurn(), burnPosition));
    // Matters for a fractional total: 2.5 goes to 1.5, 0.5 and then -0.5, which is stored as 0.
    if (_remainHealth < 0.f) _remainHealth = 0.f;
    if (BattleTrace::On())
        BattleTrace::Emit("house_hit", {{"house", gameObject().name()}, {"health", _remainHealth}});
    if (_remainHealth > 0.f) return;

    // The countdown is cancelled before the team is sent out, or it could bring the same team out
    // a second time. StopRecovery also clears _isRecovering, so the flag has to be tested before
    // the call.
    if (_isRecovering) {
        StopRecovery();
        OnRecoverDone(RecoverID::HouseDestroyed);
    }
    ShowLabel(false);
    if (_island) _island->OnAHouseDestroyed(this);
    if (_bodyNormal) _bodyNormal->SetActive(false);
    if (_bodyDestroyed) _bodyDestroyed->SetActive(true);
    if (effects) EffectHelper::PlayVFX(effects->HouseExplosive(), burnPosition);
    for (EffectUnit* burn : _burnEffects)
        if (burn) burn->StopLoopEffect();
    if (BattleTrace::On()) BattleTrace::Emit("house_destroyed", {{"house", gameObject().name()}});
}

// A point counts as used when it is picked, not when the torch lands, so two torches in the air
// share a point only after all have been handed out. With three points, the fourth call picks
// among all three again.
std::optional<glm::vec3> House::GetRandomBurnablePoint() {
    std::vector<tw::GameObject*> unused;
    for (tw::GameObject* point : _burnPoints)
        if (point && !OvContains(_burnedPoints, point)) unused.push_back(point);
    if (!unused.empty()) {
        tw::GameObject* pick = *OvRandomElement(unused);
        _burnedPoints.push_back(pick);
        return pick->transform().position();
    }
    // More torches than points: the house still burns, at a point already burning.
    std::vector<tw::GameObject*> all;
    for (tw::GameObject* point : _burnPoints)
        if (point) all.push_back(point);
    if (!all.empty()) return (*OvRandomElement(all))->transform().position();
    return _center;
}

// With a period of 3, a touch at time 10 closes the house to throws until 13, when
// availableForThrow is true again.
void House::OnAttackerThrowTouch() {
    _nextThrowableTime = tw::Time::time() + _throwPeriod;
}

// Claims the house before the team arrives, so that no other team is offered it on the way. Null
// gives the claim back.
void House::OnDefenseTeamSetAsTarget(DefenseTeam* defenseTeam) {
    _defenseTeam = defenseTeam;
}

void House::DefenderNofityEnter(Defender* defender) {
    if (!defender || defender->defenderID() != DefenderID::Commander) return;
    // The commander walked in, so its team holds the house even if the tap was lost.
    if (!_defenseTeam) _defenseTeam = defender->defenseTeam();
    const DefenderCommander* commander = _defenseTeam ? _defenseTeam->commander() : nullptr;
    // A team without a commander pointer still gets the recovery time of the one who walked in. If
    // the cast fails too, the duration is 0.
    if (!commander) commander = dynamic_cast<const DefenderCommander*>(defender);
    _recoverDuration = commander ? commander->GetRecoverTime() : 0.f;
    // A second entry restarts the countdown from the full duration. The new source keeps the old
    // run's cancellation from touching the new one.
    StopRecovery();
    _ieRecover = std::make_unique<tw::CancellationSource>();
    IERecover().Forget();
}

tw::Task<> House::IERecover() {
    // Held locally because _ieRecover can be reset or replaced while the coroutine waits.
    tw::CancellationToken token = _ieRecover->Token();
    _isRecovering = true;
    ShowLabel(true);
    float duration = _recoverDuration;
    _recoverTween.Kill();
    ShowCounter(duration);
    // The tween only drives the label; the recovery ends with the delay below. Both use the same
    // duration, so the text reaches "0.0s" as the team comes out.
    _recoverTween = tw::Tweens::FromTo<float>([this](float seconds) { ShowCounter(seconds); },
                                              duration, 0.f, duration)
                        .SetEase(tw::Ease::Linear);
    if (BattleTrace::On() && _defenseTeam)
        BattleTrace::Emit("recover_started",
                          {{"team", _defenseTeam->traceName()}, {"house", gameObject().name()}});
    co_await tw::Delay(duration, token);
    ShowLabel(false);
    OnRecoverDone(RecoverID::HouseNormal);
}

// Ends a recovery for either cause and frees the house. A normal end passes on the team's own
// TroopCount; any other id gives the fixed count from the scene, 3 by default.
void House::OnRecoverDone(RecoverID recoverID) {
    _isRecovering = false;
    DefenseTeam* team = _defenseTeam;
    if (!team) return;  // the team died meanwhile: nobody to bring out

    // The exit is the door object mirrored through the door volume's middle: outside.
    glm::vec3 doorPosition = _door ? _door->transform().position() : position();
    glm::vec3 doorCenter = (_doorMin + _doorMax) * 0.5f;
    // Mirroring is 2 * middle - position: a door object at x = 2 with its volume's middle at x = 3
    // gives an exit at x = 4. The height stays that of the door object.
    glm::vec3 exit{2.f * doorCenter.x - doorPosition.x, doorPosition.y,
                   2.f * doorCenter.z - doorPosition.z};
    // Searches all areas of the island, not just the neighbours. With none free the team is handed
    // null.
    GatherArea* newArea = _island ? _island->GetNearestFreeArea(exit) : nullptr;
    int troopCount =
        recoverID == RecoverID::HouseNormal ? team->TroopCount() : _houseDestroyRecoverTroopCount;

    _lastRecover = RecoverRecord{recoverID, team, newArea, troopCount};
    if (BattleTrace::On())
        BattleTrace::Emit("recover_done",
                          {{"team", team->traceName()}, {"house", gameObject().name()}});
    team->OnHouseRecoverDone(this, newArea, recoverID, troopCount).Forget();
    _defenseTeam = nullptr;

    DoRecoverDoneEffect();
    const GameConfig* config = Config();
    AudioService* audio = Shortcut::Audio();
    if (audio && config && config->Audio())
        audio->PlaySound(config->Audio()->sound.battle.RecoverDone());
}

// Island calls this for each house on every request, so an unchanged state returns early and does
// not start the pulse again.
void House::SetTapableEffect(bool isTapable) {
    if (isTapable == _tapableShown) return;
    _tapableShown = isTapable;
    ApplyBodyMaterial(isTapable);
    Pulse(nullptr);
}

// Leaves _tapableShown alone: the flash is only a passing look, and that field tells which look to
// return to.
void House::DoRecoverDoneEffect() {
    ApplyBodyMaterial(true);
    // Back to the look the house is meant to have now; it may have become tappable
    // again while it flashed.
    Pulse([this] { ApplyBodyMaterial(_tapableShown); });
}

// The death of a team that does not hold this house changes nothing here.
void House::OnDefenseTeamDie(DefenseTeam* team) {
    if (!team || team != _defenseTeam) return;
    if (_isRecovering) {
        StopRecovery();
        ShowLabel(false);
    }
    _defenseTeam = nullptr;
}

// The countdown and both tweens hold pointers to this house or its body, so they must stop before
// the object goes.
void House::OnDestroy() {
    StopRecovery();
    _scaleTween.Kill();
}

glm::vec3 House::position() const {
    return transform().position();
}

bool House::availableForThrow() const {
    return isAlive() && tw::Time::time() >= _nextThrowableTime;
}

const std::string& House::recoverText() const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::string empty;
    return _recoverTxt && _recoverTxt->enabled() ? _recoverTxt->text() : empty;
}

bool House::tapableLook() const {
    return _tapableShown;
}

// Can be called with nothing running. It leaves the label as it is, so callers that end a recovery
// hide it themselves.
void House::StopRecovery() {
    if (_ieRecover) {
        _ieRecover->Cancel();
        _ieRecover.reset();
    }
    _recoverTween.Kill();
    _isRecovering = false;
}

void House::ShowLabel(bool visible) {
    if (_recoverTxt) _recoverTxt->SetEnabled(visible);
}

void House::ShowCounter(float seconds) {
    if (_recoverTxt) _recoverTxt->SetText(fmt::format("{0:.1f}s", seconds));
}

void House::ApplyBodyMaterial(bool tapable) {
    for (BodyPart& part : _bodyParts)
        if (part.renderer) part.renderer->SetSharedMaterial(tapable ? part.tapable : part.base);
}

// Stretches the body to 1.1 times its base height and back, for example 2 to 2.2 to 2. Without a
// body, onComplete runs at once so that the caller's follow-up still happens.
void House::Pulse(std::function<void()> onComplete) {
    _scaleTween.Kill();
    if (!_bodyNormal) {
        if (onComplete) onComplete();
        return;
    }
    tw::Transform* body = &_bodyNormal->transform();
    // A pulse cut short leaves the body stretched, so each new one starts again from the base
    // scale.
    body->SetLocalScale(_bodyBaseScale);
    float top = _bodyBaseScale.y * kPulseScale;
    _scaleTween = tw::Tweens::To<float>([body] { return body->localScale().y; },
                                        [body](float y) {
                                            glm::vec3 s = body->localScale();
                                            body->SetLocalScale({s.x, y, s.z});
                                        },
                                        top, kPulseSeconds)
                      .SetEase(tw::Ease::Linear)
                      .SetLoops(2, tw::LoopType::Yoyo)
                      .SetUpdate(true);
    if (onComplete) _scaleTween.OnComplete(std::move(onComplete));
}

TW_COMPONENT(House)
