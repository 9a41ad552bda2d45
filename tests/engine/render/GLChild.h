// Tests that need a real GL context run in a child copy of this test program, with
// leak checking off there only: Mesa and SDL keep allocations until exit that are
// not ours (see the platform notes). The parent test fails when the child fails.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace tw::testing {

inline bool InGlChild() {
    const char* v = std::getenv("TW_GL_CHILD");
    return v && std::string(v) == "1";
}

// Runs the named tests (a gtest filter) in a child process; returns its output.
inline int RunGlChild(const std::string& filter, std::string& output) {
    std::string cmd =
        "env TW_GL_CHILD=1 SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 "
        "/proc/" +
        std::to_string(getpid()) + "/exe --gtest_filter='" + filter + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
    return pclose(p);
}

}  // namespace tw::testing

// Declares a test that runs only inside the GL child, plus its launcher in the parent.
// Suites ending in "Child" get no entry in the test list: they only run as children.
#define TW_GL_TEST(Suite, Name)                                               \
    TEST(Suite, Name) {                                                       \
        if (::tw::testing::InGlChild()) GTEST_SKIP() << "launcher";           \
        std::string out;                                                      \
        int rc = ::tw::testing::RunGlChild(#Suite "Child." #Name, out);       \
        EXPECT_EQ(rc, 0) << out;                                              \
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out; \
    }                                                                         \
    TEST(Suite##Child, Name)
