#include "progress/save/LumoSave.h"

#include "progress/save/SaveHash.h"
#include "progress/save/SaveWriter.h"

#include "engine/async/Task.h"
#include "engine/async/TaskScheduler.h"
#include "engine/base/DateTime.h"
#include "engine/base/Platform.h"

#include <set>

namespace Orvel::LumoSave {

namespace {

struct Pending {
    int id = -1;
    std::function<std::string()> serialise;
};

struct State {
    std::string folder;
    std::unique_ptr<SaveFiles> files;
    std::optional<Pending> pending;  // the newest request, until its delay ends
    std::set<int> awaited;           // requests whose routine waits for the outcome
    std::set<int> finished;          // outcomes of awaited requests not yet seen by them
    SaveWriter writer;
    // Bumped by UseFolder: routines of an earlier folder end without touching the new one.
    int generation = 0;

    // The last line of defence when the process ends without FlushPendingSave: a change
    // made less than the delay before exit is still written. Silent, because the log sink
    // may already be gone; the writer's own destructor then finishes the write.
    ~State() {
        if (!pending || !files) return;
        try {
            std::string text = pending->serialise();
            std::string hash = HashCodeText(text);
            writer.Submit({pending->id, folder, std::move(text), std::move(hash)});
        } catch (...) {
        }
    }
};

State& S() {
    static State state;
    return state;
}

// Second of the minute and millisecond of the local clock, for the save log lines.
std::pair<int, int> ClockSecondMs() {
    const tw::DateTime now = tw::DateTime::Now();
    return {now.Second(),
            static_cast<int>(now.Ticks() / tw::DateTime::kTicksPerMillisecond % 1000)};
}

void LogStage(const char* stage, int id) {
    auto [sec, ms] = ClockSecondMs();
    tw::Log("SaveAsync {0} ID: {1}, at {2}.{3}ms", stage, id, sec, ms);
}

void Report(const SaveWriter::Outcome& o) {
    if (o.replaced) return;  // a newer text took its place and reports for itself
    switch (o.result.status) {
        case WriteStatus::Written:
            LogStage("end", o.id);
            break;
        case WriteStatus::FileMissing:
            tw::LogError("Save game fail! File not found!");
            break;
        case WriteStatus::IoError:
            tw::LogError("SaveAsync fail ID: {0}: {1}", o.id, o.result.error);
            break;
    }
}

// Logs every outcome the worker has produced and remembers which requests are done.
void CollectOutcomes() {
    for (auto& o : S().writer.TakeOutcomes()) {
        Report(o);
        if (S().awaited.erase(o.id)) S().finished.insert(o.id);
    }
}

void StartWrite(int id, std::string text, bool awaited) {
    if (awaited) S().awaited.insert(id);
    std::string hash = HashCodeText(text);
    S().writer.Submit({id, S().folder, std::move(text), std::move(hash)});
}

tw::Task<> SaveRoutine(int id) {
    const int generation = S().generation;
    co_await tw::DelayUnscaledMs(LumoSave::saveDelayMs);
    // A newer request will write; a flush at quit may have written this one already.
    if (S().generation != generation || LumoSave::lastSaveRequestID() != id) co_return;
    if (!S().pending || S().pending->id != id) co_return;
    Pending p = std::move(*S().pending);
    S().pending.reset();
    LogStage("start", id);
    StartWrite(id, p.serialise(), true);
    co_await tw::WaitUntil([id, generation] {
        CollectOutcomes();
        return S().generation != generation || S().finished.erase(id) > 0;
    });
}

}  // namespace

SaveFiles& LumoSave::Files() {
    if (!S().files) {
        S().folder = tw::Platform::DataDir();
        S().files = std::make_unique<SaveFiles>(S().folder);
    }
    return *S().files;
}

const std::string& LumoSave::saveFilePath() {
    return Files().dataPath();
}
const std::string& LumoSave::hashCodePath() {
    return Files().hashPath();
}

void LumoSave::UseFolder(const std::string& folder) {
    S().writer.WaitIdle();
    CollectOutcomes();
    S().folder = folder;
    S().files = std::make_unique<SaveFiles>(folder);
    S().pending.reset();
    S().awaited.clear();
    S().finished.clear();
    ++S().generation;
    lastSaveRequestID_ = -1;
}

std::string LumoSave::GetHashCodeString(std::string_view sourceString) {
    return HashCodeText(sourceString);
}

std::string LumoSave::DumpLine(const tw::Json& root) {
    // One line, no spaces; text that is not UTF-8 is replaced rather than thrown on.
    return root.dump(-1, ' ', false, tw::Json::error_handler_t::replace);
}

std::optional<std::string> LumoSave::LoadText() {
    SaveFiles& files = Files();
    switch (files.RecoverInterruptedSave()) {
        case Recovery::None:
            break;
        case Recovery::CompletedPair:
        case Recovery::CompletedHash:
            tw::LogWarning("LumoSave: completed a save that was interrupted.");
            break;
        case Recovery::DiscardedTemps:
            tw::LogWarning("LumoSave: discarded a save that was interrupted while writing.");
            break;
    }
    if (!SaveFiles::Exists(files.dataPath())) {
        tw::Log("LumoSave: Not found save file! Create new one.");
        if (!SaveFiles::CreateEmpty(files.dataPath()))
            tw::LogError("LumoSave: cannot create {0}", files.dataPath());
    }
    if (!SaveFiles::Exists(files.hashPath())) {
        tw::Log("LumoSave: Not found hashcode file! Create new one.");
        if (!SaveFiles::CreateEmpty(files.hashPath()))
            tw::LogError("LumoSave: cannot create {0}", files.hashPath());
    }
    std::string data = SaveFiles::Read(files.dataPath()).value_or("");
    std::string hash = SaveFiles::Read(files.hashPath()).value_or("");
    if (data.empty() || GetHashCodeString(data) == hash) return data;
    tw::Log("Detect data that has been edited from outside. Resetting it.");
    return std::nullopt;
}

void LumoSave::OnUnreadable(const std::string& reason) {
    std::string kept = Files().KeepAside();
    tw::LogError(
        "LumoSave: the save file cannot be read ({0}); kept it as {1}. Starting a new game.",
        reason, kept.empty() ? std::string("(copy failed)") : kept);
}

void LumoSave::RequestSave(std::function<std::string()> serialise) {
    Files();
    const int id = ++lastSaveRequestID_;
    LogStage("request", id);
    S().pending = Pending{id, std::move(serialise)};
    SaveRoutine(id).Forget();
}

bool LumoSave::HasPendingSave() {
    return S().pending.has_value() || !S().writer.idle();
}

void LumoSave::FlushPendingSave() {
    if (S().pending) {
        Pending p = std::move(*S().pending);
        S().pending.reset();
        LogStage("start", p.id);
        StartWrite(p.id, p.serialise(), false);
    }
    S().writer.WaitIdle();
    CollectOutcomes();
}

void LumoSave::WriteNow(std::function<std::string()> serialise) {
    Files();
    const int id = ++lastSaveRequestID_;
    LogStage("request", id);
    S().pending.reset();  // this write covers every earlier request
    LogStage("start", id);
    StartWrite(id, serialise(), false);
    S().writer.WaitIdle();
    CollectOutcomes();
}

bool LumoSave::Delete() {
    SaveFiles& files = Files();
    if (!SaveFiles::Exists(files.dataPath()) || !SaveFiles::Exists(files.hashPath())) {
        tw::LogError("Delete save game fail! File not found!");
        return false;
    }
    S().writer.WaitIdle();
    CollectOutcomes();
    S().pending.reset();
    return files.DeleteAll();
}

}  // namespace Orvel::LumoSave
