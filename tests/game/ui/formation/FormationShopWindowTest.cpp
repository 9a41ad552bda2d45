// The formation screen and the shop in a real (offscreen) window: a militia team picks
// the archer class, its level is raised and an item equipped, then a chest is bought and
// opened in the shop. Screenshots of each step are compared for what a player must see,
// and the save on disk holds each change.
#include "ScreenImage.h"
#include "../screens/ScreensFixture.h"

#include "ui/framework/UIFrame.h"
#include "ui/screens/FormationClassSelector.h"
#include "ui/screens/FormationItemSelector.h"
#include "ui/screens/FormationSelectableBtn.h"
#include "ui/screens/FormationUpgradeZone.h"
#include "ui/screens/FormationWindow.h"
#include "ui/screens/NotiMessage.h"
#include "ui/screens/NotiWindow.h"
#include "ui/screens/ShopChestPane.h"
#include "ui/screens/ShopChestUI.h"
#include "ui/screens/ShopWindow.h"

#include "progress/Inventory.h"
#include "progress/MapProgress.h"
#include "progress/save/LumoSave.h"

#include "engine/async/TaskScheduler.h"
#include "engine/core/RunLoop.h"
#include "engine/render/Renderer.h"
#include "engine/render/WindowApp.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

using Shot = screentest::Image;
using screentest::Changed;
constexpr auto LoadShot = screentest::Load;

// Runs only inside the child process the test below starts: the GL driver keeps a few
// bytes for the whole process, which the leak check would count against the test.
class FormationShopWindowChild : public ScreensFixture {
protected:
    tw::Task<> Frames(int n) {
        for (int i = 0; i < n; ++i) co_await tw::NextFrame();
    }
    tw::Task<> Capture(const std::string& name) {
        co_await Frames(20);  // fades and slider snaps settle
        tw::WindowApp::RequestScreenshot((shots / name).string());
        co_await Frames(3);
        saved.push_back(Orvel::LumoSave::LumoSave::Load<ProgressData>() ? 1 : 0);
    }
    tw::Task<> Play() {
        co_await tw::WaitUntil([&] { return Idle(GameManager::State::Home); });
        // A player past the tutorial: no step covers the screens.
        TutorialID last = TutorialID::FormationTapArcher;
        for (TutorialID id : EnumValues<TutorialID>()) last = id;
        if (auto* tutorial = ui()->GetWindow<Orvel::LumoUI::Window>(WindowID::Tutorial);
            tutorial && tutorial->IsOpen())
            ui()->frame()->HideWindow(WindowID::Tutorial);
        Progress::data()->map().OnTutorialShowDone(last);
        Inventory& wallet = Progress::data()->inventory();
        wallet.OnEarn(CurrencyID::Coin, 500);
        wallet.OnEarn(CurrencyID::Gem, 100);
        wallet.OnEarn(ItemID::Bomb);
        auto* frame = ui()->frame();
        auto* formation = ui()->GetWindow<FormationWindow>(WindowID::Formation);
        if (!formation) co_return;
        ProgressTeam* team = &Progress::data()->formation().teams()[0];
        formation->RequestShowTeamBeforeOnShow(team);
        if (auto* map = ui()->GetWindow<Orvel::LumoUI::Window>(WindowID::Map); map && map->IsOpen())
            frame->HideWindow(WindowID::Map);
        frame->ShowWindow(WindowID::Formation);
        FormationUpgradeZone* zone = formation->upgradeZone();
        co_await tw::WaitUntil([&] { return zone->showingTeam() == team; });
        co_await Capture("1-militia.png");

        zone->classSelector()->classButtons()[1]->Click();
        zone->upgradeBtn()->onClick.Invoke();
        co_await Capture("2-archer.png");
        zone->classNextLevelBtn()->Click();
        zone->upgradeBtn()->onClick.Invoke();
        if (!zone->itemSelector()->itemButtons().empty())
            zone->itemSelector()->itemButtons()[0]->Click();
        zone->upgradeBtn()->onClick.Invoke();
        co_await Capture("3-archer-item.png");
        Progress::FlushPendingSave();
        savedTeam = Orvel::LumoSave::LumoSave::Load<ProgressData>();

        formation->OnCloseBtnPressed();
        frame->ShowWindow(WindowID::Shop);
        co_await Capture("4-shop.png");
        auto* shop = ui()->GetWindow<ShopWindow>(WindowID::Shop);
        auto* pane = shop ? dynamic_cast<ShopChestPane*>(shop->Panes()[0]) : nullptr;
        if (pane) {
            ShopChestUI* gemChest = pane->chestUIs()[0];
            gemChest->openBtn()->onClick.Invoke();  // buy
            gemChest->openBtn()->onClick.Invoke();  // open
        }
        co_await Capture("5-chest-opened.png");
        NotiWindow* noti = ui()->GetWindow<NotiWindow>(WindowID::Noti);
        message = noti && noti->messageBox() ? noti->messageBox()->message() : "";
        Progress::FlushPendingSave();
        savedEnd = Orvel::LumoSave::LumoSave::Load<ProgressData>();
        finished = true;
        tw::RunLoop::RequestQuit();
    }

    fs::path shots;
    std::vector<int> saved;
    std::unique_ptr<ProgressData> savedTeam, savedEnd;
    std::string message;
    bool finished = false;
};

}  // namespace

TEST_F(FormationShopWindowChild, ArcherClassLevelItemAndAChestAreShownAndSaved) {
    shots = fs::path(TW_BUILD_DIR) / "screenshots" / "formation-shop";
    fs::remove_all(shots);
    fs::create_directories(shots);
    tw::AppOptions options;
    options.dataDir = dataDir.string();
    options.seconds = 60;
    tw::RunLoop::ClearQuit();
    const int code = tw::WindowApp::Run(options, [&] {
        tw::EventSystem::Get().Attach();
        tw::UIRenderer::Attach();
        BootGame(options);
        Play().Forget();
    });
    tw::UIRenderer::Detach();
    tw::UIRenderer::ReleaseGpu();
    tw::EventSystem::Get().Detach();
    tw::RunLoop::ClearQuit();
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(finished);

    ASSERT_NE(savedTeam, nullptr);
    const ProgressTeam& t = savedTeam->formation().teams()[0];
    EXPECT_EQ(t.classID(), DefenderID::Archer);
    EXPECT_EQ(t.classLevel(), 2);
    EXPECT_EQ(t.itemID(), ItemID::Bomb);
    ASSERT_NE(savedEnd, nullptr);
    EXPECT_EQ(savedEnd->inventory().ChestsOpened(ChestID::Gem), 1);
    EXPECT_EQ(message.rfind("+ Gem: ", 0), 0u) << message;

    const Shot militia = LoadShot(shots / "1-militia.png"),
               archer = LoadShot(shots / "2-archer.png"),
               item = LoadShot(shots / "3-archer-item.png"), shop = LoadShot(shots / "4-shop.png"),
               opened = LoadShot(shots / "5-chest-opened.png");
    for (const Shot* s : {&militia, &archer, &item, &shop, &opened}) ASSERT_GT(s->w, 0);
    // The class track (upper right) shows the class icon instead of the class choice.
    EXPECT_GT(Changed(militia, archer, 0.58, 0.34, 0.99, 0.5), 0.05);
    // The item track (lower right) shows the equipped item instead of the item choice.
    EXPECT_GT(Changed(archer, item, 0.58, 0.71, 0.99, 0.87), 0.02);
    // The shop covers the formation screen; opening a chest brings the message box up.
    EXPECT_GT(Changed(item, shop, 0.1, 0.2, 0.9, 0.8), 0.3);
    EXPECT_GT(Changed(shop, opened, 0.3, 0.3, 0.7, 0.7), 0.1);
}

TEST(FormationShopWindow, ArcherClassLevelItemAndAChestAreShownAndSaved) {
    const std::string cmd =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
        fs::read_symlink("/proc/self/exe").string() +
        " --gtest_filter=FormationShopWindowChild.ArcherClassLevelItemAndAChestAreShownAndSaved "
        "2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out.substr(out.size() > 6000 ? out.size() - 6000 : 0);
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos);
}
