// A battle-sized scene drawn at 1280x720: an island mesh, 10 houses, 4 boats, 250 troops
// of five parts, 100 arrows, fire and splash particles, water, one shadowing sun, an
// orthographic camera at the battle pitch. Reports frame time and draw calls, and (the
// Passes benchmark) where the time goes. Run it with LP_NUM_THREADS=2 as well: Mesa's
// software rasteriser otherwise takes every core.
// Needs a GL context: SDL falls back to its offscreen driver without a display.
#include "engine/base/Time.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/GL.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace tw;

// A low-poly island: a height field that rises from below the sea to a plateau.
std::shared_ptr<Mesh> IslandMesh() {
    // 48 cells a side need 49 vertices a side, hence the `<=` in the vertex loops below; it also
    // makes the texture coordinates reach exactly 1.
    const int n = 48;
    const float size = 40.f;
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            float fx = float(x) / n - 0.5f, fz = float(z) / n - 0.5f;
            // r is 0 at the centre, 1 at the middle of each side and about 1.41 in the corners.
            float r = std::sqrt(fx * fx + fz * fz) * 2.f;
            // The clamp shapes the land. Up to r = 0.43 it holds 0.6, a plateau at 1.2 * 0.6 =
            // 0.72. The slope then crosses zero near r = 0.86 and is at -0.24 by the middle of a
            // side. The lower limit, -0.48, is met only towards the corners. The sine term adds
            // ripples of at most 0.1.
            float h = 1.2f * std::clamp(1.2f - r * 1.4f, -0.4f, 0.6f) +
                      0.1f * std::sin(fx * 17.f) * std::cos(fz * 13.f);
            v.push_back({{fx * size, h, fz * size}, {0, 1, 0}, {float(x) / n, float(z) / n}});
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // a and b are neighbours in one row, c and d the same pair in the next. For x = 1, z =
            // 2: a = 2 * 49 + 1 = 99, b = 100, c = 148, d = 149. Both triangles are ordered so
            // that the cross product of their edges points up; swapping two indices would turn a
            // face over.
            uint32_t a = uint32_t(z * (n + 1) + x), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
            idx.insert(idx.end(), {a, d, b, a, c, d});
        }
    auto mesh = std::make_shared<Mesh>("island", std::move(v), std::move(idx));
    mesh->MakeFlat();
    return mesh;
}

// Owns the window, the renderer's lifetime and the contents of the global World for one benchmark
// call. Check ok before using the scene: it is set only after everything has been built.
struct BattleScene {
    Window window;
    bool ok = false;

    BattleScene() {
        // The renderer is initialised only if the window opened, since it needs the window's GL
        // context.
        if (!window.Open("bench", 1280, 720, false, true) || !Renderer::Initialize()) return;
        World& w = World::Get();
        GameObject* cam = w.CreateObject("Camera");
        cam->transform().SetEulerAngles({38, 30, 0});
        // Backs the camera 60 units away from the origin along its own view direction, so the
        // origin stays in the middle of the view. The rotation has to be set first, because
        // forward() depends on it.
        cam->transform().SetPosition(-cam->transform().forward() * 60.f);
        auto* c = cam->AddComponent<Camera>();
        c->SetProjection(CameraProjection::Orthographic);
        // Half the view's height in world units: 32 units tall and, at 1280x720, about 57 wide.
        c->SetOrthographicSize(16.f);
        c->SetClipPlanes(1.f, 150.f);
        GameObject* sun = w.CreateObject("Sun");
        sun->transform().SetEulerAngles({50, 35, 0});
        sun->AddComponent<DirectionalLight>();

        GameObject* sea = w.CreateObject("Sea");
        sea->transform().SetLocalScale({200, 1, 200});
        auto* seaR = sea->AddComponent<MeshRenderer>();
        seaR->SetMesh(PrimitiveType::Plane);
        seaR->material()->SetColor({0.2f, 0.45f, 0.7f, 1});
        seaR->SetCastShadows(false);
        GameObject* island = w.CreateObject("Island");
        auto* ir = island->AddComponent<MeshRenderer>();
        ir->SetMesh(IslandMesh());
        ir->material()->SetColor({0.85f, 0.78f, 0.55f, 1});

        // Returns the object so that the troop loop can recolour it. The reference serves as both
        // the object's name and its asset path.
        auto model = [&](const char* ref, glm::vec3 p, float yaw) {
            GameObject* go = w.CreateObject(ref);
            go->transform().SetPosition(p);
            go->transform().SetEulerAngles({0, yaw, 0});
            go->AddComponent<ModelRenderer>()->SetModel(AssetRef(ref));
            return go;
        };
        for (int i = 0; i < 10; ++i) {
            // 0.628 radians is a tenth of a turn, matching the 36 degree yaw step. House 5 stands
            // near (-9, 0.7, 0) with a yaw of 180.
            float a = float(i) * 0.628f;
            model("models/house.model.json", {std::cos(a) * 9.f, 0.7f, std::sin(a) * 9.f},
                  float(i) * 36.f);
        }
        for (int i = 0; i < 4; ++i) {
            // Quarter turns at radius 22, offset by 0.4 radians, which puts the boats beyond the
            // island's edge 20 units out.
            float a = float(i) * 1.57f + 0.4f;
            model("models/boat-small.model.json", {std::cos(a) * 22.f, -0.3f, std::sin(a) * 22.f},
                  float(i) * 90.f);
        }
        for (int i = 0; i < 250; ++i) {
            // Rows of 25, ten deep: troop 37 is in column 12, row 1, at x = -0.2, z = -4.8. Every
            // 18th one is a commander, 14 in all.
            GameObject* t = model(
                i % 18 == 0 ? "models/commander.model.json" : "models/troop.model.json",
                {float(i % 25) * 0.9f - 11.f, 0.7f, float(i / 25) * 1.2f - 6.f}, float(i * 7));
            auto* mr = t->GetComponent<ModelRenderer>();
            // The first five rows turn red and the other five blue. A model without a "Body" child
            // keeps its own colours; one that has it must carry a MeshRenderer there.
            if (Transform* body = mr->FindChild("Body"))
                body->gameObject().GetComponent<MeshRenderer>()->material()->SetColor(
                    {i < 125 ? 0.8f : 0.2f, 0.3f, i < 125 ? 0.2f : 0.8f, 1});
        }
        for (int i = 0; i < 100; ++i)
            model("models/arrow.model.json",
                  {float(i % 10) * 1.5f - 7.f, 2.f + float(i / 10) * 0.3f, 4.f}, float(i * 13));
        for (int i = 0; i < 6; ++i) {
            GameObject* fx = w.CreateObject("Fire");
            fx->transform().SetPosition({std::cos(float(i)) * 9.f, 2.5f, std::sin(float(i)) * 9.f});
            auto* ps = fx->AddComponent<ParticleSystem>();
            ps->settings().emissionRate = 60.f;
            ps->settings().startColor = {1, 0.8f, 0.2f, 1};
            ps->settings().endColor = {0.9f, 0.2f, 0.05f, 0};
            ps->Play();
            // Runs two seconds of simulation up front, so the first measured frame already has
            // burning fires instead of empty emitters.
            for (int k = 0; k < 120; ++k) ps->Simulate(1.f / 60.f);
        }
        ok = true;
    }
    // The order matters: objects go while the renderer still exists, and the renderer goes while
    // the GL context does. This also runs after a failed start, because an early return still
    // completes the constructor.
    ~BattleScene() {
        World::Get().Clear();
        Renderer::Shutdown();
        window.Close();
    }
};

// range(0): 1 with the sun's shadows, 0 without (to see what the shadow pass costs).
void BM_BattleFrame(benchmark::State& state) {
    BattleScene scene;
    if (!scene.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    // Set before the warm-up frame, so that frame does the same kind of work as the measured ones.
    DirectionalLight::active()->SetShadows(state.range(0) != 0);
    Renderer::Render(1280, 720);  // first frame uploads meshes and textures
    // Waits for the warm-up's GL work, which would otherwise spill into the first timed iteration.
    glFinish();
    for (auto _ : state) {
        World::Get().Frame(1.f / 60.f);
        Renderer::Render(1280, 720);
        // GL calls may return before the drawing is done; without this wait the loop would mostly
        // time the submission.
        glFinish();
    }
    const RenderStats& s = Renderer::Stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["shadow_draw_calls"] = s.shadowDrawCalls;
    state.counters["shadow_casters"] = s.shadowCasters;
    state.counters["shadow_map"] = s.shadowMapSize;
    state.counters["instances"] = s.instances;
    state.counters["culled"] = s.culled;
    state.counters["triangles"] = s.triangles;
    state.counters["objects"] = double(World::Get().objectCount());
}
// The library may call the function several times while it settles on an iteration count. Each
// call builds the whole scene again, outside the timed loop.
BENCHMARK(BM_BattleFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same frame with shadows, each pass finished and timed (milliseconds per frame).
void BM_BattlePasses(benchmark::State& state) {
    BattleScene scene;
    if (!scene.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    Renderer::SetPassTiming(true);
    // Warm-up frame; its pass times are not added to the sums.
    Renderer::Render(1280, 720);
    double collect = 0, shadow = 0, opaque = 0, transparent = 0;
    int frames = 0;
    for (auto _ : state) {
        World::Get().Frame(1.f / 60.f);
        Renderer::Render(1280, 720);
        // Read after every frame, because the sums need each frame's own times.
        const RenderStats& s = Renderer::Stats();
        collect += s.collectMs;
        shadow += s.shadowMs;
        opaque += s.opaqueMs;
        transparent += s.transparentMs;
        ++frames;
    }
    // The switch is global to the renderer and would otherwise stay on for the benchmarks that
    // follow.
    Renderer::SetPassTiming(false);
    if (frames == 0) return;
    state.counters["collect_ms"] = collect / frames;
    state.counters["shadow_ms"] = shadow / frames;
    state.counters["opaque_ms"] = opaque / frames;
    state.counters["transparent_ms"] = transparent / frames;
}
BENCHMARK(BM_BattlePasses)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The frame's CPU side only: world update and collecting the draw lists, no GL.
void BM_BattleUpdateAndCollect(benchmark::State& state) {
    BattleScene scene;
    if (!scene.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    DrawList list;
    CameraView view;
    // All layer bits set, so the mask leaves no layer out. The other fields keep their defaults
    // and are not taken from the scene's camera.
    view.cullingMask = ~0u;
    for (auto _ : state) {
        World::Get().Frame(1.f / 60.f);
        // Without this the instances of earlier iterations would pile up, in the work and in the
        // counter.
        list.Clear();
        for (Renderable* r : Renderable::All()) r->Collect(list, view);
        benchmark::DoNotOptimize(list.instanceCount());
    }
    state.counters["instances"] = double(list.instanceCount());
}
BENCHMARK(BM_BattleUpdateAndCollect)->Unit(benchmark::kMillisecond);

// A fog-like sprite over the whole 1280x720 view: clear in the middle, soft puffs towards
// the edges, blended over an unlit ground. range(0): 0 draws the textured quad, N > 0 the
// vertex-colour grid of N cells.
void BM_SoftSpriteOverTheView(benchmark::State& state) {
    Window window;
    if (!window.Open("bench", 1280, 720, false, true) || !Renderer::Initialize()) {
        state.SkipWithError("no GL context");
        return;
    }
    {
        // The enclosing block releases the local atlas handle before the renderer is shut down at
        // the end.
        World& w = World::Get();
        GameObject* cam = w.CreateObject("Camera");
        cam->transform().SetPosition({0, 20, 0});
        cam->transform().SetEulerAngles({90, 0, 0});
        auto* c = cam->AddComponent<Camera>();
        c->SetProjection(CameraProjection::Orthographic);
        c->SetOrthographicSize(16.f);
        GameObject* ground = w.CreateObject("Ground");
        ground->transform().SetLocalScale({100, 1, 100});
        auto* gr = ground->AddComponent<MeshRenderer>();
        gr->SetMesh(PrimitiveType::Plane);
        gr->SetSharedMaterial(std::make_shared<Material>(Color(0.2f, 0.45f, 0.7f, 1), false));
        gr->SetCastShadows(false);

        const int n = 256;
        std::vector<uint8_t> px;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float fx = float(x) / n - 0.5f, fy = float(y) / n - 0.5f;
                float r = std::sqrt(fx * fx + fy * fy) * 2.f;
                float puffs = 0.15f * (1.f + std::sin(fx * 23.f) * std::cos(fy * 19.f));
                // Clear up to r = 0.21, then rising to 0.65 at r = 0.47. The puffs scale that by
                // 0.8 to 1.1, so alpha peaks at 0.715, stored as 182.
                float a = std::clamp((r - 0.21f) * 2.5f, 0.f, 0.65f) * (0.8f + puffs);
                px.insert(px.end(), {235, 240, 245, uint8_t(std::clamp(a, 0.f, 1.f) * 255.f)});
            }
        auto atlas = SpriteAtlas::Create("fog", std::make_shared<Texture>(n, n, std::move(px)),
                                         {{"fog", {0, 0, n, n}}});
        GameObject* fog = w.CreateObject("Fog");
        fog->transform().SetPosition({0, 1, 0});
        fog->transform().SetEulerAngles({90, 0, 0});
        auto* sr = fog->AddComponent<SpriteRenderer>();
        sr->SetSprite(atlas, "fog");
        // 256 / 80 = 3.2 pixels per unit. The sprite overlaps the view on all sides, so blending
        // covers every pixel.
        sr->SetPixelsPerUnit(n / 80.f);  // 80 units across, the view is 57 x 32
        sr->SetVertexColorGrid(int(state.range(0)));
    }
    Renderer::SetPassTiming(true);
    Renderer::Render(1280, 720);
    double transparent = 0;
    int frames = 0;
    for (auto _ : state) {
        // No World update here: nothing in the scene moves, and only drawing is of interest.
        Renderer::Render(1280, 720);
        transparent += Renderer::Stats().transparentMs;
        ++frames;
    }
    Renderer::SetPassTiming(false);
    state.counters["transparent_ms"] = frames ? transparent / frames : 0.;
    state.counters["triangles"] = Renderer::Stats().triangles;
    World::Get().Clear();
    Renderer::Shutdown();
}
BENCHMARK(BM_SoftSpriteOverTheView)
    ->Arg(0)
    ->Arg(24)
    ->Arg(48)
    ->Arg(96)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
