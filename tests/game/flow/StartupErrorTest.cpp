// A start-up or a scene change that throws reaches the player as a message box, the log
// keeps the whole error, and the box's OK goes home or quits; nothing is left waiting on
// the splash or a loading screen. The faults are real content faults: scene files that
// are broken or missing, put in front of the shipped content.
#include "FlowFixture.h"

#include "../../engine/render/GLChild.h"

#include "engine/core/RunLoop.h"
#include "engine/core/Scene.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/WindowApp.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIRenderer.h"
#include "ui/screens/ErrorBox.h"
#include "ui/screens/UIManager.h"

#include <fstream>
#include <memory>

using State = GameManager::State;

namespace {

constexpr const char* kHomeScene = "scenes/home.scene.json";

// Home scenes the start-up cannot get through.
constexpr const char* kHomeNotJson = "{ \"name\": \"Home\", \"objects\": [ ";
constexpr const char* kHomeWithoutManager =
    R"({ "name": "Home", "objects": [ { "name": "PersistentRoot" } ] })";

class StartupError : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        savedRoots = tw::Assets::roots();
        overlay = dataDir.string() + "-content";
        std::filesystem::remove_all(overlay);
        std::filesystem::create_directories(overlay);
        std::vector<std::filesystem::path> roots{overlay};
        roots.insert(roots.end(), savedRoots.begin(), savedRoots.end());
        tw::Assets::SetRoots(roots);
        tw::RunLoop::ClearQuit();
    }
    void TearDown() override {
        FlowFixture::TearDown();
        tw::Assets::SetRoots(savedRoots);
        tw::Assets::ReleaseAll();
        GameManager::ResetFlowError();
        tw::RunLoop::ClearQuit();
        std::filesystem::remove_all(overlay);
    }

    // A content file in front of the shipped one of the same reference.
    void Break(const std::string& ref, const std::string& text) {
        std::filesystem::path file = overlay / ref;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
        tw::Assets::ReleaseAll();
    }
    void Mend(const std::string& ref) {
        std::filesystem::remove(overlay / ref);
        tw::Assets::ReleaseAll();
    }

    // As a window run boots: the box waits for the player instead of quitting.
    void BootWindowed() {
        tw::AppOptions options;
        options.dataDir = dataDir.string();
        BootGame(options);
    }
    void BootWindowedToHome() {
        BootWindowed();
        ASSERT_TRUE(RunUntil([&] { return Idle(State::Home); }));
    }
    IslandMetadata* MapIslandNamed(const std::string& id) const {
        std::vector<IslandMetadata*> all;
        tw::World::Get().FindObjectsOfType(all);
        for (IslandMetadata* m : all)
            if (m->gameObject().name() == "Island-" + id) return m;
        return nullptr;
    }
    bool BoxUp() const { return ErrorBox::Current() != nullptr; }
    // Every loaded scene but the persistent one, by name.
    static std::vector<std::string> SceneNames() {
        std::vector<std::string> names;
        for (auto& s : tw::World::Get().scenes())
            if (s.get() != tw::World::Get().persistentScene()) names.push_back(s->name());
        return names;
    }
    void PressOk() {
        ErrorBox* box = ErrorBox::Current();
        ASSERT_NE(box, nullptr);
        box->okButton()->Click();
    }

    std::vector<std::filesystem::path> savedRoots;
    std::filesystem::path overlay;
};

TEST_F(StartupError, BrokenStartUpShowsTheBoxAndOkQuits) {
    struct Case {
        const char* name;
        const char* ref;
        const char* text;
        const char* detail;  // part of the box's second line
    };
    const Case cases[] = {
        {"home scene not JSON", kHomeScene, kHomeNotJson, "scenes/home.scene.json"},
        {"home scene without a game manager", kHomeScene, kHomeWithoutManager,
         "The home scene holds no GameManager"},
        {"splash scene not JSON", kSplashScene, "[", "scenes/splash.scene.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Break(c.ref, c.text);
        tw::LogCapture log;
        BootWindowed();
        ASSERT_TRUE(RunUntil([&] { return BoxUp(); }, 600));
        ErrorBox* box = ErrorBox::Current();
        EXPECT_EQ(box->headline(), "The game could not start.");
        EXPECT_NE(box->detail().find(c.detail), std::string::npos) << box->detail();
        EXPECT_EQ(box->detail().find('\n'), std::string::npos) << box->detail();
        EXPECT_EQ(box->okLabel(), "OK");
        EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "The game could not start."));
        EXPECT_TRUE(log.Contains(tw::LogLevel::Error, box->detail()));
        EXPECT_FALSE(log.Contains(tw::LogLevel::Error, "Unobserved task exception"));
        EXPECT_FALSE(GameManager::isTransitioning());
        EXPECT_FALSE(InState(State::Home));
        // The box waits for the player; the window run goes on until OK.
        RunFrames(30);
        EXPECT_FALSE(tw::RunLoop::quitRequested());
        ASSERT_TRUE(BoxUp());
        // No home to go back to: OK ends the run, and the run says why.
        PressOk();
        EXPECT_TRUE(tw::RunLoop::quitRequested());
        RunFrames(1);
        EXPECT_FALSE(BoxUp());
        EXPECT_EQ(StartupFailure().rfind("start-up failed: ", 0), 0u) << StartupFailure();
    }
}

TEST_F(StartupError, HeadlessStartUpQuitsWithTheError) {
    Break(kHomeScene, kHomeWithoutManager);
    Boot();
    ASSERT_TRUE(RunUntil([] { return tw::RunLoop::quitRequested(); }, 600));
    EXPECT_EQ(StartupFailure(), "start-up failed: The home scene holds no GameManager");
}

TEST_F(StartupError, IslandWithoutSceneGoesBackHomeOnOk) {
    BootWindowedToHome();
    // The map names an island whose scene was never authored.
    IslandMetadata* meta = MapIslandNamed("c1-island-02");
    ASSERT_NE(meta, nullptr);
    meta->Set(tw::AssetRef("scenes/islands/c1-island-02-unwritten.scene.json"), meta->IslandId());
    ASSERT_FALSE(tw::Assets::Exists(meta->IslandSceneAR()));
    tw::LogCapture log;
    gm()->LoadBattleFromHome(0, meta).Forget();
    ASSERT_TRUE(RunUntil([&] { return BoxUp(); }, 600));
    EXPECT_EQ(ErrorBox::Current()->headline(), "The island could not be loaded.");
    EXPECT_NE(ErrorBox::Current()->detail().find("c1-island-02"), std::string::npos);
    EXPECT_TRUE(log.Contains(tw::LogLevel::Error, "The island could not be loaded."));
    EXPECT_FALSE(log.Contains(tw::LogLevel::Error, "Unobserved task exception"));
    // No loading screen stays up behind the box.
    EXPECT_FALSE(gm()->UIManager()->IsWindowOpen(WindowID::Load));
    EXPECT_FALSE(GameManager::isTransitioning());
    EXPECT_EQ(StartupFailure(), "scene change failed: " + ErrorBox::Current()->detail());

    PressOk();
    ASSERT_TRUE(RunUntil([&] { return Idle(State::Home); }));
    EXPECT_FALSE(BoxUp());
    EXPECT_FALSE(GameManager::flowError());
    EXPECT_EQ(StartupFailure(), "");
    EXPECT_FALSE(tw::RunLoop::quitRequested());
    EXPECT_FALSE(gm()->UIManager()->IsWindowOpen(WindowID::Home));
    EXPECT_TRUE(gm()->UIManager()->IsWindowOpen(WindowID::Map));
    EXPECT_FALSE(gm()->UIManager()->IsWindowOpen(WindowID::Load));
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"Home"});
    // And the game plays on: an island with a scene loads.
    HomeToBattle();
    EXPECT_TRUE(gm()->UIManager()->IsWindowOpen(WindowID::Deploy));
}

TEST_F(StartupError, RestartOfAnIslandThatBrokeGoesBackHomeOnOk) {
    BootWindowedToHome();
    HomeToBattle();
    const std::string islandRef = gm()->islandMeta()->IslandSceneAR().path;
    Break(islandRef, "{ \"name\": ");
    gm()->LoadBattleFromBattle(true).Forget();
    ASSERT_TRUE(RunUntil([&] { return BoxUp(); }, 600));
    EXPECT_EQ(ErrorBox::Current()->headline(), "The island could not be restarted.");
    EXPECT_NE(ErrorBox::Current()->detail().find(islandRef), std::string::npos)
        << ErrorBox::Current()->detail();
    EXPECT_FALSE(gm()->UIManager()->IsWindowOpen(WindowID::Load));

    // The empty scene the restart went through is cleared on the way home.
    PressOk();
    ASSERT_TRUE(RunUntil([&] { return Idle(State::Home); }));
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"Home"});
    EXPECT_FALSE(GameManager::flowError());
    Mend(islandRef);
    HomeToBattle();
}

TEST_F(StartupError, HomeThatBrokeDuringABattleQuitsOnOk) {
    BootWindowedToHome();
    HomeToBattle();
    Break(kHomeScene, kHomeNotJson);
    gm()->LoadHomeFromBattle(true).Forget();
    ASSERT_TRUE(RunUntil([&] { return BoxUp(); }, 600));
    EXPECT_EQ(ErrorBox::Current()->headline(), "The home screen could not be loaded.");
    EXPECT_FALSE(gm()->UIManager()->IsWindowOpen(WindowID::Load));
    PressOk();
    EXPECT_TRUE(tw::RunLoop::quitRequested());
    EXPECT_NE(gm()->state(), State::Home);
    EXPECT_EQ(StartupFailure().rfind("scene change failed: ", 0), 0u);
}

// The box in a real window: it is drawn over the splash, what it says is the fault,
// and a tap on its OK button (through the window's input) ends the run.
TW_GL_TEST(StartupErrorWindow, BoxShowsInTheWindowAndItsOkQuits) {
    if (!::tw::testing::InGlChild()) GTEST_SKIP() << "runs in the GL child";
    namespace fs = std::filesystem;
    tw::World::Get().Clear();
    tw::Time::Reset();
    tw::RunLoop::ClearQuit();
    const std::vector<fs::path> saved = tw::Assets::roots();
    const fs::path base =
        fs::temp_directory_path() / ("tw-startup-window-" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "content/scenes");
    std::ofstream(base / "content" / kHomeScene) << kHomeWithoutManager;
    std::vector<fs::path> roots{base / "content"};
    roots.insert(roots.end(), saved.begin(), saved.end());
    tw::Assets::SetRoots(roots);

    tw::AppOptions options;
    options.width = 960;
    options.height = 540;
    options.dataDir = (base / "data").string();
    std::string headline, detail, label;
    bool okOnScreen = false, splashStillUp = false;
    int64_t boxFrame = -1;
    int cb = 0;
    auto input = std::make_unique<tw::ScriptedInput>();
    int rc = tw::WindowApp::Run(options, [&] {
        tw::EventSystem::Get().Attach();
        tw::UIRenderer::Attach();
        input->Attach();
        BootGame(options);
        cb = tw::World::Get().AddFrameCallback(tw::FramePhase::EndOfFrame, [&] {
            ErrorBox* box = ErrorBox::Current();
            if (box && boxFrame < 0) {
                boxFrame = tw::Time::frameCount();
                headline = box->headline();
                detail = box->detail();
                label = box->okLabel();
                splashStillUp = tw::World::Get().FindScene("Splash") != nullptr;
                tw::Box2 r = box->okButton()->GetComponent<tw::UIRect>()->screenRect();
                okOnScreen = r.min.x >= 0 && r.min.y >= 0 && r.max.x <= options.width &&
                             r.max.y <= options.height && r.size().x > 0 && r.size().y > 0;
                // A player's tap, a little later, on the middle of the button.
                input->Tap(boxFrame + 5, r.center());
            }
            // A run that never quits fails below instead of hanging the test.
            if (tw::Time::frameCount() > 1200) tw::RunLoop::RequestQuit();
        });
    });
    tw::World::Get().RemoveFrameCallback(cb);
    input.reset();
    tw::UIRenderer::Detach();
    tw::UIRenderer::ReleaseGpu();
    tw::EventSystem::Get().Detach();
    const bool quitByOk = tw::Time::frameCount() <= 1200;
    const std::string failure = StartupFailure();
    tw::World::Get().Clear();
    tw::Assets::SetRoots(saved);
    tw::Assets::ReleaseAll();
    GameManager::ResetFlowError();
    tw::RunLoop::ClearQuit();
    fs::remove_all(base);

    EXPECT_EQ(rc, 0);
    ASSERT_GE(boxFrame, 0) << "no error box appeared";
    EXPECT_EQ(headline, "The game could not start.");
    EXPECT_EQ(detail, "The home scene holds no GameManager");
    EXPECT_EQ(label, "OK");
    EXPECT_TRUE(okOnScreen);
    EXPECT_TRUE(splashStillUp);
    EXPECT_TRUE(quitByOk) << "the tap on OK did not end the run";
    EXPECT_EQ(failure, "start-up failed: The home scene holds no GameManager");
}

}  // namespace
