// Writes save files on a worker thread so a save never stalls a frame.
// One write runs at a time; a job submitted while another waits replaces it (the newest
// state wins, the replaced one is never written). The main thread collects the outcomes
// and does all logging; the worker never logs.
#pragma once

#include "progress/save/SaveFiles.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::LumoSave {

class SaveWriter {
public:
    struct Job {
        int id = -1;
        std::string folder;
        std::string dataText;
        std::string hashText;
    };
    struct Outcome {
        int id = -1;
        WriteResult result;
        bool replaced = false;  // dropped for a newer job before it was written
    };

    SaveWriter() = default;
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    void Submit(Job job);
    // Outcomes since the last call, in the order they happened.
    std::vector<Outcome> TakeOutcomes();
    // Blocks until nothing waits and nothing is being written (quit path).
    void WaitIdle();
    bool idle();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idleCv_;
    std::optional<Job> waiting_;
    bool writing_ = false;
    bool stop_ = false;
    std::vector<Outcome> outcomes_;
    std::thread thread_;
};

}  // namespace Orvel::LumoSave
