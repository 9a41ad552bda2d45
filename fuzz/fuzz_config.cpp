// The game configuration: the root (config/game-config.json) and every file it names,
// loaded as the game loads them. The input replaces one of those files:
//   first line   the asset path of the file it stands for ("config/items.json")
//   the rest     that file's text
// Every other file comes from the shipped content, so the replaced one is read in the
// company it has in the game (and a fuzzed reference can pull in any shipped file).
#include "FuzzSupport.h"

#include "config/GameConfig.h"

#include "engine/core/AssetRef.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Text(data, size);
    size_t eol = text.find('\n');
    if (eol == std::string_view::npos) return 0;
    std::string path(text.substr(0, eol));
    // Only files the configuration loader would read, and nowhere but the temporary folder.
    if (!path.starts_with("config/") || !path.ends_with(".json") || !tw::IsSafeAssetPath(path))
        return 0;
    const fuzz::fs::path file = fuzz::TempDir() / path;
    fuzz::WriteFile(file, text.substr(eol + 1));
    std::vector<tw::SerialError> errors;
    // Empty content root: files resolve through the asset roots, the temporary folder first.
    GameConfig::Load(tw::AssetRef(GameConfig::kDefaultPath), errors);
    std::error_code ec;
    fuzz::fs::remove(file, ec);
    return 0;
}
