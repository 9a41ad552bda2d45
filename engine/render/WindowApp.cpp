#include "engine/render/WindowApp.h"

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/core/RunLoop.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace tw {

namespace {
Window* current = nullptr;
std::string pendingShot;

bool SaveFrame(const std::string& file, glm::ivec2 size) {
    auto px = Renderer::ReadPixels(size.x, size.y);
    std::string err;
    std::error_code ec;
    auto parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!Renderer::SavePng(file, size.x, size.y, px, &err)) {
        LogError("Screenshot not saved: {0}", err);
        return false;
    }
    Log("Screenshot saved to {0}", file);
    return true;
}

std::string TimestampName() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "screenshot-%Y%m%d-%H%M%S.png", &tm);
    return buf;
}
}  // namespace

Window* WindowApp::window() {
    return current;
}

void WindowApp::RequestScreenshot(std::string file) {
    pendingShot = std::move(file);
}

std::string WindowApp::DataFolder(const AppOptions& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (const char* env = std::getenv("TIDEWATCH_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "tidewatch").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local" / "share" / "tidewatch").string();
    return ".";
}

int WindowApp::Run(const AppOptions& options, std::function<void()> onStart) {
    Window win;
    if (!win.Open("Tidewatch", options.width, options.height, options.fullscreen)) return 1;
    current = &win;
    Log("Window {0}x{1}: {2}", options.width, options.height, win.description());
    auto updateSize = [&win] {
        glm::ivec2 d = win.drawableSize();
        Screen::SetCurrentSize(d.x, d.y);
    };
    updateSize();
    Screen::SetResolutionHandler([&win, updateSize](int w, int h, bool fullScreen) {
        win.SetFullscreen(fullScreen);
        if (!fullScreen) win.SetSize(w, h);
        updateSize();
    });
    Screen::SetSleepHandler([](bool allowed) {
        if (allowed)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
    });
    int rc = 0;
    if (!Renderer::Initialize()) {
        LogError("The renderer could not start");
        rc = 1;
    } else {
        RunLoop::ClearQuit();
        if (onStart) onStart();
        const double freq = double(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        double elapsed = 0.0;
        bool first = true;
        bool closing = false;
        while (true) {
            Input::BeginFrame(Time::frameCount() + 1);
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_QUIT) closing = true;
                if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                                  e.window.event == SDL_WINDOWEVENT_RESIZED))
                    updateSize();
                if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                    if (e.key.keysym.sym == SDLK_F11) {
                        win.SetFullscreen(!win.fullscreen());
                        updateSize();
                    } else if (e.key.keysym.sym == SDLK_F12) {
                        pendingShot =
                            (std::filesystem::path(DataFolder(options)) / TimestampName()).string();
                    }
                }
                glm::ivec2 ws = win.size(), ds = win.drawableSize();
                Input::HandleSdlEvent(e, ws.x, ws.y, ds.x, ds.y);
            }
            Uint64 now = SDL_GetPerformanceCounter();
            float dt = first ? 1.f / 60.f : float(double(now - last) / freq);
            last = now;
            first = false;
            // A long stall (a debugger, a slow first frame) must not become one huge step.
            if (dt > 0.1f) dt = 0.1f;
            World::Get().Frame(dt);
            elapsed += dt;
            bool end = closing || RunLoop::quitRequested() ||
                       (options.seconds > 0.0 && elapsed >= options.seconds - 1e-9);
            glm::ivec2 d = win.drawableSize();
            Renderer::Render(d.x, d.y);
            if (!pendingShot.empty()) {
                SaveFrame(pendingShot, d);
                pendingShot.clear();
            }
            if (end && !options.screenshot.empty() && !SaveFrame(options.screenshot, d)) rc = 1;
            win.Swap();
            if (end) break;
            int fps = Screen::targetFrameRate();
            if (fps > 0) {
                double spent = double(SDL_GetPerformanceCounter() - now) / freq;
                double wait = 1.0 / fps - spent;
                if (wait > 0.001) SDL_Delay(Uint32(wait * 1000.0));
            }
        }
    }
    Screen::SetResolutionHandler(nullptr);
    Screen::SetSleepHandler(nullptr);
    Renderer::Shutdown();
    current = nullptr;
    win.Close();
    return rc;
}

}  // namespace tw
