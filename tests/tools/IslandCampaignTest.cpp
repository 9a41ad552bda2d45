// The islands of both campaigns as shipped: every island on the campaign map has a
// description in content/islands that the tool builds into the very scene the build wrote,
// the scene holds what a battle needs and its troops can walk from every boat's landing to
// every area and door, and along each campaign the raids grow while new raider kinds
// arrive one or two at a time.
#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "battle/sides/AttackSide.h"
#include "config/Identifiers.h"
#include "config/WavesConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kContent = TW_CONTENT_DIR;
const fs::path kGenerated = TW_GENERATED_DIR;
const fs::path kTool = kContent / ".." / "tools" / "make_island.py";

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

json ReadJson(const fs::path& p) {
    return json::parse(ReadFile(p));
}

struct MapIsland {
    std::string id;
    int campaign = 0;
    int order = 0;
};

void CollectIslandIds(const json& o, std::vector<std::string>& ids) {
    if (o.contains("components"))
        for (const json& c : o["components"])
            if (c.value("type", "") == "IslandMetadata") ids.push_back(c["islandId"]);
    if (o.contains("children"))
        for (const json& c : o["children"]) CollectIslandIds(c, ids);
}

// The islands of the campaign map, in campaign order; the id names campaign and place.
std::vector<MapIsland> CampaignIslands() {
    std::vector<std::string> ids;
    json home = ReadJson(kContent / "scenes" / "home.scene.json");
    for (const json& o : home["objects"]) CollectIslandIds(o, ids);
    std::vector<MapIsland> islands;
    const std::regex pattern("c([0-9])-island-([0-9]+)");
    for (const std::string& id : ids) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(id, m, pattern)) << id;
        if (!std::regex_match(id, m, pattern)) continue;
        islands.push_back({id, std::stoi(m[1]), std::stoi(m[2])});
    }
    std::sort(islands.begin(), islands.end(), [](const MapIsland& a, const MapIsland& b) {
        return std::tie(a.campaign, a.order) < std::tie(b.campaign, b.order);
    });
    return islands;
}

fs::path Description(const std::string& id) {
    return kContent / "islands" / (id + ".island.json");
}

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

ToolRun MakeIsland(const fs::path& in, const fs::path& out) {
    ToolRun r;
    std::string cmd = "python3 '" + kTool.string() + "' --in '" + in.string() + "' --out '" +
                      out.string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf;
    while (fgets(buf.data(), int(buf.size()), p)) r.output += buf.data();
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

AttackerID AttackerByName(const json& v) {
    if (v.is_number_integer()) return static_cast<AttackerID>(v.get<int>());
    for (AttackerID id : EnumValues<AttackerID>())
        if (tw::EnumName(id) == v.get<std::string>()) return id;
    ADD_FAILURE() << "not an attacker kind: " << v.dump();
    return AttackerID::Militia;
}

AttackerID WaveAttacker(const json& wave) {
    return AttackerByName(wave.value("attacker", json("Militia")));
}

TEST(IslandCampaign, TheMapListsSixIslandsPerCampaignEachWithADescription) {
    std::vector<MapIsland> islands = CampaignIslands();
    ASSERT_EQ(islands.size(), 12u);
    for (size_t i = 0; i < islands.size(); ++i) {
        EXPECT_EQ(islands[i].campaign, int(i / 6) + 1) << islands[i].id;
        EXPECT_EQ(islands[i].order, int(i % 6) + 1) << islands[i].id;
        EXPECT_TRUE(fs::exists(Description(islands[i].id))) << islands[i].id;
    }
    // No description is left off the map: the build would ship a scene nobody reaches.
    std::set<std::string> onMap;
    for (const MapIsland& m : islands) onMap.insert(m.id);
    for (const auto& entry : fs::directory_iterator(kContent / "islands")) {
        std::string name = entry.path().filename().string();
        if (!name.ends_with(".island.json")) continue;
        EXPECT_TRUE(onMap.count(name.substr(0, name.size() - std::string(".island.json").size())))
            << name;
    }
}

// The build's scene is what the description gives today: a stale generated file would
// hide an edit from the game.
TEST(IslandCampaign, EveryDescriptionBuildsTheSceneTheBuildShips) {
    fs::path dir = fs::temp_directory_path() / ("tw-island-campaign-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const MapIsland& m : CampaignIslands()) {
        SCOPED_TRACE(m.id);
        fs::path out = dir / (m.id + ".scene.json");
        ToolRun r = MakeIsland(Description(m.id), out);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, "");
        fs::path shipped = kGenerated / "scenes" / "islands" / (m.id + ".scene.json");
        ASSERT_TRUE(fs::exists(shipped)) << shipped;
        std::string built = ReadFile(out);
        EXPECT_FALSE(built.empty());
        EXPECT_TRUE(built == ReadFile(shipped)) << shipped << " differs from its description";
    }
    fs::remove_all(dir);
}

// What the map shows of an island (config/islands-outside.json) matches its description:
// the name, and the raider kinds its waves bring.
TEST(IslandCampaign, NamesAndRaiderKindsMatchTheMap) {
    json outside = ReadJson(kContent / "config" / "islands-outside.json");
    std::map<std::string, json> entries;
    for (const json& e : outside["_islands"]) entries[e["_id"]] = e;
    std::set<std::string> names;
    for (const MapIsland& m : CampaignIslands()) {
        SCOPED_TRACE(m.id);
        json desc = ReadJson(Description(m.id));
        ASSERT_TRUE(entries.count(m.id));
        const json& entry = entries[m.id];
        EXPECT_EQ(desc["name"], entry["_name"]);
        EXPECT_TRUE(names.insert(desc["name"].get<std::string>()).second) << desc["name"];
        std::set<int> sent, shown;
        for (const json& w : desc["waves"]) sent.insert(static_cast<int>(WaveAttacker(w)));
        for (const json& a : entry["_attackers"]) shown.insert(a.get<int>());
        EXPECT_EQ(sent, shown);
    }
}

// The shape of each island: terraces of one to three levels, three to eight houses worth
// coins, a start area per deploy slot, exactly one final wave and it comes last, and
// decoration kept off houses and ramps.
TEST(IslandCampaign, EachIslandHasTheMakingsOfABattle) {
    for (const MapIsland& m : CampaignIslands()) {
        SCOPED_TRACE(m.id);
        json desc = ReadJson(Description(m.id));
        std::set<char> levels;
        for (const json& row : desc["map"])
            for (char c : row.get<std::string>())
                if (c >= '0' && c <= '9') levels.insert(c);
        EXPECT_GE(levels.size(), 1u);
        EXPECT_LE(levels.size(), 3u);
        EXPECT_GE(desc["houses"].size(), 3u);
        EXPECT_LE(desc["houses"].size(), 8u);
        std::set<std::pair<int, int>> blocked;
        for (const json& h : desc["houses"]) {
            EXPECT_GT(h["coins"].get<int>(), 0);
            blocked.insert({h["cell"][0].get<int>(), h["cell"][1].get<int>()});
        }
        for (const json& r : desc.value("ramps", json::array()))
            blocked.insert({r["cell"][0].get<int>(), r["cell"][1].get<int>()});
        for (const json& p : desc.value("props", json::array()))
            EXPECT_FALSE(blocked.count({p["cell"][0].get<int>(), p["cell"][1].get<int>()})) << p.dump();
        EXPECT_GE(desc["startAreas"].size(), 4u);
        const json& waves = desc["waves"];
        ASSERT_FALSE(waves.empty());
        for (size_t i = 0; i < waves.size(); ++i)
            EXPECT_EQ(waves[i].value("final", false), i + 1 == waves.size()) << "wave " << i;
    }
}

// Along each campaign an island sends at least as many raiders, and at least as much
// raider health, as the one before; the second campaign starts where the first ended.
// Kinds arrive one or two at a time; by the end every kind and every boat size has sailed.
TEST(IslandCampaign, RaidsGrowAlongTheCampaigns) {
    std::map<AttackerID, int> health;
    for (const auto& entry : fs::directory_iterator(kContent / "config" / "troops")) {
        json t = ReadJson(entry.path());
        if (t["_classify"]["_attackerID"].get<int>() == -1) continue;
        health[static_cast<AttackerID>(t["_classify"]["_attackerID"].get<int>())] = t["health"];
    }
    ASSERT_EQ(health.size(), EnumValues<AttackerID>().size());

    std::set<AttackerID> seen;
    std::set<BoatID> boats;
    int firstRaiders = 0, lastRaiders = 0, lastHealth = 0;
    std::string last;
    for (const MapIsland& m : CampaignIslands()) {
        SCOPED_TRACE(m.id);
        json desc = ReadJson(Description(m.id));
        int raiders = 0, total = 0;
        std::set<AttackerID> fresh;
        for (const json& w : desc["waves"]) {
            AttackerID kind = WaveAttacker(w);
            int q = w["quantity"];
            raiders += q;
            total += q * health[kind];
            boats.insert(AttackSide::NumberTroopToBoatID(q));
            if (!seen.count(kind)) fresh.insert(kind);
        }
        if (m.campaign == 1 && m.order == 1) {
            // A new game's two militia teams face militia only, in small boats.
            EXPECT_EQ(fresh, std::set<AttackerID>{AttackerID::Militia});
            EXPECT_LE(raiders, 12);
            EXPECT_TRUE(boats.count(BoatID::Large) == 0 && boats.count(BoatID::Huge) == 0);
            firstRaiders = raiders;
        } else {
            EXPECT_LE(fresh.size(), 2u);
            EXPECT_GE(raiders, lastRaiders) << "fewer raiders than " << last;
            EXPECT_GE(total, lastHealth) << "less raider health than " << last;
        }
        seen.insert(fresh.begin(), fresh.end());
        lastRaiders = raiders;
        lastHealth = total;
        last = m.id;
    }
    EXPECT_EQ(seen.size(), EnumValues<AttackerID>().size());
    EXPECT_EQ(boats.size(), EnumValues<BoatID>().size());
    // The last island is meant for a fully upgraded roster, far beyond the first.
    EXPECT_GE(lastRaiders, 5 * firstRaiders);
}

// Each scene as the battle uses it: its navigation mesh lets every crew step ashore where
// its boat docks and walk to every gather area and every house door.
TEST(IslandCampaign, EveryCrewCanWalkFromItsBoatToEveryAreaAndDoor) {
    for (const MapIsland& m : CampaignIslands()) {
        SCOPED_TRACE(m.id);
        tw::World::Get().Clear();
        std::vector<tw::SerialError> errors;
        tw::Scene* scene = tw::SceneLoader::LoadScene(
            tw::AssetRef("scenes/islands/" + m.id + ".scene.json"), &errors);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->name(), "Island-" + m.id);
        Island* island = tw::World::Get().FindObjectOfType<Island>(true);
        ASSERT_NE(island, nullptr);
        ASSERT_NE(island->WavesConfig(), nullptr);
        ASSERT_TRUE(tw::NavMesh::BuildFromScene(tw::NavMeshBuildSettings{},
                                                ::testing::TempDir() + "/tw-island-campaign-nav"));
        std::vector<glm::vec3> targets;
        for (GatherArea* a : island->GatherAreas()) {
            glm::vec3 c = a->gameObject().transform().position() + glm::vec3(2.5f, 0.f, 2.5f);
            tw::NavMeshHit hit;
            EXPECT_TRUE(tw::NavMesh::SamplePosition(c, 0.5f, hit)) << a->gameObject().name();
            targets.push_back(hit.position);
        }
        for (House* h : island->Houses()) {
            tw::NavMeshHit hit;
            EXPECT_TRUE(tw::NavMesh::SamplePosition(h->door()->bounds().center(), 1.f, hit))
                << h->gameObject().name();
            targets.push_back(hit.position);
        }
        int index = 0;
        for (const WaveConfig& w : island->WavesConfig()->Waves()) {
            SCOPED_TRACE(::testing::Message() << "wave " << index++);
            // Landing points as the docked boat looks for them: a 1-unit grid round its
            // prow at height 0, on the mesh within 0.1.
            glm::vec3 dock = w.DockingLocation();
            glm::vec3 prow = dock + glm::normalize(dock - w.DepartureLocation()) * 2.f;
            std::vector<glm::vec3> points;
            for (float x = std::round(prow.x) + 0.5f - 7.f; x <= prow.x + 7.5f; x += 1.f)
                for (float z = std::round(prow.z) + 0.5f - 7.f; z <= prow.z + 7.5f; z += 1.f) {
                    tw::NavMeshHit hit;
                    if (tw::NavMesh::SamplePosition({x, 0.f, z}, 0.1f, hit))
                        points.push_back(hit.position);
                }
            ASSERT_GE(int(points.size()), w.Quantity()) << "dock " << dock.x << " " << dock.z;
            auto nearest = std::min_element(points.begin(), points.end(), [&](auto& a, auto& b) {
                return glm::distance(a, prow) < glm::distance(b, prow);
            });
            for (const glm::vec3& t : targets) {
                tw::NavMeshPath path;
                ASSERT_TRUE(tw::NavMesh::CalculatePath(*nearest, t, path));
                EXPECT_EQ(path.status, tw::NavMeshPathStatus::Complete)
                    << "to " << t.x << " " << t.y << " " << t.z;
            }
        }
        tw::NavMesh::ReleaseCurrent();
        tw::World::Get().Clear();
    }
}

}  // namespace
