#include "battle/GatherArea.h"

#include "engine/core/Archive.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

void GatherArea::Serialize(tw::Archive& ar) {
    ar.Field("_arrow", _arrow);
    ar.Field("_renderer", _renderer);
    ar.Field("_tweenDuration", _tweenDuration);
}
void GatherArea::PreprareBattle(Island* island) { _island = island; }
void GatherArea::GetAllNeighbours() {}
void GatherArea::RegisterTeam(DefenseTeam* newTeam, GatherArea*) { _registedTeam = newTeam; }
void GatherArea::DeregisterTeam(DefenseTeam* team) {
    if (team == _registedTeam) _registedTeam = nullptr;
}
void GatherArea::OnCommanderReached() {}
void GatherArea::SetVisible(bool) {}
void GatherArea::ChangeState(State newState) { _state = newState; }
void GatherArea::ClearBattle() {}
glm::vec3 GatherArea::position() const { return transform().position(); }
tw::Color GatherArea::shownColor() const { return _color; }
void GatherArea::FadeTo(tw::Color, float, bool) {}

TW_COMPONENT(GatherArea)
