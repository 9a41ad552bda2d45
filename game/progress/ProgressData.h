// Everything the player owns and has achieved; the save file holds exactly this tree.
#pragma once

#include "progress/Formation.h"
#include "progress/Inventory.h"
#include "progress/MapProgress.h"

class ProgressData {
public:
    Formation& formation() { return _formation; }
    Inventory& inventory() { return _inventory; }
    MapProgress& map() { return _map; }
    const Formation& formation() const { return _formation; }
    const Inventory& inventory() const { return _inventory; }
    const MapProgress& map() const { return _map; }

    // Completes a tree after loading or creating it.
    void RuntimeSetup();
    void Serialize(tw::Archive& ar);

private:
    Formation _formation;
    Inventory _inventory;
    MapProgress _map;
};
