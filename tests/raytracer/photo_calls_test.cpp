// The tracer's calls as the photo callers make them: progress through a photo, cancelling
// before and during a render and a new photo right after, refused sizes, the temporary name,
// and a scene that the tracer only reads.
#include <cstring>
#include <filesystem>
#include <thread>

#include "scene/cloth_store.h"
#include "photo_scene.h"

namespace {

namespace fs = std::filesystem;

void hand_over(PhotoCamera& c, int clothSet = 1) {
    start_photo_render(&clothSet, &c.background[0], &c.background[1], &c.background[2], &c.eye[0], &c.eye[1],
                       &c.eye[2], &c.target[0], &c.target[1], &c.target[2], &c.up[0], &c.up[1], &c.up[2], &c.fov);
}

void set_size(int w, int h) {
    *raytracer_width_value() = w;
    *raytracer_height_value() = h;
}

// Waits, without a clock, until the tracer has stopped (cancel flag clear again) or finished.
void wait_until_stopped() {
    while (*g_photo_cancel != 0 && *g_photo_progress < 1.0f) std::this_thread::yield();
    *g_photo_cancel = 0;  // left set only when the render had finished before the cancel
}

TEST_F(PhotoTest, ProgressRunsFromIdleThroughCompleteBackToIdle) {
    add_quad(0, -1000, 1000, -1000, 1000).emission = {1, 1, 1, 0, 0};
    free_photo_render_data();
    EXPECT_EQ(*g_photo_progress, 0.0f);
    set_size(40, 30);
    *g_photo_quality = 2;
    hand_over(camera_);
    // Handed over, not yet rendering: neither idle nor complete, so a new photo is refused.
    EXPECT_GT(*g_photo_progress, 0.0f);
    EXPECT_LT(*g_photo_progress, 0.00001f);
    ASSERT_NE(g_photo_settings, nullptr);
    EXPECT_DOUBLE_EQ(g_photo_settings->height_over_width, 30.0 / 40.0);
    EXPECT_DOUBLE_EQ(g_photo_settings->plane_width, g_photo_settings->plane_height * 40.0 / 30.0);
    const std::string picture = (folder_ / "shot.bmp").string();
    render_photo_thread(picture.c_str());
    EXPECT_EQ(*g_photo_progress, 1.0f);
    ASSERT_TRUE(load((folder_ / "shot.tmp").string()));
    EXPECT_EQ(picture_.width, 40);
    EXPECT_EQ(picture_.height, 30);
    free_photo_render_data();
    EXPECT_EQ(*g_photo_progress, 0.0f);
    EXPECT_EQ(*g_photo_cancel, 0);
}

TEST_F(PhotoTest, TemporaryPictureStaysBesideThePictureWhateverDotsItsFoldersHold) {
    const struct {
        const char* picture;
        const char* temporary;
    } cases[] = {
        {"/p/scene.old/shot.jpg", "/p/scene.old/shot.tmp"},
        {"/home/john.doe/a b.c/my.shot.bmp", "/home/john.doe/a b.c/my.shot.tmp"},
        {"/p/shot", "/p/shot.tmp"},
        {"/p.q/shot", "/p.q/shot.tmp"},
        {"/p/raw.tmp", "/p/raw.tmp.tmp"},  // never the picture itself
    };
    for (const auto& c : cases) EXPECT_EQ(photo_temporary_name(c.picture), c.temporary) << c.picture;
    fs::create_directories(folder_ / "scene.old");
    set_size(16, 16);
    hand_over(camera_);
    render_photo_thread((folder_ / "scene.old" / "shot.jpg").string().c_str());
    EXPECT_TRUE(fs::exists(folder_ / "scene.old" / "shot.tmp"));
    EXPECT_FALSE(fs::exists(folder_ / "scene.tmp"));
}

TEST_F(PhotoTest, CancelBeforeTheRenderWritesNothingAndClearsTheFlag) {
    set_size(64, 64);
    hand_over(camera_);
    *g_photo_cancel = 1;
    render_photo_thread((folder_ / "gone.jpg").string().c_str());
    EXPECT_FALSE(fs::exists(folder_ / "gone.tmp"));
    EXPECT_EQ(*g_photo_cancel, 0);
    EXPECT_EQ(*g_photo_progress, 0.0f);
}

TEST_F(PhotoTest, CancelDuringARenderThenANewPhotoAtOnce) {
    for (int i = 0; i < 20; ++i) add_quad(10.0 * i, -1000, 1000, -1000, 1000).transparency = {0.9, 0, 0, 0, 0};
    add_light({1, 1, 1, 0, 0}, true, {1, 1, 1, 0, 0});
    set_size(2048, 2048);
    *g_photo_quality = 3;
    hand_over(camera_);
    start_photo_render_thread((folder_ / "big.jpg").string());
    while (*g_photo_progress < 0.001f) std::this_thread::yield();  // the first tiles are done
    *g_photo_cancel = 1;
    wait_until_stopped();
    EXPECT_EQ(*g_photo_progress, 0.0f);

    g_light_count = 0;
    set_size(20, 10);
    *g_photo_quality = 0;
    hand_over(camera_);
    render_photo_thread((folder_ / "next.jpg").string().c_str());
    EXPECT_EQ(*g_photo_progress, 1.0f);
    ASSERT_TRUE(load((folder_ / "next.tmp").string()));
    EXPECT_EQ(picture_.width, 20);
    EXPECT_FALSE(fs::exists(folder_ / "big.tmp"));
    free_photo_render_data();
}

// The picture-size dialog keeps photos within 10..2048; the tracer itself refuses sizes its file
// cannot hold and reports the photo finished, so the caller's reading of it tells the user.
TEST_F(PhotoTest, SizeTheFileCannotHoldIsRefused) {
    for (const auto& [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{70000, 10}}) {
        set_size(w, h);
        hand_over(camera_);
        render_photo_thread((folder_ / "odd.jpg").string().c_str());
        EXPECT_EQ(*g_photo_progress, 1.0f) << w << " x " << h;
        EXPECT_FALSE(fs::exists(folder_ / "odd.tmp")) << w << " x " << h;
        free_photo_render_data();
    }
}

TEST_F(PhotoTest, TracerLeavesTheHandedSceneUntouched) {
    SceneObject& floor = add_quad(0, -1000, 1000, -1000, 1000);
    floor.diffuse = {0.5, 0.5, 0.5, 0, 0};
    floor.transparency = {0.3, 0, 0, 0, 0};
    add_light({0, 300, 0, 0, 0}, false, {1, 1, 1, 0, 0});
    std::vector<uint8_t> record(sizeof(SceneObject));
    std::memcpy(record.data(), &floor, sizeof(SceneObject));
    const std::vector<Point5> vertices(floor.vertices, floor.vertices + floor.vertex_count);
    const LightTable lights = g_light_table;
    set_size(32, 32);
    hand_over(camera_);
    // The user edits while the worker renders: the photo shows the scene as handed over.
    floor.vertices[0].y = 400;
    floor.diffuse = {0, 0, 0, 0, 0};
    render_photo_thread((folder_ / "kept.jpg").string().c_str());
    floor.vertices[0].y = 0;
    floor.diffuse = {0.5, 0.5, 0.5, 0, 0};
    EXPECT_EQ(std::memcmp(record.data(), &floor, sizeof(SceneObject)), 0);
    for (size_t i = 0; i < vertices.size(); ++i) EXPECT_EQ(floor.vertices[i].y, vertices[i].y);
    EXPECT_EQ(std::memcmp(&lights, &g_light_table, sizeof(LightTable)), 0);
    ASSERT_TRUE(load((folder_ / "kept.tmp").string()));
    EXPECT_GT(pixel(16, 16)[0], 0);
    free_photo_render_data();
}

TEST_F(PhotoTest, ClothSetNumberOutsideTheTableHandsNoCloth) {
    ASSERT_EQ(g_cloth_set_count, 0);
    camera_.background[1] = 1.0f;
    set_size(8, 8);
    hand_over(camera_, 3);
    render_photo_thread((folder_ / "bare.jpg").string().c_str());
    ASSERT_TRUE(load((folder_ / "bare.tmp").string()));
    EXPECT_EQ(pixel(4, 4)[1], 255);
    free_photo_render_data();
}

}  // namespace
