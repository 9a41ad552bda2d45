// Culling and shadow caster selection as geometry, without a GL context.
#include "engine/core/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShadowVolume.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace tw {
namespace {

// Works on boxes, matrices and draw lists only, so no window is needed. The world is global and is
// cleared on both sides of a test, so that cameras and lights from one test cannot reach the next.
class ShadowVolumeTest : public ::testing::Test {
protected:
    void SetUp() override { World::Get().Clear(); }
    void TearDown() override { World::Get().Clear(); }

    // An orthographic camera 10 units above the origin looking straight down, 5 units
    // half height, square view.
    Camera* MakeCamera() {
        GameObject* go = World::Get().CreateObject("Camera");
        go->transform().SetPosition({0, 10, 0});
        go->transform().SetEulerAngles({90, 0, 0});
        auto* c = go->AddComponent<Camera>();
        c->SetProjection(CameraProjection::Orthographic);
        c->SetOrthographicSize(5.f);
        // From a height of 10 these planes make the view cover y from 9.7 down to -90, a range the
        // culling test below relies on.
        c->SetClipPlanes(0.3f, 100.f);
        return c;
    }
    // Scales first and moves second, so the scale does not multiply the position.
    static InstanceData At(glm::vec3 p, glm::vec3 scale = glm::vec3(1.f)) {
        InstanceData d;
        d.model = glm::scale(glm::translate(glm::mat4(1.f), p), scale);
        return d;
    }
    // The same aspect ratio of 1 goes into both matrices so that they describe one view. 720
    // pixels over the 10 unit view height are 72 pixels per unit.
    ShadowInputs Inputs(const Camera& cam, glm::vec3 lightDir) {
        ShadowInputs in;
        in.cameraInverseViewProjection = ShadowFrustumInverse(cam, 1.f, 120.f);
        in.viewPlanes = FrustumPlanes(cam.ProjectionMatrix(1.f) * cam.ViewMatrix());
        in.lightDirection = lightDir;
        in.pixelsPerUnit = 720.f / 10.f;
        return in;
    }
    // Batches are numbered in the order in which a new combination of mesh and flags is first
    // added to the list, and instances by their order within the batch.
    static bool Selected(const ShadowSelection& sel, uint32_t batch, uint32_t instance) {
        for (auto& c : sel.casters)
            if (c.batch == batch && c.instance == instance) return true;
        return false;
    }
    Mesh* box = Mesh::GetPrimitive(PrimitiveType::Box).get();
    Mesh* plane = Mesh::GetPrimitive(PrimitiveType::Plane).get();
};

TEST_F(ShadowVolumeTest, BoxesInsideOrAcrossTheViewPassAndBoxesBesideItDoNot) {
    Camera* cam = MakeCamera();
    FrustumPlaneSet planes = FrustumPlanes(cam->ProjectionMatrix(1.f) * cam->ViewMatrix());
    EXPECT_TRUE(BoxInFrustum(planes, {0, 0, 0}, {0.5f, 0.5f, 0.5f}));
    // Extents are half sizes: this box starts at 5.4 - 0.5 = 4.9, inside the edge at 5, while the
    // next one starts at 5.5.
    EXPECT_TRUE(BoxInFrustum(planes, {5.4f, 0, 0}, {0.5f, 0.5f, 0.5f}));  // across the edge
    EXPECT_FALSE(BoxInFrustum(planes, {6.f, 0, 0}, {0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(BoxInFrustum(planes, {0, 0, -7.f}, {0.5f, 0.5f, 0.5f}));
    // Its lowest point is 10.5, above the near plane at 9.7.
    EXPECT_FALSE(BoxInFrustum(planes, {0, 11, 0}, {0.5f, 0.5f, 0.5f}));     // behind it
    EXPECT_FALSE(BoxInFrustum(planes, {0, -95, 0}, {0.5f, 0.5f, 0.5f}));    // past far
    // None of this box's corners is in view, so a test on corners alone would miss it.
    EXPECT_TRUE(BoxInFrustum(planes, {0, -50, 0}, {100.f, 200.f, 100.f}));  // around it
}

TEST_F(ShadowVolumeTest, DrawListKeepsTheWorldBoxOfEachInstance) {
    DrawList list;
    list.Add(box, nullptr, kDrawLit, At({3, 1, -2}, {2, 4, 6}));
    ASSERT_EQ(list.batches().size(), 1u);
    // A scale of {2, 4, 6} on a unit cube gives half sizes of 1, 2 and 3.
    const InstanceBounds& b = list.batches()[0].bounds.at(0);
    EXPECT_NEAR(b.center.x, 3.f, 1e-5f);
    EXPECT_NEAR(b.center.z, -2.f, 1e-5f);
    EXPECT_NEAR(b.extent.x, 1.f, 1e-5f);
    EXPECT_NEAR(b.extent.y, 2.f, 1e-5f);
    EXPECT_NEAR(b.extent.z, 3.f, 1e-5f);
}

TEST_F(ShadowVolumeTest, CastersWhoseShadowCanReachTheViewAreChosenOthersAreNot) {
    Camera* cam = MakeCamera();
    DrawList list;
    list.Add(plane, nullptr, kDrawLit, At({0, 0, 0}, {40, 1, 40}));  // the ground receives
    // Batch 1: casters. Light falls along +x and down at 45 degrees.
    list.Add(box, nullptr, kDrawLit | kDrawCastShadows, At({0, 0.5f, 0}));   // in view
    // Four units up under a 45 degree light, it shades the ground near x = -8 + 4 = -4, inside the
    // view's edge at -5, though the box itself is outside.
    list.Add(box, nullptr, kDrawLit | kDrawCastShadows, At({-8, 4.f, 0}));   // up-sun, out of view
    // Its shadow moves further along +x, away from the view.
    list.Add(box, nullptr, kDrawLit | kDrawCastShadows, At({12, 0.5f, 0}));  // down-sun, away
    list.Add(box, nullptr, kDrawLit | kDrawCastShadows, At({0, 0.5f, 30}));  // to the side
    list.Add(box, nullptr, kDrawLit, At({1, 0.5f, 1}));  // batch 2: casts nothing
    ShadowSelection sel = SelectShadowCasters(list, Inputs(*cam, {1, -1, 0}));
    EXPECT_TRUE(Selected(sel, 1, 0));
    EXPECT_TRUE(Selected(sel, 1, 1)) << "its shadow falls in view";
    EXPECT_FALSE(Selected(sel, 1, 2));
    EXPECT_FALSE(Selected(sel, 1, 3));
    EXPECT_EQ(sel.casters.size(), 2u);
    // The window spans the casters' shadows on the view, not the whole view volume.
    EXPECT_LT(sel.windowSize.x, 20.f);
    EXPECT_GT(sel.windowSize.x, 1.f);
    EXPECT_GE(sel.mapSize, kMinShadowMapSize);
    EXPECT_LE(sel.mapSize, kMaxShadowMapSize);

    // The caster in view falls inside the light's window; the one to the side does not.
    auto inWindow = [&](glm::vec3 p) {
        // Clip space runs from -1 to 1 on each axis, depth included, as in OpenGL.
        glm::vec4 c = sel.lightViewProjection * glm::vec4(p, 1.f);
        return std::abs(c.x / c.w) <= 1.f && std::abs(c.y / c.w) <= 1.f &&
               std::abs(c.z / c.w) <= 1.f;
    };
    EXPECT_TRUE(inWindow({0, 0.5f, 0}));
    EXPECT_TRUE(inWindow({-8, 4.f, 0}));
    EXPECT_FALSE(inWindow({0, 0.5f, 30}));
}

TEST_F(ShadowVolumeTest, NoReceiverInViewOrNoCasterMeansNoCasters) {
    Camera* cam = MakeCamera();
    DrawList onlyCasters;
    onlyCasters.Add(box, nullptr, kDrawCastShadows, At({0, 0.5f, 0}));  // unlit: no receiver
    EXPECT_TRUE(SelectShadowCasters(onlyCasters, Inputs(*cam, {0, -1, 0})).casters.empty());

    DrawList unshadowed;
    unshadowed.Add(plane, nullptr, kDrawLit | kDrawNoShadowReceive, At({0, 0, 0}, {40, 1, 40}));
    unshadowed.Add(box, nullptr, kDrawLit | kDrawCastShadows, At({0, 0.5f, 0}));
    // The box still receives (opaque and lit): only the plane opts out.
    EXPECT_EQ(SelectShadowCasters(unshadowed, Inputs(*cam, {0, -1, 0})).casters.size(), 1u);

    // Here both items can receive and the caster is absent: neither carries kDrawCastShadows.
    DrawList noCaster;
    noCaster.Add(plane, nullptr, kDrawLit, At({0, 0, 0}, {40, 1, 40}));
    noCaster.Add(box, nullptr, kDrawLit, At({0, 0.5f, 0}));
    EXPECT_TRUE(SelectShadowCasters(noCaster, Inputs(*cam, {0, -1, 0})).casters.empty());
}

TEST_F(ShadowVolumeTest, TheWindowStepsInSizeSoSmallMovesKeepTheTexelSize) {
    Camera* cam = MakeCamera();
    auto windowFor = [&](float x) {
        DrawList list;
        list.Add(plane, nullptr, kDrawLit, At({0, 0, 0}, {40, 1, 40}));
        list.Add(box, nullptr, kDrawLit | kDrawCastShadows, At({x, 0.5f, 0}));
        list.Add(box, nullptr, kDrawLit | kDrawCastShadows, At({x + 3.f, 0.5f, 1}));
        return SelectShadowCasters(list, Inputs(*cam, {0.3f, -1, 0.2f}));
    };
    ShadowSelection a = windowFor(-1.f), b = windowFor(-0.95f);
    // The sizes must match exactly after a move of 0.05. A window that followed the casters
    // closely could change the size of a shadow texel with each move, and the shadow edges would
    // shimmer.
    EXPECT_EQ(a.windowSize, b.windowSize);
    EXPECT_EQ(a.mapSize, b.mapSize);
}

TEST_F(ShadowVolumeTest, MeshRendererReceiveShadowsAndSoftShadowsAreReadFromData) {
    auto* mr = World::Get().CreateObject("Sea")->AddComponent<MeshRenderer>();
    Json j = Json::parse(R"({"mesh": "plane", "receiveShadows": false})");
    Archive ar = Archive::Reader(j, "scene.json");
    ar.ReadRecord(j, *mr);
    EXPECT_TRUE(ar.errors().empty());
    EXPECT_FALSE(mr->receiveShadows());
    DrawList list;
    // Collect is called directly with a default view, so the setting is followed from the data,
    // through the component, to the flag in the draw list that SelectShadowCasters reads.
    mr->Collect(list, CameraView{});
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_TRUE(list.batches()[0].flags & kDrawNoShadowReceive);

    auto* sun = World::Get().CreateObject("Sun")->AddComponent<DirectionalLight>();
    // Shows that the default is off, so the true found after reading must come from the data.
    EXPECT_FALSE(sun->softShadows());
    Json k = Json::parse(R"({"softShadows": true})");
    Archive ar2 = Archive::Reader(k, "scene.json");
    ar2.ReadRecord(k, *sun);
    EXPECT_TRUE(ar2.errors().empty());
    EXPECT_TRUE(sun->softShadows());
}

}  // namespace
}  // namespace tw
