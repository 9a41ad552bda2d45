// The small 3D stage of the home scene that shows the formation screen's selected team:
// its commander (banner on the flag marker) and one defender of its class at its level.
// Models load on demand and are released when the home scene is left.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"

#include <set>

namespace tw {
class GameObject;
class Transform;
}  // namespace tw

class FormationWindow;
class ProgressTeam;

class HomeStage : public tw::Component {
public:
    void Awake() override;
    void Setup(FormationWindow* formationWindow);
    void SetVisible(bool isVisible);
    // Starts replacing the models; the last call wins when loads overlap.
    void SetTeam(ProgressTeam* team);
    tw::Task<> ChangeVisual();
    tw::Task<> ClearHome();

    tw::GameObject* commander() const { return _commander; }
    tw::GameObject* defender() const { return _defender; }
    const tw::AssetRef& commanderAR() const { return _commanderAR; }
    const tw::AssetRef& defenderAR() const { return _defenderAR; }
    const std::set<tw::AssetRef>& loadedARs() const { return _loadedARs; }

    void Serialize(tw::Archive& ar) override;

private:
    tw::Task<> ReplaceCommander();
    tw::Task<> ReplaceDefender();
    // Null when the slot's reference changed while loading (the last request wins).
    tw::Task<tw::GameObject*> Spawn(tw::AssetRef ref, tw::GameObject* marker,
                                    const tw::AssetRef* slot);

    tw::GameObject* _troopsHolder = nullptr;
    tw::GameObject* _commanderMarker = nullptr;
    tw::GameObject* _defenderMarker = nullptr;
    tw::GameObject* _flagMarker = nullptr;
    FormationWindow* _formationWindow = nullptr;
    ProgressTeam* _team = nullptr;
    tw::AssetRef _commanderAR, _defenderAR;
    tw::GameObject* _commander = nullptr;
    tw::GameObject* _defender = nullptr;
    std::set<tw::AssetRef> _loadedARs;
};
