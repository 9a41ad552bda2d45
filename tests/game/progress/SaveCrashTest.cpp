// Kills a process that saves in a loop at random moments and checks that every start
// afterwards finds the last or the one-before-last save, never a reset.
//
// The saving process is this test executable again, started with a filter for the child
// test below and an environment variable naming the save folder; it reports each finished
// save on a pipe.
#include "ProgressFixture.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using Orvel::LumoSave::LumoSave;

namespace {

constexpr const char* kChildFolderEnv = "TW_SAVE_CRASH_FOLDER";
constexpr int kReportFd = 3;

class QuietSink : public tw::LogSink {
public:
    void Write(tw::LogLevel, std::string_view) override {}
};

// Reads what the child reported so far; returns the last complete number (or keeps last).
void DrainReports(int fd, std::string& pending, long& last, bool block, int timeoutMs) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, block ? timeoutMs : 0);
        if (r <= 0) return;
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return;
        pending.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            last = std::stol(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
        if (block) return;
    }
}

}  // namespace

// The saving process. Skipped unless started by the crash test.
TEST(SaveCrashChild, SaveLoop) {
    const char* folder = std::getenv(kChildFolderEnv);
    if (!folder) GTEST_SKIP() << "runs only as the crash test's child process";
    QuietSink quiet;
    tw::SetLogSink(&quiet);
    LumoSave::UseFolder(folder);
    std::unique_ptr<ProgressData> data = LumoSave::Load<ProgressData>();
    if (!data) std::_Exit(3);  // a reset: the parent sees the exit code
    data->RuntimeSetup();
    for (;;) {
        data->inventory().OnEarn(CurrencyID::Coin, 1);
        LumoSave::SaveNow(*data);
        std::string line = std::to_string((*data).inventory()[CurrencyID::Coin]) + "\n";
        if (::write(kReportFd, line.data(), line.size()) < 0) std::_Exit(4);
    }
}

TEST_F(ProgressFixture, KilledWhileSavingNeverLosesMoreThanTheSaveInFlight) {
    // A baseline save with 0 coins.
    {
        tw::LogCapture log;
        LumoSave::LoadText();  // creates both files
        ProgressData start;
        start.RuntimeSetup();
        start.formation().CreateNewTeam(CommanderID::CommanderBasic0);
        LumoSave::SaveNow(start);
        ASSERT_EQ(log.Count(tw::LogLevel::Error), 0);
    }
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    const int kKills = 200;
    int recovered = 0, killedWhileSaving = 0;
    long total = 0;
    for (int k = 0; k < kKills; ++k) {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        pid_t pid = SpawnSelf("SaveCrashChild.SaveLoop",
                              {std::string(kChildFolderEnv) + "=" + dir_.string()}, fds[1]);
        ASSERT_GE(pid, 0);
        ::close(fds[1]);
        std::string pending;
        long last = -1;
        // Wait for the first finished save, so the kill lands inside the loop.
        for (int i = 0; i < 300 && last < 0; ++i) DrainReports(fds[0], pending, last, true, 100);
        if (last < 0) {
            ::kill(pid, SIGKILL);
            int st = 0;
            ::waitpid(pid, &st, 0);
            FAIL() << "child made no save; exit status " << st;
        }
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        DrainReports(fds[0], pending, last, false, 0);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status)
                                         << " (3 means it found a reset) at kill " << k;

        tw::LogCapture log;
        LumoSave::UseFolder(dir_.string());
        std::unique_ptr<ProgressData> loaded = LumoSave::Load<ProgressData>();
        ASSERT_NE(loaded, nullptr) << "progress reset after kill " << k;
        EXPECT_FALSE(log.Contains(tw::LogLevel::Log, "Detect data")) << k;
        EXPECT_EQ(log.Count(tw::LogLevel::Error), 0) << k;
        loaded->RuntimeSetup();
        const long coins = loaded->inventory()[CurrencyID::Coin];
        EXPECT_TRUE(coins == last || coins == last + 1)
            << "kill " << k << ": loaded " << coins << ", last reported " << last;
        if (coins == last + 1) ++killedWhileSaving;
        if (log.Contains(tw::LogLevel::Warning, "interrupted")) ++recovered;
        total = coins;
    }
    std::printf(
        "[ crash    ] %d kills, %ld saves in all; %d loads found the save in flight "
        "complete, %d finished or discarded an interrupted save\n",
        kKills, total, killedWhileSaving, recovered);
    EXPECT_GT(total, kKills);  // every child saved at least once before its kill
}
