// The save: "data.sav" (the input) with its matching "hashcode.sav", read by
// Progress::Setup as at start-up (LumoSave, then ProgressValidator's repairs against the
// shipped configuration), followed by the team statistics the game builds next. Both
// files live in this process's temporary folder; it is emptied after every input.
#include "FuzzSupport.h"

#include "config/GameConfig.h"
#include "config/TeamsStat.h"
#include "progress/Progress.h"
#include "progress/ProgressLinks.h"
#include "progress/save/LumoSave.h"

#include "engine/async/TaskScheduler.h"
#include "engine/base/DateTime.h"

#include <cstdlib>
#include <memory>
#include <vector>

using Orvel::LumoSave::LumoSave;

namespace {

// 2030-06-01 12:00 local, in ticks: energy refills depend on the clock, runs must not.
constexpr int64_t kNoon = 640'421'424'000'000'000LL;

std::shared_ptr<GameConfig> gConfig;

fuzz::fs::path SaveDir() {
    return fuzz::TempDir() / "save";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    std::vector<tw::SerialError> errors;
    gConfig = GameConfig::Load(tw::AssetRef(GameConfig::kDefaultPath), errors, TW_CONTENT_DIR);
    if (!gConfig || !errors.empty()) {
        fprintf(stderr, "fuzz_save: the shipped configuration does not load\n");
        std::abort();
    }
    ProgressLinks::UseConfig(gConfig.get());
    tw::DateTime::SetNowOverride(kNoon);
    fuzz::fs::create_directories(SaveDir());
    LumoSave::UseFolder(SaveDir().string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::Text(data, size);
    fuzz::WriteFile(SaveDir() / "data.sav", text);
    fuzz::WriteFile(SaveDir() / "hashcode.sav", LumoSave::GetHashCodeString(text));
    Progress::Setup();
    TeamsStat::Setup();
    // A repaired tree asks for a save; dropping the request keeps every run free of
    // disk flushes, and the next run starts from a clean folder.
    LumoSave::UseFolder(SaveDir().string());
    tw::TaskScheduler::Clear();
    Progress::Clear();
    std::error_code ec;
    for (const auto& entry : fuzz::fs::directory_iterator(SaveDir(), ec))
        fuzz::fs::remove_all(entry.path(), ec);
    return 0;
}
