/*
 * Maps asset references to files by trying each root folder in order, and turns template files
 * into cached descriptions that Instantiate builds into live objects. A template load runs through
 * LoadTemplate, ReadJson, ReadText and Resolve, with error text handed back up the same way. The
 * root list and the template cache are shared by all callers and have no lock. Instantiation
 * suspends the world's activation, builds the object tree, then logs errors and resumes
 * activation.
 */
#include "engine/core/Assets.h"

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectBuilder.h"
#include "engine/core/World.h"

#include <fstream>
#include <sstream>
#include <unordered_map>

namespace tw {

namespace fs = std::filesystem;

// The data folder relative to the executable's folder, as the install rules lay it out.
#ifndef TW_INSTALLED_DATA_DIR
#define TW_INSTALLED_DATA_DIR "../share/tidewatch"
#endif

namespace {

struct DefaultFolders {
    fs::path content;
    fs::path generated;
};

// Worked out once, on the first call; folders that appear or vanish later don't change the result.
const DefaultFolders& Defaults() {
    static const DefaultFolders folders = [] {
        // An installed copy must not depend on the source tree it was built from, which
        // may be gone; the compiled-in paths only serve runs from the build tree.
        fs::path exe = Platform::ExecutableDir();
        if (!exe.empty()) {
            // Normalising works on the text alone: "/opt/tw/bin" with "../share/tidewatch" becomes
            // "/opt/tw/share/tidewatch". Only its content folder is tested below; generated is
            // taken along unchecked.
            fs::path data = (exe / TW_INSTALLED_DATA_DIR).lexically_normal();
            std::error_code ec;
            if (fs::is_directory(data / "content", ec))
                return DefaultFolders{data / "content", data / "generated"};
        }
        return DefaultFolders{TW_CONTENT_DIR, TW_GENERATED_DIR};
    }();
    return folders;
}

// Order is priority: a file in content hides one with the same relative path in generated.
std::vector<fs::path>& Roots() {
    static std::vector<fs::path> roots = {Defaults().content, Defaults().generated};
    return roots;
}

std::unordered_map<AssetRef, std::shared_ptr<ObjectTemplate>>& Templates() {
    static std::unordered_map<AssetRef, std::shared_ptr<ObjectTemplate>> cache;
    return cache;
}

void LogErrors(const std::vector<SerialError>& errors) {
    for (const auto& e : errors) LogError("{0}", e.ToString());
}

}  // namespace

// The result refers into this template, or to a shared empty string when the name is absent or not
// a string, so it must not outlive the template.
const std::string& ObjectTemplate::name() const {
    static const std::string none;
    auto it = object_.find("name");
    if (it != object_.end() && it->is_string()) return it->get_ref<const std::string&>();
    return none;
}

// Cached templates stay as they are: one loaded from the old roots is still returned for its
// reference until it is released.
void Assets::SetRoots(std::vector<std::filesystem::path> roots) {
    Roots() = std::move(roots);
}

const std::vector<std::filesystem::path>& Assets::roots() {
    return Roots();
}

const fs::path& Assets::DefaultContentDir() {
    return Defaults().content;
}

const fs::path& Assets::DefaultGeneratedDir() {
    return Defaults().generated;
}

bool Assets::UseContentDir(const fs::path& dir, std::string& error) {
    std::error_code ec;
    fs::file_status status = fs::status(dir, ec);
    // A missing folder also sets ec, so the file type is what separates "could not find out" from
    // "not there".
    if (status.type() == fs::file_type::none) {
        error = "the content folder \"" + dir.string() + "\" cannot be read: " + ec.message();
        return false;
    }
    if (!fs::exists(status)) {
        error = "the content folder \"" + dir.string() + "\" does not exist";
        return false;
    }
    if (!fs::is_directory(status)) {
        error = "the content folder \"" + dir.string() + "\" is not a folder";
        return false;
    }
    // Absolute, so that a later change of the working folder cannot move the content.
    fs::path absolute = fs::absolute(dir, ec);
    if (ec) {
        error = "the content folder \"" + dir.string() + "\" cannot be used: " + ec.message();
        return false;
    }
    absolute = absolute.lexically_normal();
    // A bare root such as "/" has an empty filename too, but no relative part, and is kept whole.
    if (absolute.filename().empty() && absolute.has_relative_path())
        absolute = absolute.parent_path();  // "mods/sea/" names the same folder as "mods/sea"
    SetRoots({absolute, Defaults().generated});
    return true;
}

fs::path Assets::contentDir() {
    return Roots().empty() ? fs::path() : Roots().front();
}

std::optional<std::filesystem::path> Assets::Resolve(const AssetRef& ref) {
    // Must come before the join: appending an absolute path with / would discard the root.
    if (!IsSafeAssetPath(ref.path)) return std::nullopt;
    for (const auto& root : Roots()) {
        std::filesystem::path p = root / ref.path;
        std::error_code ec;
        // A folder of that name, or an error while looking, counts as a miss and the next root is
        // tried.
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> Assets::ReadText(const AssetRef& ref, std::string* error) {
    // Resolve gives nullopt both for a refused path and for a missing file; checking here first
    // lets each have its own message.
    if (!IsSafeAssetPath(ref.path)) {
        if (error)
            *error =
                "asset path \"" + ref.path + "\" must be relative to content/ and may not leave it";
        return std::nullopt;
    }
    auto path = Resolve(ref);
    if (!path) {
        if (error) *error = "file not found under the content folders";
        return std::nullopt;
    }
    // Binary mode keeps the bytes as stored, with no line-ending conversion.
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path->string();
        return std::nullopt;
    }
    std::ostringstream ss;
    // An empty file inserts nothing and sets ss's fail bit, yet str() still returns "", so the
    // caller gets empty text, not a failure.
    ss << in.rdbuf();
    return ss.str();
}

std::optional<Json> Assets::ReadJson(const AssetRef& ref, std::string* error) {
    auto text = ReadText(ref, error);
    if (!text) return std::nullopt;
    try {
        return Json::parse(*text);
    } catch (const Json::exception& e) {
        // nlohmann's message carries the line and column. A number too large for a double
        // ("1e999") is refused as out_of_range rather than parse_error, so both are caught.
        if (error) *error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
}

std::shared_ptr<ObjectTemplate> Assets::LoadTemplate(const AssetRef& ref,
                                                     std::vector<SerialError>* errors) {
    auto& cache = Templates();
    // A hit returns before any file access and leaves errors untouched.
    if (auto it = cache.find(ref); it != cache.end()) return it->second;
    std::string err;
    auto json = ReadJson(ref, &err);
    // Reports to the caller's list, or to the log when there is none. Its null result leaves
    // LoadTemplate before the cache is filled, so a later call tries the file again.
    auto fail = [&](std::string path, std::string msg) -> std::shared_ptr<ObjectTemplate> {
        SerialError e{ref.path, std::move(path), std::move(msg)};
        if (errors)
            errors->push_back(e);
        else
            LogError("{0}", e.ToString());
        return nullptr;
    };
    if (!json) return fail("", err);
    if (!json->is_object() || !json->contains("object") || !(*json)["object"].is_object())
        return fail("", "expected a template: an object with an \"object\" description");
    // One extra key beside "object" rejects the whole template, and only the first one met is
    // reported.
    for (auto it = json->begin(); it != json->end(); ++it)
        if (it.key() != "object") return fail(it.key(), "unknown field");
    auto tmpl = std::make_shared<ObjectTemplate>(ref, std::move((*json)["object"]));
    cache.emplace(ref, tmpl);
    return tmpl;
}

// ref is taken by value because the coroutine outlives the call that started it. With no error
// list passed on, failures go to the log.
Task<std::shared_ptr<ObjectTemplate>> Assets::LoadTemplateAsync(AssetRef ref) {
    // Templates arrive on a later frame, as a streamed load would.
    co_await NextFrame();
    co_return LoadTemplate(ref);
}

std::shared_ptr<ObjectTemplate> Assets::GetLoadedTemplate(const AssetRef& ref) {
    auto it = Templates().find(ref);
    return it == Templates().end() ? nullptr : it->second;
}

// Drops only the cache's share: holders of the pointer keep their template, and the next load
// reads the file again.
void Assets::ReleaseTemplate(const AssetRef& ref) {
    Templates().erase(ref);
}

void Assets::ReleaseAll() {
    Templates().clear();
}

namespace {
// Also runs when the build returned null, so the earlier SuspendActivation is still matched.
GameObject* Activate(GameObject* go, std::vector<SerialError>& errors) {
    LogErrors(errors);
    World::Get().ResumeActivation(go);
    return go;
}
}  // namespace

GameObject* Instantiate(const ObjectTemplate& tmpl, Transform* parent) {
    std::vector<SerialError> errors;
    World::Get().SuspendActivation();
    GameObject* go = ObjectBuilder::Build(tmpl.description(), tmpl.ref().path, parent,
                                          parent ? nullptr : World::Get().activeScene(), errors);
    return Activate(go, errors);
}

GameObject* Instantiate(const ObjectTemplate& tmpl, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent) {
    std::vector<SerialError> errors;
    World::Get().SuspendActivation();
    GameObject* go = ObjectBuilder::Build(tmpl.description(), tmpl.ref().path, parent,
                                          parent ? nullptr : World::Get().activeScene(), errors);
    // Placed before Activate resumes activation, so hooks that run then find the object in its
    // final position.
    if (go) go->transform().SetPositionAndRotation(position, rotation);
    return Activate(go, errors);
}

GameObject* Instantiate(GameObject& original, Transform* parent) {
    std::vector<GameObject*> externals;
    // Describe fills externals, and BuildCopy needs that same list to keep references to objects
    // outside the copied tree.
    Json desc = ObjectBuilder::Describe(original, externals);
    std::vector<SerialError> errors;
    World::Get().SuspendActivation();
    GameObject* go = ObjectBuilder::BuildCopy(desc, externals, parent, errors);
    return Activate(go, errors);
}

}  // namespace tw
