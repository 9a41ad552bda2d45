// The battle screen's double-speed switch, shown while the debug overlay is up.
#pragma once

#include "engine/core/Component.h"

namespace tw {
class Button;
class Text;
}  // namespace tw

class BattleDebugZone : public tw::Component {
public:
    void OnShow() { Refresh(); }
    void Refresh();
    void X2BtnPressed();

    void Serialize(tw::Archive& ar) override;

private:
    tw::Text* _x2Txt = nullptr;
    tw::Button* _x2Btn = nullptr;
};
