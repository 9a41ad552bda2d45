/*
 * Runs this test executable a second time with a gtest filter, extra environment entries and the
 * caller's pipe end as descriptor 3. The parent gets the pid, or -1 when fork fails, and has to
 * wait for the child itself.
 */
#include "ProgressFixture.h"

#include <fcntl.h>
#include <unistd.h>

extern char** environ;

pid_t SpawnSelf(const std::string& filter, const std::vector<std::string>& extraEnv,
                int pipeWriteEnd) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const auto& extra : extraEnv) env.push_back(extra);
    // Tasks still waiting when a child ends are not leaks worth failing on here.
    env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    // These pointers borrow the strings' buffers, so env must not grow after this.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filterArg = "--gtest_filter=" + filter;
    std::string exe = "/proc/self/exe";
    char* argv[] = {exe.data(), filterArg.data(), nullptr};

    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeWriteEnd, 3);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execve(exe.c_str(), argv, envp.data());
        ::_exit(127);
    }
    return pid;
}
