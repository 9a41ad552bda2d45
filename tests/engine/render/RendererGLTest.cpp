/*
 * Draws small scenes with a real OpenGL context in a hidden window and checks the pixels read
 * back, and the renderer's counters, against values that can be worked out by hand. A test first
 * builds a GlScene and passes REQUIRE_GL, then places cameras, lights and meshes, calls Draw, and
 * samples the returned image with At and ExpectColor. The world and the renderer are global:
 * GlScene empties the world at both ends of a test, while the window stays for the life of the
 * child process. The counters are read after the Draw they are meant to describe.
 */
#include "GLChild.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/GL.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace tw {
namespace {

// A 4:3 view. With MakeCamera's default half height of 5 units, 240 pixels span 10 units, so one
// unit is 24 pixels and the view reaches 6.67 units to each side of the centre.
constexpr int W = 320, H = 240;

// One hidden window per child process; every GL test starts from an empty world.
struct GlScene {
    GlScene() {
        // Outside the GL child no window is opened and ok stays false; REQUIRE_GL then skips the
        // test.
        if (!::tw::testing::InGlChild()) return;
        World::Get().Clear();
        // Made once per process. If opening or initializing fails, the null is kept as well, so
        // later scenes in the same child fail at once and do not try again.
        static Window* window = [] {
            auto* w = new Window();  // lives until the child exits
            if (!w->Open("test", W, H, false, true) || !Renderer::Initialize()) {
                delete w;
                return static_cast<Window*>(nullptr);
            }
            return w;
        }();
        ok = window != nullptr;
    }
    ~GlScene() { World::Get().Clear(); }

    // Orthographic, so height does not change where things appear. With euler {90, 0, 0} the
    // camera looks down and x runs to the right: a point at x = 2 lands 48 pixels right of the
    // centre when size is 5.
    Camera* MakeCamera(glm::vec3 pos, glm::vec3 euler, float size = 5.f) {
        GameObject* go = World::Get().CreateObject("Camera");
        go->transform().SetPosition(pos);
        go->transform().SetEulerAngles(euler);
        auto* c = go->AddComponent<Camera>();
        c->SetProjection(CameraProjection::Orthographic);
        c->SetOrthographicSize(size);
        c->SetBackgroundColor(Color::Black());
        return c;
    }
    MeshRenderer* MakeMesh(PrimitiveType t, glm::vec3 pos, glm::vec3 scale, Color c, bool lit) {
        GameObject* go = World::Get().CreateObject("Mesh");
        go->transform().SetPosition(pos);
        go->transform().SetLocalScale(scale);
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->SetMesh(t);
        // A material for each mesh lets a test change one without touching the others.
        mr->SetSharedMaterial(std::make_shared<Material>(c, lit));
        return mr;
    }
    DirectionalLight* MakeSun(glm::vec3 forward, float intensity, Color ambient, bool shadows) {
        GameObject* go = World::Get().CreateObject("Sun");
        // The up vector is z because the suns here point mostly or wholly down; y would be
        // parallel to a forward of {0, -1, 0} and leave the rotation undefined.
        go->transform().SetRotation(LookRotation(forward, {0, 0, 1}));
        auto* l = go->AddComponent<DirectionalLight>();
        l->SetColor(Color::White());
        l->SetIntensity(intensity);
        l->SetAmbientColor(ambient);
        l->SetShadows(shadows);
        l->SetShadowStrength(1.f);
        return l;
    }
    std::vector<uint8_t> Draw() {
        Renderer::Render(W, H);
        return Renderer::ReadPixels(W, H);
    }
    // Row 0 is the top of the picture, the reverse of OpenGL's window coordinates: the overlay
    // test fills the bottom-left corner and finds it at H - 3. Coordinates are not clamped, so
    // callers must stay inside W by H.
    static glm::ivec4 At(const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    bool ok = false;
};

// A macro and not a function, because GTEST_SKIP and ASSERT_TRUE return from the function they
// stand in, and it is the test body that must end. The skip comes first since ok is false outside
// the child too.
#define REQUIRE_GL(scene)                                                    \
    if (!::tw::testing::InGlChild()) GTEST_SKIP() << "runs in the GL child"; \
    ASSERT_TRUE(scene.ok) << "no GL context"

// Alpha is not compared. The checks are non-fatal, so one call reports every channel that is off.
void ExpectColor(glm::ivec4 got, glm::ivec3 want, int tolerance, const char* what) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], tolerance)
            << what << " channel " << k << " got " << got.r << "," << got.g << "," << got.b;
}

TW_GL_TEST(GLRender, UnlitColourIsExactAndTheBackgroundIsTheCameraClearColour) {
    GlScene s;
    REQUIRE_GL(s);
    Camera* cam = s.MakeCamera({0, 10, 0}, {90, 0, 0});  // looking straight down
    cam->SetBackgroundColor({0, 0, 1, 1});
    s.MakeMesh(PrimitiveType::Plane, {0, 0, 0}, {4, 1, 4}, {1, 0, 0, 1}, false);
    auto px = s.Draw();
    ExpectColor(GlScene::At(px, W / 2, H / 2), {255, 0, 0}, 1, "plane");
    ExpectColor(GlScene::At(px, 2, 2), {0, 0, 255}, 1, "background");
    EXPECT_EQ(Renderer::Stats().cameras, 1);
}

TW_GL_TEST(GLRender, LitSurfaceGetsAmbientPlusLightAndShadowLeavesOnlyAmbient) {
    GlScene s;
    REQUIRE_GL(s);
    s.MakeCamera({0, 10, 0}, {90, 0, 0});
    // Straight down onto a flat floor the light counts in full: 0.25 ambient + 0.5 direct = 0.75,
    // or 191 of 255. In shadow only 0.25 is left, which is 64.
    s.MakeSun({0, -1, 0}, 0.5f, {0.25f, 0.25f, 0.25f, 1}, true);
    s.MakeMesh(PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, Color::White(), true);
    // A floating unlit black slab shadows the left half of the view from straight above.
    auto* slab = s.MakeMesh(PrimitiveType::Box, {-5, 2, 0}, {10, 0.2f, 20}, Color::Black(), false);
    slab->SetCastShadows(true);
    // Look at the ground only: hide the slab from the camera with a layer it does not draw.
    slab->gameObject().SetLayer(3);
    Camera::main()->SetCullingMask(~(1u << 3));
    auto px = s.Draw();
    // Three quarters across is x = 3.33. The quarter point below is x = -3.33, under the slab,
    // which covers x from -10 to 0.
    ExpectColor(GlScene::At(px, W * 3 / 4, H / 2), {191, 191, 191}, 3, "lit");
    // Culled from the view, the slab is still no caster: casters come from the drawn list.
    ExpectColor(GlScene::At(px, W / 4, H / 2), {191, 191, 191}, 3, "culled caster");

    slab->gameObject().SetLayer(0);
    Camera::main()->SetCullingMask(~0u);
    // Above the camera (behind it, so not drawn), between the sun and the ground.
    slab->gameObject().transform().SetPosition({-5, 12, 0});
    // Now the slab is on a drawn layer and merely outside the view, and it still casts. The layer
    // mask takes an object out altogether, while leaving the view does not.
    px = s.Draw();
    ExpectColor(GlScene::At(px, W / 4, H / 2), {64, 64, 64}, 4, "shadowed");
    ExpectColor(GlScene::At(px, W * 3 / 4, H / 2), {191, 191, 191}, 3, "lit beside");
}

TW_GL_TEST(GLRender, ObjectsOutsideTheViewAreCulledAndThoseInsideDrawn) {
    GlScene s;
    REQUIRE_GL(s);
    s.MakeCamera({0, 10, 0}, {90, 0, 0});
    s.MakeMesh(PrimitiveType::Box, {0, 0, 0}, {2, 2, 2}, {1, 0, 0, 1}, false);
    // Half in view at the right edge (the view is 5 * 4/3 units wide each side).
    s.MakeMesh(PrimitiveType::Box, {6.6f, 0, 0}, {2, 2, 2}, {0, 1, 0, 1}, false);
    s.MakeMesh(PrimitiveType::Box, {40, 0, 0}, {2, 2, 2}, {0, 0, 1, 1}, false);
    s.MakeMesh(PrimitiveType::Box, {0, 0, -30}, {2, 2, 2}, {0, 0, 1, 1}, false);
    auto px = s.Draw();
    ExpectColor(GlScene::At(px, W / 2, H / 2), {255, 0, 0}, 1, "in view");
    // Column 318 is at about x = 6.6, within the green box's span of 5.6 to 7.6.
    ExpectColor(GlScene::At(px, W - 2, H / 2), {0, 255, 0}, 1, "across the edge");
    EXPECT_EQ(Renderer::Stats().instances, 2);
    EXPECT_EQ(Renderer::Stats().culled, 2);
}

TW_GL_TEST(GLRender, TransparentInstancesWithoutAlphaAreSkipped) {
    GlScene s;
    REQUIRE_GL(s);
    s.MakeCamera({0, 10, 0}, {90, 0, 0});
    auto* shown = s.MakeMesh(PrimitiveType::Plane, {0, 0, 0}, {4, 1, 4}, {1, 0, 0, 0.5f}, false);
    shown->material()->SetTransparent(true);
    // Lies nearer the camera than the red plane but has zero alpha, so it must change neither the
    // pixel nor the instance count.
    auto* hidden = s.MakeMesh(PrimitiveType::Plane, {0, 1, 0}, {4, 1, 4}, {0, 1, 0, 0}, false);
    hidden->material()->SetTransparent(true);
    auto px = s.Draw();
    ExpectColor(GlScene::At(px, W / 2, H / 2), {128, 0, 0}, 2, "half red over black");
    EXPECT_EQ(Renderer::Stats().instances, 1);
}

TW_GL_TEST(GLRender, ASurfaceThatReceivesNoShadowsStaysLitUnderACaster) {
    GlScene s;
    REQUIRE_GL(s);
    s.MakeCamera({0, 10, 0}, {90, 0, 0});
    s.MakeSun({0, -1, 0}, 0.5f, {0.25f, 0.25f, 0.25f, 1}, true);
    auto* ground = s.MakeMesh(PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, Color::White(), true);
    // At height 12 the slab is behind the camera at 10, so it does not cover the ground in the
    // picture but still shades the left half.
    auto* slab = s.MakeMesh(PrimitiveType::Box, {-5, 12, 0}, {10, 0.2f, 20}, Color::Black(), false);
    slab->SetCastShadows(true);
    auto px = s.Draw();
    ExpectColor(GlScene::At(px, W / 4, H / 2), {64, 64, 64}, 4, "shadowed");
    EXPECT_GE(Renderer::Stats().shadowCasters, 1);
    ground->SetReceiveShadows(false);
    px = s.Draw();
    ExpectColor(GlScene::At(px, W / 4, H / 2), {191, 191, 191}, 3, "not receiving");
    ExpectColor(GlScene::At(px, W * 3 / 4, H / 2), {191, 191, 191}, 3, "lit beside");
    // Soft edges change the filter only: the shadow's inside is as dark.
    ground->SetReceiveShadows(true);
    DirectionalLight::active()->SetSoftShadows(true);
    px = s.Draw();
    ExpectColor(GlScene::At(px, W / 4, H / 2), {64, 64, 64}, 4, "shadowed, soft");
}

TW_GL_TEST(GLRender, MainTextureOffsetScrollsTheTexture) {
    GlScene s;
    REQUIRE_GL(s);
    s.MakeCamera({0, 10, 0}, {90, 0, 0}, 2.f);
    // One red and one green texel. Nearest filtering keeps the colours pure close to their
    // boundary, and Repeat lets u values beyond 1 wrap.
    auto tex = std::make_shared<Texture>(2, 1, std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255},
                                         TextureFilter::Nearest, TextureWrap::Repeat);
    auto* mr = s.MakeMesh(PrimitiveType::Plane, {0, 0, 0}, {8, 1, 8}, Color::White(), false);
    mr->material()->SetMainTexture(tex);
    // u runs along +x: the left half of the plane shows the red texel.
    auto px = s.Draw();
    // A third of a unit to each side of the middle, where u is just under and just over 0.5.
    glm::ivec2 left{W / 2 - 20, H / 2}, right{W / 2 + 20, H / 2};
    ExpectColor(GlScene::At(px, left.x, left.y), {255, 0, 0}, 1, "left before");
    ExpectColor(GlScene::At(px, right.x, right.y), {0, 255, 0}, 1, "right before");
    // Adding 0.5 moves the left sample to just under 1, the green texel, and the right one to just
    // over 1, which wraps round to the red texel.
    mr->material()->SetMainTextureOffset({0.5f, 0.f});
    px = s.Draw();
    ExpectColor(GlScene::At(px, left.x, left.y), {0, 255, 0}, 1, "left after");
    ExpectColor(GlScene::At(px, right.x, right.y), {255, 0, 0}, 1, "right after");
}

TW_GL_TEST(GLRender, TroopsWithTheirOwnColoursShareOneDrawPerMesh) {
    GlScene s;
    REQUIRE_GL(s);
    s.MakeCamera({0, 40, -40}, {45, 0, 0}, 30.f);
    s.MakeSun({0.3f, -1, 0.4f}, 0.8f, {0.4f, 0.4f, 0.4f, 1}, true);
    for (int i = 0; i < 250; ++i) {
        GameObject* t = World::Get().CreateObject("Troop");
        // Ten rows of 25, two units apart; i / 25 is meant as integer division. Troop 26 stands at
        // x = -23, z = -8.
        t->transform().SetPosition({float(i % 25) * 2.f - 25.f, 0, float(i / 25) * 2.f - 10.f});
        auto* mr = t->AddComponent<ModelRenderer>();
        ASSERT_TRUE(mr->SetModel(AssetRef("models/troop.model.json")));
        // Each troop tints its body with a material of its own.
        auto* body = mr->FindChild("Body")->gameObject().GetComponent<MeshRenderer>();
        body->material()->SetColor({float(i) / 250.f, 0.5f, 0.2f, 1});
    }
    s.Draw();
    const RenderStats& st = Renderer::Stats();
    // Four meshes (cylinder, capsule, sphere, box), each drawn once lit and once for the
    // shadow map.
    EXPECT_EQ(st.drawCalls, 8);
    EXPECT_EQ(st.shadowDrawCalls, 4);
    // 1250 / 250 is five parts per troop from four meshes, so one mesh serves twice. The shadow
    // pass does not add to this count.
    EXPECT_EQ(st.instances, 1250);
}

TW_GL_TEST(GLRender, StackedCameraDrawsItsLayerOverTheFirstAndOverlaysComeLast) {
    GlScene s;
    REQUIRE_GL(s);
    Camera* battle = s.MakeCamera({0, 10, 0}, {90, 0, 0});
    battle->SetCullingMask(~(1u << 8));
    Camera* fog = s.MakeCamera({0, 10, 0}, {90, 0, 0});
    fog->SetDepth(1);
    fog->SetClearMode(CameraClear::DepthOnly);
    fog->SetCullingMask(1u << 8);
    s.MakeMesh(PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0, 1, 0, 1}, false);
    // Below the ground, so only a camera that clears depth first can show it on top.
    auto* f = s.MakeMesh(PrimitiveType::Plane, {-3, -1, 0}, {4, 1, 4}, {1, 1, 1, 1}, false);
    f->gameObject().SetLayer(8);
    std::vector<std::string> order;
    glm::ivec2 seenSize{0};
    bool depthOff = false, blendOn = false;
    // The callback writes to locals of this test by reference, so it must be removed before they
    // go out of scope. Passes run in ascending order of the last argument: 10 here and -5 below,
    // so the one added second runs first.
    int id = Renderer::AddOverlayPass(
        [&](int w, int h) {
            seenSize = {w, h};
            depthOff = !glIsEnabled(GL_DEPTH_TEST);
            blendOn = glIsEnabled(GL_BLEND);
            // glClear obeys the scissor box, so only ten by ten pixels are filled. The scissor
            // test is context state and would stay on after the callback if it were not switched
            // off again.
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 10, 10);  // bottom-left corner
            glClearColor(1, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            order.push_back("b");
        },
        10);
    int id2 = Renderer::AddOverlayPass([&](int, int) { order.push_back("a"); }, -5);
    auto px = s.Draw();
    Renderer::RemoveOverlayPass(id);
    Renderer::RemoveOverlayPass(id2);
    ExpectColor(GlScene::At(px, W / 2 + 60, H / 2), {0, 255, 0}, 1, "ground");
    ExpectColor(GlScene::At(px, W / 2 - 48, H / 2), {255, 255, 255}, 1, "fog layer on top");
    ExpectColor(GlScene::At(px, 3, H - 3), {255, 0, 255}, 1, "overlay");
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(seenSize, glm::ivec2(W, H));
    EXPECT_TRUE(depthOff);
    EXPECT_TRUE(blendOn);
    EXPECT_EQ(Renderer::Stats().cameras, 2);
    s.Draw();
    EXPECT_EQ(order.size(), 2u);  // removed passes no longer run
}

TW_GL_TEST(GLRender, ADepthClearWaitsForACameraThatWritesDepthAndStillHoldsThere) {
    GlScene s;
    REQUIRE_GL(s);
    s.MakeCamera({0, 10, 0}, {90, 0, 0})->SetCullingMask(~(1u << 8));
    Camera* empty = s.MakeCamera({0, 10, 0}, {90, 0, 0});
    empty->SetDepth(1);
    empty->SetClearMode(CameraClear::DepthOnly);
    // With an empty mask this camera draws nothing, yet the depth clear it asks for must still
    // hold for the next camera, which clears nothing itself.
    empty->SetCullingMask(0);
    Camera* late = s.MakeCamera({0, 10, 0}, {90, 0, 0});
    late->SetDepth(2);
    late->SetClearMode(CameraClear::Nothing);
    late->SetCullingMask(1u << 8);
    s.MakeMesh(PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0, 1, 0, 1}, false);
    // Below the ground: only a cleared depth buffer lets the last camera show it.
    auto* below = s.MakeMesh(PrimitiveType::Plane, {-3, -1, 0}, {4, 1, 4}, {1, 1, 1, 1}, false);
    below->gameObject().SetLayer(8);
    auto px = s.Draw();
    ExpectColor(GlScene::At(px, W / 2 - 48, H / 2), {255, 255, 255}, 1, "after the clear");
    ExpectColor(GlScene::At(px, W / 2 + 60, H / 2), {0, 255, 0}, 1, "ground");
    EXPECT_EQ(Renderer::Stats().cameras, 3);
    // The counter-check: with no clear, the ground's depth remains and hides the plane one unit
    // below it.
    empty->SetClearMode(CameraClear::Nothing);
    px = s.Draw();
    ExpectColor(GlScene::At(px, W / 2 - 48, H / 2), {0, 255, 0}, 1, "without a clear");

    // A camera that clears depth and only blends shows its layer over everything, and the
    // clear still holds for the camera after it.
    empty->SetClearMode(CameraClear::DepthOnly);
    empty->SetCullingMask(1u << 9);
    // Two units below the ground, so it too appears only if depth was cleared. Half red over full
    // green gives (128, 128, 0).
    auto* veil = s.MakeMesh(PrimitiveType::Plane, {3, -2, 0}, {4, 1, 4}, {1, 0, 0, 0.5f}, false);
    veil->material()->SetTransparent(true);
    veil->gameObject().SetLayer(9);
    px = s.Draw();
    ExpectColor(GlScene::At(px, W / 2 + 48, H / 2), {128, 128, 0}, 2, "blended over the ground");
    ExpectColor(GlScene::At(px, W / 2 - 48, H / 2), {255, 255, 255}, 1, "after the blended");
}

TW_GL_TEST(GLRender, ASoftSpriteDrawnFromVertexColoursLooksLikeItsTexturedQuad) {
    GlScene s;
    REQUIRE_GL(s);
    s.MakeCamera({0, 10, 0}, {90, 0, 0});
    // A 16 px disc fading out from its centre, its colour changing across it.
    std::vector<uint8_t> px;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            float d = glm::length(glm::vec2(x, y) - glm::vec2(7.5f));
            // The clamp must come before the cast. Texel (0, 0) is 10.6 from the centre, which
            // gives about -83 unclamped, and converting such a negative float to uint8_t is
            // undefined.
            auto a = uint8_t(255.f * std::clamp(1.f - d / 8.f, 0.f, 1.f));
            px.insert(px.end(), {uint8_t(16 * x), uint8_t(16 * y), 200, a});
        }
    auto atlas = SpriteAtlas::Create("soft", std::make_shared<Texture>(16, 16, std::move(px)),
                                     {{"disc", {0, 0, 16, 16}}});
    GameObject* go = World::Get().CreateObject("Disc");
    go->transform().SetEulerAngles({90, 0, 0});  // lying on the ground, seen from above
    auto* sprite = go->AddComponent<SpriteRenderer>();
    sprite->SetSprite(atlas, "disc");
    sprite->SetPixelsPerUnit(2.f);  // 8 units: 192 of the 240 pixels
    auto textured = s.Draw();
    // Copied now, because the next Draw changes the counters. The rise checked below shows that
    // the grid was really drawn; without it the comparison could be of the same quad twice.
    const int quadTriangles = Renderer::Stats().triangles;
    sprite->SetVertexColorGrid(16);
    auto grid = s.Draw();
    EXPECT_GT(Renderer::Stats().triangles, quadTriangles);
    // A 13 by 13 net of points that stays inside the sprite's half width of 96 pixels.
    for (int y = H / 2 - 90; y <= H / 2 + 90; y += 15)
        for (int x = W / 2 - 90; x <= W / 2 + 90; x += 15) {
            glm::ivec4 want = GlScene::At(textured, x, y);
            ExpectColor(GlScene::At(grid, x, y), glm::ivec3(want), 6,
                        ("at " + std::to_string(x) + "," + std::to_string(y)).c_str());
        }
    // The centre lies between texels 7 and 8: red and green average (112 + 128) / 2 = 120, alpha
    // is 232, and 120 * 232 / 255 = 109 over black. Blue is 200 * 232 / 255 = 182.
    ExpectColor(GlScene::At(grid, W / 2, H / 2), {109, 109, 182}, 6, "centre");
    ExpectColor(GlScene::At(grid, W / 2 - 90, H / 2 - 90), {0, 0, 0}, 1, "clear corner");
}

TW_GL_TEST(GLRender, ScreenshotRoundTripsThroughPng) {
    GlScene s;
    REQUIRE_GL(s);
    s.MakeCamera({0, 10, 0}, {90, 0, 0});
    // Off centre in both directions, so a picture flipped or mirrored on the way would not compare
    // equal.
    s.MakeMesh(PrimitiveType::Box, {2, 0, 1}, {2, 2, 2}, {0.2f, 0.6f, 1.0f, 1}, false);
    auto px = s.Draw();
    auto file =
        std::filesystem::temp_directory_path() / ("tw-shot-" + std::to_string(getpid()) + ".png");
    std::string err;
    ASSERT_TRUE(Renderer::SavePng(file.string(), W, H, px, &err)) << err;
    auto back = Texture::LoadFromFile(file, &err);
    // Removed before the assertion, which on failure would leave the test with the file still
    // there.
    std::filesystem::remove(file);
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(back->width(), W);
    EXPECT_EQ(back->height(), H);
    EXPECT_EQ(back->pixels(), px);
    EXPECT_FALSE(Renderer::SavePng("/nonexistent-dir/x.png", W, H, px, &err));
    EXPECT_FALSE(err.empty());
}

}  // namespace
}  // namespace tw
