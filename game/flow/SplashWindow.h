// The splash screen: fixes the screen settings and starts the game when it starts.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/AssetRef.h"
#include "engine/core/Component.h"

namespace tw {
class Image;
}

class SplashWindow : public tw::Component {
public:
    static constexpr float fillDuration = 2.0f;
    // Screens taller than this are scaled down to it.
    static constexpr int kMaxHeight = 1080;

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Serialize(tw::Archive& ar) override;

    // The fill bar from 0 to 1 over fillDuration.
    tw::Task<> StartFill();
    float fillAmount() const { return _fillAmount; }
    tw::Image* fillBar() const { return fillBar_; }

    // Width for a screen scaled to kMaxHeight, rounded half to even (single precision).
    static int ScaledWidth(int width, int height);
    // No sleep, no frame cap, and at most 1080 pixels high.
    static void PreConfigure();

private:
    // The bar shown; the fill itself is kept here so it runs without a UI too.
    tw::Image* fillBar_ = nullptr;
    tw::AssetRef homeSceneAR;
    float _fillAmount = 0.f;
};
