/*
 * Checks the screen setup done before the splash: screens taller than 1080 are asked down to that
 * height with the width in proportion, others are left alone. Requests are caught by a resolution
 * handler, and the log is compared with them.
 */
#include "flow/SplashWindow.h"

#include "engine/base/Log.h"
#include "engine/core/Screen.h"

#include <gtest/gtest.h>

namespace {
// Screen settings are global, so the size is saved and put back, and the sleep and frame rate
// settings changed by PreConfigure are set again after each test.
class SplashScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::Screen::SetResolutionHandler(nullptr);
        savedW = tw::Screen::width();
        savedH = tw::Screen::height();
    }
    void TearDown() override {
        tw::Screen::SetCurrentSize(savedW, savedH);
        tw::Screen::SetSleepAllowed(true);
        tw::Screen::SetTargetFrameRate(60);
    }
    int savedW = 0, savedH = 0;
};
}  // namespace

TEST_F(SplashScreenTest, TallScreensAreScaledToTenEighty) {
    struct Case {
        int w, h;
        int expectedW, expectedH;
        bool logged;
    };
    // The width is w * 1080 / h: 2400 x 1440 gives 2400 * 0.75 = 1800.
    const Case cases[] = {
        {2400, 1440, 1800, 1080, true},
        {1920, 1080, 1920, 1080, false},
        {1280, 720, 1280, 720, false},
        {2049, 2160, 1024, 1080, true},  // 1024.5: the half goes to the even neighbour
        {2051, 2160, 1026, 1080, true},  // 1025.5 rounds up to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        tw::Screen::SetCurrentSize(c.w, c.h);
        // No real width is -1, so a value still at -1 means the handler was not called.
        int requestedW = -1, requestedH = -1;
        bool requestedFull = false;
        tw::Screen::SetResolutionHandler([&](int w, int h, bool full) {
            requestedW = w;
            requestedH = h;
            requestedFull = full;
        });
        tw::LogCapture log;
        SplashWindow::PreConfigure();
        // The handler holds references to locals of this loop pass, so it must be gone before they
        // are.
        tw::Screen::SetResolutionHandler(nullptr);
        EXPECT_FALSE(tw::Screen::sleepAllowed());
        EXPECT_EQ(tw::Screen::targetFrameRate(), 1000);
        if (c.logged) {
            EXPECT_EQ(requestedW, c.expectedW);
            EXPECT_EQ(requestedH, c.expectedH);
            EXPECT_TRUE(requestedFull);
            EXPECT_TRUE(log.Contains(tw::LogLevel::Log, fmt::format("SetResolution to {}x{}",
                                                                    c.expectedW, c.expectedH)));
        } else {
            EXPECT_EQ(requestedW, -1);
            EXPECT_TRUE(log.Entries().empty());
        }
    }
}

TEST(SplashScaledWidth, SinglePrecisionHalfToEven) {
    EXPECT_EQ(SplashWindow::ScaledWidth(2049, 2160), 1024);
    EXPECT_EQ(SplashWindow::ScaledWidth(2400, 1440), 1800);
    EXPECT_EQ(SplashWindow::ScaledWidth(3200, 1440), 2400);
    // Rounding halves upwards would give 541; the even neighbour is 540.
    EXPECT_EQ(SplashWindow::ScaledWidth(1081, 2160), 540);  // 540.5
}
