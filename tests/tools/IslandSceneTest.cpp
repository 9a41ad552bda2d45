// The island scene the build makes from content/islands/c1-island-01.island.json, as
// the battle uses it: troops can walk from the landing beach to every gather area and
// every house door, boats find landing points, houses have neighbouring areas, and seen
// through the battle camera the island reads as land in the sea (green terraces, red
// roofs, blue water).
#include "tests/engine/render/GLChild.h"

#include "battle/Fog.h"
#include "battle/GatherArea.h"
#include "battle/House.h"
#include "battle/Island.h"
#include "config/WavesConfig.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/WindowApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr const char* kScene = "scenes/islands/c1-island-01.scene.json";
constexpr int kMapLayer = 10;

class IslandSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::World::Get().Clear();
        std::vector<tw::SerialError> errors;
        scene_ = tw::SceneLoader::LoadScene(tw::AssetRef(kScene), &errors);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        ASSERT_NE(scene_, nullptr);
        island_ = tw::World::Get().FindObjectOfType<Island>(true);
        ASSERT_NE(island_, nullptr);
    }
    void TearDown() override {
        tw::NavMesh::ReleaseCurrent();
        tw::World::Get().Clear();
    }

    static glm::vec3 Centre(const GatherArea* a) {
        return a->gameObject().transform().position() + glm::vec3(2.5f, 0.f, 2.5f);
    }

    tw::Scene* scene_ = nullptr;
    Island* island_ = nullptr;
};

TEST_F(IslandSceneTest, GullRockIsTheFirstCampaignIsland) {
    EXPECT_EQ(scene_->name(), "Island-c1-island-01");
    EXPECT_EQ(island_->displayName(), "Gull Rock");
    EXPECT_GE(island_->StartAreas().size(), 4u);
    EXPECT_EQ(island_->Houses().size(), 3u);
    ASSERT_NE(island_->WavesConfig(), nullptr);
    const auto& waves = island_->WavesConfig()->Waves();
    ASSERT_EQ(waves.size(), 3u);
    std::vector<int> quantities;
    for (const WaveConfig& w : waves) {
        quantities.push_back(w.Quantity());
        EXPECT_EQ(w.AttackerId(), AttackerID::Militia);
        EXPECT_GT(w.Delay(), 0.f);
    }
    EXPECT_EQ(quantities, (std::vector<int>{3, 4, 4}));
    EXPECT_TRUE(waves.back().IsFinal());
    EXPECT_FALSE(waves.front().IsFinal());
    for (House* h : island_->Houses()) EXPECT_GT(h->coinReward(), 0);
    EXPECT_LT(island_->SeaLevel(), 0.f);
    // Areas start hidden; each covers its cell from its corner.
    for (GatherArea* a : island_->GatherAreas()) {
        EXPECT_FALSE(a->gameObject().activeSelf()) << a->gameObject().name();
        glm::vec3 p = a->position();
        EXPECT_FLOAT_EQ(std::fmod(p.x + 100.f, 5.f), 0.f) << a->gameObject().name();
        EXPECT_FLOAT_EQ(std::fmod(p.z + 100.f, 5.f), 0.f) << a->gameObject().name();
    }
}

// The navigation mesh of the scene: a troop landing on the beach reaches every gather area
// (up the ramp to the upper terrace) and every house door, and the ground is not a single
// flat sheet (the terraces are really there).
TEST_F(IslandSceneTest, TroopsWalkFromTheBeachToEveryAreaAndDoor) {
    ASSERT_TRUE(tw::NavMesh::BuildFromScene(tw::NavMeshBuildSettings{},
                                            ::testing::TempDir() + "/tw-island-nav"));
    const WaveConfig& wave = island_->WavesConfig()->Waves().front();
    glm::vec3 dock = wave.DockingLocation();
    glm::vec3 toBeach = glm::normalize(dock - wave.DepartureLocation());
    tw::NavMeshHit landing;
    ASSERT_TRUE(
        tw::NavMesh::SamplePosition(glm::vec3(dock.x, 0.f, dock.z) + toBeach * 5.f, 1.f, landing));
    float highest = -100.f;
    for (GatherArea* a : island_->GatherAreas()) {
        SCOPED_TRACE(a->gameObject().name());
        glm::vec3 c = Centre(a);
        tw::NavMeshHit hit;
        ASSERT_TRUE(tw::NavMesh::SamplePosition(c, 0.5f, hit));
        EXPECT_NEAR(hit.position.y, c.y, 0.3f);
        tw::NavMeshPath path;
        ASSERT_TRUE(tw::NavMesh::CalculatePath(landing.position, hit.position, path));
        EXPECT_EQ(path.status, tw::NavMeshPathStatus::Complete);
        highest = std::max(highest, c.y);
    }
    EXPECT_GE(highest, 1.2f);
    for (House* h : island_->Houses()) {
        SCOPED_TRACE(h->gameObject().name());
        tw::Collider* door = h->door();
        ASSERT_NE(door, nullptr);
        tw::Bounds b = door->bounds();
        tw::NavMeshHit hit;
        // Somewhere inside the door volume a troop can stand.
        ASSERT_TRUE(tw::NavMesh::SamplePosition(b.center(), 1.f, hit));
        EXPECT_TRUE(b.Contains(hit.position))
            << hit.position.x << " " << hit.position.y << " " << hit.position.z;
        tw::NavMeshPath path;
        ASSERT_TRUE(tw::NavMesh::CalculatePath(landing.position, hit.position, path));
        EXPECT_EQ(path.status, tw::NavMeshPathStatus::Complete);
        // The house itself is an obstacle: nobody stands in its middle.
        tw::NavMeshHit inside;
        glm::vec3 middle = h->gameObject().transform().position();
        EXPECT_FALSE(tw::NavMesh::SamplePosition(middle, 0.5f, inside) &&
                     glm::distance(inside.position, middle) < 0.5f);
    }
}

// A docked boat looks for landing points on a 1-unit grid around its prow, at height 0 and
// on the mesh within 0.1; every wave's beach offers plenty.
TEST_F(IslandSceneTest, EveryBoatFindsLandingPointsOffItsDock) {
    ASSERT_TRUE(tw::NavMesh::BuildFromScene(tw::NavMeshBuildSettings{},
                                            ::testing::TempDir() + "/tw-island-nav"));
    for (const WaveConfig& w : island_->WavesConfig()->Waves()) {
        glm::vec3 dock = w.DockingLocation();
        glm::vec3 dir = glm::normalize(dock - w.DepartureLocation());
        glm::vec3 prow = dock + dir * 2.f;
        int points = 0;
        for (float x = std::round(prow.x) + 0.5f - 7.f; x <= prow.x + 7.5f; x += 1.f)
            for (float z = std::round(prow.z) + 0.5f - 7.f; z <= prow.z + 7.5f; z += 1.f) {
                tw::NavMeshHit hit;
                if (tw::NavMesh::SamplePosition({x, 0.f, z}, 0.1f, hit)) ++points;
            }
        EXPECT_GE(points, w.Quantity() * 2) << "dock " << dock.x << " " << dock.z;
        // The dock itself is water.
        EXPECT_LT(dock.y, 0.f);
        tw::NavMeshHit wet;
        EXPECT_FALSE(tw::NavMesh::SamplePosition({dock.x, 0.f, dock.z}, 0.1f, wet));
    }
}

// Houses find their neighbouring areas by rays from the areas' centres (raised by 1)
// towards the house's centre that hit the house within 5 units: the area at each door
// must be one of them.
TEST_F(IslandSceneTest, EachDoorAreaSeesItsHouse) {
    const uint32_t mapMask = tw::Physics::LayerToMask(kMapLayer);
    for (House* h : island_->Houses()) {
        SCOPED_TRACE(h->gameObject().name());
        tw::Bounds door = h->door()->bounds();
        glm::vec3 centre = h->gameObject().transform().position() + glm::vec3(0.f, 1.8f, 0.f);
        // The area a team walks in from: the next cell out through the door.
        glm::vec3 home = h->gameObject().transform().position();
        glm::vec3 out = door.center() - home;
        out.y = 0.f;
        glm::vec3 front = home + glm::normalize(out) * 5.f;
        int neighbours = 0;
        bool doorArea = false;
        for (GatherArea* a : island_->GatherAreas()) {
            glm::vec3 from = Centre(a) + glm::vec3(0.f, 1.f, 0.f);
            glm::vec3 to = centre + glm::vec3(0.f, 1.f, 0.f);
            tw::RaycastHit hit;
            if (!tw::Physics::Raycast(from, glm::normalize(to - from), 100.f, mapMask, hit))
                continue;
            bool ours = false;
            for (tw::Transform* t = &hit.collider->transform(); t; t = t->parent())
                ours = ours || &t->gameObject() == &h->gameObject();
            if (!ours || hit.distance > 5.f) continue;
            ++neighbours;
            doorArea = doorArea || glm::distance(glm::vec2(Centre(a).x, Centre(a).z),
                                                 glm::vec2(front.x, front.z)) < 0.5f;
        }
        EXPECT_GE(neighbours, 1);
        EXPECT_TRUE(doorArea);
    }
}

// Seen through the battle camera at its starting place (38 degrees down, orthographic,
// the middle zoom), with the island's fog laid over it.
TW_GL_TEST(IslandLook, GullRockReadsAsAnIslandInTheSea) {
    if (!::tw::testing::InGlChild()) GTEST_SKIP() << "runs in the GL child";
    tw::World::Get().Clear();
    const char* keep = std::getenv("TW_ISLAND_SHOT");
    std::filesystem::path shot = keep ? std::filesystem::path(keep)
                                      : std::filesystem::temp_directory_path() /
                                            ("tw-island-" + std::to_string(getpid()) + ".png");
    tw::AppOptions options;
    options.seconds = 0.5;
    options.screenshot = shot.string();
    struct Probe {
        const char* what;
        glm::vec3 world;
        glm::vec2 screen{0.f};
    };
    std::vector<Probe> probes;
    int rc = tw::WindowApp::Run(options, [&] {
        std::vector<tw::SerialError> errors;
        tw::Scene* scene = tw::SceneLoader::LoadScene(tw::AssetRef(kScene), &errors);
        for (auto& e : errors) ADD_FAILURE() << e.ToString();
        ASSERT_NE(scene, nullptr);
        Island* island = tw::World::Get().FindObjectOfType<Island>(true);
        ASSERT_NE(island, nullptr);
        const CameraAdjust& adjust = island->cameraAdjust();
        auto fogTemplate = tw::Assets::LoadTemplate(
            tw::AssetRef(fmt::format("templates/fog/fog{}.template.json",
                                     static_cast<int>(island->WeatherConfig().FogID()))),
            &errors);
        ASSERT_NE(fogTemplate, nullptr);
        tw::GameObject* fog = tw::Instantiate(*fogTemplate);
        fog->GetComponent<Fog>()->Setup(adjust, island->WeatherConfig());

        const float pitch = 38.f, radius = 50.f;
        const float s = std::sin(glm::radians(pitch)), t = std::tan(glm::radians(pitch));
        glm::vec3 c = adjust.center();
        glm::vec3 offset(radius * std::sin(glm::radians(45.f)), radius * t,
                         -radius * std::cos(glm::radians(45.f)));
        tw::GameObject* camObj = tw::World::Get().CreateObject("BattleCamera");
        camObj->transform().SetPosition(glm::vec3(c.x, 0.f, c.z) + offset);
        camObj->transform().SetEulerAngles({pitch, -45.f, 0.f});
        auto* cam = camObj->AddComponent<tw::Camera>();
        cam->SetProjection(tw::CameraProjection::Orthographic);
        cam->SetOrthographicSize(1.5f * adjust.islandRadius() * s);
        cam->SetClipPlanes(0.3f, 500.f);
        cam->SetBackgroundColor(tw::Color(0.45f, 0.62f, 0.8f, 1.f));
        cam->SetMain(true);

        // A grass cell of each terrace, a house roof, and open sea.
        for (GatherArea* a : island->GatherAreas()) {
            const std::string& n = a->gameObject().name();
            if (n == "Area-2-1")
                probes.push_back({"upper grass", a->position() + glm::vec3(2.5f, 0.f, 1.f)});
            if (n == "Area-3-3")
                probes.push_back({"lower grass", a->position() + glm::vec3(2.5f, 0.f, 2.5f)});
            if (n == "Area-3-5")
                probes.push_back({"beach", a->position() + glm::vec3(2.5f, 0.f, 2.5f)});
        }
        House* house = island->Houses().front();
        probes.push_back(
            {"roof", house->gameObject().transform().position() + glm::vec3(0.f, 3.3f, 0.f)});
        probes.push_back({"sea", glm::vec3(c.x + 22.f, island->SeaLevel(), c.z - 2.f)});
        for (Probe& p : probes) {
            glm::vec3 sp = cam->WorldToScreenPoint(p.world, {1280.f, 720.f});
            p.screen = {sp.x, sp.y};
        }
    });
    ASSERT_EQ(rc, 0);
    std::string err;
    auto image = tw::Texture::LoadFromFile(shot, &err);
    ASSERT_TRUE(image) << err;
    ASSERT_EQ(probes.size(), 5u);
    auto colour = [&](glm::vec2 at) {
        glm::vec3 sum(0.f);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                int x = std::clamp(int(at.x) + dx, 0, image->width() - 1);
                int y = std::clamp(int(at.y) + dy, 0, image->height() - 1);
                const uint8_t* p = &image->pixels()[(size_t(y) * image->width() + x) * 4];
                sum += glm::vec3(p[0], p[1], p[2]);
            }
        return sum / 25.f;
    };
    for (const Probe& p : probes) {
        glm::vec3 rgb = colour(p.screen);
        SCOPED_TRACE(::testing::Message() << p.what << " at " << p.screen.x << "," << p.screen.y
                                          << ": " << rgb.r << " " << rgb.g << " " << rgb.b);
        EXPECT_TRUE(p.screen.x > 0 && p.screen.x < 1280 && p.screen.y > 0 && p.screen.y < 720);
        std::string what = p.what;
        if (what.ends_with("grass")) {
            EXPECT_GT(rgb.g, rgb.r);
            EXPECT_GT(rgb.g, rgb.b);
        } else if (what == "beach") {
            EXPECT_GT(rgb.r, rgb.b + 30.f);
            EXPECT_GT(rgb.g, rgb.b + 20.f);
        } else if (what == "roof") {
            EXPECT_GT(rgb.r, rgb.g + 40.f);
        } else {
            EXPECT_GT(rgb.b, rgb.r + 40.f);
        }
    }
    if (!keep) std::filesystem::remove(shot);
    tw::World::Get().Clear();
}

}  // namespace
