/*
 * Checks the template files of the troops against the models and skeletons they name, reading the
 * JSON directly from the content folder. One pass collects the template paths, and each distinct
 * file that exists is followed from its root object to its model, then through its animator
 * controller to the skeleton. A stage that cannot go on ends the work for that template only, so
 * the others are still checked. Findings are appended to the caller's list with the file and field
 * they concern.
 */
#include "troops/TroopTemplateContent.h"

#include "config/Identifiers.h"
#include "config/TroopsConfig.h"

#include "engine/core/AssetRef.h"
#include "engine/render/Model.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Keeps a reference to the caller's error list, so a checker must not outlive that list.
class TemplateChecker {
public:
    TemplateChecker(const std::string& dir, std::vector<tw::SerialError>& errors)
        : dir_(dir), errors_(errors) {}

    void Run(const TroopsAssetConfig& assets) {
        std::vector<tw::AssetRef> refs = assets.commandersAR();
        refs.push_back(assets.GetDefenderAR(DefenderID::Militia, 0));
        // Militia adds only its entry 0 above, while these three kinds add every entry of their
        // class lists.
        for (DefenderID id : {DefenderID::Infantry, DefenderID::Archer, DefenderID::Pike})
            for (const tw::AssetRef& r : assets.ClassList(id)) refs.push_back(r);
        for (const tw::AssetRef& r : assets.attackersAR()) refs.push_back(r);
        std::set<std::string> seen;
        // A path shared by several entries is checked once, so its errors are not repeated. Empty
        // and missing references are passed over here without an error.
        for (const tw::AssetRef& r : refs)
            if (!r.empty() && seen.insert(r.path).second && Exists(r.path)) CheckTemplate(r.path);
    }

private:
    void Error(const std::string& file, std::string path, std::string message) {
        errors_.push_back({file, std::move(path), std::move(message)});
    }

    // The path test comes before the join because joining an absolute path would replace dir_
    // altogether. With the error code, a failing file query answers false instead of throwing.
    bool Exists(const std::string& ref) const {
        std::error_code ec;
        return tw::IsSafeAssetPath(ref) && fs::is_regular_file(fs::path(dir_) / ref, ec);
    }

    std::optional<tw::Json> Read(const std::string& ref, bool report = true) {
        std::ifstream in(fs::path(dir_) / ref);
        std::stringstream text;
        text << in.rdbuf();
        // Parsing without exceptions gives a discarded value on bad input. A file that cannot be
        // opened leaves the text empty, which is discarded too and so gets the same message.
        tw::Json json = tw::Json::parse(text.str(), nullptr, false);
        if (json.is_discarded()) {
            if (report) Error(ref, "", "not valid JSON");
            return std::nullopt;
        }
        return json;
    }

    // The "field" of the component of that type on the template's root object.
    static std::optional<std::pair<std::string, tw::Json>> Field(const tw::Json& components,
                                                                 const char* type,
                                                                 const char* field) {
        // The first component of the type wins. For a ModelRenderer at index 2 the location is
        // "object.components[2].model". No such component gives nullopt, whereas a component
        // without the field gives a null value, so callers can tell the two apart.
        for (size_t i = 0; i < components.size(); ++i) {
            const tw::Json& c = components[i];
            if (c.is_object() && c.value("type", "") == type)
                return std::pair{fmt::format("object.components[{}].{}", i, field),
                                 c.contains(field) ? c[field] : tw::Json()};
        }
        return std::nullopt;
    }

    void CheckTemplate(const std::string& ref) {
        std::optional<tw::Json> json = Read(ref);
        if (!json) return;
        const tw::Json* components = nullptr;
        // Each contains test guards the lookup after it, and also fails on a value that is not an
        // object. The pointer refers into json, which therefore has to live until CheckRig
        // returns.
        if (json->contains("object") && (*json)["object"].is_object() &&
            (*json)["object"].contains("components") && (*json)["object"]["components"].is_array())
            components = &(*json)["object"]["components"];
        if (!components) {
            Error(ref, "object.components", "missing: a troop template is one object with components");
            return;
        }
        auto model = Field(*components, "ModelRenderer", "model");
        if (!model) {
            Error(ref, "object.components", "no ModelRenderer: the troop would not be seen");
            return;
        }
        const auto& [modelAt, modelValue] = *model;
        if (!modelValue.is_string() || modelValue.get<std::string>().empty()) {
            Error(ref, modelAt, "expected the path of a model file");
            return;
        }
        const std::string modelRef = modelValue.get<std::string>();
        if (!Exists(modelRef)) {
            Error(ref, modelAt, fmt::format("\"{}\" does not exist", modelRef));
            return;
        }
        std::optional<tw::Json> modelJson = Read(modelRef);
        if (!modelJson) return;
        std::vector<tw::SerialError> modelErrors;
        std::shared_ptr<tw::Model> loaded = tw::Model::FromJson(*modelJson, modelRef, &modelErrors);
        // Moved over before the null test, so the reasons for a failed load are kept. A model that
        // loads despite messages still has its rig checked.
        for (tw::SerialError& e : modelErrors) errors_.push_back(std::move(e));
        if (!loaded) return;
        CheckRig(ref, *components, modelAt, *loaded);
    }

    // The animator writes its skeleton's bones by name below an object named like the
    // skeleton's root: the model must be that object and hold every bone.
    void CheckRig(const std::string& ref, const tw::Json& components, const std::string& modelAt,
                  const tw::Model& model) {
        auto controller = Field(components, "Animator", "controller");
        // Without a readable controller and skeleton there is nothing to compare, so these early
        // exits add no error.
        if (!controller || !controller->second.is_string()) return;
        const std::string controllerRef = controller->second.get<std::string>();
        if (!Exists(controllerRef)) return;  // the animation check reports it
        std::optional<tw::Json> c = Read(controllerRef, false);
        if (!c || !c->contains("skeleton") || !(*c)["skeleton"].is_string()) return;
        const std::string skeletonRef = (*c)["skeleton"].get<std::string>();
        if (!Exists(skeletonRef)) return;
        std::optional<tw::Json> s = Read(skeletonRef, false);
        if (!s || !s->contains("bones") || !(*s)["bones"].is_array() || (*s)["bones"].empty()) return;
        const tw::Json& bones = (*s)["bones"];
        const std::string root = bones[0].value("name", "");
        if (model.name != root) {
            Error(ref, modelAt,
                  fmt::format("the model is named \"{}\" but {}'s root bone is \"{}\": the "
                              "animator would find none of its bones",
                              model.name, skeletonRef, root));
            return;
        }
        std::set<std::string> have;
        for (const tw::ModelBone& b : model.bones) have.insert(b.name);
        // Starts at 1 because bone 0, the root, was matched against the model's own name. With
        // skeleton bones Root, Hips, Spine and a model Root holding only Hips, the error names
        // Spine. Only the first missing bone is reported.
        for (size_t i = 1; i < bones.size(); ++i) {
            const std::string name = bones[i].value("name", "");
            if (!have.count(name)) {
                Error(ref, modelAt,
                      fmt::format("the model has no bone \"{}\" of {}", name, skeletonRef));
                return;
            }
        }
    }

    std::string dir_;
    std::vector<tw::SerialError>& errors_;
};

}  // namespace

void CheckTroopTemplateContent(const std::string& contentDir, const TroopsAssetConfig& assets,
                               std::vector<tw::SerialError>& errors) {
    TemplateChecker(contentDir, errors).Run(assets);
}
