// A house the player defends. Every torch that lands costs one point of health; at zero
// it turns to its ruined look and leaves the island's living houses. A defence team can
// retreat into a free house and comes out at full strength when the countdown ends (or
// cut down when the house is destroyed meanwhile).
#pragma once

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Attacker;
class Defender;
class DefenseTeam;
class EffectUnit;
class GatherArea;
class Island;
namespace tw {
class Collider;
class GameObject;
class Material;
class MeshRenderer;
class TextLabel;
class Transform;
}  // namespace tw

class House : public tw::Component {
public:
    enum class RecoverID : int32_t { HouseNormal = 0, HouseDestroyed = 1, ItemWarHorn = 2 };

    void PrepareBattle(Island* island);
    GatherArea* GetNearFreeNeighborArea(glm::vec3 sourcePosition) const;
    void OnAttacked(Attacker* attacker, glm::vec3 burnPosition);
    // A burn point not used yet in this battle; once every point is used, any of them
    // again; the body's centre for a house without points. Always has a value.
    std::optional<glm::vec3> GetRandomBurnablePoint();
    void OnAttackerThrowTouch();
    void OnDefenseTeamSetAsTarget(DefenseTeam* defenseTeam);
    void DefenderNofityEnter(Defender* defender);
    void OnRecoverDone(RecoverID recoverID);
    void SetTapableEffect(bool isTapable);
    void DoRecoverDoneEffect();
    // The team that had taken this house died: the house is free again, and a running
    // recovery stops without bringing anyone out.
    void OnDefenseTeamDie(DefenseTeam* team);
    void OnDestroy() override;

    glm::vec3 position() const;
    tw::Collider* door() const { return _door; }
    const glm::vec3& doorMin() const { return _doorMin; }
    const glm::vec3& doorMax() const { return _doorMax; }
    const glm::vec3& center() const { return _center; }
    int coinReward() const { return _coinReward; }
    float totalHealth() const { return _totalHealth; }
    float remainHealth() const { return _remainHealth; }
    bool isAlive() const { return _remainHealth > 0.f; }
    bool availableForRecover() const { return _defenseTeam == nullptr; }
    bool availableForThrow() const;
    bool isRecovering() const { return _isRecovering; }
    DefenseTeam* defenseTeam() const { return _defenseTeam; }
    const std::vector<GatherArea*>& neighborAreas() const { return _neighborAreas; }
    // The label's text ("" when hidden).
    const std::string& recoverText() const;
    bool tapableLook() const;
    // What the last recovery brought out (tests, the debug window).
    struct RecoverRecord {
        RecoverID recoverID = RecoverID::HouseNormal;
        DefenseTeam* team = nullptr;
        GatherArea* area = nullptr;
        int troopCount = 0;
    };
    const std::optional<RecoverRecord>& lastRecover() const { return _lastRecover; }
    // Burn effects spawned on the house in this battle (null where no effect could play).
    const std::vector<EffectUnit*>& burnEffects() const { return _burnEffects; }

    // For houses built in code (tests, tools); scenes list them in _burnPoints.
    void SetBurnPoints(std::vector<tw::GameObject*> points) { _burnPoints = std::move(points); }

    void Serialize(tw::Archive& ar) override;

private:
    tw::Task<> IERecover();
    // Ends a running countdown without its outcome.
    void StopRecovery();
    void ShowLabel(bool visible);
    void ShowCounter(float seconds);
    void ApplyBodyMaterial(bool tapable);
    void Pulse(std::function<void()> onComplete);
    // Every mesh renderer of the intact body with its own base and tappable materials.
    struct BodyPart {
        tw::MeshRenderer* renderer = nullptr;
        std::shared_ptr<tw::Material> base;
        std::shared_ptr<tw::Material> tapable;
    };

    tw::Collider* _door = nullptr;
    tw::TextLabel* _recoverTxt = nullptr;
    tw::GameObject* _bodyNormal = nullptr;  // the intact look (every renderer below it)
    tw::GameObject* _bodyDestroyed = nullptr;
    int _coinReward = 10;
    float _totalHealth = 5.f;
    std::vector<tw::GameObject*> _burnPoints;
    Island* _island = nullptr;
    glm::vec3 _doorMin{0.f};
    glm::vec3 _doorMax{0.f};
    std::vector<GatherArea*> _neighborAreas;
    glm::vec3 _center{0.f};
    float _remainHealth = 5.f;
    std::vector<EffectUnit*> _burnEffects;
    std::vector<BodyPart> _bodyParts;
    bool _tapableShown = false;  // the look last chosen by SetTapableEffect
    glm::vec3 _bodyBaseScale{1.f};
    tw::Tween _scaleTween;
    DefenseTeam* _defenseTeam = nullptr;
    float _throwPeriod = 3.f;
    double _nextThrowableTime = -1e300;
    std::vector<tw::GameObject*> _burnedPoints;
    std::unique_ptr<tw::CancellationSource> _ieRecover;
    bool _isRecovering = false;
    tw::Tween _recoverTween;
    int _houseDestroyRecoverTroopCount = 3;
    float _recoverDuration = 0.f;
    std::optional<RecoverRecord> _lastRecover;
};
