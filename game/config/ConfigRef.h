// References between configuration files. A field of type ConfigRef<T> is written in
// JSON as the asset path of another configuration file ("config/items.json"); while a
// ConfigLoader is active, reading the field loads that file too (each file once, so two
// fields naming one file share one object). Outside a loader only the path is kept.
//
// Template, clip, material and atlas references stay plain tw::AssetRef fields: they are
// resolved when used, so a file that does not exist yet is reported at that moment.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Every configuration file's object derives from this, so one cache holds them all and
// runtime copies can be named after their source.
class ConfigAsset {
public:
    virtual ~ConfigAsset() = default;
    // The file's stem ("attacker-militia"), or the source's name plus "-RuntimeClone".
    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    const tw::AssetRef& source() const { return _source; }
    void SetSource(tw::AssetRef r) { _source = std::move(r); }

private:
    std::string _name;
    tw::AssetRef _source;
};

// How a file's object is created; a family with subtypes (skill parameters) specialises
// it to choose the subtype from the file.
template <typename T>
struct ConfigFactory {
    static std::shared_ptr<T> Create(const tw::Json&, tw::Archive&) {
        return std::make_shared<T>();
    }
};

class ConfigLoader {
public:
    // root: the folder asset paths are relative to (the content folder). When empty,
    // files are found through tw::Assets and its roots.
    ConfigLoader(std::filesystem::path root, std::vector<tw::SerialError>* errors);
    ~ConfigLoader();
    ConfigLoader(const ConfigLoader&) = delete;
    ConfigLoader& operator=(const ConfigLoader&) = delete;

    // The loader reading files right now (set for the lifetime of a ConfigLoader).
    static ConfigLoader* Current();

    std::vector<tw::SerialError>& errors() { return *errors_; }
    const std::filesystem::path& root() const { return root_; }
    // Every configuration file read so far, by asset path.
    std::vector<std::string> LoadedPaths() const;

    std::optional<tw::Json> ReadJson(const tw::AssetRef& ref);

    template <typename T>
    std::shared_ptr<T> Load(const tw::AssetRef& ref) {
        auto it = cache_.find(ref.path);
        if (it != cache_.end()) {
            auto typed = std::dynamic_pointer_cast<T>(it->second);
            if (!typed)
                errors_->push_back(
                    {ref.path, "", "the file is used as two different kinds of asset"});
            return typed;
        }
        auto json = ReadJson(ref);
        if (!json) {
            cache_[ref.path] = nullptr;
            return nullptr;
        }
        tw::Archive ar = tw::Archive::Reader(*json, ref.path);
        ar.ShareErrors(errors_);
        std::shared_ptr<T> asset = ConfigFactory<T>::Create(*json, ar);
        if (!asset) {
            cache_[ref.path] = nullptr;
            return nullptr;
        }
        asset->SetName(std::filesystem::path(ref.path).stem().stem().string());
        asset->SetSource(ref);
        // Cached before reading, so a file that (wrongly) refers back to itself ends.
        cache_[ref.path] = asset;
        ar.ReadRecord(*json, *asset);
        return asset;
    }

private:
    std::filesystem::path root_;
    std::vector<tw::SerialError>* errors_;
    std::map<std::string, std::shared_ptr<ConfigAsset>> cache_;
    ConfigLoader* previous_ = nullptr;
};

// While alive, writing a ConfigRef remembers the object it names and reading it back gives
// the same object: a deep copy through JSON keeps sharing the assets its source refers to.
class ConfigCloneScope {
public:
    ConfigCloneScope();
    ~ConfigCloneScope();
    ConfigCloneScope(const ConfigCloneScope&) = delete;
    ConfigCloneScope& operator=(const ConfigCloneScope&) = delete;
    static ConfigCloneScope* Current();
    // The text written for the object (its path, or a token when it has none).
    std::string Remember(const tw::AssetRef& ref, std::shared_ptr<ConfigAsset> asset);
    std::shared_ptr<ConfigAsset> Recall(const std::string& written) const;

private:
    std::map<std::string, std::shared_ptr<ConfigAsset>> objects_;
    ConfigCloneScope* previous_ = nullptr;
};

template <typename T>
class ConfigRef {
public:
    ConfigRef() = default;
    ConfigRef(tw::AssetRef ref, std::shared_ptr<T> asset)
        : ref_(std::move(ref)), asset_(std::move(asset)) {}
    explicit ConfigRef(std::shared_ptr<T> asset) : asset_(std::move(asset)) {}

    const tw::AssetRef& ref() const { return ref_; }
    T* get() const { return asset_.get(); }
    const std::shared_ptr<T>& shared() const { return asset_; }
    T* operator->() const { return asset_.get(); }
    T& operator*() const { return *asset_; }
    explicit operator bool() const { return asset_ != nullptr; }

private:
    tw::AssetRef ref_;
    std::shared_ptr<T> asset_;
};

template <typename T>
struct tw::Serializer<ConfigRef<T>> {
    static bool Read(tw::Archive& a, const tw::Json& j, ConfigRef<T>& v) {
        if (j.is_null()) {
            v = ConfigRef<T>();
            return true;
        }
        if (ConfigCloneScope* scope = ConfigCloneScope::Current(); scope && j.is_string()) {
            std::string written = j.get<std::string>();
            auto asset = std::dynamic_pointer_cast<T>(scope->Recall(written));
            v = ConfigRef<T>(written.starts_with("#") ? tw::AssetRef() : tw::AssetRef(written),
                             std::move(asset));
            return true;
        }
        tw::AssetRef ref;
        if (!tw::Serializer<tw::AssetRef>::Read(a, j, ref)) return false;
        std::shared_ptr<T> asset;
        if (!ref.empty()) {
            if (ConfigLoader* loader = ConfigLoader::Current()) {
                size_t before = loader->errors().size();
                asset = loader->template Load<T>(ref);
                // A file that could not be read at all is reported at the field that names it.
                if (!asset && loader->errors().size() == before)
                    a.Error("\"" + ref.path + "\" could not be loaded");
                else if (!asset)
                    a.Error("\"" + ref.path +
                            "\" could not be loaded: " + loader->errors().back().message);
            }
        }
        v = ConfigRef<T>(std::move(ref), std::move(asset));
        return true;
    }
    static tw::Json Write(tw::Archive& a, const ConfigRef<T>& v) {
        if (ConfigCloneScope* scope = ConfigCloneScope::Current(); scope && v)
            return scope->Remember(v.ref(), v.shared());
        if (v.ref().empty()) return nullptr;
        return tw::Serializer<tw::AssetRef>::Write(a, v.ref());
    }
};

// A new object of the same type with every serialised field copied through JSON, named
// after the source with "-RuntimeClone". Nested records are copied by value; references
// to other configuration files still name the shared objects.
template <typename T>
std::shared_ptr<T> DeepCopy(const T& source) {
    ConfigCloneScope scope;
    tw::Json json;
    tw::Archive writer = tw::Archive::Writer(json);
    writer.Value(const_cast<T&>(source));
    tw::Archive reader = tw::Archive::Reader(json, source.name() + "-RuntimeClone");
    std::shared_ptr<T> copy = ConfigFactory<T>::Create(json, reader);
    if (!copy) return nullptr;
    reader.ReadRecord(json, *copy);
    copy->SetName(source.name() + "-RuntimeClone");
    copy->SetSource(source.source());
    return copy;
}

// The same JSON round trip for a plain record (no name).
template <typename T>
void CopyThroughJson(const T& source, T& target) {
    ConfigCloneScope scope;
    tw::Json json;
    tw::Archive writer = tw::Archive::Writer(json);
    writer.Value(const_cast<T&>(source));
    tw::Archive reader = tw::Archive::Reader(json, "copy");
    reader.Value(target);
}
