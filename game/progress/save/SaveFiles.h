// The two save files of one folder and the steps that change them on disk.
//
// A save never overwrites a file in place: both new texts go to temporary files beside the
// real ones, each flushed to disk, then the temporaries are renamed over the real files
// (data first, hash second) and the folder is flushed after each rename. Whatever moment a
// crash or power cut hits, the folder holds either the old matching pair, or a new matching
// pair, or one of two half-done states that RecoverInterruptedSave() completes at the next
// start. Nothing here logs: the writes run on a worker thread and report back.
#pragma once

#include <optional>
#include <string>

namespace Orvel::LumoSave {

enum class WriteStatus {
    Written,
    FileMissing,  // one of the two files is gone: saving never creates them
    IoError,
};

struct WriteResult {
    WriteStatus status = WriteStatus::Written;
    std::string error;  // for IoError: the step and the system's reason
};

enum class Recovery {
    None,            // no trace of an interrupted save
    CompletedPair,   // both new files were complete: moved into place
    CompletedHash,   // the new data was already in place: its hash file moved in too
    DiscardedTemps,  // cut off while writing the new files: the old pair stands
};

class SaveFiles {
public:
    explicit SaveFiles(std::string folder);

    const std::string& folder() const { return folder_; }
    const std::string& dataPath() const { return dataPath_; }
    const std::string& hashPath() const { return hashPath_; }
    std::string dataTempPath() const { return dataPath_ + ".tmp"; }
    std::string hashTempPath() const { return hashPath_ + ".tmp"; }

    static bool Exists(const std::string& path);
    static std::optional<std::string> Read(const std::string& path);
    // Creates an empty file (durably) if there is none.
    static bool CreateEmpty(const std::string& path);

    Recovery RecoverInterruptedSave() const;
    // Replaces both files with the given texts by the steps described above.
    WriteResult WritePair(const std::string& dataText, const std::string& hashText) const;
    // Deletes both files (and leftovers of an interrupted save).
    bool DeleteAll() const;
    // Copies the data file to a new name beside it ("data.sav.unreadable", then
    // "data.sav.unreadable-2", ...). Returns that path, or "" when the copy failed.
    std::string KeepAside() const;

private:
    std::string folder_;
    std::string dataPath_;
    std::string hashPath_;
};

}  // namespace Orvel::LumoSave
