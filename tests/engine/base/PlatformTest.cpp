/*
 * Checks the file and data folder helpers and the tick-based date type against the real file
 * system, environment and clock. File tests work in a temporary folder of their own, which is
 * removed afterwards. The data folder option, the environment variables and the overridden clock
 * are process-wide, so what a test changes is put back before it ends. Date tests compare with
 * fixed tick values or with differences, so they do not depend on the day they run.
 */
#include "engine/base/DateTime.h"
#include "engine/base/Platform.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using tw::DateTime;
using tw::Platform;

// Sets or clears an environment variable for one test and restores it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied into a string at once, because the pointer from getenv may become invalid when
        // the variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Nested instances on the same variable are destroyed in reverse order, so each one puts back
    // what it found and the outermost restores the original.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Holds no value if the variable was not set, so that the destructor removes it again instead
    // of setting it.
    std::optional<std::string> old_;
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() /
               ("tw_platform_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a folder of the same name, as process ids are
        // reused.
        fs::remove_all(root);
        fs::create_directories(root);
        Platform::SetDataDir("");
    }
    void TearDown() override {
        Platform::SetDataDir("");
        fs::remove_all(root);
    }
    fs::path root;
};

// The order is the option, then TIDEWATCH_DATA_DIR, then XDG_DATA_HOME, then HOME. The first two
// are used as given; the others get a tidewatch subfolder.
TEST_F(PlatformTest, DataDirResolutionOrder) {
    std::string env = (root / "env").string();
    std::string xdg = (root / "xdg").string();
    std::string home = (root / "home").string();
    ScopedEnv e1("TIDEWATCH_DATA_DIR", env.c_str());
    ScopedEnv e2("XDG_DATA_HOME", xdg.c_str());
    // DataDir creates the folder it returns, so HOME is redirected to keep the test out of the
    // real one.
    ScopedEnv e3("HOME", home.c_str());

    EXPECT_EQ(Platform::DataDir(), env);
    Platform::SetDataDir((root / "option").string());
    EXPECT_EQ(Platform::DataDir(), (root / "option").string()) << "the option wins";
    Platform::SetDataDir("");
    {
        ScopedEnv off("TIDEWATCH_DATA_DIR", nullptr);
        EXPECT_EQ(Platform::DataDir(), xdg + "/tidewatch");
        {
            ScopedEnv relative("XDG_DATA_HOME", "relative/dir");
            EXPECT_EQ(Platform::DataDir(), home + "/.local/share/tidewatch")
                << "a relative XDG_DATA_HOME is ignored";
        }
        ScopedEnv empty("XDG_DATA_HOME", "");
        EXPECT_EQ(Platform::DataDir(), home + "/.local/share/tidewatch");
    }
    // Each answer was created on the way.
    EXPECT_TRUE(fs::is_directory(env));
    EXPECT_TRUE(fs::is_directory(root / "option"));
    EXPECT_TRUE(fs::is_directory(xdg + "/tidewatch"));
    EXPECT_TRUE(fs::is_directory(home + "/.local/share/tidewatch"));
}

TEST_F(PlatformTest, FileRoundTrip) {
    fs::path f = root / "data.sav";
    EXPECT_FALSE(Platform::FileExists(f));
    // A missing file gives no value, while an existing empty file gives an empty string; callers
    // can tell the two apart.
    EXPECT_EQ(Platform::ReadAllText(f), std::nullopt);
    EXPECT_TRUE(Platform::CreateFile(f));
    EXPECT_TRUE(Platform::FileExists(f));
    EXPECT_EQ(Platform::ReadAllText(f), std::string());

    std::string text = "{\"_formation\":1}\n\xc3\xa9\0tail";
    // The length is given because the text begins with a NUL: 1 + 9 characters make 10. Without it
    // the string would end before its first character.
    text += std::string("\0after-nul", 10);
    EXPECT_TRUE(Platform::WriteAllText(f, text));
    EXPECT_EQ(Platform::ReadAllText(f), text);
    EXPECT_TRUE(Platform::CreateFile(f)) << "already there";
    EXPECT_EQ(Platform::ReadAllText(f), text) << "CreateFile keeps what is there";
    EXPECT_TRUE(Platform::WriteAllText(f, "short"));
    EXPECT_EQ(Platform::ReadAllText(f), "short") << "writing replaces, not appends";

    EXPECT_TRUE(Platform::DeleteFile(f));
    EXPECT_FALSE(Platform::FileExists(f));
    EXPECT_FALSE(Platform::DeleteFile(f));
}

// Counting the entries shows whether a helper file stayed beside the target: the folder must hold
// just the one file.
TEST_F(PlatformTest, DurableWriteReplacesTheFileAndLeavesNoTemporaries) {
    fs::path f = root / "hashcode.sav";
    ASSERT_TRUE(Platform::WriteAllText(f, "old"));
    EXPECT_TRUE(Platform::WriteFileDurably(f, "12345"));
    EXPECT_EQ(Platform::ReadAllText(f), "12345");
    int entries = 0;
    for (auto& e : fs::directory_iterator(root)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(Platform::WriteFileDurably(root / "missing" / "x.sav", "text"))
        << "a folder that does not exist is a failure, not a silent success";
}

// Return values carry the failure, so an exception from one of these calls would fail the test.
TEST_F(PlatformTest, FailuresAreReportedNotThrown) {
    fs::path dir = root / "a-folder";
    fs::create_directories(dir);
    EXPECT_FALSE(Platform::FileExists(dir)) << "a folder is not a file";
    EXPECT_EQ(Platform::ReadAllText(dir), std::nullopt);
    EXPECT_FALSE(Platform::WriteAllText(dir, "x"));
    EXPECT_FALSE(Platform::DeleteFile(dir));
    EXPECT_FALSE(Platform::WriteAllText(root / "no" / "such" / "file", "x"));
    EXPECT_FALSE(Platform::Rename(root / "nothing", root / "other"));

    fs::path a = root / "a", b = root / "b";
    Platform::WriteAllText(a, "A");
    Platform::WriteAllText(b, "B");
    // The target already exists, and renaming replaces it.
    EXPECT_TRUE(Platform::Rename(a, b));
    EXPECT_FALSE(Platform::FileExists(a));
    EXPECT_EQ(Platform::ReadAllText(b), "A");
}

// A tick is 100 ns, counted from the start of year 1. For 2000-02-29 12:30:15 that is 730178 days
// of 86400 s plus 45015 s, or 63087424215 s, times 10,000,000.
TEST(DateTimeTest, TicksOfKnownDates) {
    struct Case {
        int y, mo, d, h, mi, s;
        int64_t ticks;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {2001, 1, 1, 0, 0, 0, 631139040000000000},
        {1970, 1, 1, 0, 0, 0, 621355968000000000},
        {2000, 2, 29, 12, 30, 15, 630874242150000000},
        {9999, 12, 31, 23, 59, 59, 3155378975990000000},
    };
    for (const Case& c : cases) {
        DateTime t = DateTime::FromDate(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.Ticks(), c.ticks) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.mo);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), c.h);
        EXPECT_EQ(t.Minute(), c.mi);
        EXPECT_EQ(t.Second(), c.s);
    }
    EXPECT_EQ(DateTime::FromDate(2000, 2, 29, 12, 30, 15).ToString(), "2000-02-29 12:30:15");
}

TEST(DateTimeTest, AddHoursAndComparisons) {
    DateTime t = DateTime::FromDate(2001, 1, 1);
    DateTime later = t.AddHours(1.5);
    // 1.5 h are 5400 s, times 10,000,000 ticks.
    EXPECT_EQ(later - t, 54000000000);
    EXPECT_EQ(t.AddHours(-24), DateTime::FromDate(2000, 12, 31));
    // Thirty days after 1 January is 31 January, still the same month; one day more is 1 February.
    EXPECT_EQ(t.AddHours(30 * 24).Month(), 1);
    EXPECT_EQ(t.AddHours(31 * 24).Month(), 2);
    EXPECT_LT(t, later);
    EXPECT_GT(later, t);
    EXPECT_EQ(t.AddHours(0), t);
    // NaN leaves the date unchanged.
    EXPECT_EQ(t.AddHours(std::nan("")), t);
    // Clamped at the ends instead of wrapping around.
    EXPECT_EQ(t.AddHours(1e300).Ticks(), DateTime::kMaxTicks);
    EXPECT_EQ(t.AddHours(-1e9).Ticks(), 0);
    EXPECT_EQ(DateTime(DateTime::kMaxTicks).AddTicks(1).Ticks(), DateTime::kMaxTicks);
}

TEST(DateTimeTest, NowFollowsTheClockUnlessOverridden) {
    DateTime a = DateTime::Now();
    EXPECT_GE(a.Year(), 2024);
    DateTime::SetNowOverride(631139040000000000);
    EXPECT_EQ(DateTime::Now().Ticks(), 631139040000000000);
    // The override is process-wide, so it must be removed for the second reading and for later
    // tests.
    DateTime::SetNowOverride(std::nullopt);
    DateTime b = DateTime::Now();
    EXPECT_GE(b, a);
    EXPECT_LT(b - a, 60 * DateTime::kTicksPerSecond);
}

TEST(DateTimeTest, NowIsLocalTime) {
    DateTime local, universal;
    {
        ScopedEnv tz("TZ", "UTC+5");  // POSIX sign: five hours behind UTC
        // Changing TZ alone is not enough: tzset makes the C library read it again.
        tzset();
        local = DateTime::Now();
        ScopedEnv utc("TZ", "UTC0");
        tzset();
        universal = DateTime::Now();
    }
    // Both variables are restored by now, so the library has to pick up the original zone for
    // later tests.
    tzset();
    // The readings are taken a moment apart, so half an hour is added before the integer division
    // to round to the nearest hour: 5 h and a few ms give 5.
    int64_t diffHours = (universal - local + DateTime::kTicksPerHour / 2) / DateTime::kTicksPerHour;
    EXPECT_EQ(diffHours, 5);
}

}  // namespace
