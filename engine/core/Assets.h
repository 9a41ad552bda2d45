// Content files by asset reference: text, JSON, configuration records, object
// templates (cached, released by reference) and instantiation.
//
// References resolve against a list of roots: content/ first, then the folder the
// build generates from it. References that could leave those folders are refused.
// An installed executable finds both beside itself (<prefix>/bin/tidewatch reads
// <prefix>/share/tidewatch/content and <prefix>/share/tidewatch/generated); a run from
// the build tree falls back to the source tree's content/ and the build's generated/.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/Archive.h"
#include "engine/core/AssetRef.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tw {

class GameObject;
class Transform;

// A loaded template: the description of one object tree, built anew by Instantiate.
class ObjectTemplate {
public:
    ObjectTemplate(AssetRef ref, Json object) : ref_(std::move(ref)), object_(std::move(object)) {}
    const AssetRef& ref() const { return ref_; }
    // The root object's description (see docs in engine/README.md for the format).
    const Json& description() const { return object_; }
    const std::string& name() const;

private:
    AssetRef ref_;
    Json object_;
};

class Assets {
public:
    static void SetRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& roots();
    // The folders a run starts with: the installed ones, else the build tree's.
    static const std::filesystem::path& DefaultContentDir();
    static const std::filesystem::path& DefaultGeneratedDir();
    // Content from dir instead (a mod, a test copy), the generated files still from
    // DefaultGeneratedDir(). False, with a message, when dir is not an existing folder;
    // the roots are then left alone.
    static bool UseContentDir(const std::filesystem::path& dir, std::string& error);
    // Where content references resolve first; empty when there are no roots.
    static std::filesystem::path contentDir();
    // Filesystem path of the first root holding the file; nullopt when unsafe or missing.
    static std::optional<std::filesystem::path> Resolve(const AssetRef& ref);
    static bool Exists(const AssetRef& ref) { return Resolve(ref).has_value(); }
    // The file's text; on failure nullopt and a message naming the file and why.
    static std::optional<std::string> ReadText(const AssetRef& ref, std::string* error = nullptr);
    static std::optional<Json> ReadJson(const AssetRef& ref, std::string* error = nullptr);

    // Reads a record from a JSON file; every problem is appended to errors.
    template <typename T>
    static bool LoadRecord(const AssetRef& ref, T& out, std::vector<SerialError>& errors) {
        std::string err;
        auto json = ReadJson(ref, &err);
        if (!json) {
            errors.push_back({ref.path, "", err});
            return false;
        }
        Archive ar = Archive::Reader(*json, ref.path);
        ar.ShareErrors(&errors);
        size_t before = errors.size();
        ar.Value(out);
        return errors.size() == before;
    }

    // Reads a JSON asset once and builds it with fromJson(json, file, errors); later calls
    // return the cached result. Nothing is cached when the file or the build fails.
    template <typename T, typename FromJson>
    static std::shared_ptr<T> LoadCachedJson(
        std::unordered_map<std::string, std::shared_ptr<T>>& cache, const AssetRef& ref,
        std::vector<SerialError>* errors, FromJson fromJson) {
        if (auto it = cache.find(ref.path); it != cache.end()) return it->second;
        std::string err;
        auto json = ReadJson(ref, &err);
        if (!json) {
            if (errors) errors->push_back({ref.path, "", err});
            return nullptr;
        }
        std::shared_ptr<T> built = fromJson(*json, ref.path, errors);
        if (built) cache[ref.path] = built;
        return built;
    }

    // Object templates: cached until released. Null (with errors appended) on failure.
    static std::shared_ptr<ObjectTemplate> LoadTemplate(const AssetRef& ref,
                                                        std::vector<SerialError>* errors = nullptr);
    // Completes on a later frame, like a real streaming load.
    static Task<std::shared_ptr<ObjectTemplate>> LoadTemplateAsync(AssetRef ref);
    static std::shared_ptr<ObjectTemplate> GetLoadedTemplate(const AssetRef& ref);
    static void ReleaseTemplate(const AssetRef& ref);
    static void ReleaseAll();
};

// Builds a fresh copy of the template under parent (in the active scene when null).
// References between objects of the template point into the new copy.
GameObject* Instantiate(const ObjectTemplate& tmpl, Transform* parent = nullptr);
GameObject* Instantiate(const ObjectTemplate& tmpl, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent = nullptr);
// Deep copy of a live object; references inside the copied tree are remapped,
// references to objects outside it are kept.
GameObject* Instantiate(GameObject& original, Transform* parent = nullptr);

}  // namespace tw
