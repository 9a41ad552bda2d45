/*
 * Checks how the battle camera turns requests into zoom, angle, slide and position, using a bare
 * island of radius 15. The fixture rebuilds the world for each test and calls PrepareBattle, so
 * each one starts at radius 50, angle -45 and a zoom midway through its range. Requests change
 * zoom, angle and radius at once, but the camera position only follows in the next world frame.
 */
#include "flow/CameraManager.h"

#include "battle/Island.h"
#include "engine/base/Time.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw::World::Get().Clear();
        tw::Time::Reset();
        // The island has to exist with its settings before PrepareBattle, which derives the zoom
        // range from its radius.
        island = tw::World::Get().CreateObject("Island")->AddComponent<Island>();
        island->cameraAdjust().Set({0.f, 20.f, 0.f}, 15.f);
        camObject = tw::World::Get().CreateObject("Main");
        cam = tw::World::Get().CreateObject("CameraManager")->AddComponent<CameraManager>();
        cam->PrepareBattle(false);
    }
    void TearDown() override { tw::World::Get().Clear(); }
    // The world owns these objects; the pointers are dead once TearDown has cleared it.
    Island* island = nullptr;
    tw::GameObject* camObject = nullptr;
    CameraManager* cam = nullptr;
};
const float kSin38 = std::sin(glm::radians(38.f));
}  // namespace

// The minimum is 15 * sin 38° = 9.235, the maximum twice that, and the start 1.5 times the
// minimum. The centre height is 50 * tan 38° = 39.06, not the 20 given to the island.
TEST_F(CameraManagerTest, ZoomRangeFromIslandRadius) {
    EXPECT_NEAR(cam->orthoSizeMin(), 9.235f, 1e-3f);
    EXPECT_NEAR(cam->orthoSizeMax(), 18.469f, 1e-3f);
    EXPECT_NEAR(cam->zoom(), 13.852f, 1e-3f);
    EXPECT_NEAR(cam->center().y, 39.06f, 1e-2f);
}

// Starts at -45, so +30 gives -15. Whole turns are taken off without moving the angle into 0 to
// 360.
TEST_F(CameraManagerTest, RotationKeepsTheSignOfTheSum) {
    cam->RequestCameraRotateAround(30.f);
    EXPECT_FLOAT_EQ(cam->horizontalAlpha(), -15.f);
    cam->RequestCameraRotateAround(365.f);  // 350
    cam->RequestCameraRotateAround(30.f);   // 380 -> 20
    EXPECT_FLOAT_EQ(cam->horizontalAlpha(), 20.f);
    cam->RequestCameraRotateAround(-400.f);  // -380 -> -20
    EXPECT_FLOAT_EQ(cam->horizontalAlpha(), -20.f);
}

TEST_F(CameraManagerTest, PanStopsAtTheLimits) {
    cam->RequestPanCamera(1000.f);
    EXPECT_FLOAT_EQ(cam->radius(), 75.f);
    cam->RequestPanCamera(-1000.f);
    EXPECT_FLOAT_EQ(cam->radius(), 25.f);
    // Zoomed out to 1.5 times the minimum, a step moves 1.5 units.
    cam->RequestPanCamera(2.f);
    EXPECT_NEAR(cam->radius(), 28.f, 1e-4f);
}

TEST_F(CameraManagerTest, ZoomingOutPullsTheSlideBack) {
    cam->RequestPanCamera(-100.f);  // radius 25
    // 12 lies below the starting zoom of 13.852, so this zooms in.
    cam->RequestZoomByPinch(12.f);
    float before = cam->radius();
    EXPECT_FLOAT_EQ(before, 25.f);   // zooming in leaves the radius
    cam->RequestZoomByPinch(100.f);  // clamps to the maximum: all the way back
    EXPECT_FLOAT_EQ(cam->zoom(), cam->orthoSizeMax());
    EXPECT_NEAR(cam->orthoSizeMax(), 30.f * kSin38, 1e-3f);
    EXPECT_NEAR(cam->radius(), 50.f, 1e-4f);

    cam->RequestPanCamera(-100.f);
    // Also moves the zoom off its maximum, without which the division below would be by zero.
    cam->RequestZoomByMouse(-1.f);  // zoom in by mouse: radius unchanged
    EXPECT_FLOAT_EQ(cam->radius(), 25.f);
    float old = cam->zoom();
    cam->RequestZoomByMouse(1.f);
    // The share of the remaining way to the maximum that this step covered. The radius must cover
    // the same share of its 25 units back to 50, so a share of 0.2 would give 30.
    float f = (cam->zoom() - old) / (cam->orthoSizeMax() - old);
    EXPECT_NEAR(cam->radius(), 25.f + f * 25.f, 1e-3f);
}

TEST_F(CameraManagerTest, MovesOncePerFrameWithARequest) {
    // Without a camera object the placement is still computed.
    glm::vec3 before = cam->cameraPosition();
    cam->RequestCameraRotateAround(90.f);
    EXPECT_EQ(cam->cameraPosition(), before);  // only recorded
    tw::World::Get().Frame(1.f / 60.f);
    EXPECT_NE(cam->cameraPosition(), before);
    // Direction: -45 + 90 = 45 degrees around the centre at radius 50.
    glm::vec3 p = cam->cameraPosition();
    // The centre lies at x and z 0, so the position is just the offset: -50 * sin 45° = -35.36.
    EXPECT_NEAR(p.x, -50.f * std::sin(glm::radians(45.f)), 1e-3f);
    EXPECT_NEAR(p.z, -50.f * std::cos(glm::radians(45.f)), 1e-3f);
}
