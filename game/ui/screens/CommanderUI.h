// A commander card: name, portrait, small flag, class badge and energy points of one
// team. Used by the battle screen's command zone and every screen that lists teams.
#pragma once

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace tw {
class Button;
class Image;
class Text;
class Transform;
struct Sprite;
}  // namespace tw

class ProgressTeam;

class CommanderUI : public tw::Component {
public:
    static constexpr int kEnergyMax = 3;

    void Setup();
    void SetProgressTeam(ProgressTeam* team);
    void RefreshWithCurrentTeam();
    // Shows the team with that energy instead of its own (the preview after a battle).
    void SetProgressTeamFakeEnergy(ProgressTeam* team, int energy);
    // An empty slot: only the frame, with that picture.
    void SetOnlySprite(const std::string& spriteName);
    void SetNameTxt(float tScale);
    // normalOrGrayscale true shows the card in colour.
    void SetImagesGrayscale(bool normalOrGrayscale);

    tw::Button* button() const { return _button; }
    ProgressTeam* progressTeam() const { return _progressTeam; }
    tw::Transform* avatarImg() const;
    // What the card shows (tests, tutorials).
    std::string nameText() const;
    int energyShown() const { return _energyShown; }
    bool grayed() const { return _grayed; }

    void Serialize(tw::Archive& ar) override;

private:
    void ShowEnergy(int energy);
    void SetContentVisible(bool isVisible);

    tw::Text* _commanderIDTxt = nullptr;
    tw::Image* _frameImg = nullptr;
    tw::Image* _avatarImg = nullptr;
    tw::Image* _flagMini = nullptr;
    tw::Image* _classImg = nullptr;
    std::vector<tw::Image*> _energies;
    std::string _energyOn;
    std::string _energyOff;
    tw::Button* _button = nullptr;
    ProgressTeam* _progressTeam = nullptr;
    std::vector<tw::Image*> _images;
    int _energyShown = 0;
    bool _grayed = false;
};
