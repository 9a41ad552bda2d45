#include "battle/House.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"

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
void House::PrepareBattle(Island* island) {
    _island = island;
    _remainHealth = _totalHealth;
}
GatherArea* House::GetNearFreeNeighborArea(glm::vec3) const { return nullptr; }
void House::OnAttacked(Attacker*, glm::vec3) {}
std::optional<glm::vec3> House::GetRandomBurnablePoint() { return std::nullopt; }
void House::OnAttackerThrowTouch() {}
void House::OnDefenseTeamSetAsTarget(DefenseTeam* defenseTeam) { _defenseTeam = defenseTeam; }
void House::DefenderNofityEnter(Defender*) {}
void House::OnRecoverDone(RecoverID) {}
void House::SetTapableEffect(bool) {}
void House::DoRecoverDoneEffect() {}
glm::vec3 House::position() const { return transform().position(); }
bool House::availableForThrow() const { return isAlive(); }
const std::string& House::recoverText() const {
    static const std::string empty;
    return empty;
}
bool House::tapableLook() const { return false; }
tw::Task<> House::IERecover() { co_return; }

TW_COMPONENT(House)
