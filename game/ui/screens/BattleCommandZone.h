// The selected team's controls on the battle screen: its flag, its commander card and
// the recover, class-skill and item buttons with their cooldown fills. Buttons that
// cannot be used right now are greyed and not interactable.
#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <array>
#include <vector>

namespace tw {
class Button;
class Image;
class Text;
class UIRect;
}  // namespace tw

class BattleWindow;
class CommanderUI;
class DefenseTeam;

class BattleCommandZone : public tw::Component {
public:
    void Setup(BattleWindow* battleWindow);
    void Show(DefenseTeam* defenseTeam);
    void Hide();
    void RecoverBtnPressed();
    void SkillBtnPressed();
    void ItemBtnPressed();
    static void SetImagesGrayscale(const std::vector<tw::Image*>& images, bool normalOrGrayscale);

    DefenseTeam* defenseTeam() const { return _defenseTeam; }
    tw::Button* recoverBtn() const { return _recoverBtn; }
    tw::Button* skillBtn() const { return _skillBtn; }
    tw::Button* itemBtn() const { return _itemBtn; }
    tw::Text* itemCountTxt() const { return _itemCountTxt; }
    tw::UIRect* flag() const { return _flag; }
    CommanderUI* commanderUI() const { return _commanderUI; }
    tw::Image* skillFillImg() const { return _skillFillImg; }
    tw::Image* itemFillImg() const { return _itemFillImg; }
    const std::vector<tw::Image*>& recoverImages() const { return _recoverImgs; }
    const std::vector<tw::Image*>& skillImages() const { return _skillImgs; }
    const std::vector<tw::Image*>& itemImages() const { return _itemImgs; }

    void Update() override;
    void Serialize(tw::Archive& ar) override;

private:
    // Writes interactability and grey only when they change.
    static void SetReady(tw::Button* button, const std::vector<tw::Image*>& images, bool ready);

    tw::UIRect* _flag = nullptr;
    CommanderUI* _commanderUI = nullptr;
    tw::Image* _skillImg = nullptr;
    tw::Image* _skillFillImg = nullptr;
    tw::Image* _itemImg = nullptr;
    tw::Image* _itemFillImg = nullptr;
    tw::Button* _itemBtn = nullptr;
    tw::Button* _recoverBtn = nullptr;
    tw::Button* _skillBtn = nullptr;
    tw::Text* _itemCountTxt = nullptr;
    std::vector<tw::Image*> _recoverImgs, _skillImgs, _itemImgs;
    bool _setupOnce = false;
    std::array<tw::UIRect*, 3> _units{};
    glm::vec2 _flagStartAnchor{0.f};
    glm::vec2 _unitStartAnchor{0.f};
    glm::vec2 _unitDistance{0.f};
    BattleWindow* _battleWindow = nullptr;
    DefenseTeam* _defenseTeam = nullptr;
};
