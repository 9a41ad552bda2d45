/*
 * Runs a game in an SDL window and reports how it ended as an exit code. Run opens the window,
 * connects Screen's size and sleep requests to it, then loops: poll events, step the World,
 * render, save screenshots, swap, record timings, wait. The window pointer and the pending
 * screenshot path are shared file-level state, so a request made from game code or by F12 is
 * picked up after the next render. Teardown undoes the setup while the window is still open.
 */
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

namespace tw {

namespace {
// Points at Run's local Window and owns nothing, so Run must clear it before returning.
Window* current = nullptr;
// One slot, empty when nothing is asked for: a second request before the next render replaces the
// first.
std::string pendingShot;

// Measurement options of the window loop; the engine registers them itself.
const bool kOptionsRegistered = [] {
    AppOptions::RegisterOption("--frame-stats", "",
                               "print frame times (mean, 95th percentile, worst) and draw calls "
                               "each second and at the end of a window run");
    AppOptions::RegisterOption("--frame-step", "S",
                               "every frame advances time by exactly S seconds (0 < S <= 0.1), "
                               "whatever the clock says: a window run that plays the same on "
                               "any machine, as fast as it can draw");
    AppOptions::RegisterOption("--pass-timing", "",
                               "with --frame-stats: also time the render passes (shadow, "
                               "opaque, transparent, UI), finishing the GPU work of each");
    return true;
}();

// Frame figures of a window run, printed to stdout (one line a second, then a summary).
class FrameStats {
public:
    explicit FrameStats(bool passes) : passes_(passes) {}
    // A bucket closes when its summed frame times reach 1000 ms. Those times leave out the
    // frame-rate wait, so at a 60 fps cap with 5 ms of work per frame a line appears after 200
    // frames, about 3.3 seconds of clock time.
    void Add(double frameMs, double renderMs, double swapMs, const RenderStats& r) {
        Sample s{frameMs, renderMs, swapMs, r};
        all_.push_back(s);
        second_.push_back(s);
        secondMs_ += frameMs;
        if (secondMs_ >= 1000.0) {
            Print("second", second_, ++seconds_);
            second_.clear();
            secondMs_ = 0.0;
        }
    }
    void Finish() {
        // The first frames load the scene and upload meshes: leave them out of the total.
        std::vector<Sample> steady(all_.begin() + std::min<size_t>(all_.size(), 10), all_.end());
        // A run of ten frames or fewer has nothing left after the cut, so it is summarised whole.
        // Index 0 prints the label without a number.
        Print("total", steady.empty() ? all_ : steady, 0);
    }

private:
    struct Sample {
        double frameMs, renderMs, swapMs;
        RenderStats r;
    };
    void Print(const char* what, const std::vector<Sample>& v, int index) {
        // The averages divide by the sample count, and ft.back() and v.back() need at least one
        // element.
        if (v.empty()) return;
        std::vector<double> ft;
        double sum = 0, render = 0, swap = 0, draws = 0, inst = 0, casters = 0, culled = 0;
        double shadow = 0, opaque = 0, transparent = 0, overlay = 0, collect = 0;
        int maxDraws = 0;
        for (const Sample& s : v) {
            ft.push_back(s.frameMs);
            sum += s.frameMs;
            render += s.renderMs;
            swap += s.swapMs;
            draws += s.r.drawCalls;
            maxDraws = std::max(maxDraws, s.r.drawCalls);
            inst += s.r.instances;
            casters += s.r.shadowCasters;
            culled += s.r.culled;
            shadow += s.r.shadowMs;
            opaque += s.r.opaqueMs;
            transparent += s.r.transparentMs;
            overlay += s.r.overlayMs;
            collect += s.r.collectMs;
        }
        std::sort(ft.begin(), ft.end());
        const double n = double(v.size());
        // Relies on the sort above. With 50 samples the index is 47 (47.5 cut down), the 48th
        // smallest time; the min keeps the index inside the list.
        double p95 = ft[std::min(ft.size() - 1, size_t(double(ft.size()) * 0.95))];
        // The line is left open so the pass timings can join it. The shadow map size is the last
        // sample's, not a mean.
        std::printf(
            "frame-stats %s frames=%zu mean_ms=%.2f p95_ms=%.2f worst_ms=%.2f "
            "render_ms=%.2f swap_ms=%.2f draw_calls=%.1f max_draw_calls=%d instances=%.0f "
            "shadow_casters=%.0f culled=%.0f shadow_map=%d",
            (index ? std::string(what) + " " + std::to_string(index) : std::string(what)).c_str(),
            v.size(), sum / n, p95, ft.back(), render / n, swap / n, draws / n, maxDraws, inst / n,
            casters / n, culled / n, v.back().r.shadowMapSize);
        if (passes_)
            std::printf(
                " collect_ms=%.2f shadow_ms=%.2f opaque_ms=%.2f transparent_ms=%.2f ui_ms=%.2f",
                collect / n, shadow / n, opaque / n, transparent / n, overlay / n);
        std::printf("\n");
        std::fflush(stdout);
    }
    bool passes_;
    std::vector<Sample> all_, second_;
    double secondMs_ = 0.0;
    int seconds_ = 0;
};

// Reads pixels back from the renderer, so call it after Render and before Swap. A bare file name
// has no parent folder to create. The error code keeps create_directories from throwing; SavePng's
// result decides success.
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
    // With a four-digit year the name takes 30 characters, well within the buffer.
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
    // A variable that is set but empty counts as unset, here and in the two checks below.
    if (const char* env = std::getenv("TIDEWATCH_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "tidewatch").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local" / "share" / "tidewatch").string();
    return ".";
}

int WindowApp::Run(const AppOptions& options, std::function<void()> onStart) {
    Window win;
    // Nothing has been registered yet, so this early return needs no cleanup.
    if (!win.Open("Tidewatch", options.width, options.height, options.fullscreen)) return 1;
    current = &win;
    Log("Window {0}x{1}: {2}", options.width, options.height, win.description());
    auto updateSize = [&win] {
        glm::ivec2 d = win.drawableSize();
        Screen::SetCurrentSize(d.x, d.y);
    };
    updateSize();
    // Both this handler and the updateSize copy inside it refer to the local window, which is why
    // the handler is removed before Run returns.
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
        // Drops a quit request left from before this run. It comes ahead of onStart, so a quit
        // requested there still counts and ends the run after one frame.
        RunLoop::ClearQuit();
        (void)kOptionsRegistered;
        std::optional<FrameStats> stats;
        if (options.Has("--frame-stats")) stats.emplace(options.Has("--pass-timing"));
        Renderer::SetPassTiming(stats && options.Has("--pass-timing"));
        // A fixed step replaces the measured frame time (captures, tests, a slow machine's
        // coarse steps played on a fast one).
        float fixedStep = 0.f;
        if (options.Has("--frame-step")) {
            const std::string v = options.Value("--frame-step");
            char* end = nullptr;
            const double step = std::strtod(v.c_str(), &end);
            // Rejects text with no number, trailing characters ("0.05s") and, through the negated
            // comparison, NaN. Infinity fails the upper limit.
            if (end == v.c_str() || *end != '\0' || !(step > 0.0) || step > 0.1) {
                LogError(
                    "--frame-step needs a number of seconds above 0 and at most 0.1, found \"{0}\"",
                    v);
                rc = 1;
            }
            fixedStep = float(step);
        }
        if (rc == 0 && onStart) onStart();
        const double freq = double(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        double elapsed = 0.0;
        bool first = true;
        bool closing = false;
        while (rc == 0) {
            Input::BeginFrame(Time::frameCount() + 1);
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                // Closing is just noted here: the current frame still updates and renders, so
                // there is a last image to save.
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
                // Fetched per event because an earlier event in the same batch, or F11 just above,
                // may have changed the sizes.
                glm::ivec2 ws = win.size(), ds = win.drawableSize();
                Input::HandleSdlEvent(e, ws.x, ws.y, ds.x, ds.y);
            }
            Uint64 now = SDL_GetPerformanceCounter();
            float dt = first ? 1.f / 60.f : float(double(now - last) / freq);
            // Takes the raw clock before dt is capped, so stalled time is dropped, not caught up:
            // after a 2 s stall the World moves 0.1 s and the next frame is measured normally.
            last = now;
            first = false;
            // A long stall (a debugger, a slow first frame) must not become one huge step.
            if (dt > 0.1f) dt = 0.1f;
            if (fixedStep > 0.f) dt = fixedStep;
            World::Get().Frame(dt);
            // Sums the steps given to the World, not clock time. With a 0.1 step and a 2 second
            // limit the run ends on its 20th frame.
            elapsed += dt;
            bool end = closing || RunLoop::quitRequested() ||
                       (options.seconds > 0.0 && elapsed >= options.seconds - 1e-9);
            glm::ivec2 d = win.drawableSize();
            Uint64 renderStart = SDL_GetPerformanceCounter();
            Renderer::Render(d.x, d.y);
            Uint64 renderEnd = SDL_GetPerformanceCounter();
            // Must precede Swap, since the back buffer's contents are not dependable afterwards. A
            // failure here is logged but leaves the exit code alone, unlike the final screenshot
            // below.
            if (!pendingShot.empty()) {
                SaveFrame(pendingShot, d);
                pendingShot.clear();
            }
            if (end && !options.screenshot.empty() && !SaveFrame(options.screenshot, d)) rc = 1;
            win.Swap();
            if (stats) {
                Uint64 swapped = SDL_GetPerformanceCounter();
                // The frame from the start of this one's update to its swap.
                stats->Add(double(swapped - now) / freq * 1000.0,
                           double(renderEnd - renderStart) / freq * 1000.0,
                           double(swapped - renderEnd) / freq * 1000.0, Renderer::Stats());
            }
            // Leaves after the swap and the timing, so the last frame is both shown and counted.
            if (end) break;
            int fps = Screen::targetFrameRate();
            // A target of zero or less means no cap, and a fixed step runs unthrottled. At 60 fps
            // with 6.2 ms spent, 10.47 ms remain and the delay is 10 ms.
            if (fps > 0 && fixedStep == 0.f) {
                double spent = double(SDL_GetPerformanceCounter() - now) / freq;
                double wait = 1.0 / fps - spent;
                if (wait > 0.001) SDL_Delay(Uint32(wait * 1000.0));
            }
        }
        if (stats) stats->Finish();
        Renderer::SetPassTiming(false);
    }
    // Also reached when the renderer failed to start. The renderer shuts down before the window
    // closes because its GL resources belong to that window's context.
    Screen::SetResolutionHandler(nullptr);
    Screen::SetSleepHandler(nullptr);
    Renderer::Shutdown();
    current = nullptr;
    win.Close();
    return rc;
}

}  // namespace tw
