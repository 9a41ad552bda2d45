// The home entry window: it hands over to the campaign map as soon as it is shown.
#pragma once

#include "ui/framework/Window.h"

#include "engine/async/Task.h"

class HomeWindow : public Orvel::LumoUI::Window {
public:
    // Nothing to prepare; completes at once.
    tw::Task<> PrepareHome();
    void OnPlayBtnPressed();

protected:
    void OnShow() override;
};
