// --demo ui: a UI panel in a real window. The panel (nine-sliced), a supply bar drawn
// sliced and half filled, a star icon, a radial cooldown ring, a title, a wallet line
// with inline coin and gem sprites, and a Play button, all from the layout template
// content/ui/demo_panel.template.json. A scripted tap presses the button on frame 10;
// the click prints "clicked", fills the bar, relabels the button and plays the tap
// sound (printed as "sound <clip>" from the audio device's record).
//
// It prints "probe NAME X Y" lines: pixels (from the top-left corner of the window)
// where the window test expects known colours in the final screenshot.
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/AppOptions.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Sprite.h"
#include "engine/render/WindowApp.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIRenderer.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kTapFrame = 10;

std::unique_ptr<tw::ScriptedInput> g_script;

void Probe(const char* name, const tw::UIRect* rect, glm::vec2 fraction) {
    // Fractions of the element's screen rectangle, from its top-left corner.
    tw::Box2 r = rect->screenRect();
    glm::vec2 p = r.min + r.size() * fraction;
    std::printf("probe %s %d %d\n", name, int(std::lround(p.x)), int(std::lround(p.y)));
}

tw::UIRect* Find(tw::GameObject* root, const char* path) {
    tw::Transform* t = root->transform().Find(path);
    return t ? t->gameObject().GetComponent<tw::UIRect>() : nullptr;
}

void BuildPanel() {
    std::vector<tw::SerialError> errors;
    auto tmpl = tw::Assets::LoadTemplate(tw::AssetRef("ui/demo_panel.template.json"), &errors);
    for (auto& e : errors) tw::LogError("{0}", e.ToString());
    if (!tmpl) return;
    tw::GameObject* canvas = tw::Instantiate(*tmpl);
    tw::UIRect* panel = Find(canvas, "Panel");
    tw::UIRect* bar = Find(canvas, "Panel/SupplyBar");
    tw::UIRect* button = Find(canvas, "Panel/PlayButton");
    tw::UIRect* label = Find(canvas, "Panel/PlayButton/Label");
    if (!panel || !bar || !button || !label) {
        tw::LogError("The demo panel template lacks Panel, SupplyBar or PlayButton");
        return;
    }
    auto* fill = Find(canvas, "Panel/SupplyBar/Fill")->GetComponent<tw::Image>();
    auto* caption = label->GetComponent<tw::Text>();
    auto* sounds = canvas->AddComponent<tw::AudioSource>();
    button->GetComponent<tw::Button>()->onClick.AddListener([fill, caption, sounds] {
        std::printf("clicked\n");
        fill->SetFillAmount(1.f);
        caption->SetText("Played");
        sounds->PlayOneShot(tw::AssetRef("audio/sfx/tap.ogg"));
        const auto& played = tw::AudioDevice::records();
        if (!played.empty()) std::printf("sound %s\n", played.back().clip.c_str());
        std::fflush(stdout);
    });

    tw::EventSystem::Get().Attach();
    tw::UIRenderer::Attach();
    g_script = std::make_unique<tw::ScriptedInput>();
    tw::Box2 b = button->screenRect();
    g_script->Tap(kTapFrame, b.center());
    g_script->Attach();

    Probe("panel", panel, {0.06f, 0.9f});
    Probe("bar_fill", bar, {0.2f, 0.5f});
    Probe("bar_tail", bar, {0.85f, 0.5f});
    Probe("button", button, {0.12f, 0.5f});
    // The coin inside the wallet line, and the box of the title's glyphs.
    tw::UIRect* wallet = Find(canvas, "Panel/Wallet");
    tw::UIRect* title = Find(canvas, "Panel/Title");
    if (wallet && title) {
        tw::Canvas* c = wallet->canvas();
        tw::TextLayout line =
            wallet->GetComponent<tw::Text>()->Layout(wallet->canvasRect(), c->scaleFactor());
        for (auto& q : line.quads)
            if (q.sprite && q.sprite->name == "coin") {
                glm::vec2 p = c->CanvasToScreen(q.rect.center());
                std::printf("probe coin %d %d\n", int(std::lround(p.x)), int(std::lround(p.y)));
                break;
            }
        tw::Box2 t = title->screenRect();
        std::printf("region title %d %d %d %d\n", int(t.min.x), int(t.min.y), int(t.max.x),
                    int(t.max.y));
    }
    std::printf("tap %d %d at frame %d\n", int(std::lround(b.center().x)),
                int(std::lround(b.center().y)), kTapFrame);
    std::fflush(stdout);
}

int RunUiDemo(const tw::AppOptions& options) {
    tw::AudioDevice::Open(options.headless);
    int rc = tw::WindowApp::Run(options, BuildPanel);
    g_script.reset();
    tw::UIRenderer::Detach();
    tw::UIRenderer::ReleaseGpu();
    tw::EventSystem::Get().Detach();
    tw::World::Get().Clear();
    tw::AudioDevice::Close();
    return rc;
}

}  // namespace

TW_DEMO("ui", RunUiDemo)
