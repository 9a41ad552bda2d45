// The shop over the campaign map: its first pane lists the chests.
#pragma once

#include "ui/framework/Window.h"

namespace tw {
class Button;
}

class ShopWindow : public Orvel::LumoUI::Window {
public:
    void BackBtnPressed();

    void Serialize(tw::Archive& ar) override;

protected:
    void OnSetup() override;
    void OnShow() override;

private:
    tw::Button* _backBtn = nullptr;
};
