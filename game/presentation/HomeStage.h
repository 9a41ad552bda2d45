// The small 3D stage of the home scene that shows the formation screen's selected team:
// its commander (banner on the flag marker) and one defender of its class at its level.
// Models load on demand and are released when the home scene is left.
#pragma once

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"

#include <set>
#include <vector>

namespace tw {
class GameObject;
class Transform;
}  // namespace tw

class FormationWindow;
class ProgressTeam;

class HomeStage : public tw::Component {
public:
    HomeStage();
    ~HomeStage() override;
    // The stage still exists: a window that keeps one across scene changes checks first.
    static bool Exists(const HomeStage* stage);

    void Awake() override;
    void OnDestroy() override;
    void Setup(FormationWindow* formationWindow);
    void SetVisible(bool isVisible);
    // Starts replacing the models; the last call wins when loads overlap.
    void SetTeam(ProgressTeam* team);
    tw::Task<> ChangeVisual();
    // Releases every model loaded since Setup (after any load still running ends) and
    // takes the models off the stage.
    tw::Task<> ClearHome();

    tw::GameObject* commander() const { return _commander; }
    tw::GameObject* defender() const { return _defender; }
    const tw::AssetRef& commanderAR() const { return _commanderAR; }
    const tw::AssetRef& defenderAR() const { return _defenderAR; }
    const std::set<tw::AssetRef>& loadedARs() const { return _loadedARs; }
    ProgressTeam* team() const { return _team; }
    tw::GameObject* troopsHolder() const { return _troopsHolder; }
    tw::GameObject* commanderMarker() const { return _commanderMarker; }
    tw::GameObject* defenderMarker() const { return _defenderMarker; }
    tw::GameObject* flagMarker() const { return _flagMarker; }
    int loadsRunning() const { return _loadsRunning; }

    void Serialize(tw::Archive& ar) override;

private:
    tw::Task<> ReplaceCommander();
    tw::Task<> ReplaceDefender();
    // Null when another request for the slot came while loading (the last request wins).
    tw::Task<tw::GameObject*> Spawn(tw::AssetRef ref, tw::GameObject* marker,
                                    const int* slotRequest);
    // The commander's banner goes to the flag marker.
    void PlaceBanner(tw::GameObject& commander);
    // The parts that wear the team's colours take the commander's colour, as in battle.
    void PaintTeamParts(tw::GameObject& model) const;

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
    // Ends the loads still waiting when the stage goes away with its scene.
    tw::CancellationSource _cancel;
    int _loadsRunning = 0;
    // Counts the requests of each slot; Setup and ClearHome count as requests too.
    int _commanderRequest = 0, _defenderRequest = 0;

    static std::vector<const HomeStage*>& Live();
};
