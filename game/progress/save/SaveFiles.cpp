/*
 * Does the disk work of the save with plain POSIX calls: writes texts durably, swaps them into
 * place by renaming, and settles what an interrupted swap left behind. A write goes data
 * temporary, hash temporary, data rename, hash rename, and recovery relies on that order to tell
 * from the files alone how far it got. The objects hold just paths, fixed at construction, so the
 * state lives on disk. Failures come back as return values and, in a write, as an error text.
 */
#include "progress/save/SaveFiles.h"

#include "progress/save/SaveHash.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvel::LumoSave {

namespace {

// Reads errno, so call it before ::close or anything else that may overwrite the value.
std::string SystemError(const char* step, const std::string& path) {
    return std::string(step) + " " + path + ": " + std::strerror(errno);
}

// Writes the whole text and flushes it to the device before closing.
bool WriteDurably(const std::string& path, const std::string& text, std::string* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = SystemError("open", path);
        return false;
    }
    const char* p = text.data();
    size_t left = text.size();
    // write may take fewer bytes than asked: if 4096 of 10000 go through, p moves on and the loop
    // tries again with the remaining 5904.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = SystemError("write", path);
            ::close(fd);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        if (error) *error = SystemError("fsync", path);
        ::close(fd);
        return false;
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0) {
        if (error) *error = SystemError("close", path);
        return false;
    }
    return true;
}

// A rename is only durable once the folder's entry list is on the device.
bool SyncFolder(const std::string& folder, std::string* error) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = SystemError("open folder", folder);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok && error) *error = SystemError("fsync folder", folder);
    ::close(fd);
    return ok;
}

// False does not prove that the old name is still there: the rename may have happened and only the
// folder flush failed.
bool RenameDurably(const std::string& from, const std::string& to, const std::string& folder,
                   std::string* error) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        if (error) *error = SystemError("rename", from);
        return false;
    }
    return SyncFolder(folder, error);
}

}  // namespace

SaveFiles::SaveFiles(std::string folder)
    : folder_(std::move(folder)),
      dataPath_(folder_ + "/data.sav"),
      hashPath_(folder_ + "/hashcode.sav") {}

bool SaveFiles::Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty file gives an empty string, while nullopt means the open or a read failed; callers can
// tell the two apart.
std::optional<std::string> SaveFiles::Read(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

bool SaveFiles::CreateEmpty(const std::string& path) {
    if (Exists(path)) return true;
    if (!WriteDurably(path, std::string(), nullptr)) return false;
    auto slash = path.find_last_of('/');
    return SyncFolder(slash == std::string::npos ? "." : path.substr(0, slash), nullptr);
}

Recovery SaveFiles::RecoverInterruptedSave() const {
    const std::string dataTmp = dataTempPath();
    const std::string hashTmp = hashTempPath();
    Recovery result = Recovery::None;
    // The hash temporary is written last, so it only counts when it is the hash of a
    // complete data text: the temporary one (cut off before any rename) or the one already
    // in place (cut off between the two renames).
    if (auto hashText = Read(hashTmp)) {
        auto tmpData = Read(dataTmp);
        if (tmpData && HashCodeText(*tmpData) == *hashText) {
            // Data goes first: if this is cut off between the renames, the next run finds a hash
            // temporary matching the data in place and finishes through the branch below.
            if (RenameDurably(dataTmp, dataPath_, folder_, nullptr) &&
                RenameDurably(hashTmp, hashPath_, folder_, nullptr))
                result = Recovery::CompletedPair;
        } else if (auto data = Read(dataPath_); data && HashCodeText(*data) == *hashText) {
            if (RenameDurably(hashTmp, hashPath_, folder_, nullptr))
                result = Recovery::CompletedHash;
        } else {
            // For example a hash temporary cut off while still empty: HashCodeText gives at least
            // one digit, so it matches nothing.
            result = Recovery::DiscardedTemps;
        }
    } else if (Exists(dataTmp)) {
        result = Recovery::DiscardedTemps;
    }
    if (result == Recovery::DiscardedTemps || Exists(dataTmp) || Exists(hashTmp)) {
        ::unlink(dataTmp.c_str());
        ::unlink(hashTmp.c_str());
        SyncFolder(folder_, nullptr);
        if (result == Recovery::None) result = Recovery::DiscardedTemps;
    }
    return result;
}

WriteResult SaveFiles::WritePair(const std::string& dataText, const std::string& hashText) const {
    WriteResult r;
    if (!Exists(dataPath_) || !Exists(hashPath_)) {
        r.status = WriteStatus::FileMissing;
        return r;
    }
    const std::string dataTmp = dataTempPath();
    const std::string hashTmp = hashTempPath();
    // An earlier write that failed half-way is settled first, so its leftovers can never
    // pair with the new texts.
    if (Exists(dataTmp) || Exists(hashTmp)) RecoverInterruptedSave();
    // The chain stops at the first failure, so the hash temporary is begun only once the data
    // temporary is on the device. Temporaries left by a failure stay for the next WritePair or
    // recovery to settle.
    if (!WriteDurably(dataTmp, dataText, &r.error) || !WriteDurably(hashTmp, hashText, &r.error) ||
        !RenameDurably(dataTmp, dataPath_, folder_, &r.error) ||
        !RenameDurably(hashTmp, hashPath_, folder_, &r.error)) {
        r.status = WriteStatus::IoError;
    }
    return r;
}

bool SaveFiles::DeleteAll() const {
    bool ok = ::unlink(dataPath_.c_str()) == 0;
    // The unlink stands before ok so that it runs even when the first one failed. The temporaries
    // go as well, or a complete pair of them would be moved into place by the next recovery.
    ok = ::unlink(hashPath_.c_str()) == 0 && ok;
    ::unlink(dataTempPath().c_str());
    ::unlink(hashTempPath().c_str());
    SyncFolder(folder_, nullptr);
    return ok;
}

std::string SaveFiles::KeepAside() const {
    auto text = Read(dataPath_);
    if (!text) return {};
    std::string target = dataPath_ + ".unreadable";
    for (int n = 2; Exists(target); ++n) target = dataPath_ + ".unreadable-" + std::to_string(n);
    if (!WriteDurably(target, *text, nullptr)) return {};
    SyncFolder(folder_, nullptr);
    return target;
}

}  // namespace Orvel::LumoSave
