// The UI's shaders and drawing in both kinds of context the game may get: OpenGL 3.3
// core and OpenGL ES 3.0 (offscreen SDL windows). A red image, a half-transparent
// blue one over part of it, and a masked child cut by the scissor are read back.
// Each context is made in a child copy of this program with leak checking off there:
// the driver's threads and allocations outlive the test (LeakSanitizer's own tracer
// has crashed on them at exit).
#include "UiTestUtil.h"
#include "../render/GLChild.h"

#include "engine/render/GL.h"
#include "engine/ui/UIRenderer.h"

#include <SDL.h>

using namespace uitest;

namespace {

struct ContextCase {
    const char* name;
    int profile, major, minor;
    bool es;
};

void DrawImagesBlendingAndMasks(const ContextCase& c) {
    tw::World::Get().Clear();
    tw::EventSystem::Get().Reset();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, c.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, c.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, c.minor);
    SDL_Window* window =
        SDL_CreateWindow("ui", 0, 0, 200, 100, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext ctx = SDL_GL_CreateContext(window);
    ASSERT_NE(ctx, nullptr) << c.name << ": " << SDL_GetError();
    tw::gl::OnContextCreated(c.es);

    tw::Screen::SetCurrentSize(200, 100);
    tw::GameObject* canvas = MakeCanvas("Canvas", {200, 100});
    // Red on the left half, blue at half alpha over its right part and beyond.
    MakeImage("Red", canvas, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}})
        ->GetComponent<tw::Image>()
        ->SetColor(tw::Color(1, 0, 0, 1));
    MakeImage("Blue", canvas, {{0, 0}, {0, 0}, {0, 0}, {50, 0}, {100, 50}})
        ->GetComponent<tw::Image>()
        ->SetColor(tw::Color(0, 0, 1, 0.5f));
    // A green child twice its mask's width: only the mask's part shows.
    tw::GameObject* mask = MakeRect("Mask", canvas, {{0, 0}, {0, 0}, {0, 0}, {150, 0}, {25, 100}});
    mask->AddComponent<tw::RectMask>();
    MakeImage("Green", mask, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 100}})
        ->GetComponent<tw::Image>()
        ->SetColor(tw::Color(0, 1, 0, 1));

    glViewport(0, 0, 200, 100);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    tw::UIRenderer::Render(200, 100);
    EXPECT_GE(tw::UIRenderer::lastDrawCalls(), 1u);
    std::vector<uint8_t> px(200 * 100 * 4);
    glReadPixels(0, 0, 200, 100, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // glReadPixels rows start at the bottom, as canvas y does.
    auto at = [&](int x, int y) {
        size_t o = (size_t(y) * 200 + size_t(x)) * 4;
        return std::array<int, 3>{px[o], px[o + 1], px[o + 2]};
    };
    EXPECT_EQ(at(25, 75), (std::array<int, 3>{255, 0, 0}));  // red alone
    auto mixed = at(75, 25);                                 // blue at half over red
    EXPECT_NEAR(mixed[0], 128, 2);
    EXPECT_NEAR(mixed[2], 128, 2);
    EXPECT_EQ(at(125, 25)[2] > 120 && at(125, 25)[0] == 0, true);  // blue over black
    EXPECT_EQ(at(160, 50), (std::array<int, 3>{0, 255, 0}));       // inside the mask
    EXPECT_EQ(at(190, 50), (std::array<int, 3>{0, 0, 0}));         // clipped

    tw::World::Get().Clear();
    tw::UIRenderer::ReleaseGpu();
    tw::gl::OnContextLost();
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

TW_GL_TEST(UiGlContextTest, DrawsImagesBlendingAndMasksInCore) {
    DrawImagesBlendingAndMasks({"core", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false});
}

TW_GL_TEST(UiGlContextTest, DrawsImagesBlendingAndMasksInEs) {
    DrawImagesBlendingAndMasks({"es", SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true});
}
