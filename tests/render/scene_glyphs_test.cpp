// Light, wind and camera glyphs: sphere geometry with its rays, colours by state and selection,
// the cursors they leave, and the pixels of a lit wind glyph.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "fileio/view_state.h"
#include "render/gl_text.h"
#include "render/scene_glyphs.h"
#include "scene/lights_winds.h"
#include "scene/selection_transforms.h"
#include "scene/view_settings.h"
#include "support/gl_fixture.h"
#include "tests/render/gl_feedback.h"

namespace {

using Kind = FeedbackPrimitive::Kind;

// Mesa's feedback hands each filled quad back as two triangles.
constexpr int kTrianglesPerQuad = 2;

bool colour_is(const FeedbackPrimitive& p, float r, float g, float b) {
    const auto& c = p.vertices[0].colour;
    return std::fabs(c[0] - r) < 0.01f && std::fabs(c[1] - g) < 0.01f && std::fabs(c[2] - b) < 0.01f;
}

int count_coloured(const Feedback& fb, Kind kind, float r, float g, float b) {
    int n = 0;
    for (const auto& p : fb.primitives) n += p.kind == kind && colour_is(p, r, g, b);
    return n;
}

class GlyphTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Glyphs around (32, 32, 0) land inside the window; rays reach twice the radius.
        set_window_ortho(64, 64);
        saved_lights_ = g_light_table;
        saved_winds_ = g_wind_table;
        g_light_count = 0;
        g_wind_count = 0;
        g_all_lights_selected = g_all_winds_selected = 0;
        g_selected_light = g_selected_wind = -1;
        g_current_light = nullptr;
        g_current_wind = nullptr;
    }
    void TearDown() override {
        glFinish();  // Mesa cannot destroy a context with glyphs still in its bitmap cache
        g_light_table = saved_lights_;
        g_wind_table = saved_winds_;
        g_all_lights_selected = g_all_winds_selected = 0;
        g_selected_light = g_selected_wind = -1;
    }
    SceneLight& addLight(Point5 at, Point5 colour, int on) {
        SceneLight& l = g_lights[g_light_count++];
        l.position = at;
        l.diffuse = colour;
        l.on = on;
        return l;
    }
    WindSource& addWind(Point5 at, int on) {
        WindSource& w = g_winds[g_wind_count++];
        w.position = at;
        w.highlight = on;
        return w;
    }
    LightTable saved_lights_;
    WindTable saved_winds_;
};

}  // namespace

TEST_F(GlyphTest, SpheresHaveTheirQuadsAndARayAtEveryThirdStackAndSlice) {
    struct Case {
        int mode, slices, stacks, polygons, lines;
    };
    // 15 x 15: rays at stacks and slices 0, 3, 6, 9, 12: 25; 12 x 12: 16 rays; wire quads give 4 lines.
    for (const Case& c : {Case{1, 15, 15, 225, 25}, Case{0, 12, 12, 0, 16 + 4 * 144}, Case{1, 12, 12, 144, 16}}) {
        const Feedback plain = capture_feedback([&] { draw_sphere(c.mode, {32, 32, 0, 0, 0}, 4.0f, c.slices, c.stacks); });
        const Feedback lit = capture_feedback([&] { draw_lit_sphere(c.mode, {32, 32, 0, 0, 0}, 4.0f, c.slices, c.stacks); });
        for (const Feedback* fb : {&plain, &lit}) {
            EXPECT_EQ(fb->count(Kind::Polygon), kTrianglesPerQuad * c.polygons) << c.slices;
            EXPECT_EQ(fb->count(Kind::Line), c.lines) << c.slices;
        }
    }
}

TEST_F(GlyphTest, RaysPointAwayFromTheCentreToTwiceTheRadiusAndTheTopPoleIsUp) {
    const Feedback fb = capture_feedback([] { draw_sphere(1, {32, 20, 0, 0, 0}, 4.0f, 15, 15); });
    int top_pole_rays = 0;
    for (const auto& line : fb.of(Kind::Line)) {
        const auto& a = line.vertices[0];
        const auto& b = line.vertices[1];
        // Window depth 0.5 is z = 0; the ortho depth range is 2000 wide.
        const double ra = std::hypot(a.x - 32, a.y - 20, (a.z - 0.5) * 2000);
        const double rb = std::hypot(b.x - 32, b.y - 20, (b.z - 0.5) * 2000);
        EXPECT_NEAR(ra, 4.0, 1e-3);
        EXPECT_NEAR(rb, 8.0, 1e-3);
        top_pole_rays += std::fabs(a.y - 24) < 1e-3 && std::fabs(b.y - 28) < 1e-3;
    }
    EXPECT_EQ(top_pole_rays, 5);
}

TEST_F(GlyphTest, NoLightsAndNoWindsDrawNothingAndKeepTheCursors) {
    const Feedback fb = capture_feedback([] {
        draw_lights();
        draw_winds();
    });
    EXPECT_TRUE(fb.primitives.empty());
    EXPECT_EQ(g_current_light, nullptr);
    EXPECT_EQ(g_current_wind, nullptr);
}

TEST_F(GlyphTest, LightsTakeTheirColourOrBlackAndSelectedOnesARedWire) {
    addLight({20, 32, 0, 0, 0}, {1, 1, 0, 0, 0}, 1);
    addLight({44, 32, 0, 0, 0}, {0, 0, 1, 0, 0}, 0);
    g_selected_light = 2;
    const Feedback fb = capture_feedback(draw_lights);
    EXPECT_EQ(count_coloured(fb, Kind::Polygon, 1, 1, 0), kTrianglesPerQuad * 225);
    EXPECT_EQ(count_coloured(fb, Kind::Polygon, 0, 0, 0), kTrianglesPerQuad * 225);  // the light that is off
    EXPECT_EQ(count_coloured(fb, Kind::Line, 1, 0, 0), 16 + 4 * 144);  // only light 2's wire
    EXPECT_EQ(g_current_light, &g_lights[1]);

    g_selected_light = -1;
    g_all_lights_selected = 1;
    const Feedback all = capture_feedback(draw_lights);
    EXPECT_EQ(count_coloured(all, Kind::Line, 1, 0, 0), 2 * (16 + 4 * 144));
}

TEST_F(GlyphTest, WindsAreBlueWhenOnAndTheLastOneStaysCurrent) {
    addWind({16, 32, 0, 0, 0}, 1);
    addWind({32, 32, 0, 0, 0}, 0);
    addWind({48, 32, 0, 0, 0}, 1);
    g_selected_wind = 1;
    const Feedback fb = capture_feedback(draw_winds);
    EXPECT_EQ(count_coloured(fb, Kind::Polygon, 0, 0.6f, 1), kTrianglesPerQuad * 2 * 225);
    EXPECT_EQ(count_coloured(fb, Kind::Polygon, 0, 0, 0), kTrianglesPerQuad * 225);
    EXPECT_EQ(count_coloured(fb, Kind::Line, 1, 0, 0), 16 + 4 * 144);
    EXPECT_EQ(g_current_wind, &g_winds[2]);
}

TEST_F(GlyphTest, LitWindGlyphIsShadedByItsNormals) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat towards_viewer[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, towards_viewer);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    addWind({32, 32, 0, 0, 0}, 1);
    // A big glyph so that its middle and its rim are many pixels apart.
    glColor3d(0, 0.6, 1);
    draw_lit_sphere(1, g_winds[0].position, 20.0f, 15, 15);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    const auto middle = gl_.pixel(32, 32);
    const auto rim = gl_.pixel(32 + 18, 32);
    EXPECT_GT(middle[2], 200);
    EXPECT_LT(rim[2], middle[2] - 60);  // faces turned away from the light are darker
}

TEST_F(GlyphTest, CameraMarkerWritesCameraAndCirclesTheEye) {
    Camera camera{};
    camera.eye[0] = 30;
    camera.eye[1] = 30;
    camera.eye[2] = -10;  // OpenGL coordinates
    Camera* saved = g_perspective_camera;
    g_perspective_camera = &camera;
    build_bitmap_font();
    const Feedback fb = capture_feedback(draw_camera_marker);
    g_perspective_camera = saved;
    EXPECT_EQ(fb.count(Kind::Bitmap), 6);  // "Camera", one glyph each
    EXPECT_EQ(count_coloured(fb, Kind::Line, 1, 0, 0), 16 + 4 * 144);
    const auto bitmaps = fb.of(Kind::Bitmap);
    EXPECT_FLOAT_EQ(bitmaps[0].vertices[0].x, 30.0f);
    // The sphere surrounds the same OpenGL point as the text.
    double sx = 0, sy = 0;
    const auto lines = fb.of(Kind::Line);
    for (const auto& l : lines) sx += l.vertices[0].x, sy += l.vertices[0].y;
    EXPECT_NEAR(sx / lines.size(), 30.0, 0.5);
    EXPECT_NEAR(sy / lines.size(), 30.0, 1.0);
}
