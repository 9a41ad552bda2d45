// What every fuzz target shares: a private temporary folder per process (removed at exit),
// a log sink that drops the flood of messages bad input causes, and small file helpers.
// A target never writes outside its folder and never reads the player's data folder.
#pragma once

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/core/Assets.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

namespace fs = std::filesystem;

class QuietSink : public tw::LogSink {
public:
    void Write(tw::LogLevel, std::string_view) override {}
};

// Created on first use; every later call returns the same folder.
inline const fs::path& TempDir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tw_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        fs::path made = pattern;
        // libFuzzer ends with exit(), so this also runs after a run of -runs=N.
        static fs::path forCleanup = made;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(forCleanup, ec);
        });
        return made;
    }();
    return dir;
}

// Silences logs, points the data folder at the temporary folder (nothing may reach the
// player's saves), and makes content references resolve first in the temporary folder,
// then in the shipped content and what the build generated from it.
inline void Init() {
    static QuietSink sink;
    tw::SetLogSink(&sink);
    const fs::path& dir = TempDir();
    setenv("TIDEWATCH_DATA_DIR", (dir / "data").c_str(), 1);
    fs::create_directories(dir / "data");
    tw::Platform::SetDataDir((dir / "data").string());
    tw::Assets::SetRoots({dir, TW_CONTENT_DIR, TW_GENERATED_DIR});
}

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input as JSON, as the asset reader parses a file; false for input that is no JSON
// (the reader refuses it before any loader sees it).
inline bool ParseJson(const uint8_t* data, size_t size, tw::Json& json) {
    try {
        json = tw::Json::parse(Text(data, size));
        return true;
    } catch (const tw::Json::exception&) {
        return false;
    }
}

inline void WriteFile(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace fuzz
