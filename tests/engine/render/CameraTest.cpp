/*
 * Checks that the camera's two mappings, world to screen and screen to ray, agree with each other
 * and with fixed pixel values. Cameras are placed in a world that is cleared around the tests, and
 * points are projected onto a 1280 x 720 screen whose y grows downwards. The last test covers how
 * the main camera is chosen.
 */
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { World::Get().Clear(); }
    void TearDown() override { World::Get().Clear(); }
    // Adds a further camera on each call and leaves earlier ones in the world until it is cleared,
    // which matters to tests that look at the list of cameras.
    Camera* Make(bool ortho, glm::vec3 pos, glm::vec3 euler) {
        GameObject* go = World::Get().CreateObject("Cam");
        go->transform().SetPosition(pos);
        go->transform().SetEulerAngles(euler);
        auto* c = go->AddComponent<Camera>();
        c->SetProjection(ortho ? CameraProjection::Orthographic : CameraProjection::Perspective);
        return c;
    }
    const glm::vec2 screen{1280, 720};
};

TEST_F(CameraTest, ScreenCentreRayFollowsTheViewAndRightIsPlusX) {
    for (bool ortho : {true, false}) {
        Camera* c = Make(ortho, {0, 10, -10}, {45, 0, 0});
        Ray r = c->ScreenPointToRay(screen / 2.f, screen);
        // For unit vectors a dot product of 1 means the same direction, so the ray through the
        // middle must run along the camera's forward axis.
        EXPECT_NEAR(glm::dot(r.direction, c->transform().forward()), 1.f, 1e-4f) << ortho;
        // The view's right half shows +x.
        glm::vec3 right = c->WorldToScreenPoint({5, 0, 0}, screen);
        glm::vec3 left = c->WorldToScreenPoint({-5, 0, 0}, screen);
        EXPECT_GT(right.x, screen.x / 2) << ortho;
        EXPECT_LT(left.x, screen.x / 2) << ortho;
        // Farther (+z) ground is higher on screen (smaller y) for a camera looking down.
        EXPECT_LT(c->WorldToScreenPoint({0, 0, 5}, screen).y,
                  c->WorldToScreenPoint({0, 0, -5}, screen).y);
    }
}

TEST_F(CameraTest, TapRayHitsTheGroundPointThatWasDrawnThere) {
    // The battle view: orthographic, 38 degrees down.
    Camera* c = Make(true, {3, 30, -40}, {38, 20, 0});
    c->SetOrthographicSize(9.f);
    for (glm::vec3 ground : {glm::vec3(0, 0, 0), glm::vec3(4, 0, -2), glm::vec3(-6, 0, 7)}) {
        glm::vec3 s = c->WorldToScreenPoint(ground, screen);
        Ray r = c->ScreenPointToRay({s.x, s.y}, screen);
        // Guards the division below and makes sure that the ray does meet the ground ahead of the
        // camera.
        ASSERT_LT(r.direction.y, 0.f);
        // Solves for height 0: a ray from y = 30 with direction y = -0.5 gets there at t = 60. The
        // height of the hit is thus zero by construction, and just x and z need checking.
        glm::vec3 hit = r.GetPoint(-r.origin.y / r.direction.y);
        EXPECT_NEAR(hit.x, ground.x, 1e-3f);
        EXPECT_NEAR(hit.z, ground.z, 1e-3f);
    }
    // All orthographic rays are parallel.
    Ray a = c->ScreenPointToRay({0, 0}, screen), b = c->ScreenPointToRay({1280, 720}, screen);
    EXPECT_NEAR(glm::dot(a.direction, b.direction), 1.f, 1e-5f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
    Camera* c = Make(true, {0, 0, -10}, {0, 0, 0});
    c->SetOrthographicSize(5.f);
    // Size 5 shows y from -5 to 5 over 720 pixels, or 72 pixels per unit. The width follows from
    // the aspect ratio: 5 * 1280 / 720 = 8.89 units to either side.
    EXPECT_NEAR(c->WorldToScreenPoint({0, 5, 0}, screen).y, 0.f, 1e-3f);
    EXPECT_NEAR(c->WorldToScreenPoint({0, -5, 0}, screen).y, 720.f, 1e-3f);
    EXPECT_NEAR(c->WorldToScreenPoint({5 * 1280.f / 720.f, 0, 0}, screen).x, 1280.f, 1e-2f);
    // The z of a screen point is the distance in front of the camera in world units, here from z =
    // -10 to 0.
    EXPECT_NEAR(c->WorldToScreenPoint({0, 0, 0}, screen).z, 10.f, 1e-4f);
}

TEST_F(CameraTest, MainIsTheMarkedCameraElseTheLowestDepth) {
    Camera* a = Make(true, {}, {});
    Camera* b = Make(true, {}, {});
    a->SetDepth(5);
    b->SetDepth(-1);
    EXPECT_EQ(Camera::main(), b);
    auto all = Camera::AllCameras();
    ASSERT_EQ(all.size(), 2u);
    // The list is ordered by depth, lowest first.
    EXPECT_EQ(all[0], b);
    a->SetMain(true);
    EXPECT_EQ(Camera::main(), a);
    // An inactive camera drops out of both the list and the choice of main, even when marked, so
    // the choice falls back to depth.
    a->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), b);
    EXPECT_EQ(Camera::AllCameras().size(), 1u);
}

}  // namespace
}  // namespace tw
