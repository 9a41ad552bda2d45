// tools/make_island.py: a description becomes the island scene the game loads (the same
// bytes every time), and a bad description is refused with file, field and reason and a
// failing exit, so the build stops.
#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "config/WavesConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the Python generator as a child process on small descriptions from the test data and checks
// its exit code, its messages and the file it writes. The written scene is read twice: first as
// plain JSON, where objects are looked up by id and components by type, then through the engine's
// own loader, so both the numbers and the field names are covered. The tests share a fixture that
// gives each process an empty output folder and removes it afterwards.
const fs::path kTool = fs::path(TW_CONTENT_DIR) / ".." / "tools" / "make_island.py";
const fs::path kData = fs::path(TW_TEST_DATA_DIR) / "islands";

// exitCode stays -1 when the command could not be started or was ended by a signal, so it matches
// neither the 0 nor the 1 the tests expect.
struct ToolRun {
    int exitCode = -1;
    std::string output;
};

ToolRun MakeIsland(const fs::path& in, const fs::path& out) {
    ToolRun r;
    // The quotes keep a path with spaces in one piece. The pipe carries only standard output, so
    // 2>&1 is what brings the error messages into r.output.
    std::string cmd = "python3 '" + kTool.string() + "' --in '" + in.string() + "' --out '" +
                      out.string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf;
    while (fgets(buf.data(), int(buf.size()), p)) r.output += buf.data();
    // pclose gives a wait status, not the exit code: an exit with 1 usually arrives as 256, so it
    // has to be unpacked before it is compared.
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Binary mode keeps the bytes as written for the byte comparison. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A per-process folder laid out like the generated one.
class IslandToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tw-island-tool-" + std::to_string(getpid()));
        // A run that was cut short may have left a folder under the same process id; an old scene
        // in it would upset the check that a refused description writes nothing.
        fs::remove_all(root_);
        fs::create_directories(root_ / "scenes" / "islands");
    }
    void TearDown() override {
        tw::World::Get().Clear();
        fs::remove_all(root_);
    }
    fs::path Out(const std::string& id) const {
        return root_ / "scenes" / "islands" / (id + ".scene.json");
    }
    fs::path root_;
};

// Objects of the written scene by id.
void IndexIds(const json& o, std::map<std::string, const json*>& ids) {
    // The map holds pointers into the parsed document, so that document must outlive the map and
    // stay unchanged. If an id occurs twice, the object visited last wins.
    if (o.contains("id")) ids[o["id"].get<std::string>()] = &o;
    if (o.contains("children"))
        for (const json& c : o["children"]) IndexIds(c, ids);
}

// Gives the first component of that type, or null when the object has none; the pointer is into
// the document passed in.
const json* ComponentOf(const json& o, const std::string& type) {
    if (!o.contains("components")) return nullptr;
    for (const json& c : o["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

TEST_F(IslandToolTest, WritesTheIslandSceneOfAGoodDescription) {
    ToolRun r = MakeIsland(kData / "good.island.json", Out("good"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The output includes the error stream, so even a warning on a successful run fails here.
    EXPECT_EQ(r.output, "");
    json scene = json::parse(ReadFile(Out("good")));
    EXPECT_EQ(scene["name"], "Island-good");
    std::map<std::string, const json*> ids;
    for (const json& o : scene["objects"]) IndexIds(o, ids);
    ASSERT_TRUE(ids.count("island"));
    const json& island = *ComponentOf(*ids["island"], "Island");
    // JSON arrays compare in order, so this fixes the order of the start areas as well as their
    // ids.
    EXPECT_EQ(island["startAreas"],
              json::parse(R"(["area-2-1", "area-0-2", "area-1-2", "area-0-1"])"));
    // Every land cell but the two house cells holds an area.
    ASSERT_EQ(island["gatherAreas"].size(), 10u);
    EXPECT_EQ(island["houses"], json::parse(R"(["house-1", "house-2"])"));
    EXPECT_EQ(island["_weatherConfig"]["_fogID"], 2);

    // The 4 x 4 grid is centred on the origin: column c starts at x = -10 + 5c, row r
    // (from the top) at z = -10 + 5 (3 - r). Terraces are 1.2 high; the ramp's area sits
    // half way up.
    struct Expected {
        const char* id;
        float x, y, z;
    };
    // The ids read area-column-row. For area-2-0, x = -10 + 5 * 2 = 0 and z = -10 + 5 * 3 = 5;
    // area-2-2 is the ramp, at 1.2 / 2 = 0.6.
    const Expected areas[] = {{"area-2-0", 0, 1.2f, 5},
                              {"area-0-1", -10, 0, 0},
                              {"area-2-2", 0, 0.6f, -5},
                              {"area-1-3", -5, 0, -10}};
    for (const Expected& e : areas) {
        SCOPED_TRACE(e.id);
        ASSERT_TRUE(ids.count(e.id));
        const json& a = *ids[e.id];
        EXPECT_EQ(a["active"], false);
        EXPECT_NEAR(a["position"][0].get<float>(), e.x, 1e-4);
        EXPECT_NEAR(a["position"][1].get<float>(), e.y, 1e-4);
        EXPECT_NEAR(a["position"][2].get<float>(), e.z, 1e-4);
        const json* area = ComponentOf(a, "GatherArea");
        ASSERT_NE(area, nullptr);
        // _renderer holds the id of another object, which must exist in the same scene.
        EXPECT_TRUE(ids.count((*area)["_renderer"].get<std::string>()));
    }

    // Waves keep their order and kinds; the boats dock in the water just off their beach.
    const json& waves = ComponentOf(*ids["waves"], "WavesConfig")->at("waveConfigs");
    ASSERT_EQ(waves.size(), 2u);
    EXPECT_EQ(waves[0]["attackerId"], 1000);
    EXPECT_EQ(waves[1]["attackerId"], 3000);
    EXPECT_EQ(waves[1]["quantity"], 5);
    EXPECT_EQ(waves[1]["isFinal"], true);
    // The beach is in column 1, whose middle is x = -10 + 5 + 2.5 = -2.5. The grid ends at z =
    // -10, so the dock lies 2.5 beyond it, at sea level, and the boat departs 30 further out.
    EXPECT_EQ(waves[0]["dockingLocation"], json::parse("[-2.5, -0.25, -12.5]"));
    EXPECT_EQ(waves[0]["departureLocation"], json::parse("[-2.5, -0.25, -42.5]"));
    EXPECT_EQ(ComponentOf(*ids["waves"], "WavesConfig")->at("_reward")["_itemID"], 3);

    // The engine reads every field of it.
    std::vector<fs::path> roots = tw::Assets::roots();
    // The temporary folder is added to the usual roots instead of replacing them, so content the
    // scene refers to can still be found.
    std::vector<fs::path> withOut{root_};
    withOut.insert(withOut.end(), roots.begin(), roots.end());
    tw::Assets::SetRoots(withOut);
    std::vector<tw::SerialError> errors;
    tw::Scene* loaded =
        tw::SceneLoader::LoadScene(tw::AssetRef("scenes/islands/good.scene.json"), &errors);
    // Put back before the first ASSERT, which would leave the test at once and let later tests run
    // with a root that TearDown deletes.
    tw::Assets::SetRoots(roots);
    for (auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(loaded, nullptr);
    Island* isl = tw::World::Get().FindObjectOfType<Island>(true);
    ASSERT_NE(isl, nullptr);
    EXPECT_EQ(isl->StartAreas().size(), 4u);
    ASSERT_EQ(isl->Houses().size(), 2u);
    EXPECT_EQ(isl->Houses()[0]->coinReward(), 12);
    EXPECT_FLOAT_EQ(isl->Houses()[1]->totalHealth(), 3.f);
    ASSERT_NE(isl->WavesConfig(), nullptr);
    // The 3000 seen in the JSON above must come back as this enum value.
    EXPECT_EQ(isl->WavesConfig()->Waves()[1].AttackerId(), AttackerID::Archer);
    EXPECT_FLOAT_EQ(isl->SeaLevel(), -0.25f);
}

TEST_F(IslandToolTest, SameDescriptionSameBytes) {
    ASSERT_EQ(MakeIsland(kData / "good.island.json", Out("good")).exitCode, 0);
    std::string first = ReadFile(Out("good"));
    ASSERT_EQ(MakeIsland(kData / "good.island.json", Out("good")).exitCode, 0);
    EXPECT_EQ(ReadFile(Out("good")), first);
    // Two unreadable files would both read as empty and compare equal; this rules that out.
    EXPECT_FALSE(first.empty());
}

TEST_F(IslandToolTest, RefusesABadDescriptionWithFileFieldAndReason) {
    struct Case {
        const char* file;
        const char* message;  // after "make_island: <file>: "
    };
    // Each name serves as both the input and the output file name. Cells are (column,row), and 3.6
    // in too-steep is three terraces of 1.2.
    const Case cases[] = {
        {"few-starts",
         "startAreas: expected at least 4 start areas (one per deploy slot), found 3"},
        {"no-waves", "waves: an island needs at least one wave"},
        {"no-ramp", "map: cell (1,1) cannot be reached on foot from the landing beach; add a ramp"},
        {"door-on-sea",
         "houses[0].door: the door of the house on (1,0) must open forward onto a "
         "free cell at its own height"},
        {"course-over-land", "waves[0]: the boat's course to (2,3) runs over land at cell (3,2)"},
        {"thirteen", "waves[1].quantity: expected a value from 1 to 12, found 13"},
        {"unknown-field", "houses[0].colour: unknown field"},
        {"ramp-to-nowhere",
         "ramps[0].up: the ramp on (2,2) rises right but no cell of level 1 "
         "meets its top"},
        {"too-steep", "map: cells (2,0) and (2,1) differ by 3.6 units in height"},
        {"not-json", "line 3, column 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::path in = kData / (std::string(c.file) + ".island.json");
        ToolRun r = MakeIsland(in, Out(c.file));
        EXPECT_EQ(r.exitCode, 1);
        // Python also exits with 1 on an uncaught exception, so the code alone does not prove a
        // proper refusal. The message must follow the file name directly; text after it is free.
        EXPECT_NE(r.output.find("make_island: " + in.string() + ": " + c.message),
                  std::string::npos)
            << r.output;
        EXPECT_FALSE(fs::exists(Out(c.file)));
    }
}

}  // namespace
