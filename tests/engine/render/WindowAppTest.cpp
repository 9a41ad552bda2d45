/*
 * Runs the whole window loop once in the GL child and checks what it leaves behind, then checks
 * how the data folder is chosen. The loop is steered from inside by an Update callback that acts
 * on chosen frame numbers, because Run does not return until the quit request ends it.
 */
#include "GLChild.h"

#include <filesystem>

#include "engine/base/Time.h"
#include "engine/core/RunLoop.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/render/WindowApp.h"

#include <SDL.h>

namespace tw {
namespace {

// The window loop: the start callback runs with the context ready, the resolution
// setting reaches the window, a quit request ends the run after the current frame,
// F12 saves a screenshot into the data folder, and the last frame goes to --screenshot.
TW_GL_TEST(GLWindowApp, RunsFramesAppliesResolutionAndQuitsOnRequest) {
    if (!::tw::testing::InGlChild()) GTEST_SKIP() << "runs in the GL child";
    World::Get().Clear();
    Time::Reset();
    AppOptions options;
    options.width = 400;
    options.height = 300;
    // The process id keeps runs that share the temp folder from overwriting each other's files.
    auto shot = std::filesystem::temp_directory_path() /
                ("tw-windowapp-" + std::to_string(getpid()) + ".png");
    options.screenshot = shot.string();
    // F12 saves into the data folder.
    auto data =
        std::filesystem::temp_directory_path() / ("tw-windowapp-data-" + std::to_string(getpid()));
    // Files left under a reused process id would upset the screenshot count below.
    std::filesystem::remove_all(data);
    options.dataDir = data.string();
    bool started = false, rendererReady = false;
    glm::ivec2 startSize{0};
    // Stays -1 if the frame that asks to quit is never reached.
    int64_t quitFrame = -1;
    int cb = 0;
    int rc = WindowApp::Run(options, [&] {
        started = true;
        rendererReady = Renderer::initialized() && WindowApp::window() != nullptr;
        startSize = {Screen::width(), Screen::height()};
        cb = World::Get().AddFrameCallback(FramePhase::Update, [&] {
            if (Time::frameCount() == 2) Screen::SetResolution(320, 200, false);
            // The key is queued on frame 1 so that later frames remain to handle it before the
            // quit on frame 4.
            if (Time::frameCount() == 1) {
                SDL_Event key{};
                key.type = SDL_KEYDOWN;
                key.key.keysym.sym = SDLK_F12;
                SDL_PushEvent(&key);
            }
            if (Time::frameCount() == 4) {
                RunLoop::RequestQuit();
                quitFrame = Time::frameCount();
            }
        });
    });
    // The callback captures this test's locals by reference, so it must not outlive them in the
    // World.
    World::Get().RemoveFrameCallback(cb);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(started);
    EXPECT_TRUE(rendererReady);
    EXPECT_EQ(startSize, glm::ivec2(400, 300));
    EXPECT_EQ(quitFrame, 4);
    EXPECT_EQ(Time::frameCount(), 4);  // no frame after the one that asked to quit
    EXPECT_EQ(Screen::width(), 320);
    EXPECT_EQ(Screen::height(), 200);
    EXPECT_EQ(WindowApp::window(), nullptr);
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::exists(shot, ec));
    std::filesystem::remove(shot, ec);
    int saved = 0;
    for (auto& e : std::filesystem::directory_iterator(data, ec))
        if (e.path().filename().string().starts_with("screenshot-") &&
            e.path().extension() == ".png")
            ++saved;
    EXPECT_EQ(saved, 1);
    std::filesystem::remove_all(data, ec);
    // The quit request is shared state and would otherwise carry over to whatever runs next in
    // this process.
    RunLoop::ClearQuit();
}

TEST(WindowAppDataFolder, CommandLineThenEnvironmentThenXdg) {
    AppOptions o;
    o.dataDir = "/tmp/given";
    EXPECT_EQ(WindowApp::DataFolder(o), "/tmp/given");
    // Each source is removed before the next is tried, which shows the order of precedence. Only
    // the XDG folder gets a subfolder appended; the other two are used as given.
    o.dataDir.clear();
    setenv("TIDEWATCH_DATA_DIR", "/tmp/env-data", 1);
    EXPECT_EQ(WindowApp::DataFolder(o), "/tmp/env-data");
    unsetenv("TIDEWATCH_DATA_DIR");
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(WindowApp::DataFolder(o), "/tmp/xdg/tidewatch");
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace tw
