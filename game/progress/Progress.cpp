#include "progress/Progress.h"

#include "progress/ProgressLinks.h"
#include "progress/save/LumoSave.h"

#include "config/TeamsStat.h"
#include "util/EventDispatcher.h"

void Progress::Setup() {
    using Orvel::LumoSave::LumoSave;
    std::unique_ptr<ProgressData> loaded = LumoSave::Load<ProgressData>();
    if (loaded) {
        _data = std::move(loaded);
        _data->RuntimeSetup();
        return;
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
