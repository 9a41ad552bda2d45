// The save storage: the progress tree as one line of JSON in "/data.sav" and the hash of
// that line in "/hashcode.sav", both in the persistent data folder.
//
// Load runs once at start-up. SaveAsync is debounced: requests within saveDelayMs of each
// other collapse into the newest, which serialises the tree on the main thread when its
// delay ends and hands the text to a worker thread that writes both files (see SaveFiles
// for how a write survives being cut off). FlushPendingSave is the quit path.
#pragma once

#include "progress/save/SaveFiles.h"

#include "engine/base/Log.h"
#include "engine/core/Archive.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Orvel::LumoSave {

class LumoSave {
public:
    // Debounce delay of a save request, in real milliseconds.
    static inline int saveDelayMs = 250;

    // Id of the newest save request; ids count up from 0, -1 before the first.
    static int lastSaveRequestID() { return lastSaveRequestID_; }
    static const std::string& saveFilePath();
    static const std::string& hashCodePath();

    // Fixes the folder of both files (otherwise the platform's data folder on first use),
    // forgetting any request of the previous folder.
    static void UseFolder(const std::string& folder);

    // The saved tree, or null for a new game (no file, an empty file, a file edited from
    // outside, or one that cannot be read, which is kept aside under another name).
    template <typename T>
    static std::unique_ptr<T> Load();

    // Requests a debounced save of data, which must outlive the request (the tree is
    // serialised when the delay ends, not now).
    template <typename T>
    static void SaveAsync(T& data) {
        RequestSave([&data] { return ToText(data); });
    }

    // Saves at once, without the delay, and returns when both files are on disk.
    template <typename T>
    static void SaveNow(T& data) {
        WriteNow([&data] { return ToText(data); });
    }

    // Deletes both files; false (and nothing deleted) when either is missing.
    static bool Delete();

    static std::string GetHashCodeString(std::string_view sourceString);

    // Quit path: writes a request still waiting for its delay at once and blocks until
    // every write in flight is on disk.
    static void FlushPendingSave();
    static bool HasPendingSave();

    // The exact text the data file receives for a tree.
    template <typename T>
    static std::string ToText(T& data) {
        tw::Json root;
        auto ar = tw::Archive::Writer(root);
        ar.Value(data);
        return DumpLine(root);
    }
    static std::string DumpLine(const tw::Json& root);

    // The non-template halves of Load and SaveAsync.
    // Both files' checks; the data text when it is to be parsed (empty: a new game).
    static std::optional<std::string> LoadText();
    // Handles a data file that matched its hash but could not be read.
    static void OnUnreadable(const std::string& reason);
    static void RequestSave(std::function<std::string()> serialise);
    static void WriteNow(std::function<std::string()> serialise);

private:
    static SaveFiles& Files();
    static inline int lastSaveRequestID_ = -1;
};

template <typename T>
std::unique_ptr<T> LumoSave::Load() {
    std::optional<std::string> text = LoadText();
    if (!text || text->empty()) return nullptr;
    tw::Json root = tw::Json::parse(*text, nullptr, false);
    if (root.is_discarded()) {
        OnUnreadable("it is not valid JSON");
        return nullptr;
    }
    if (!root.is_object()) {
        OnUnreadable(std::string("expected an object, found ") + tw::JsonTypeName(root));
        return nullptr;
    }
    auto data = std::make_unique<T>();
    auto ar = tw::Archive::Reader(root, saveFilePath());
    ar.Value(*data);
    if (!ar.ok()) {
        // Readable on the whole: keep what could be read, and a copy of the file as it was.
        for (const auto& e : ar.errors()) tw::LogError("LumoSave: {0}", e.ToString());
        std::string kept = Files().KeepAside();
        tw::LogWarning("LumoSave: loaded what could be read; the file as it was is kept as {0}",
                       kept.empty() ? std::string("(copy failed)") : kept);
    }
    return data;
}

}  // namespace Orvel::LumoSave
