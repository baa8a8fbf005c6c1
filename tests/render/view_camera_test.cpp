// The view cameras: where each starting camera puts scene points in the picture, the camera
// updates, look-at and heading reset, and the [OPTION] settings the views read.
#include "render/view_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/sound.h"
#include "render/object_drawing.h"
#include "render/texture_manager.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"
#include "support/gl_fixture.h"
#include "support/scene_builders.h"

namespace {

Point5 scaled(Point5 axis, double s) { return {axis.x * s, axis.y * s, axis.z * s, 0, 0}; }

class ViewCameraTest : public ::testing::Test {
protected:
    ViewCameraTest() : gl_(64, 64) {}
    void SetUp() override {
        ASSERT_TRUE(gl_.ok());
        gl_.makeCurrent();
        g_view_angle = 60;
        g_show_textures = 0;
    }
    void TearDown() override {
        free_object_table();
        g_perspective_camera = nullptr;
        g_show_textures = 1;
    }

    // The colour at a pixel: 'r', 'g', 'b' for the three cubes, '.' for the background.
    char seen(int x, int y) {
        const auto p = gl_.pixel(x, y);
        if (p[0] > 200 && p[1] < 50 && p[2] < 50) return 'r';
        if (p[1] > 200 && p[0] < 50 && p[2] < 50) return 'g';
        if (p[2] > 200 && p[0] < 50 && p[1] < 50) return 'b';
        return '.';
    }

    void draw(const Camera& camera) {
        g_perspective_camera = const_cast<Camera*>(&camera);
        const float black[3] = {0, 0, 0};
        draw_view_scene(camera, black, false);
        glFinish();
    }

    OffscreenGL gl_;
};

TEST_F(ViewCameraTest, EachStartingCameraShowsTheSceneFromItsSide) {
    // At 2000 units a 60-degree view spans 2 x 2000 x tan(30) = 2309 units over 64 pixels, so a
    // point 577 units off the target lies 16 pixels off the centre.
    const double quarter = 2000 * std::tan(30 * kPi / 180) / 2;
    struct Case {
        const char* name;
        ViewKind kind;
        Point5 eye;    // scene coordinates
        Point5 right;  // scene directions of the picture's x and y
        Point5 up;
    };
    const Case cases[] = {
        {"front", ViewKind::Front, {2000, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 1, 0, 0, 0}},
        {"right side", ViewKind::RightSide, {0, 0, -2000, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}},
        {"top", ViewKind::Top, {0, 2000, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera{};
        reset_view_camera(camera, c.kind, 2000);
        EXPECT_NEAR(camera.eye[0], c.eye.x, 0.01);
        EXPECT_NEAR(camera.eye[1], c.eye.y, 0.01);
        EXPECT_NEAR(-camera.eye[2], c.eye.z, 0.01);

        free_object_table();
        add_cube({0, 0, 0, 0, 0}, 60, {1, 0, 0, 0, 0});
        add_cube(scaled(c.right, quarter), 60, {0, 1, 0, 0, 0});
        add_cube(scaled(c.up, quarter), 60, {0, 0, 1, 0, 0});
        draw(camera);
        EXPECT_EQ(seen(32, 32), 'r');
        EXPECT_EQ(seen(48, 32), 'g');
        EXPECT_EQ(seen(32, 48), 'b');
        EXPECT_EQ(seen(16, 32), '.');
        EXPECT_EQ(seen(32, 16), '.');
    }
}

TEST_F(ViewCameraTest, PerspectiveCameraLooksDownAtTheOriginFromAboveAndAside) {
    Camera camera{};
    reset_view_camera(camera, ViewKind::Perspective, 2000);
    // Camera-space eye (0, 1000, 2000) turned 45 degrees about y.
    EXPECT_NEAR(camera.eye[1], 1000, 0.01);
    EXPECT_NEAR(std::hypot(camera.eye[0], camera.eye[2]), 2000, 0.01);
    EXPECT_NEAR(std::fabs(camera.eye[0]), std::fabs(camera.eye[2]), 0.01);

    add_cube({0, 0, 0, 0, 0}, 60, {1, 0, 0, 0, 0});
    add_cube({0, 500, 0, 0, 0}, 60, {0, 0, 1, 0, 0});
    draw(camera);
    EXPECT_EQ(seen(32, 32), 'r');
    // Straight up in the scene is straight up in the picture (the up vector stays y).
    int row = -1;
    for (int y = 63; y > 34 && row < 0; --y)
        if (seen(32, y) == 'b') row = y;
    EXPECT_GT(row, 40);
    EXPECT_EQ(seen(20, row), '.');
    EXPECT_EQ(seen(44, row), '.');
}

TEST_F(ViewCameraTest, ViewAngleScalesThePicture) {
    Camera camera{};
    reset_view_camera(camera, ViewKind::RightSide, 2000);
    add_cube({500, 0, 0, 0, 0}, 60, {0, 1, 0, 0, 0});
    g_view_angle = 60;
    draw(camera);
    EXPECT_EQ(seen(46, 32), 'g');
    g_view_angle = 30;  // the same point twice as far out, less a little
    draw(camera);
    EXPECT_EQ(seen(46, 32), '.');
    EXPECT_EQ(seen(61, 32), 'g');
}

TEST(ViewCamera, UpdatesTurnAgainWithTheSameIncrements) {
    Camera camera{};
    reset_view_camera(camera, ViewKind::RightSide, 1000);
    camera.angles[0] = 0;
    camera.angles[1] = 10;
    camera.angles[2] = 0;
    update_camera(camera);
    update_camera(camera);
    EXPECT_NEAR(std::atan2(std::fabs(camera.eye[0]), camera.eye[2]) * 180 / kPi, 20, 1e-3);
    EXPECT_NEAR(std::hypot(camera.eye[0], camera.eye[2]), 1000, 1e-3);
}

TEST(ViewCamera, LookAtPointMakesThePointThePivotAndKeepsTheDistance) {
    Camera camera{};
    reset_view_camera(camera, ViewKind::RightSide, 1000);
    camera.angles[0] = camera.angles[1] = camera.angles[2] = 0;
    look_at_point(camera, Point5{300, 400, 1000, 0, 0});
    EXPECT_FLOAT_EQ(camera.target[0], 300);
    EXPECT_FLOAT_EQ(camera.target[1], 400);
    EXPECT_FLOAT_EQ(camera.target[2], 1000);
    // The old eye (0, 0, 1000) was 500 away from the point.
    EXPECT_FLOAT_EQ(camera.local_eye[2], 500);
    EXPECT_FLOAT_EQ(camera.eye[2], 1500);

    // Moving the pivot goes along the camera's own axes.
    const double v[3] = {10, 0, 0};
    move_camera_pivot(camera, v);
    EXPECT_DOUBLE_EQ(camera.pivot.x, 310);
}

TEST(ViewCamera, HeadingResetLooksTheOldWayWithoutPitch) {
    struct Case {
        float eye[3];
        float target[3];
        double heading;
    };
    const Case cases[] = {
        {{0, 0, 100}, {0, 0, 0}, 0},                        // target straight ahead, f > 0
        {{0, 0, 0}, {50, 0, 0}, 90},                        // f = 0, target to the right
        {{0, 0, 0}, {-50, 0, 0}, -90},
        {{0, 0, -100}, {0, 0, 0}, kHeadingPi * kHeadingRadToDeg},  // f < 0, dx = 0
        {{0, 0, 100}, {100, 0, 0}, std::atan(1.0) * kHeadingRadToDeg},
    };
    for (const Case& c : cases) {
        Camera camera{};
        std::memcpy(camera.eye, c.eye, sizeof c.eye);
        std::memcpy(camera.target, c.target, sizeof c.target);
        EXPECT_NEAR(free_rotate_heading(camera), c.heading, 1e-9);
    }

    // A pitched camera comes back level.
    Camera camera{};
    reset_view_camera(camera, ViewKind::Top, 1000);
    camera.eye[0] = 0, camera.eye[1] = 1000, camera.eye[2] = 10;
    reset_camera_heading(camera);
    EXPECT_NEAR(camera.up[1], 1, 1e-6);
    EXPECT_NEAR(camera.eye[1], camera.target[1], 1e-3);
}

TEST(ViewSettings, OptionKeysAndTheirDefaults) {
    const std::filesystem::path dir = std::filesystem::path(ZELVIK_TEST_OUTPUT) / "view_settings";
    std::filesystem::create_directories(dir);
    const std::string missing = (dir / "none.ini").string();
    std::filesystem::remove(missing);

    read_view_settings(missing);
    EXPECT_DOUBLE_EQ(g_transform_speed, 0.1);
    EXPECT_EQ(g_mipmap, 1);
    EXPECT_FLOAT_EQ(g_view_angle, 60);
    EXPECT_EQ(g_texture_size, 128);
    EXPECT_EQ(g_background_sound_on, 1);
    EXPECT_EQ(g_full_screen, 0);
    EXPECT_EQ(g_sound_volume, 1);
    EXPECT_DOUBLE_EQ(g_visible_distance, 16000);

    const std::string path = (dir / "Zelvik.ini").string();
    std::ofstream(path) << "[OPTION]\n TRANSFM_SPEED = 3\nMIPMAP=0\nVIEW_ANGLE=45.9\nTEXTURE_SIZE=512\n"
                           "BACKGROUND_SOUND=-1\nFULL_SCREEN=2\nSOUND_VOLUME=-4\nVISIBLE_DISTANCE=900\n";
    read_view_settings(path);
    EXPECT_DOUBLE_EQ(g_transform_speed, 3 * 0.1);
    EXPECT_EQ(g_mipmap, 0);
    EXPECT_FLOAT_EQ(g_view_angle, 45);
    EXPECT_EQ(g_texture_size, 512);
    EXPECT_EQ(g_background_sound_on, 0);
    EXPECT_EQ(g_full_screen, 1);
    EXPECT_EQ(g_sound_volume, 0);
    EXPECT_DOUBLE_EQ(g_visible_distance, 900);

    // A file edited by hand cannot set a value the options refuse: each is held to its range.
    std::ofstream(path) << "[OPTION]\nTRANSFM_SPEED=0\nVIEW_ANGLE=179\nTEXTURE_SIZE=0\nSOUND_VOLUME=99\n"
                           "VISIBLE_DISTANCE=-5\n";
    read_view_settings(path);
    EXPECT_DOUBLE_EQ(g_transform_speed, kTransformSpeedMin * 0.1);
    EXPECT_FLOAT_EQ(g_view_angle, kViewAngleMax);
    EXPECT_EQ(g_texture_size, kTextureSizeMin);
    EXPECT_EQ(g_sound_volume, kSoundVolumeMax);
    EXPECT_DOUBLE_EQ(g_visible_distance, kVisibleDistanceMin);
    std::ofstream(path) << "[OPTION]\nTRANSFM_SPEED=99999\nVIEW_ANGLE=1\nTEXTURE_SIZE=100000\n";
    read_view_settings(path);
    EXPECT_DOUBLE_EQ(g_transform_speed, kTransformSpeedMax * 0.1);
    EXPECT_FLOAT_EQ(g_view_angle, kViewAngleMin);
    EXPECT_EQ(g_texture_size, kTextureSizeMax);

    read_view_settings(missing);  // leave the defaults for the other tests
}

}  // namespace
