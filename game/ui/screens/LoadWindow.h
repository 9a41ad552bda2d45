// The loading screen: a bar that fills in one second while a scene change runs.
#pragma once

#include "ui/framework/Window.h"

#include "engine/async/Task.h"

namespace tw {
class Image;
}

class LoadWindow : public Orvel::LumoUI::Window {
public:
    static constexpr float fillDuration = 1.0f;

    // Empties the bar and completes when it has filled.
    tw::Task<> StartFill();
    float fill() const;

    void Update() override;
    void OnDestroy() override;
    void Serialize(tw::Archive& ar) override;

private:
    tw::Image* fillBar = nullptr;
    float _fill = 0.f;
};
