#include "progress/Progress.h"

#include "progress/ProgressLinks.h"
#include "progress/ProgressValidator.h"
#include "progress/save/LumoSave.h"

#include "config/TeamsStat.h"
#include "util/EventDispatcher.h"

#include <filesystem>

void Progress::Setup() {
    using Orvel::LumoSave::LumoSave;
    std::unique_ptr<ProgressData> loaded = LumoSave::Load<ProgressData>();
    if (loaded) {
        const std::string file =
            std::filesystem::path(LumoSave::saveFilePath()).filename().string();
        const auto outcome = ProgressValidator::Repair(*loaded, ProgressLinks::config(), file);
        if (outcome == ProgressValidator::Outcome::Unusable) {
            LumoSave::OnUnreadable("no team in it can be used");
        } else {
            _data = std::move(loaded);
            _data->RuntimeSetup();
            // Saved like any change, so the next start does not repair the same faults again.
            if (outcome == ProgressValidator::Outcome::Repaired) OnDataChanged(EventID::None);
            return;
        }
    }
    _data = std::make_unique<ProgressData>();
    _data->RuntimeSetup();
    _data->formation().CreateNewTeam(CommanderID::CommanderBasic0);
    _data->formation().CreateNewTeam(CommanderID::CommanderBasic1);
}

void Progress::OnDataChanged(EventID eventID) {
    if (_data) Orvel::LumoSave::LumoSave::SaveAsync(*_data);
    if (eventID != EventID::None) Orvel::Util::EventDispatcher::PostEvent(eventID);
    ProgressLinks::RefreshTeamStats();
}

void Progress::FlushPendingSave() {
    Orvel::LumoSave::LumoSave::FlushPendingSave();
}

void Progress::Clear() {
    // A request still waiting refers to the tree: it must not outlive it unwritten.
    Orvel::LumoSave::LumoSave::FlushPendingSave();
    // The statistics registry points into the tree.
    TeamsStat::Clear();
    _data.reset();
}

int64_t Progress::NowTicks() {
    return ProgressLinks::NowTicks();
}
