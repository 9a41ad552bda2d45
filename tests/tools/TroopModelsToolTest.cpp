// The troop models under content/models/troops are what tools/make_troop_models.py makes
// now; every troop template the configuration names shows its own kind's model on the
// troop rig; defender bodies wear their commander's colour, raiders their own palette;
// and `tidewatch --check-content` refuses a broken troop template or model by file and
// field.
#include "RunCommand.h"

#include "engine/render/Model.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Follows each troop from the configuration to its template, and from there to its model, then
// compares that model with the shared rigs and the commanders' colours. TemplateRefs, ModelOf and
// LoadModel form that path, and most failures on it are reported under the template's name. The
// tool tests run the Python script on the committed models and on a temporary output folder. The
// content check works on the executable instead: BrokenTroopContent copies the content, a case
// edits one file, and the error lines are compared. Edits must be made before Errors is called.
const fs::path kContent = fs::path(TW_CONTENT_DIR);
const fs::path kTool = kContent / ".." / "tools" / "make_troop_models.py";

// Does not throw: a missing or malformed file gives a discarded value, which callers can test with
// is_discarded.
nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// Cuts at the first dot, not the last, to drop the double extension:
// templates/troops/commander-4.template.json becomes commander-4.
std::string Stem(const std::string& ref) {
    std::string name = fs::path(ref).filename().string();
    return name.substr(0, name.find('.'));
}

// Looks only at the components of the root object. No ModelRenderer, or one without a model, gives
// an empty string.
std::string ModelOf(const nlohmann::json& templ) {
    for (const auto& c : templ["object"]["components"])
        if (c.value("type", "") == "ModelRenderer") return c.value("model", "");
    return "";
}

// Template paths relative to the content folder, grouped by the rules that the tests apply to
// them. Members are the defenders who are not commanders.
struct Kinds {
    std::vector<std::string> commanders, members, raiders;
};

Kinds TemplateRefs() {
    const nlohmann::json assets = ReadJson(kContent / "config" / "troops-asset.json");
    Kinds k;
    for (const auto& r : assets["_commandersAR"]) k.commanders.push_back(r);
    // The militia entry is a single reference, while the other entries are lists.
    k.members.push_back(assets["_militiaAR"]);
    for (const char* list : {"_infantrysAR", "_archersAR", "_pikesAR"})
        for (const auto& r : assets[list]) k.members.push_back(r);
    for (const auto& r : assets["_attackersAR"]) k.raiders.push_back(r);
    return k;
}

// The commanders' colours in CommanderID order, the order of the commander templates.
std::vector<std::array<float, 4>> CommanderColors() {
    const nlohmann::json troops = ReadJson(kContent / "config" / "troops.json");
    // Keyed by id so that iterating sorts the commanders, whatever order the file lists them in.
    // Keys 2, 0, 1 come out as 0, 1, 2.
    std::map<int, std::string> stats;
    // m_keys and m_values are parallel arrays: the value at i belongs to the key at i.
    for (size_t i = 0; i < troops["commanders"]["m_keys"].size(); ++i)
        stats[troops["commanders"]["m_keys"][i]] = troops["commanders"]["m_values"][i]["stat"];
    std::vector<std::array<float, 4>> colors;
    for (auto& [id, stat] : stats) {
        const nlohmann::json s = ReadJson(kContent / stat);
        std::array<float, 4> c{};
        for (int i = 0; i < 4; ++i) c[size_t(i)] = s["_commanderExtraStat"]["_color"][size_t(i)];
        colors.push_back(c);
    }
    return colors;
}

// Each load error becomes a test failure but does not end the test, so callers still assert that
// the pointer is set before using it.
std::shared_ptr<tw::Model> LoadModel(const std::string& ref) {
    std::vector<tw::SerialError> errors;
    auto model = tw::Model::FromJson(ReadJson(kContent / ref), ref, &errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    return model;
}

// rfind with position 0 can only match at the start, so this is a prefix test.
bool IsTeamPart(const tw::ModelPart& p) {
    return p.name.rfind("Team", 0) == 0;
}

// Alpha is not compared. The tolerance is below one step of an 8-bit colour channel, 1/255 or
// about 0.0039, so even neighbouring 8-bit shades count as different.
bool Near(tw::Color c, const std::array<float, 4>& want) {
    return std::abs(c.r - want[0]) < 1e-3f && std::abs(c.g - want[1]) < 1e-3f &&
           std::abs(c.b - want[2]) < 1e-3f;
}

TEST(TroopModelsTool, CommittedModelsAreWhatTheToolMakesNow) {
    auto r = apptest::RunCommandAndErrors("python3 " + kTool.string() + " --check");
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

TEST(TroopModelsTool, CheckNamesMissingChangedAndLeftOverModels) {
    const fs::path out = fs::temp_directory_path() / ("tw_troop_models_" + std::to_string(::getpid()));
    fs::remove_all(out);
    ASSERT_EQ(apptest::RunCommandAndErrors("python3 " + kTool.string() + " --out " + out.string()).exitCode, 0);
    // The tool builds models/troops below the output folder, and its messages name files relative
    // to that folder.
    const fs::path folder = out / "models" / "troops";
    ASSERT_TRUE(fs::exists(folder / "attacker-brute.model.json"));
    fs::remove(folder / "defender-pike-lv2.model.json");
    std::ofstream(folder / "commander-3.model.json") << "{}";
    std::ofstream(folder / "attacker-giant.model.json") << "{}";
    auto check = apptest::RunCommandAndErrors("python3 " + kTool.string() + " --check --out " + out.string());
    EXPECT_NE(check.exitCode, 0);
    for (const char* line : {"models/troops/defender-pike-lv2.model.json: missing",
                             "models/troops/commander-3.model.json: differs",
                             "models/troops/attacker-giant.model.json: not made by this tool"})
        EXPECT_NE(check.out.find(line), std::string::npos) << line << "\n" << check.out;
    // Writing again must undo all three changes. The check below also reports left-over files, so
    // it passes only if attacker-giant is gone as well.
    ASSERT_EQ(apptest::RunCommandAndErrors("python3 " + kTool.string() + " --out " + out.string()).exitCode, 0);
    EXPECT_EQ(apptest::RunCommandAndErrors("python3 " + kTool.string() + " --check --out " + out.string()).exitCode, 0);
    fs::remove_all(out);
}

TEST(TroopModels, EveryKindsTemplateShowsItsOwnModelOnTheTroopRig) {
    const Kinds kinds = TemplateRefs();
    // These counts are fixed on purpose of the test: a kind added to or dropped from the
    // configuration has to be changed here too.
    ASSERT_EQ(kinds.commanders.size(), 16u);
    ASSERT_EQ(kinds.members.size(), 10u);
    ASSERT_EQ(kinds.raiders.size(), 7u);
    const auto troopRig = LoadModel("models/troop.model.json");
    const auto commanderRig = LoadModel("models/commander.model.json");
    ASSERT_TRUE(troopRig && commanderRig);
    std::set<std::string> models;
    std::set<std::string> looks;  // the part lists, by name and shape, of the non-commanders
    // An ASSERT inside the lambda leaves only the lambda, so one broken template does not keep the
    // remaining ones from being checked.
    auto check = [&](const std::string& ref, const tw::Model& rig) {
        SCOPED_TRACE(ref);
        const nlohmann::json templ = ReadJson(kContent / ref);
        ASSERT_FALSE(templ.is_discarded());
        const std::string model = ModelOf(templ);
        EXPECT_EQ(model, "models/troops/" + Stem(ref) + ".model.json");
        // insert reports false in second when the model was already there, which catches two kinds
        // sharing one file.
        EXPECT_TRUE(models.insert(model).second) << model << " is shown by two templates";
        const auto m = LoadModel(model);
        ASSERT_TRUE(m);
        // The animator finds the bones below an object named like the rig.
        EXPECT_EQ(m->name, rig.name);
        // Must be an ASSERT, since the loop below indexes both bone lists with the same i.
        ASSERT_EQ(m->bones.size(), rig.bones.size());
        for (size_t i = 0; i < rig.bones.size(); ++i) {
            // Bones are compared by index, so the same bones in another order fail as well.
            EXPECT_EQ(m->bones[i].name, rig.bones[i].name);
            EXPECT_EQ(m->bones[i].parent, rig.bones[i].parent);
            EXPECT_EQ(m->bones[i].position, rig.bones[i].position);
        }
        // Few parts, so the picture stays clean and the batches few.
        EXPECT_GE(m->parts.size(), 5u);
        EXPECT_LE(m->parts.size(), 12u);
        std::string look;
        // Only names and primitives count, in part order. Two kinds that differ just in colour,
        // size or position therefore count as looking alike.
        for (const tw::ModelPart& p : m->parts) look += p.name + ":" + p.primitive + ";";
        // Comparing addresses tells which rig was passed in. Commanders are left out because they
        // may share a part list; the next test tells them apart by their emblems.
        if (&rig == troopRig.get()) EXPECT_TRUE(looks.insert(look).second) << "looks like another kind";
    };
    for (const std::string& ref : kinds.commanders) check(ref, *commanderRig);
    for (const std::string& ref : kinds.members) check(ref, *troopRig);
    for (const std::string& ref : kinds.raiders) check(ref, *troopRig);
}

TEST(TroopModels, DefendersWearTheirCommandersColourAndRaidersTheirOwnPalette) {
    const Kinds kinds = TemplateRefs();
    const auto colors = CommanderColors();
    // colors[i] is matched with kinds.commanders[i] below, so both lists must have the same length
    // and follow the id order.
    ASSERT_EQ(colors.size(), kinds.commanders.size());
    std::set<std::string> emblems;
    for (size_t i = 0; i < kinds.commanders.size(); ++i) {
        SCOPED_TRACE(kinds.commanders[i]);
        const auto m = LoadModel(ModelOf(ReadJson(kContent / kinds.commanders[i])));
        ASSERT_TRUE(m);
        // A set, so several parts may carry the same name.
        std::set<std::string> team;
        std::string emblem;
        for (const tw::ModelPart& p : m->parts) {
            if (IsTeamPart(p)) {
                team.insert(p.name);
                EXPECT_TRUE(Near(p.color, colors[i])) << p.name;
            }
            if (p.name.rfind("Emblem", 0) == 0) {
                EXPECT_EQ(p.child, "Flag");
                // Joins shape, turn, height and scale of each emblem part into one text to
                // compare. Colour is left out, so two flags that differ only in colour collide.
                emblem += p.primitive + std::to_string(p.rotation.z) + std::to_string(p.position.y) +
                          std::to_string(p.scale.x) + std::to_string(p.scale.y) + ";";
            }
        }
        // Equality demands both parts and also rules out any other part whose name starts with
        // Team.
        EXPECT_EQ(team, (std::set<std::string>{"TeamBody", "TeamBanner"}));
        // Every commander's flag differs by more than its colour.
        EXPECT_TRUE(emblems.insert(emblem).second) << "emblem of another commander";
    }
    for (const std::string& ref : kinds.members) {
        SCOPED_TRACE(ref);
        const auto m = LoadModel(ModelOf(ReadJson(kContent / ref)));
        ASSERT_TRUE(m);
        bool body = false;
        // Only the presence of the part is checked here; its colour is not compared.
        for (const tw::ModelPart& p : m->parts) body |= IsTeamPart(p) && p.name == "TeamBody";
        EXPECT_TRUE(body) << "the tunic takes the team's colour";
    }
    // Raiders: no part takes a team's colour, and they share one palette.
    std::set<std::tuple<float, float, float>> bodies;
    for (const std::string& ref : kinds.raiders) {
        SCOPED_TRACE(ref);
        const auto m = LoadModel(ModelOf(ReadJson(kContent / ref)));
        ASSERT_TRUE(m);
        for (const tw::ModelPart& p : m->parts) {
            EXPECT_FALSE(IsTeamPart(p)) << p.name;
            if (p.name == "Body") bodies.insert({p.color.r, p.color.g, p.color.b});
        }
    }
    // Exactly one colour: two would mean a raider with a different palette, and zero would mean
    // that no raider has a part named Body. The floats are compared exactly.
    EXPECT_EQ(bodies.size(), 1u);
}

// A copy of the content a troop needs (configuration, templates, models, animation) that
// a case breaks, checked by the executable.
class BrokenTroopContent {
public:
    BrokenTroopContent() {
        // The process id separates parallel runs and the counter separates objects within one run:
        // process 1234 uses the endings 1234-0, 1234-1 and so on.
        dir_ = fs::temp_directory_path() /
               ("tw-troop-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The folders handed to the check. One that the content does not have is skipped, because
        // fs::copy would throw on it.
        for (const char* folder : {"config", "templates", "models", "anim", "ui", "terms"})
            if (fs::exists(kContent / folder))
                fs::copy(kContent / folder, dir_ / folder, fs::copy_options::recursive);
    }
    // The copy goes away with the object, so Errors has to be called while the object is alive. A
    // temporary lasts until the end of its full expression, which is enough for
    // BrokenTroopContent().Errors().
    ~BrokenTroopContent() { fs::remove_all(dir_); }
    // Rewrites the file in the copy, never the real content. The stream closes at the end of its
    // statement, so the executable sees the complete file.
    void Edit(const std::string& ref, const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json j = ReadJson(dir_ / ref);
        change(j);
        std::ofstream(dir_ / ref) << j.dump(2);
    }
    // The errors about troop templates and models.
    std::string Errors() const {
        // The dummy video driver lets the executable run without a display, and leak detection is
        // switched off for builds with AddressSanitizer.
        auto r = apptest::RunCommandAndErrors(std::string("SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") +
                         TW_TIDEWATCH_EXE + " --check-content --content-dir " + dir_.string());
        std::string out, line;
        std::istringstream in(r.out);
        // Keeps only errors that start with these two paths, so trouble elsewhere in the content
        // does not affect the cases. An empty result means that no such line was printed; the exit
        // code is not looked at.
        while (std::getline(in, line))
            if (line.starts_with("error: templates/troops/") || line.starts_with("error: models/"))
                out += line + "\n";
        return out;
    }

private:
    fs::path dir_;
    // Shared by all objects of the process and never reset, so a folder name is not used twice in
    // a run.
    static inline int counter_ = 0;
};

// The ModelRenderer is the sixth component of every troop template.
nlohmann::json& ModelField(nlohmann::json& templ) {
    // Returns a reference into templ, so assigning to it edits the template. The expected messages
    // below name the same index 5, so moving the component means changing both.
    return templ["object"]["components"][5]["model"];
}

TEST(TroopContentCheck, BrokenTroopTemplatesAndModelsFailNamingFileAndField) {
    // The untouched copy must give no errors, otherwise an error found below might not come from
    // the edit.
    EXPECT_EQ(BrokenTroopContent().Errors(), "");
    // file is the path that gets edited, and expected is a piece of the output, which may name
    // another file.
    struct Case {
        const char* name;
        const char* file;
        std::function<void(nlohmann::json&)> change;
        const char* expected;
    };
    // In the "bone lost" case the model is edited but the error names the template, because a
    // missing bone only shows when the template's model is held against its skeleton. The "broken
    // part" case is an error in the model file itself.
    const Case cases[] = {
        {"missing model", "templates/troops/attacker-brute.template.json",
         [](nlohmann::json& t) { ModelField(t) = "models/troops/giant.model.json"; },
         "error: templates/troops/attacker-brute.template.json: object.components[5].model: "
         "\"models/troops/giant.model.json\" does not exist"},
        {"model off the rig", "templates/troops/defender-pike-lv2.template.json",
         [](nlohmann::json& t) { ModelField(t) = "models/arrow.model.json"; },
         "error: templates/troops/defender-pike-lv2.template.json: object.components[5].model: "
         "the model is named \"arrow\" but anim/troop/troop.skeleton.json's root bone is "
         "\"troop\""},
        {"commander on the troop rig", "templates/troops/commander-4.template.json",
         [](nlohmann::json& t) { ModelField(t) = "models/troops/defender-militia.model.json"; },
         "error: templates/troops/commander-4.template.json: object.components[5].model: the "
         "model is named \"troop\" but anim/troop/commander.skeleton.json's root bone is "
         "\"commander\""},
        {"no model at all", "templates/troops/attacker-archer.template.json",
         [](nlohmann::json& t) { t["object"]["components"].erase(5); },
         "error: templates/troops/attacker-archer.template.json: object.components: no "
         "ModelRenderer"},
        {"bone lost", "models/troops/attacker-huscarl.model.json",
         [](nlohmann::json& m) { m["bones"].erase(m["bones"].begin() + 23); },
         "error: templates/troops/attacker-huscarl.template.json: object.components[5].model: "
         "the model has no bone \"RightFoot\""},
        {"broken part", "models/troops/defender-archer-lv3.model.json",
         [](nlohmann::json& m) { m["parts"][2]["primitive"] = "pyramid"; },
         "error: models/troops/defender-archer-lv3.model.json: parts[2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so the edits do not add up.
        BrokenTroopContent content;
        content.Edit(c.file, c.change);
        const std::string errors = content.Errors();
        EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
    }
}

}  // namespace
