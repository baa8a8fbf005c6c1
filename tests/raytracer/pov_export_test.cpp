// The POV-Ray export of a scene, rendered by POV-Ray, shows what the program's own photo of the
// same view shows: the same framing and a comparable brightness, lights, shadows and pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <array>
#include <string>
#include <vector>

#include "fileio/export_readers.h"
#include "fileio/export_scene.h"
#include "fileio/view_state.h"
#include "photo_scene.h"
#include "platform/image_codecs.h"
#include "platform/paths.h"
#include "render/picture_fixtures.h"
#include "render/texture_manager.h"
#include "render/view_camera.h"
#include "scene/view_settings.h"
#include "support/scene_builders.h"

namespace {

// Four columns of colour, the same in every row.
constexpr std::array<uint8_t, 3> kStripes[4] = {{230, 40, 40}, {240, 240, 240}, {40, 40, 200}, {60, 200, 60}};

// The stripes as a 4 x 4 24-bit BMP (rows of 12 bytes need no padding).
void write_four_stripes_bmp(const std::filesystem::path& path) {
    Bytes b = {'B', 'M'};
    auto put = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    put(54 + 48, 4), put(0, 4), put(54, 4), put(40, 4), put(4, 4), put(4, 4), put(1, 2), put(24, 2);
    put(0, 4), put(48, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    for (int row = 0; row < 4; ++row)
        for (const auto& c : kStripes) b.push_back(c[2]), b.push_back(c[1]), b.push_back(c[0]);
    write_file(path, b);
}

class PovExportTest : public PhotoTest {
protected:
    void SetUp() override {
        PhotoTest::SetUp();
        saved_camera_ = g_perspective_camera;
        saved_background_ = g_perspective_background;
        saved_angle_ = g_view_angle;
    }
    void TearDown() override {
        g_perspective_camera = saved_camera_;
        g_perspective_background = saved_background_;
        g_view_angle = saved_angle_;
        PhotoTest::TearDown();
    }
    // Exports the scene seen through the photo's camera to `pov` (folders made).
    bool export_photo_view(const std::filesystem::path& pov) {
        Camera view{};
        for (int i = 0; i < 3; ++i) view.eye[i] = camera_.eye[i], view.target[i] = camera_.target[i], view.up[i] = camera_.up[i];
        g_perspective_camera = &view;
        g_perspective_background = camera_.background;
        g_view_angle = camera_.fov;
        std::filesystem::create_directories(pov.parent_path());
        const bool exported = export_3d_file_as(pov.string(), 4);
        g_perspective_camera = saved_camera_;
        return exported;
    }
    // POV-Ray renders the export beside it; the photo and its picture agree, down-scaled, cell by cell.
    void expect_povray_sees_the_photo(const std::filesystem::path& pov, int width, int height) {
        std::string log;
        ASSERT_TRUE(export_readers::povray_renders(pov, log, width, height)) << log;
        DecodedPicture png;
        std::filesystem::path picture = pov;
        ASSERT_TRUE(decode_picture_file(picture.replace_extension(".png").string(), png, 3));
        ASSERT_EQ(png.width, width);
        const export_readers::PictureComparison c =
            export_readers::compare_pictures(picture_.pixels, png.pixels, width, height, 8, 6);
        EXPECT_NEAR(c.mean_theirs, c.mean_ours, 15.0) << c.grid;
        EXPECT_LT(c.worst, 40.0) << c.grid;
    }
    Camera* saved_camera_ = nullptr;
    float* saved_background_ = nullptr;
    float saved_angle_ = 60;
};

TEST_F(PovExportTest, PovRaySeesWhatThePhotoSees) {
    if (std::system("command -v povray >/dev/null 2>&1") != 0) GTEST_SKIP() << "povray is not installed";
    // A striped picture on the floor, a red box left of the middle and a green one right,
    // one point light casting shadows, and a directional one that casts none.
    const std::filesystem::path picture = folder_ / "pictures" / "floor.bmp";
    write_four_stripes_bmp(picture);
    SceneObject& floor = add_quad(0, -400, 400, -400, 400);
    floor.diffuse = {1, 1, 1, 0, 0};
    floor.texture1_shown = 1;
    floor.ambient = {1, 1, 1, 0, 0};
    copy_to_field(floor.texture1_file, to_stored_path(picture.string()));
    floor.texture1 = make_texture(4, 4, {kStripes[0], kStripes[1], kStripes[2], kStripes[3], kStripes[0], kStripes[1],
                                         kStripes[2], kStripes[3], kStripes[0], kStripes[1], kStripes[2], kStripes[3],
                                         kStripes[0], kStripes[1], kStripes[2], kStripes[3]});
    floor.uv1_faces[0] = floor.faces[0];
    floor.uv1_faces[1] = floor.faces[1];
    add_box_object("red", {-150, 60, 0, 0, 0}, {60, 60, 60, 0, 0}, {0.9, 0.1, 0.1, 0, 0})->ambient = {0.9, 0.1, 0.1, 0, 0};
    add_box_object("green", {150, 100, -100, 0, 0}, {50, 100, 50, 0, 0}, {0.1, 0.8, 0.1, 0, 0})->ambient = {0.1, 0.8, 0.1, 0, 0};
    SceneLight& lamp = add_light({100, 600, 300, 0, 0}, false, {0.7, 0.7, 0.7, 0, 0});
    lamp.ambient = {0.15, 0.15, 0.15, 0, 0};
    SceneLight& sun = add_light({-1, 1, 0.5, 0, 0}, true, {0.3, 0.3, 0.3, 0, 0});
    sun.casts_shadows = 0;
    camera_.eye[0] = 0, camera_.eye[1] = 350, camera_.eye[2] = 700;
    camera_.target[0] = 0, camera_.target[1] = 50, camera_.target[2] = 0;
    camera_.up[0] = 0, camera_.up[1] = 1, camera_.up[2] = 0;
    camera_.fov = 50;
    camera_.background[0] = 0.2f, camera_.background[1] = 0.3f, camera_.background[2] = 0.5f;

    const int width = 160, height = 120;
    ASSERT_TRUE(load(render(width, height, 1)));

    const std::filesystem::path pov = folder_ / "out" / "scene.pov";
    ASSERT_TRUE(export_photo_view(pov));
    EXPECT_TRUE(std::filesystem::exists(pov.parent_path() / "pov_texture_1.bmp"));
    // The same framing, lights and shadows.
    expect_povray_sees_the_photo(pov, width, height);
}

TEST_F(PovExportTest, PovRaySeesBothLayersOfACompressedPicture) {
    if (std::system("command -v povray >/dev/null 2>&1") != 0) GTEST_SKIP() << "povray is not installed";
    // The floor's first layer is a DDS picture POV-Ray cannot read: red, green on the row at
    // v = 0, blue, white above. The second layer (the stripes) multiplies it, laid across: its
    // u runs with the floor's v. A small quad whose first-layer coordinates all meet in one
    // point still shows its second layer.
    const int kept = g_texture_compression_supported;
    g_texture_compression_supported = 1;
    CTextureManager manager;
    Bytes blocks;
    for (uint16_t c : {0xF800, 0x07E0, 0x001F, 0xFFFF}) {
        const Bytes b = dxt1_solid_block(c);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    const std::filesystem::path dds = folder_ / "pictures" / "floor.dds";
    std::filesystem::create_directories(dds.parent_path());
    write_file(dds, make_dds("DXT1", 8, 8, uint32_t(blocks.size()), 1, blocks));
    const std::filesystem::path stripes = folder_ / "pictures" / "stripes.bmp";
    write_four_stripes_bmp(stripes);
    TextureImage* second = make_texture(4, 4, {kStripes[0], kStripes[1], kStripes[2], kStripes[3], kStripes[0], kStripes[1],
                                               kStripes[2], kStripes[3], kStripes[0], kStripes[1], kStripes[2], kStripes[3],
                                               kStripes[0], kStripes[1], kStripes[2], kStripes[3]});
    const auto layer = [&](SceneObject& o) {
        o.diffuse = {1, 1, 1, 0, 0};  // no ambient: the photo adds it unmodulated
        o.texture1 = manager.getTexture(dds.string());
        o.texture1_shown = 1;
        copy_to_field(o.texture1_file, to_stored_path(dds.string()));
        o.texture2 = second;
        o.texture2_shown = 1;
        copy_to_field(o.texture2_file, to_stored_path(stripes.string()));
        for (int i = 0; i < 4; ++i) o.uv2[i] = {o.uv1[i].v, o.uv1[i].u};
    };
    SceneObject& floor = add_quad(0, -400, 400, -400, 400);
    layer(floor);
    copy_to_field(floor.name, "floor");
    SceneObject& patch = add_quad(5, -380, -220, 220, 380);
    layer(patch);
    copy_to_field(patch.name, "patch");
    for (int i = 0; i < 4; ++i) patch.uv1[i] = {0.1, 0.1};
    ASSERT_NE(floor.texture1, nullptr);
    ASSERT_TRUE(floor.texture1->isCompressed());
    add_light({0, 600, 300, 0, 0}, true, {1, 1, 1, 0, 0});
    camera_.eye[0] = 0, camera_.eye[1] = 500, camera_.eye[2] = 600;
    camera_.target[0] = 0, camera_.target[1] = 0, camera_.target[2] = 0;
    camera_.up[0] = 0, camera_.up[1] = 1, camera_.up[2] = 0;
    camera_.fov = 60;

    const int width = 160, height = 120;
    const bool rendered = load(render(width, height, 1));
    const std::filesystem::path pov = folder_ / "out" / "layers.pov";
    const bool exported = export_photo_view(pov);
    manager.deleteAllTextures();
    g_texture_compression_supported = kept;
    ASSERT_TRUE(rendered);
    ASSERT_TRUE(exported);

    // The DDS picture went out as a PNG of its texels, top row first as pictures are.
    DecodedPicture first;
    ASSERT_TRUE(decode_picture_file((pov.parent_path() / "pov_texture_1.png").string(), first, 3));
    ASSERT_EQ(first.width, 8);
    const std::array<std::array<int, 3>, 4> corners = {{{0, 0, 255}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}}};
    for (int k = 0; k < 4; ++k) {
        const uint8_t* texel = first.pixels + ((k / 2) * 7 * 8 + (k % 2) * 7) * 3;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(texel[c], corners[size_t(k)][size_t(c)]) << "corner " << k;
    }
    EXPECT_TRUE(std::filesystem::exists(pov.parent_path() / "pov_texture2_1.bmp"));

    expect_povray_sees_the_photo(pov, width, height);
}

}  // namespace
