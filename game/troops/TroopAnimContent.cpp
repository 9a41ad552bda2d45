/*
 * Checks the animation files of a content folder and appends what it finds to the caller's error
 * and warning lists, going on to the next file after a problem. One AnimChecker does a whole run:
 * clips first, then controllers, each readable one followed to its skeleton, and last the
 * animation files that the troop kinds name. A file that does not parse, or a controller or
 * skeleton whose record does not read, gets no further checks, so one fault does not set off a
 * string of others.
 */
#include "troops/TroopAnimContent.h"

#include "config/TroopsConfig.h"
#include "troops/TroopAnimConfig.h"
#include "troops/TroopAnimator.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Skeleton.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Serves both as the folder that is searched and as the prefix demanded of override clips, so the
// two rules stay in step.
constexpr const char* kAnimFolder = "anim";

std::string JoinNames(const auto& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + std::string(n);
    return out;
}

// LastBone is the end marker here and in the other bone loops: it is not itself counted as a bone.
std::string HumanBoneList() {
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(tw::HumanBone::LastBone); ++i)
        names.emplace_back(tw::HumanBoneName(static_cast<tw::HumanBone>(i)));
    return JoinNames(names);
}

bool IsHumanBone(const std::string& name) {
    for (int i = 0; i < static_cast<int>(tw::HumanBone::LastBone); ++i)
        if (name == tw::HumanBoneName(static_cast<tw::HumanBone>(i))) return true;
    return false;
}

struct SkeletonRecord {
    std::vector<tw::Bone> bones;
    void Serialize(tw::Archive& ar) { ar.Field("bones", bones); }
};

struct StateRecord {
    std::string name;
    std::string clip;
    float speed = 1.f;
    void Serialize(tw::Archive& ar) {
        ar.Field("name", name);
        ar.Field("clip", clip);
        ar.Field("speed", speed);
    }
};

// Keeps the skeleton and the clips as plain path strings, so reading the record opens none of the
// files it names and a missing one can be reported with its field.
struct ControllerRecord {
    std::string skeleton;
    std::string defaultState;
    std::vector<StateRecord> states;
    void Serialize(tw::Archive& ar) {
        ar.Field("skeleton", skeleton);
        ar.Field("defaultState", defaultState);
        ar.Field("states", states);
    }
};

// Holds the state of one run. The two lists are references to the caller's, so they must outlive
// the checker.
class AnimChecker {
public:
    AnimChecker(const std::string& dir, std::vector<tw::SerialError>& errors,
                std::vector<tw::SerialError>& warnings)
        : dir_(dir), errors_(errors), warnings_(warnings) {}

    // Works without a troops configuration too: with null, the files under the folder are still
    // checked and only the per-kind part is left out.
    void Run(const TroopsConfig* troops) {
        for (const std::string& clip : Files(".clip.json")) CheckClip(clip);
        for (const std::string& controller : Files(".controller.json")) CheckController(controller);
        if (!troops) return;
        // Several kinds may name the same file. insert().second is true only for the first of
        // them, so the file is checked once and its errors are not repeated, even across the three
        // tables.
        std::set<std::string> seen;
        auto kinds = [&](const auto& table) {
            for (const auto& [id, entry] : table)
                if (!entry.animation().empty() && seen.insert(entry.animation().path).second)
                    CheckAnimConfig(entry.animation());
        };
        kinds(troops->defenders);
        kinds(troops->attackers);
        kinds(troops->commanders);
    }

private:
    void Error(const std::string& file, std::string path, std::string message) {
        errors_.push_back({file, std::move(path), std::move(message)});
    }

    // False for an empty path, for one that IsSafeAssetPath refuses, and for a folder. The error
    // code overload makes a failed file lookup answer false instead of throwing.
    bool Exists(const std::string& ref) const {
        std::error_code ec;
        return !ref.empty() && tw::IsSafeAssetPath(ref) &&
               fs::is_regular_file(fs::path(dir_) / ref, ec);
    }

    // Content files under anim/ ending so, as asset paths, in a stable order.
    std::vector<std::string> Files(const std::string& suffix) const {
        // A content folder without anim/ gives an empty list and no error.
        std::vector<std::string> files;
        std::error_code ec;
        const fs::path root = fs::path(dir_) / kAnimFolder;
        if (!fs::is_directory(root, ec)) return files;
        // Paths are made relative to the content folder, not to anim/, and use forward slashes on
        // every platform, as in "anim/troop/troop.controller.json", so they have the form asset
        // references use.
        for (auto& entry : fs::recursive_directory_iterator(root, ec))
            if (entry.is_regular_file() && entry.path().filename().string().ends_with(suffix))
                files.push_back(fs::relative(entry.path(), dir_, ec).generic_string());
        // Directory iteration has no set order; sorting keeps the report the same from run to run.
        std::sort(files.begin(), files.end());
        return files;
    }

    std::optional<tw::Json> ReadJson(const std::string& ref) {
        std::ifstream in(fs::path(dir_) / ref);
        std::stringstream text;
        text << in.rdbuf();
        // The last argument turns exceptions off, so bad text comes back as a discarded value. A
        // file that cannot be opened leaves the text empty, which is not valid JSON either, and
        // ends in the same error.
        tw::Json json = tw::Json::parse(text.str(), nullptr, false);
        if (json.is_discarded()) {
            Error(ref, "", "not valid JSON");
            return std::nullopt;
        }
        return json;
    }

    void CheckClip(const std::string& ref) {
        std::optional<tw::Json> json = ReadJson(ref);
        if (!json) return;
        // The clip itself is dropped; the call is made for the errors it appends. The name checks
        // below run even when it has reported some.
        tw::AnimationClip::FromJson(*json, ref, &errors_);
        if (!json->is_object()) return;
        // By the file's own order: the loaded clip keeps its events sorted by time.
        if (auto tracks = json->find("tracks"); tracks != json->end() && tracks->is_array())
            for (size_t i = 0; i < tracks->size(); ++i) {
                const tw::Json& t = (*tracks)[i];
                // Entries of the wrong shape are passed over because this loop judges only names.
                // The index still counts them, so tracks[2] is the third entry in the file.
                if (!t.is_object() || !t.contains("bone") || !t["bone"].is_string()) continue;
                const std::string bone = t["bone"].get<std::string>();
                if (!bone.empty() && !IsHumanBone(bone))
                    Error(ref, fmt::format("tracks[{}].bone", i),
                          fmt::format("\"{}\" is not a bone of the troop rig; expected one of {}",
                                      bone, HumanBoneList()));
            }
        if (auto events = json->find("events"); events != json->end() && events->is_array())
            for (size_t i = 0; i < events->size(); ++i) {
                const tw::Json& e = (*events)[i];
                if (!e.is_object() || !e.contains("function") || !e["function"].is_string())
                    continue;
                const std::string function = e["function"].get<std::string>();
                if (!function.empty() && !TroopAnimator::HandlesEvent(function))
                    Error(ref, fmt::format("events[{}].function", i),
                          fmt::format("\"{}\" is not an event the troop animator handles; "
                                      "expected one of {}",
                                      function, JoinNames(TroopAnimator::kEventNames)));
            }
    }

    void CheckController(const std::string& ref) {
        std::optional<tw::Json> json = ReadJson(ref);
        if (!json) return;
        ControllerRecord c;
        tw::Archive ar = tw::Archive::Reader(*json, ref);
        ar.ShareErrors(&errors_);
        // The list is shared with earlier files, so the count is taken just before reading. If it
        // grows, the record may be half filled, and checking it would report states as missing
        // that were merely not read.
        const size_t before = errors_.size();
        ar.ReadRecord(*json, c);
        if (errors_.size() != before) return;
        CheckSkeleton(ref, c.skeleton);
        std::set<std::string> names;
        for (size_t i = 0; i < c.states.size(); ++i) {
            const StateRecord& s = c.states[i];
            // The later entry gets the blame: with "Idle" at 0 and again at 2, the error is at
            // states[2].name. The set built here also serves the two name checks after the loop.
            if (!names.insert(s.name).second)
                Error(ref, fmt::format("states[{}].name", i),
                      fmt::format("the state \"{}\" is listed twice", s.name));
            if (!Exists(s.clip))
                Error(ref, fmt::format("states[{}].clip", i),
                      fmt::format("the clip \"{}\" does not exist", s.clip));
        }
        // Troops fade to every animation type's state by the type's name.
        for (AnimType type : EnumValues<AnimType>())
            if (!names.count(tw::EnumName(type)))
                Error(ref, "states",
                      fmt::format("no state named {}; troops play every animation type by name",
                                  type));
        // An empty defaultState is accepted; only a name that matches no state is an error.
        if (!c.defaultState.empty() && !names.count(c.defaultState))
            Error(ref, "defaultState", fmt::format("no state is named \"{}\"", c.defaultState));
    }

    // A missing skeleton is filed against the controller that names it, while faults inside the
    // skeleton are filed against the skeleton's own file.
    void CheckSkeleton(const std::string& controller, const std::string& ref) {
        if (!Exists(ref)) {
            Error(controller, "skeleton", fmt::format("the skeleton \"{}\" does not exist", ref));
            return;
        }
        std::optional<tw::Json> json = ReadJson(ref);
        if (!json) return;
        SkeletonRecord record;
        tw::Archive ar = tw::Archive::Reader(*json, ref);
        ar.ShareErrors(&errors_);
        const size_t before = errors_.size();
        ar.ReadRecord(*json, record);
        if (errors_.size() != before) return;
        auto skeleton = tw::Skeleton::FromBones(record.bones, ref, &errors_);
        if (!skeleton) return;
        std::vector<std::string> missing;
        // A negative index means the skeleton lacks that bone. The names are gathered first so
        // that one error lists them all.
        for (int i = 0; i < static_cast<int>(tw::HumanBone::LastBone); ++i)
            if (skeleton->HumanBoneIndex(static_cast<tw::HumanBone>(i)) < 0)
                missing.emplace_back(tw::HumanBoneName(static_cast<tw::HumanBone>(i)));
        if (!missing.empty())
            Error(ref, "bones",
                  fmt::format("a troop rig needs every humanoid bone; missing {}",
                              JoinNames(missing)));
    }

    void CheckAnimConfig(const tw::AssetRef& ref) {
        // A kind whose file is missing is reported where the troops configuration names it.
        if (!Exists(ref.path)) return;
        // Read is used rather than Load so that the file comes from the folder being checked and
        // not from the shared cache.
        auto config = TroopAnimConfig::Read(dir_, ref, errors_);
        if (!config) return;
        const auto& controller = config->AnimatorOverrideController();
        // Naming no controller is an error, but naming one that does not exist is only a warning.
        if (controller.empty())
            Error(ref.path, "animatorOverrideController",
                  "missing: the controller the kind's clips are made for");
        else if (!Exists(controller.path))
            warnings_.push_back({ref.path, "animatorOverrideController",
                                 "\"" + controller.path + "\" does not exist yet"});
        for (AnimType type : EnumValues<AnimType>())
            if (!config->anims.ContainsKey(type))
                Error(ref.path, "anims",
                      fmt::format("no entry for {}; the troop looks up every animation type it "
                                  "plays",
                                  type));
        size_t i = 0;
        for (const auto& [type, unit] : config->anims) {
            // The index advances here, ahead of the continue below, so entries without an override
            // clip are counted as well.
            const std::string at = fmt::format("anims.m_values[{}].overrideClip", i++);
            if (unit.OverrideClip().empty()) continue;
            // An existing clip must also lie under anim/, since the clip pass looks nowhere else:
            // "anim/run.clip.json" is accepted, while "fx/run.clip.json" would go unchecked and is
            // an error.
            if (!Exists(unit.OverrideClip().path))
                warnings_.push_back(
                    {ref.path, at, "\"" + unit.OverrideClip().path + "\" does not exist yet"});
            else if (!unit.OverrideClip().path.starts_with(std::string(kAnimFolder) + "/"))
                Error(ref.path, at,
                      fmt::format("clips live under {}/, where the check reads them", kAnimFolder));
        }
    }

    std::string dir_;
    std::vector<tw::SerialError>& errors_;
    std::vector<tw::SerialError>& warnings_;
};

}  // namespace

void CheckTroopAnimContent(const std::string& contentDir, const TroopsConfig* troops,
                           std::vector<tw::SerialError>& errors,
                           std::vector<tw::SerialError>& warnings) {
    AnimChecker(contentDir, errors, warnings).Run(troops);
}
