/*
 * Hands save jobs from the submitting thread to one worker through a single waiting slot, with
 * outcomes queued for the way back. The slot, the flags and the outcome list are shared under
 * mutex_, which is released during the disk write so that Submit need not wait for it. The worker
 * starts with the first job and ends once stop_ is set and the slot is empty.
 */
#include "progress/save/SaveWriter.h"

namespace Orvel::LumoSave {

SaveWriter::~SaveWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The thread finishes a waiting job before it stops, so nothing submitted is lost.
    if (thread_.joinable()) thread_.join();
}

void SaveWriter::Submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (waiting_) outcomes_.push_back({waiting_->id, {}, true});
        waiting_ = std::move(job);
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

std::vector<SaveWriter::Outcome> SaveWriter::TakeOutcomes() {
    std::lock_guard lock(mutex_);
    std::vector<Outcome> out;
    out.swap(outcomes_);
    return out;
}

void SaveWriter::WaitIdle() {
    std::unique_lock lock(mutex_);
    idleCv_.wait(lock, [this] { return !waiting_ && !writing_; });
}

bool SaveWriter::idle() {
    std::lock_guard lock(mutex_);
    return !waiting_ && !writing_;
}

void SaveWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || waiting_.has_value(); });
        if (!waiting_) {
            if (stop_) return;
            continue;
        }
        Job job = std::move(*waiting_);
        waiting_.reset();
        // Set before the lock is released, so WaitIdle and idle never see the job as neither
        // waiting nor being written.
        writing_ = true;
        lock.unlock();
        WriteResult result = SaveFiles(job.folder).WritePair(job.dataText, job.hashText);
        lock.lock();
        writing_ = false;
        outcomes_.push_back({job.id, std::move(result), false});
        if (!waiting_) idleCv_.notify_all();
    }
}

}  // namespace Orvel::LumoSave
