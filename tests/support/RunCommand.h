// Runs a shell command from a test and collects what it printed on its standard output.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace apptest {

struct CommandResult {
    int exitCode = -1;  // -1 when it could not start or did not exit normally
    std::string out;
};

inline CommandResult RunCommand(const std::string& cmd) {
    CommandResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The same, with the command's standard error folded into what it printed.
inline CommandResult RunCommandAndErrors(const std::string& cmd) {
    return RunCommand(cmd + " 2>&1");
}

}  // namespace apptest
