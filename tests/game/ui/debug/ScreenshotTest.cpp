// The debug window with its cheat panel, the settings window and a full and a compact
// tutorial step as the player sees them in the real window. A child process runs the
// game, opens one of them and saves the last frame; the parent compares the pictures
// with one of the bare home screen.
#include "flow/GameBoot.h"
#include "flow/GameManager.h"
#include "progress/MapProgress.h"
#include "progress/Progress.h"
#include "ui/framework/UIFrame.h"
#include "ui/screens/DebugWindow.h"
#include "ui/screens/TutorialWindow.h"
#include "ui/screens/UIManager.h"

#include "engine/async/TaskScheduler.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/AppOptions.h"
#include "engine/core/Transform.h"
#include "engine/render/WindowApp.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIRenderer.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

tw::Task<> OpenWhenHome(std::string what) {
    co_await tw::WaitUntil([] {
        GameManager* gm = GameManager::Ins();
        return gm && gm->state() == GameManager::State::Home && !GameManager::isTransitioning();
    });
    UIManager* ui = GameManager::Ins()->UIManager();
    // A new game's map asks for its first step: the bare home screen is without it.
    if (TutorialWindow* tutorial = ui->tutorialWindow(); tutorial && tutorial->IsOpen())
        tutorial->Owner()->HideWindow(WindowID::Tutorial);
    if (what == "debug") {
        ui->RequestOpenWindow(WindowID::Debug);
        if (DebugWindow* debug = ui->GetWindow<DebugWindow>(WindowID::Debug))
            debug->CheatBtnPressed();
    } else if (what == "settings") {
        ui->RequestOpenWindow(WindowID::Settings);
    } else if (what == "full" || what == "compact") {
        TutorialWindow* tutorial = ui->tutorialWindow();
        if (!tutorial) co_return;
        if (what == "full") {
            // A focus in the lower middle of the screen.
            auto* home = ui->GetWindow<Orvel::LumoUI::Window>(WindowID::Map);
            tw::GameObject* go =
                Orvel::LumoUI::UIFrame::CreateRect("Focus", &home->gameObject(), 0);
            auto* r = go->GetComponent<tw::UIRect>();
            r->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
            r->SetSizeDelta({120.f, 120.f});
            r->SetAnchoredPosition({0.f, -120.f});
            tutorial->CheckAndShow(TutorialID::MapTapIsland, &go->transform());
        } else {
            Progress::data()->map().OnTutorialShowDone(TutorialID::DeployTapDeploy);
            tutorial->CheckAndShow(TutorialID::BattleHandSlide);
        }
    }
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // Mean brightness (0 to 255) of the box, in fractions of the picture, y down.
    double Brightness(double x0, double y0, double x1, double y1) const {
        double sum = 0;
        int n = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x) {
                const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++n;
            }
        return n ? sum / n : 0.0;
    }
    // Share of the box's pixels that differ clearly from the other picture.
    double Changed(const Picture& o, double x0, double y0, double x1, double y1) const {
        int changed = 0, n = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x) {
                const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                const uint8_t* q = &o.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                changed +=
                    std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
                ++n;
            }
        return n ? double(changed) / n : 0.0;
    }
};

Picture Load(const fs::path& file) {
    Picture pic;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return pic;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return pic;
    pic.w = s->w;
    pic.h = s->h;
    pic.rgba.resize(size_t(s->w) * size_t(s->h) * 4);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&pic.rgba[size_t(y) * size_t(s->w) * 4],
                    static_cast<const uint8_t*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
    SDL_FreeSurface(s);
    return pic;
}

class DebugScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("tw-debug-screens-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    static void TearDownTestSuite() {
        // TW_KEEP_SHOTS keeps the pictures for a look.
        if (!std::getenv("TW_KEEP_SHOTS")) fs::remove_all(dir);
    }
    static Picture Shot(const std::string& what) {
        const fs::path shot = dir / (what + ".png");
        if (!fs::exists(shot)) {
            const std::string cmd =
                "TW_SHOT_WHAT=" + what + " TW_SHOT_FILE=" + shot.string() +
                " TW_SHOT_DATA=" + (dir / ("data-" + what)).string() +
                " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                fs::read_symlink("/proc/self/exe").string() +
                " --gtest_filter=DebugScreensChild.Shot >/dev/null 2>&1";
            const int status = std::system(cmd.c_str());
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        }
        return Load(shot);
    }
    static inline fs::path dir;
};

}  // namespace

// The game in a window, one thing opened, the last frame saved. Skipped unless started by
// the tests below.
TEST(DebugScreensChild, Shot) {
    const char* what = std::getenv("TW_SHOT_WHAT");
    const char* file = std::getenv("TW_SHOT_FILE");
    const char* data = std::getenv("TW_SHOT_DATA");
    if (!what || !file || !data) GTEST_SKIP() << "runs only as a child of the DebugScreens tests";
    tw::AppOptions options;
    options.seconds = 4.0;
    options.screenshot = file;
    options.dataDir = data;
    tw::AudioDevice::Open(false);
    const int code = tw::WindowApp::Run(options, [&] {
        tw::EventSystem::Get().Attach();
        tw::UIRenderer::Attach();
        BootGame(options);
        OpenWhenHome(what).Forget();
    });
    Progress::FlushPendingSave();
    EXPECT_EQ(code, 0);
}

// Boxes in fractions of the picture (y down): a corner away from every window, the middle
// of the full step's hole, and the top where the message panel comes down.
constexpr double kCorner[4] = {0.02, 0.55, 0.2, 0.95};
constexpr double kHole[4] = {0.48, 0.63, 0.52, 0.7};
constexpr double kMessage[4] = {0.3, 0.17, 0.7, 0.3};

TEST_F(DebugScreens, FullStepDarkensAllButItsHoleAndShowsItsMessage) {
    const Picture home = Shot("home"), full = Shot("full");
    ASSERT_GT(home.w, 0);
    ASSERT_GT(full.w, 0);
    const auto [cx0, cy0, cx1, cy1] = kCorner;
    const auto [hx0, hy0, hx1, hy1] = kHole;
    const auto [mx0, my0, mx1, my1] = kMessage;
    EXPECT_LT(full.Brightness(cx0, cy0, cx1, cy1), 0.6 * home.Brightness(cx0, cy0, cx1, cy1));
    EXPECT_LT(full.Changed(home, hx0, hy0, hx1, hy1), 0.1);
    EXPECT_GT(full.Changed(home, mx0, my0, mx1, my1), 0.3);
}

TEST_F(DebugScreens, CompactStepLeavesTheScreenBrightAndShowsTheHandAndMessage) {
    const Picture home = Shot("home"), compact = Shot("compact");
    ASSERT_GT(compact.w, 0);
    const auto [cx0, cy0, cx1, cy1] = kCorner;
    const auto [mx0, my0, mx1, my1] = kMessage;
    EXPECT_LT(compact.Changed(home, cx0, cy0, cx1, cy1), 0.05);
    EXPECT_GT(compact.Changed(home, mx0, my0, mx1, my1), 0.3);
    // The hand travels across the middle of the screen.
    EXPECT_GT(compact.Changed(home, 0.3, 0.45, 0.7, 0.75), 0.01);
}

TEST_F(DebugScreens, DebugWindowShowsItsCheatPanelAndSettingsItsRows) {
    const Picture home = Shot("home");
    for (const char* what : {"debug", "settings"}) {
        SCOPED_TRACE(what);
        const Picture pic = Shot(what);
        ASSERT_GT(pic.w, 0);
        EXPECT_GT(pic.Changed(home, 0.3, 0.3, 0.7, 0.7), 0.3);
    }
}
