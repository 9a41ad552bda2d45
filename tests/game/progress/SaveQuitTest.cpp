// A change made just before the game quits must reach the disk even though its save delay
// has not run out. The quitting game is this test executable again, started with a filter
// for the child test below.
#include "ProgressFixture.h"

#include "engine/core/RunLoop.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using Orvel::LumoSave::LumoSave;

namespace {

constexpr const char* kFolderEnv = "TW_SAVE_QUIT_FOLDER";
constexpr const char* kModeEnv = "TW_SAVE_QUIT_MODE";
constexpr int kReadyFd = 3;

// Starts the child test in a mode; returns its pid and the read end of its ready pipe.
std::pair<pid_t, int> StartChild(const std::string& folder, const char* mode) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {-1, -1};
    pid_t pid = SpawnSelf(
        "SaveQuitChild.ChangeThenQuit",
        {std::string(kFolderEnv) + "=" + folder, std::string(kModeEnv) + "=" + mode}, fds[1]);
    ::close(fds[1]);
    return {pid, fds[0]};
}

bool WaitReady(int fd) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 30000) == 1 && ::read(fd, &c, 1) == 1;
}

}  // namespace

// The quitting game. Skipped unless started by the tests below.
TEST(SaveQuitChild, ChangeThenQuit) {
    const char* folder = std::getenv(kFolderEnv);
    const char* mode = std::getenv(kModeEnv);
    if (!folder || !mode) GTEST_SKIP() << "runs only as a child of the quit tests";
    LumoSave::UseFolder(folder);
    Progress::Setup();
    if (std::string(mode) == "signal") tw::RunLoop::InstallQuitSignals();
    Progress::data()->inventory().OnEarn(CurrencyID::Coin, 77);
    ASSERT_TRUE(LumoSave::HasPendingSave());
    if (::write(kReadyFd, "r", 1) != 1) std::_Exit(4);
    if (std::string(mode) == "signal")
        while (!tw::RunLoop::quitRequested()) ::usleep(1000);
    // Returning ends the process without any explicit flush.
}

class SaveQuit : public ProgressFixture {
protected:
    void ExpectCoinsSaved() {
        tw::LogCapture log;
        LumoSave::UseFolder(dir_.string());
        auto loaded = LumoSave::Load<ProgressData>();
        ASSERT_NE(loaded, nullptr);
        EXPECT_FALSE(log.Contains(tw::LogLevel::Log, "Detect data"));
        loaded->RuntimeSetup();
        EXPECT_EQ(loaded->inventory()[CurrencyID::Coin], 77);
        EXPECT_EQ(loaded->formation().teams().size(), 2u);
    }
};

TEST_F(SaveQuit, EndingTheProcessWritesTheChangeOfItsLastMoment) {
    auto [pid, fd] = StartChild(dir_.string(), "exit");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WaitReady(fd));
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fd);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ExpectCoinsSaved();
}

TEST_F(SaveQuit, ATerminationSignalEndsTheLoopAndTheChangeIsWritten) {
    auto [pid, fd] = StartChild(dir_.string(), "signal");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitReady(fd));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fd);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ExpectCoinsSaved();
}
