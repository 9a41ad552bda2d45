// The persistent data folder and the file operations saves are built on.
// Needs: POSIX (fsync, rename), Linux's /proc (the executable's folder) and std::filesystem.
//
// Data folder, first found wins: SetDataDir (the --data-dir option), then the
// TIDEWATCH_DATA_DIR environment variable, then $XDG_DATA_HOME/tidewatch (only an
// absolute XDG_DATA_HOME counts), then ~/.local/share/tidewatch. It is created
// when asked for. File functions report failure by their result and never throw.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

class Platform {
public:
    // The folder, created if missing (a failure to create it is logged).
    static std::string DataDir();
    // An empty path goes back to the environment's choice.
    static void SetDataDir(std::string path);

    // The folder holding the running executable, symbolic links resolved (so a link in
    // ~/bin still leads to the real installation). Empty when the system does not say.
    static std::filesystem::path ExecutableDir();

    // A regular file (not a folder) exists there.
    static bool FileExists(const std::filesystem::path& path);
    // Makes an empty file when none exists; an existing file is left untouched.
    // True when the file exists afterwards.
    static bool CreateFile(const std::filesystem::path& path);
    // The whole file as bytes, or nullopt when it cannot be read.
    static std::optional<std::string> ReadAllText(const std::filesystem::path& path);
    // Replaces the file's contents (creating it). False on any write error.
    static bool WriteAllText(const std::filesystem::path& path, std::string_view text);
    // Writes a temporary file beside the target, flushes it to disk, renames it over
    // the target and flushes the folder: after a crash the file holds either the old
    // or the new text, never a torn mix.
    static bool WriteFileDurably(const std::filesystem::path& path, std::string_view text);
    // False when there was nothing to delete or it could not be deleted.
    static bool DeleteFile(const std::filesystem::path& path);
    // Replaces `to` when it exists.
    static bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);
};

}  // namespace tw
