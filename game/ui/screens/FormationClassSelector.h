// The class choice of a Militia team: one button per class, each for a fixed coin price.
#pragma once

#include "config/Identifiers.h"
#include "engine/core/Component.h"

#include <array>
#include <vector>

namespace tw {
class Transform;
}

class FormationSelectableBtn;
class FormationUpgradeZone;

class FormationClassSelector : public tw::Component {
public:
    // The order has to match the order of the serialized buttons, and archerButton() counts on
    // Archer being second.
    static constexpr std::array<DefenderID, 3> _classIDs{DefenderID::Infantry, DefenderID::Archer,
                                                         DefenderID::Pike};

    void Setup(FormationUpgradeZone* upgradeZone);
    void SetVisisble(bool isVisible);
    void OnUserTapClassBtn(FormationSelectableBtn* btn);

    int coinPrice() const { return _coinPrice; }
    tw::Transform* archerButton() const;
    const std::vector<FormationSelectableBtn*>& classButtons() const { return _classButtons; }

    void Serialize(tw::Archive& ar) override;

private:
    std::vector<FormationSelectableBtn*> _classButtons;
    // Null until Setup runs; taps are ignored while it is.
    FormationUpgradeZone* _upgradeZone = nullptr;
    // The starting price, which stands unless Serialize reads another one. It is the same for all
    // three classes.
    int _coinPrice = 6;
};
