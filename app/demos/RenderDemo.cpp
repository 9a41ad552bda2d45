// --demo render: the renderer's test scene. An island under an orthographic camera at
// the battle view's 38 degree pitch, lit models with shadows, scrolling water, fire
// particles, a world-space label, a fog sprite on a stacked camera and, when the UI
// library is there, a UI panel. It prints "probe NAME X Y" lines: pixels (from the
// top-left corner) where the smoke test expects known colours.
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/AppOptions.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WindowApp.h"

#if __has_include("engine/ui/UIRenderer.h")
#include "engine/core/Assets.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIRenderer.h"
#define TW_RENDER_DEMO_UI 1
#endif

#include <memory>

#include <cmath>
#include <cstdio>

namespace {

// Scrolls the water texture the way the game's water does: offset grows with game time
// and wraps at one texture width.
class DemoWaterScroll : public tw::Component {
public:
    void Update() override {
        auto* r = GetComponent<tw::MeshRenderer>();
        if (!r) return;
        offset_ = std::fmod(offset_ + tw::Time::deltaTime() * speed_, 1.f);
        r->material()->SetMainTextureOffset({offset_, offset_ * 0.5f});
    }

private:
    float offset_ = 0.f;
    float speed_ = -0.04f;
};

#ifdef TW_RENDER_DEMO_UI
constexpr int kTapFrame = 10;
std::unique_ptr<tw::ScriptedInput> g_script;

tw::UIRect* FindRect(tw::GameObject* root, const char* path) {
    tw::Transform* t = root->transform().Find(path);
    return t ? t->gameObject().GetComponent<tw::UIRect>() : nullptr;
}

void PrintRectProbe(const char* name, const tw::UIRect& rect, glm::vec2 fraction) {
    tw::Box2 r = rect.screenRect();
    glm::vec2 p = r.min + r.size() * fraction;
    std::printf("probe %s %d %d\n", name, int(std::lround(p.x)), int(std::lround(p.y)));
}

// The HUD panel over the 3D view: an image, a filled bar, a button and a text with an
// inline coin. A scripted tap presses the button; its click fills the bar.
void BuildHud() {
    std::vector<tw::SerialError> errors;
    auto tmpl = tw::Assets::LoadTemplate(tw::AssetRef("test/render/hud.template.json"), &errors);
    for (auto& e : errors) tw::LogError("{0}", e.ToString());
    if (!tmpl) return;
    tw::GameObject* canvas = tw::Instantiate(*tmpl);
    tw::UIRect* bar = FindRect(canvas, "Panel/HealthBar");
    tw::UIRect* fillRect = FindRect(canvas, "Panel/HealthBar/Fill");
    tw::UIRect* button = FindRect(canvas, "Panel/RecoverButton");
    tw::UIRect* label = FindRect(canvas, "Panel/RecoverButton/Label");
    if (!bar || !fillRect || !button || !label) {
        tw::LogError("The HUD template lacks its bar or its button");
        return;
    }
    auto* fill = fillRect->GetComponent<tw::Image>();
    auto* caption = label->GetComponent<tw::Text>();
    button->GetComponent<tw::Button>()->onClick.AddListener([fill, caption] {
        std::printf("clicked\n");
        std::fflush(stdout);
        fill->SetFillAmount(1.f);
        caption->SetText("Recovered");
    });
    tw::EventSystem::Get().Attach();
    tw::UIRenderer::Attach();
    g_script = std::make_unique<tw::ScriptedInput>();
    g_script->Tap(kTapFrame, button->screenRect().center());
    g_script->Attach();
    PrintRectProbe("bar_start", *bar, {0.15f, 0.5f});
    PrintRectProbe("bar_end", *bar, {0.9f, 0.5f});
    PrintRectProbe("button", *button, {0.5f, 0.5f});
}
#endif

void PrintProbe(const char* name, const tw::Camera& cam, glm::vec3 world) {
    glm::vec3 s = cam.WorldToScreenPoint(world);
    std::printf("probe %s %d %d\n", name, int(std::lround(s.x)), int(std::lround(s.y)));
}

void BuildScene() {
    std::vector<tw::SerialError> errors;
    tw::Scene* scene =
        tw::SceneLoader::LoadScene(tw::AssetRef("test/render/render.scene.json"), &errors);
    for (auto& e : errors) tw::LogError("{0}", e.ToString());
    if (!scene) return;
    tw::World::Get().SetActiveScene(scene);
    for (tw::GameObject* root : scene->rootObjects())
        if (root->name() == "Water") root->AddComponent<DemoWaterScroll>();

    tw::Camera* cam = tw::Camera::main();
    tw::DirectionalLight* sun = tw::DirectionalLight::active();
    if (!cam || !sun) {
        tw::LogError("The render test scene lacks its camera or its light");
        return;
    }
    // The marker's top face centre (unlit pure red).
    PrintProbe("marker", *cam, {5.5f, 1.0f, -3.5f});
    // Open ground, lit, and ground in the tower's shadow: the shadow of the tower's
    // axis at mid height falls where the sun's ray through it meets the ground.
    PrintProbe("ground_lit", *cam, {2.5f, 0.0f, -4.0f});
    glm::vec3 dir = glm::normalize(sun->transform().forward());
    glm::vec3 mid{0.f, 2.f, 1.f};
    glm::vec3 shadow = mid + dir * (mid.y / -dir.y);
    PrintProbe("ground_shadow", *cam, shadow);
    PrintProbe("water", *cam, {11.f, -0.15f, -7.f});
#ifdef TW_RENDER_DEMO_UI
    BuildHud();
#endif
    std::fflush(stdout);
}

int RunRenderDemo(const tw::AppOptions& options) {
    int rc = tw::WindowApp::Run(options, BuildScene);
#ifdef TW_RENDER_DEMO_UI
    g_script.reset();
    tw::UIRenderer::Detach();
    tw::UIRenderer::ReleaseGpu();
    tw::EventSystem::Get().Detach();
#endif
    return rc;
}

}  // namespace

TW_DEMO("render", RunRenderDemo)
