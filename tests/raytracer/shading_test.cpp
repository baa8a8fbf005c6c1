// Pictures of small scenes with known answers: Lambert shading, shadows, textures, transparency
// and antialiasing.
#include <cmath>

#include "photo_scene.h"

namespace {

int byte_of(double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

void expect_near_pixel(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance = 1) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
}

struct LambertCase {
    const char* name;
    double degrees;      // angle between the floor's normal and the light
    bool directional;
    double lightAmbient; // added to every light's ambient; the floor's ambient is 1
};

class LambertTest : public PhotoTest, public ::testing::WithParamInterface<LambertCase> {};

TEST_P(LambertTest, FloorBrightnessIsDiffuseTimesCosine) {
    const LambertCase& c = GetParam();
    SceneObject& floor = add_quad(0, -1000, 1000, -1000, 1000);
    floor.diffuse = {0.8, 0.6, 0.4, 0, 0};
    floor.ambient = {1, 1, 1, 0, 0};
    const double a = c.degrees * M_PI / 180.0;
    // A point light far away along the same direction gives the same angle at the centre.
    const double far = c.directional ? 1.0 : 1e6;
    SceneLight& light = add_light({far * std::sin(a), far * std::cos(a), 0, 0, 0}, c.directional, {1, 1, 1, 0, 0});
    light.ambient = {c.lightAmbient, c.lightAmbient, c.lightAmbient, 0, 0};
    ASSERT_TRUE(load(render(32, 32, 0)));
    const double k = std::cos(a);
    expect_near_pixel(pixel(16, 16), {byte_of(0.8 * k + c.lightAmbient), byte_of(0.6 * k + c.lightAmbient),
                                      byte_of(0.4 * k + c.lightAmbient)});
}

INSTANTIATE_TEST_SUITE_P(Angles, LambertTest,
                         ::testing::Values(LambertCase{"overhead", 0, true, 0}, LambertCase{"sixty", 60, true, 0},
                                           LambertCase{"grazing", 80, true, 0},
                                           LambertCase{"point", 60, false, 0},
                                           LambertCase{"ambient", 60, true, 0.1},
                                           LambertCase{"behind", 100, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A square at height 100 over the centre, lit at 45 degrees from +x: its shadow falls on the
// floor 100 towards -x (picture column 10 of 32), the same place on the other side stays lit.
class ShadowTest : public PhotoTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShadowTest, BlockedPointIsDarkOnlyWhenTheLightCastsShadows) {
    const int castsShadows = GetParam();
    add_quad(0, -1000, 1000, -1000, 1000).diffuse = {1, 1, 1, 0, 0};
    add_quad(100, -20, 20, -20, 20).diffuse = {0, 0, 0, 0, 0};
    add_light({1, 1, 0, 0, 0}, true, {1, 1, 1, 0, 0}).casts_shadows = castsShadows;
    ASSERT_TRUE(load(render(32, 32, 0)));
    const int lit = byte_of(std::cos(M_PI / 4));
    expect_near_pixel(pixel(32 - 1 - 12, 16), {lit, lit, lit});  // x = +100: lit either way
    const int shadowed = castsShadows ? 0 : lit;
    expect_near_pixel(pixel(12, 16), {shadowed, shadowed, shadowed});
}

INSTANTIATE_TEST_SUITE_P(Switch, ShadowTest, ::testing::Values(0, 1));

TEST_F(PhotoTest, TextureLayersColourTheFloorAtTheirCoordinates) {
    SceneObject& floor = add_quad(0, -500, 500, -500, 500);
    floor.diffuse = {0.2, 0.2, 0.2, 0, 0};  // replaced by the first layer
    // Bottom row first: red, green; then blue, white.
    floor.texture1 = make_texture(2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
    floor.texture1_shown = 1;
    add_light({0, 1, 0, 0, 0}, true, {1, 1, 1, 0, 0});
    ASSERT_TRUE(load(render(32, 32, 0, "one.jpg")));
    // Picture up is +z (v = 1), picture right +x (u = 1).
    expect_near_pixel(pixel(8, 24), {255, 0, 0});
    expect_near_pixel(pixel(24, 24), {0, 255, 0});
    expect_near_pixel(pixel(8, 8), {0, 0, 255});
    expect_near_pixel(pixel(24, 8), {255, 255, 255});

    // The second layer multiplies the first; a hidden layer counts for nothing.
    floor.texture2 = make_texture(1, 1, {{128, 64, 255}});
    floor.texture2_shown = 1;
    ASSERT_TRUE(load(render(32, 32, 0, "two.jpg")));
    expect_near_pixel(pixel(24, 8), {128, 64, 255});
    expect_near_pixel(pixel(8, 24), {128, 0, 0});
    floor.texture2_shown = 0;
    ASSERT_TRUE(load(render(32, 32, 0, "three.jpg")));
    expect_near_pixel(pixel(24, 8), {255, 255, 255});
}

TEST_F(PhotoTest, TransparentSheetMixesWithWhatLiesBehind) {
    add_quad(0, -1000, 1000, -1000, 1000).emission = {1, 1, 1, 0, 0};
    SceneObject& sheet = add_quad(100, -1000, 1000, -1000, 1000);
    sheet.emission = {1, 0, 0, 0, 0};
    sheet.transparency = {0.5, 0, 0, 0, 0};
    ASSERT_TRUE(load(render(16, 16, 0)));
    expect_near_pixel(pixel(8, 8), {255, 128, 128});
}

TEST_F(PhotoTest, BestQualitySmoothsASlantedEdge) {
    // A glowing floor triangle whose right edge runs slanted through the picture on black.
    add_floor_triangle({-3000, 0, -3000, 0, 0}, {300, 0, -3000, 0, 0}, {-100, 0, 3000, 0, 0}).emission = {1, 1, 1, 0, 0};
    auto edge_shades = [&](int quality) {
        EXPECT_TRUE(load(render(48, 48, quality, "q" + std::to_string(quality) + ".jpg")));
        int between = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if (int g = pixel(x, y)[1]; g > 5 && g < 250) ++between;
        return between;
    };
    EXPECT_EQ(edge_shades(0), 0);
    EXPECT_GE(edge_shades(3), 24);  // about one blended pixel in each row the edge crosses
}

TEST_F(PhotoTest, EmptySceneIsTheBackground) {
    camera_.background[0] = 0.2f;
    camera_.background[1] = 0.4f;
    camera_.background[2] = 1.0f;
    ASSERT_TRUE(load(render(12, 10, 1)));
    EXPECT_EQ(picture_.width, 12);
    EXPECT_EQ(picture_.height, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) expect_near_pixel(pixel(x, y), {51, 102, 255}, 0);
}

}  // namespace
