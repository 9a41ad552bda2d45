// A troop of one of the player's teams: a member of the team's class or, derived, its
// commander. Its team orders it to gather or into a house; its DefenderBrain does the
// rest.
#pragma once

#include "config/Identifiers.h"
#include "troops/Troop.h"

#include <memory>
#include <vector>

class DefenseTeam;
class GatherArea;
class House;
namespace Battle::TroopFSM {
class DefenderBrain;
}
namespace tw {
class MeshRenderer;
}

class Defender : public Troop {
public:
    // Takes the class's configuration and the team's member statistics, and a fresh brain.
    void Setup(DefenseTeam* team, DefenderID classID);
    DefenderID defenderID() const { return _defenderID; }
    DefenseTeam* defenseTeam() const;
    Battle::TroopFSM::DefenderBrain* defenderBrain() const { return _defenderBrain; }

    // Walks to area.position + anchor in formation; the team hears when it stands there.
    void GatherTo(GatherArea* gatherArea, glm::vec3 anchor);
    void RetreatTo(House* house);
    // Standing idle (in formation or ready to fight), not on its way anywhere.
    bool IsInline() const;
    bool IsDamageable() const override;

    // Hidden inside a house (object switched off) until it leaves.
    void OnEnterHouse(House* house);
    void OnLeaveHouse();
    bool isInHouse() const { return _inHouse; }
    // Selected, the ring at the troop's feet shows and every other part is drawn unlit and
    // lifted a little toward the selected material's colour, so the team stands out in
    // its own colours; deselected, its own look again.
    void OnSelectedByTap(bool isSelected, const std::shared_ptr<tw::Material>& selectedMaterial);
    // The model's parts named so ("TeamBody", "TeamShield", "TeamBanner") wear the team's
    // commander colour.
    static bool IsTeamPart(std::string_view partName);
    // The model's parts named so ("SelectedRing") show only while the team is selected.
    static bool IsSelectedPart(std::string_view partName);
    static void ShowSelectedPart(tw::MeshRenderer& part, bool show);
    static constexpr float kSelectedLift = 0.25f;
    // Moved out of sight below the island and dead at once.
    void GetKilledByHouseDestroyed();

    std::string KindName() const override;
    const TroopConfig* KindConfig() const override;

protected:
    // For the commander: its own identifier picks the configuration, its statistics are
    // the team's commander statistics.
    void SetupDefender(DefenseTeam* team, DefenderID defenderID, const TroopStatConfig* stat);

    DefenderID _defenderID = DefenderID::Militia;
    std::vector<tw::MeshRenderer*> _renderers;
    std::shared_ptr<tw::Material> _baseMaterial;
    // Every renderer's own material, in _renderers order, restored on deselection.
    std::vector<std::shared_ptr<tw::Material>> _baseMaterials;
    // The model's materials as built, before any team tinted them: a pooled troop is set
    // up again for another team.
    std::vector<std::shared_ptr<tw::Material>> _modelMaterials;
    // The selected look of each renderer, made on the first selection after set-up.
    std::vector<std::shared_ptr<tw::Material>> _selectedMaterials;
    std::shared_ptr<tw::Material> _selectedFrom;
    Battle::TroopFSM::DefenderBrain* _defenderBrain = nullptr;
    bool _inHouse = false;
};
