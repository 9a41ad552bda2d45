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
    PrintProbe("water", *cam, {-9.f, -0.15f, -11.f});
    std::fflush(stdout);
}

int RunRenderDemo(const tw::AppOptions& options) {
    return tw::WindowApp::Run(options, BuildScene);
}

}  // namespace

TW_DEMO("render", RunRenderDemo)
