// A 5 x 5 square of the island where one defence team stands in formation. Drawn as a
// tinted square that fades in while the player chooses a target and out otherwise; a
// switched-off area catches no tap ray. Knows its neighbouring areas.
#pragma once

#include "engine/core/Component.h"
#include "engine/base/Color.h"
#include "engine/base/EnumInfo.h"
#include "engine/tween/Tween.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class DefenseTeam;
class Island;
namespace tw {
class Material;
class MeshRenderer;
}  // namespace tw

class GatherArea : public tw::Component {
public:
    enum class State : int32_t { Free = 0, Targeted = 1, Holded = 2 };

    // Constant::areaSize.
    static constexpr glm::vec3 size{5.f, 0.f, 5.f};
    // Corner-to-corner distance under which two areas are neighbours.
    static constexpr float kNeighbourDistance = 3.2f;
    // Largest height difference of two neighbouring areas' centres.
    static constexpr float kNeighbourHeight = 3.01f;

    void PreprareBattle(Island* island);
    void GetAllNeighbours();
    void RegisterTeam(DefenseTeam* newTeam, GatherArea* teamNewPreviousArea);
    void DeregisterTeam(DefenseTeam* team);
    void OnCommanderReached();
    void SetVisible(bool isVisible);
    void ChangeState(State newState);
    void ClearBattle();
    void OnDestroy() override;

    // The area's corner with the smallest x and z (the object's position).
    glm::vec3 position() const;
    const glm::vec3& center() const { return _center; }
    const glm::vec3& arrow() const { return _arrow; }
    State state() const { return _state; }
    bool isEmpty() const { return _registedTeam == nullptr; }
    DefenseTeam* registedTeam() const { return _registedTeam; }
    const std::vector<GatherArea*>& neighbours() const { return _neighbours; }
    // The colour last aimed at, and the colour the material shows now.
    tw::Color color() const { return _color; }
    tw::Color shownColor() const;
    float tweenDuration() const { return _tweenDuration; }

    void Serialize(tw::Archive& ar) override;

private:
    // Fades the material to target; then, when settleAlpha >= 0, on to the target with that
    // alpha; or switches the object off at the end.
    void FadeTo(tw::Color target, float settleAlpha, bool switchOffAtEnd);
    void StopFade();
    void UseOwnMaterial();

    glm::vec3 _arrow{0.f, 0.f, 1.f};
    tw::MeshRenderer* _renderer = nullptr;
    State _state = static_cast<State>(-1);
    DefenseTeam* _registedTeam = nullptr;
    glm::vec3 _center{0.f};
    std::vector<GatherArea*> _neighbours;
    tw::Tween _visualTween;
    float _tweenDuration = 0.25f;
    std::shared_ptr<tw::Material> _material;
    tw::Color _color = tw::Color::White();
    // The target a running fade heads for, so a repeated show or hide does not restart it.
    bool _fading = false;
    tw::Color _fadeTarget = tw::Color::White();
    // Where a show fade settles (alpha < 0: none) and whether the fade ends switched off.
    tw::Color _fadeSettle{0.f, 0.f, 0.f, -1.f};
    bool _fadeSwitchOff = false;
    Island* _island = nullptr;
};

template <>
struct tw::EnumInfo<GatherArea::State> {
    static constexpr bool defined = true;
    static const char* Name(GatherArea::State v) {
        switch (v) {
            case GatherArea::State::Free:
                return "Free";
            case GatherArea::State::Targeted:
                return "Targeted";
            case GatherArea::State::Holded:
                return "Holded";
        }
        return nullptr;
    }
    static bool IsValid(int v) { return v >= 0 && v <= 2; }
    static const char* TypeName() { return "GatherArea.State"; }
};
