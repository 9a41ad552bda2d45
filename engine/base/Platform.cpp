/*
 * Finds the folder for persistent data and does file work through POSIX calls and std::filesystem.
 * DataDir works the folder out afresh on each call, from an override held in a function-local
 * static and then the environment, so SetDataDir affects only later lookups. Both writers push
 * their bytes through WriteAll: WriteAllText truncates the target itself, while WriteFileDurably
 * fills a file beside it and swaps that in.
 */
#include "engine/base/Platform.h"

#include "engine/base/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tw {

namespace fs = std::filesystem;

namespace {

std::string& Override() {
    static std::string dir;
    return dir;
}

// A variable set to the empty string counts as unset, so the caller moves on to its next source.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

std::string ResolveDataDir() {
    if (!Override().empty()) return Override();
    if (const char* d = Env("TIDEWATCH_DATA_DIR")) return d;
    if (const char* x = Env("XDG_DATA_HOME"); x && x[0] == '/')
        return std::string(x) + "/tidewatch";
    if (const char* h = Env("HOME")) return std::string(h) + "/.local/share/tidewatch";
    // No home at all (some service environments): stay beside the working folder.
    return (fs::current_path() / "tidewatch-data").string();
}

// write() until everything is out, retrying on interrupts.
bool WriteAll(int fd, std::string_view text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked: if 60 of 100 go out, p moves on by 60 and 40
        // remain.
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool SyncFolder(const fs::path& folder) {
    // The parent path of a bare file name is empty, which open would refuse, so "." stands for the
    // working folder.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::string Platform::DataDir() {
    std::string dir = ResolveDataDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) LogError("Cannot create the data folder {0}: {1}", dir, ec.message());
    return dir;
}

void Platform::SetDataDir(std::string path) {
    Override() = std::move(path);
}

fs::path Platform::ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path();
}

bool Platform::FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Platform::CreateFile(const fs::path& path) {
    if (FileExists(path)) return true;
    // Without O_TRUNC, a file that appears after the check above keeps its contents.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::optional<std::string> Platform::ReadAllText(const fs::path& path) {
    if (!FileExists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(ss).str();
}

bool Platform::WriteAllText(const fs::path& path, std::string_view text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text);
    // close comes first in the expression so the descriptor is released even after a failed write;
    // its own error counts too.
    ok = (::close(fd) == 0) && ok;
    return ok;
}

bool Platform::WriteFileDurably(const fs::path& path, std::string_view text) {
    fs::path tmp = path;
    // The process id keeps two processes that save the same target from sharing one temporary
    // file.
    tmp += ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The bytes must be on disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) {
        // The rename is only durable once the folder entry is on disk too.
        SyncFolder(path.parent_path());
        return true;
    }
    ::unlink(tmp.c_str());
    return false;
}

bool Platform::DeleteFile(const fs::path& path) {
    if (!FileExists(path)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool Platform::Rename(const fs::path& from, const fs::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace tw
