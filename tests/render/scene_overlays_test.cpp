// Scene overlays: the axis cross and floor grid, normals and boxes, labels, the marks of every
// selection kind, the wall and area drawing, the measurement marker, the waist rings, and the
// subtitle and frame-rate arithmetic of the 2D overlay.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "render/gl_text.h"
#include "render/motion_path_drawing.h"
#include "render/scene_overlays.h"
#include "render/object_drawing.h"
#include "render/picking.h"
#include "render/render_globals.h"
#include "scene/areas.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/triangle_selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "support/garment_frames.h"
#include "support/gl_fixture.h"
#include "support/scene_builders.h"
#include "tests/render/gl_feedback.h"

namespace {

using Kind = FeedbackPrimitive::Kind;

bool colour_is(const FeedbackVertex& v, float r, float g, float b) {
    return std::fabs(v.colour[0] - r) < 0.01f && std::fabs(v.colour[1] - g) < 0.01f && std::fabs(v.colour[2] - b) < 0.01f;
}

int count_coloured(const Feedback& fb, Kind kind, float r, float g, float b) {
    int n = 0;
    for (const auto& p : fb.primitives) n += p.kind == kind && colour_is(p.vertices[0], r, g, b);
    return n;
}

// A quad in the plane z 0, facing the viewer.
SceneObject* add_quad(const char* name, double x0, double y0, double x1, double y1) {
    return add_facing_rectangle(name, x0, y0, x1, y1, 0);
}

class OverlayTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        set_window_ortho(64, 64);
        g_drawing_enabled = true;
        marks_ = smallest_point_size() + 2;
        references_ = smallest_point_size() + 5;
    }
    void TearDown() override {
        // Mesa crashes destroying a context whose bitmap cache still holds glyphs: flush it.
        glFinish();
        clear_object_selection();
        clear_character_selection();
        clear_cloth_selection();
        free_object_table();
        free_all_characters();
        free_all_cloth_sets();
        g_walls.clear();
        g_roaming_areas.clear();
        g_jump_areas.clear();
        delete g_gl_text;
        g_gl_text = nullptr;
        g_drawing_enabled = true;
    }
    static float pointSize() {
        GLfloat s = 0;
        glGetFloatv(GL_POINT_SIZE, &s);
        return s;
    }
    float marks_ = 3, references_ = 6;
};

}  // namespace

TEST_F(OverlayTest, AxesAreColouredArrowsWithTheirLetters) {
    build_bitmap_font();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-150, 150, -150, 150, -200, 200);  // looking down OpenGL -z: X right, Y up
    const Feedback fb = capture_feedback(draw_axes);
    EXPECT_EQ(count_coloured(fb, Kind::Line, 1, 0, 0), 5);
    EXPECT_EQ(count_coloured(fb, Kind::Line, 0, 0.62f, 0.16f), 5);
    EXPECT_EQ(count_coloured(fb, Kind::Line, 0, 0, 1), 5);
    const auto letters = fb.of(Kind::Bitmap);
    ASSERT_EQ(letters.size(), 3u);
    EXPECT_NEAR(letters[0].vertices[0].x, (103.0 + 150) / 300 * 64, 1e-3);  // "X" at (103, 0, 0)
    EXPECT_TRUE(colour_is(letters[0].vertices[0], 1, 0, 0));
    EXPECT_NEAR(letters[1].vertices[0].y, (103.0 + 150) / 300 * 64, 1e-3);  // "Y" at (0, 103, 0)
    // The Z arrow points to OpenGL +z, towards this viewer: its letter is nearest.
    EXPECT_LT(letters[2].vertices[0].z, letters[0].vertices[0].z);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_axes();
    // The axes run along pixel boundaries: either neighbour may hold them.
    auto either = [&](int x0, int y0, int x1, int y1) {
        const auto a = gl_.pixel(x0, y0);
        return a[0] || a[1] || a[2] ? a : gl_.pixel(x1, y1);
    };
    const auto x_axis = either(48, 32, 48, 31), y_axis = either(32, 48, 31, 48);
    EXPECT_EQ(x_axis[0], 255);
    EXPECT_EQ(x_axis[1], 0);
    EXPECT_EQ(y_axis[0], 0);
    EXPECT_NEAR(y_axis[1], 158, 1);
}

TEST_F(OverlayTest, FloorGridSpacingAndExtentsHaveTheirMinimums) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-30000, 30000, -30000, 30000, -30000, 30000);
    glRotated(90, 1, 0, 0);  // look down on the floor
    struct Case {
        float spacing, width, depth;
        int lines_x, lines_z;
    };
    for (const Case& c : {Case{30, 40000, 32000, 666, 533}, Case{30, 1000, 1000, 43, 43}, Case{100, 3000, 2600, 30, 26},
                          Case{5000, 6000, 6000, 10, 10}}) {
        const Feedback fb = capture_feedback([&] { draw_floor_grid(c.spacing, c.width, c.depth); });
        EXPECT_EQ(fb.count(Kind::Line), c.lines_x + c.lines_z) << c.spacing << " " << c.width;
        EXPECT_EQ(count_coloured(fb, Kind::Line, 0.8f, 0.8f, 0.8f), c.lines_x + c.lines_z);
    }
    // With spacing 30 the lines lie 60 apart, the first at 60 x trunc(-0.5 x 666).
    const Feedback fb = capture_feedback([] { draw_floor_grid(30, 40000, 32000); });
    const auto lines = fb.of(Kind::Line);
    const double scale = 64.0 / 60000;
    EXPECT_NEAR(lines[0].vertices[0].x, (-333 * 60 + 30000) * scale, 1e-3);
    EXPECT_NEAR(lines[1].vertices[0].x - lines[0].vertices[0].x, 60 * scale, 1e-4);
}

TEST_F(OverlayTest, NormalsOfSolidObjectsOnlyAndBoxesOfTheExtremes) {
    SceneObject* o = add_quad("q", 10, 10, 30, 20);
    g_highlight_color[0] = 1, g_highlight_color[1] = g_highlight_color[2] = 0;
    Feedback fb = capture_feedback([&] { draw_object_normals(o); });
    ASSERT_EQ(fb.count(Kind::Line), 4);
    EXPECT_TRUE(colour_is(fb.primitives[0].vertices[0], 1, 0, 0));
    // Each normal is 30.5 long (scene -z, OpenGL +z: window depth 0.5 - 30.5 / 2000).
    EXPECT_NEAR(fb.primitives[0].vertices[1].z, 0.5 - 30.5 / 2000, 1e-5);
    o->solid = 0;
    EXPECT_TRUE(capture_feedback([&] { draw_object_normals(o); }).primitives.empty());
    EXPECT_TRUE(capture_feedback([] { draw_object_normals(nullptr); }).primitives.empty());

    glColor3d(0, 1, 1);
    fb = capture_feedback([&] { draw_object_box(o); });
    EXPECT_EQ(count_coloured(fb, Kind::Line, 0, 1, 1), 12);  // two loops and four joins
    float min_x = 64, max_x = 0;
    for (const auto& l : fb.primitives)
        for (const auto& v : l.vertices) min_x = std::min(min_x, v.x), max_x = std::max(max_x, v.x);
    EXPECT_FLOAT_EQ(min_x, 10);
    EXPECT_FLOAT_EQ(max_x, 30);
}

TEST_F(OverlayTest, LabelsOfLabelledVisibleObjectsWallsAndCharactersEndInWhite) {
    g_gl_text = new CGLText;
    SceneObject* a = add_quad("甲", 10, 10, 20, 20);
    SceneObject* b = add_quad("b", 30, 30, 40, 40);
    add_quad("hidden", 40, 40, 50, 50)->name_visible = 1;
    g_scene_objects[2].visible = 0;
    a->name_visible = 1;
    b->name_visible = 0;
    CWall wall;
    wall.appendPoint({0, 0});
    wall.appendPoint({10, 0});
    g_walls.addWall(wall);
    g_walls.walls[0].object.visible = 1;
    g_walls.walls[0].object.name_visible = 1;
    g_walls.walls[0].object.centre = {50, 10, 0, 0, 0};
    ASSERT_TRUE(allocate_character_table());
    g_character_count = 2;
    g_characters[0].visible = g_characters[0].name_visible = 1;
    g_characters[0].limb_count = 1;
    g_characters[0].centre = {5, 50, 0, 0, 0};
    std::snprintf(g_characters[0].name, sizeof g_characters[0].name, "人");
    g_characters[1].visible = g_characters[1].name_visible = 1;  // an empty slot: no label

    auto all_labels = [] {
        draw_wall_labels();
        draw_object_labels();
        draw_character_labels();
    };
    // Wall, object 甲, character. With blending each is drawn in both colours; opaque, the white
    // drawing alone, since it covers the first one's pixels exactly, and the labels of one pass
    // as one bitmap.
    glEnable(GL_BLEND);
    Feedback fb = capture_feedback(all_labels);
    glDisable(GL_BLEND);
    auto bitmaps = fb.of(Kind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 6u);
    EXPECT_FLOAT_EQ(bitmaps[0].vertices[0].x, 50);
    EXPECT_FLOAT_EQ(bitmaps[2].vertices[0].x, 15);
    EXPECT_FLOAT_EQ(bitmaps[4].vertices[0].y, 50);
    for (size_t k = 0; k < bitmaps.size(); ++k)
        EXPECT_TRUE(k % 2 ? colour_is(bitmaps[k].vertices[0], 1, 1, 1) : colour_is(bitmaps[k].vertices[0], 0.6f, 0.3f, 0.3f));
    EXPECT_EQ(g_current_object, &g_scene_objects[2]);  // the last object looked at
    fb = capture_feedback(all_labels);
    bitmaps = fb.of(Kind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 3u);
    EXPECT_FLOAT_EQ(bitmaps[1].vertices[0].x, 15.5f);
    for (const auto& b : bitmaps) EXPECT_TRUE(colour_is(b.vertices[0], 1, 1, 1));

    // One bitmap for all gives the pixels of one bitmap each, also for labels that overlap and
    // labels cut by the window's edges.
    add_quad("重叠", 12, 12, 22, 20)->name_visible = 1;
    add_quad("边", 56, 56, 66, 66)->name_visible = 1;
    add_quad("left", -6, 30, 2, 34)->name_visible = 1;
    auto pixels = [&] {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        all_labels();
        std::vector<std::array<uint8_t, 3>> out;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const auto p = gl_.pixel(x, y);
                out.push_back({p[0], p[1], p[2]});
            }
        return out;
    };
    const auto batched = pixels();
    glEnable(GL_BLEND);  // blending that replaces: one draw per label
    const auto one_by_one = pixels();
    glDisable(GL_BLEND);
    EXPECT_EQ(batched, one_by_one);
    EXPECT_GT(std::count(batched.begin(), batched.end(), std::array<uint8_t, 3>{255, 255, 255}), 40);

    // In pixels the second, white drawing covers the first.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    draw_object_labels();
    int white = 0, first = 0;
    for (int y = 13; y < 13 + 14; ++y)
        for (int x = 15; x < 15 + 14; ++x) {
            const auto p = gl_.pixel(x, y);
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
            first += p[0] == 153 && p[1] == 76;
        }
    EXPECT_GT(white, 10);
    EXPECT_EQ(first, 0);
}

TEST_F(OverlayTest, ObjectSelectionMarksVertexPairsElseEveryOtherVertexOfItsObjects) {
    SceneObject* o = add_quad("q", 10, 10, 30, 30);
    ASSERT_TRUE(append_selected_object(1));
    ASSERT_TRUE(append_selected_object_vertex({1, 2}));
    g_object_selection->reference_point = {20, 20, 0, 0, 0};
    Feedback fb = capture_feedback(draw_selected_objects);
    ASSERT_EQ(fb.count(Kind::Point), 2);  // the reference point and vertex 2 only
    EXPECT_TRUE(colour_is(fb.primitives[0].vertices[0], 0, 1, 0));
    EXPECT_FLOAT_EQ(fb.primitives[1].vertices[0].x, 30);
    EXPECT_FLOAT_EQ(pointSize(), marks_);

    // Without vertex pairs: vertices 0 and 2 of the four, lifted 0.1 along the normals.
    std::free(g_object_selection->object_vertices);
    g_object_selection->object_vertices = nullptr;
    g_object_selection->vertex_count = 0;
    fb = capture_feedback(draw_selected_objects);
    EXPECT_EQ(fb.count(Kind::Point), 3);
    EXPECT_EQ(g_current_object, o);
    // An active flag other than 1 marks the reference point only; 0 nothing at all.
    g_object_selection->active = 2;
    EXPECT_EQ(capture_feedback(draw_selected_objects).count(Kind::Point), 1);
    g_object_selection->active = 0;
    EXPECT_TRUE(capture_feedback(draw_selected_objects).primitives.empty());
    EXPECT_TRUE(capture_feedback(draw_object_selection_point).primitives.empty());
    g_object_selection->active = 1;
    fb = capture_feedback(draw_object_selection_point);
    EXPECT_EQ(fb.count(Kind::Point), 1);
    EXPECT_FLOAT_EQ(pointSize(), references_);
    // Numbers outside the table are stepped over.
    g_object_selection->objects[0] = 7;
    EXPECT_EQ(capture_feedback(draw_selected_objects).count(Kind::Point), 1);
}

TEST_F(OverlayTest, CharacterSelectionMarksLimbsAndTheirChildren) {
    ASSERT_TRUE(allocate_character_table());
    g_character_count = 1;
    Character& c = g_characters[0];
    c.visible = 1;
    ASSERT_TRUE(allocate_limb_block(&c));
    c.limb_count = 3;
    fill_facing_rectangle(&c.limbs[0], 10, 10, 20, 20, 0);
    fill_facing_rectangle(&c.limbs[1], 30, 10, 40, 20, 0);
    fill_facing_rectangle(&c.limbs[2], 30, 30, 40, 40, 0);
    c.limbs[0].children[0] = 2;
    c.limbs[1].children[0] = 3;
    c.limbs[2].children[0] = 1;  // a damaged link back to the root must not loop for ever

    set_character_selection(1, 1, {15, 15, 0, 0, 0});
    Feedback fb = capture_feedback(draw_selected_characters);
    EXPECT_EQ(count_coloured(fb, Kind::Point, 1, 0, 1), 4);  // limb 1 in magenta
    EXPECT_GE(count_coloured(fb, Kind::Point, 0, 1, 1), 8);  // limbs 2 and 3 below it in cyan

    // The whole character: every limb's vertices, then its bounds follow them.
    set_character_selection(1, 0, {});
    fb = capture_feedback(draw_selected_characters);
    EXPECT_EQ(count_coloured(fb, Kind::Point, 1, 0, 1), 12);
    EXPECT_DOUBLE_EQ(c.extremes[1].x, 40);
    // A whole character of one limb marks that limb's vertices.
    c.limb_count = 1;
    EXPECT_EQ(capture_feedback(draw_selected_characters).count(Kind::Point), 4);

    // All characters: each one's box in magenta as well.
    c.limb_count = 3;
    set_character_selection(0, 0, {});
    fb = capture_feedback(draw_selected_characters);
    EXPECT_EQ(count_coloured(fb, Kind::Line, 1, 0, 1), 12);
    EXPECT_EQ(fb.count(Kind::Point), 12);
    fb = capture_feedback(draw_limb_selection_point);
    EXPECT_EQ(count_coloured(fb, Kind::Point, 0, 1, 0), 1);
    // A limb number beyond the character draws nothing.
    set_character_selection(1, 9, {});
    EXPECT_EQ(capture_feedback(draw_selected_characters).count(Kind::Point), 0);
}

TEST_F(OverlayTest, TriangleToolsOutlineTheirPicksAndMarkTheirPoint) {
    add_quad("q", 10, 10, 30, 30);
    g_object_triangle_selection = new CObjectTriangleSelection;
    g_object_triangle_selection->kind = kObjectTriangleKind;
    g_object_triangle_selection->picks.append(new ObjectTrianglePick{1, 2, 0, 2, 3});
    g_object_triangle_selection->picks.append(new ObjectTrianglePick{1, 9, 0, 0, 0});  // no such face
    Feedback fb = capture_feedback(draw_selected_objects);
    EXPECT_EQ(count_coloured(fb, Kind::Line, g_highlight_color[0], g_highlight_color[1], g_highlight_color[2]), 3);
    EXPECT_EQ(fb.count(Kind::Point), 1);  // the marker point at the origin
    g_object_triangle_selection->kind = kCharacterTriangleKind;
    EXPECT_EQ(capture_feedback(draw_selected_objects).count(Kind::Line), 0);
    clear_object_selection();
    EXPECT_EQ(g_object_triangle_selection, nullptr);
}

TEST_F(OverlayTest, ClothSelectionMarksParticlesOrOnlyItsReferencePoint) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100000, 100000, -100000, 100000, -100000, 100000);  // wherever the panel hangs
    ClothPanel& p = build_flat_square_panel(40);
    ASSERT_GT(p.particle_count, 0);

    ASSERT_TRUE(append_selected_cloth_vertex({1, 1, 1, 1, 1}));
    Feedback fb = capture_feedback(draw_selected_cloth_vertices);
    EXPECT_EQ(fb.count(Kind::Point), 2);  // reference point and the particle
    ASSERT_TRUE(append_selected_panel({1, 1, 1}));
    fb = capture_feedback(draw_selected_cloth_vertices);
    EXPECT_EQ(fb.count(Kind::Point), 1 + p.particle_count);  // a panel list wins over particles
    // Mode flag 1: no particle marks, only the reference point of step 9.
    g_cloth_selection->active = 1;
    EXPECT_TRUE(capture_feedback(draw_selected_cloth_vertices).primitives.empty());
    fb = capture_feedback(draw_cloth_selection_point);
    EXPECT_EQ(count_coloured(fb, Kind::Point, 0, 1, 0), 1);
    // A record of none of the lists marks every garment of the current cloth set.
    clear_cloth_selection();
    ensure_cloth_selection();
    EXPECT_EQ(capture_feedback(draw_selected_cloth_vertices).count(Kind::Point), 1 + p.particle_count);
}

TEST_F(OverlayTest, WallSelectionAndAreas) {
    CWall wall;
    wall.appendPoint({10, 0});
    wall.appendPoint({50, 0});
    wall.setHeight(40);
    g_walls.addWall(wall);
    g_walls.rebuildAll();
    ASSERT_GT(g_walls.walls[0].object.vertex_count, 0);
    EXPECT_TRUE(capture_feedback([] { g_walls.drawSelectionCentre(); }).primitives.empty());
    g_walls.selectedWalls.push_back(0);
    g_walls.selectionCentre = {30, 20, 0, 0, 0};
    Feedback fb = capture_feedback([] { g_walls.drawSelection3D(); });
    EXPECT_GT(fb.count(Kind::Point), 0);
    EXPECT_FLOAT_EQ(pointSize(), references_);
    fb = capture_feedback([] { g_walls.drawSelectionCentre(); });
    ASSERT_EQ(fb.count(Kind::Point), 1);
    EXPECT_TRUE(colour_is(fb.primitives[0].vertices[0], 0, 1, 0));
    g_walls.selectedWalls = {5};  // a stale place draws nothing
    EXPECT_TRUE(capture_feedback([] { g_walls.drawSelection3D(); }).primitives.empty());

    AreaPolygon area{};
    area.vertices[0] = {10, -10};
    area.vertices[1] = {50, -10};
    area.vertices[2] = {30, -40};
    area.count = 3;
    g_roaming_areas.addArea(area);
    g_roaming_areas.addArea(area);
    g_jump_areas.addArea(area);
    glMatrixMode(GL_PROJECTION);
    glRotated(90, 1, 0, 0);  // look down: OpenGL z becomes window y
    fb = capture_feedback([] {
        g_roaming_areas.draw3D();
        g_jump_areas.draw3D();
    });
    EXPECT_EQ(count_coloured(fb, Kind::Line, 1, 0.7f, 0), 3);
    EXPECT_EQ(count_coloured(fb, Kind::Line, 0, 0, 0), 3);
    EXPECT_EQ(count_coloured(fb, Kind::Line, 0, 1, 0), 3);
    // At height 5: window depth 0.5 - 5 / 2000 after the turn.
    EXPECT_NEAR(fb.primitives[0].vertices[0].z, 0.5 - 5.0 / 2000, 1e-5);
}

TEST_F(OverlayTest, MeasurementMarkerByTheNumberOfPointsTaken) {
    const Point5 a{10, 10, 0, 0, 0}, b{50, 40, 0, 0, 0};
    struct Case {
        int kind, points, lines;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 2, 1}, Case{3, 0, 0}}) {
        const Feedback fb = capture_feedback([&] { draw_marker(a, b, c.kind); });
        EXPECT_EQ(fb.count(Kind::Point), c.points) << c.kind;
        EXPECT_EQ(fb.count(Kind::Line), c.lines) << c.kind;
        EXPECT_EQ(count_coloured(fb, Kind::Point, 0, 1, 0), c.points);
    }
}

TEST_F(OverlayTest, WaistRingIsAGreenLoopOfTwentyPointsTurnedByTheWaistAngles) {
    ASSERT_TRUE(allocate_character_table());
    g_character_count = 1;
    Character& c = g_characters[0];
    c.limb_count = 1;
    c.centre = {32, 20, 0, 0, 0};
    c.waist_axis_x = 20;  // second axis: along x
    c.waist_axis_z = 10;
    c.waist_height = 5;
    Feedback fb = capture_feedback(draw_character_orientation_circles);
    auto lines = fb.of(Kind::Line);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_TRUE(colour_is(lines[0].vertices[0], 0, 1, 0));
    EXPECT_NEAR(lines[0].vertices[0].x, 52, 1e-4);  // t = 0: centre + (W2, H, 0)
    EXPECT_NEAR(lines[0].vertices[0].y, 25, 1e-4);
    // Turned a quarter about z, the first point goes up: (-H, W2) from the centre.
    c.waist_angle_z = std::acos(0.0);
    lines = capture_feedback([&] { draw_orientation_circle(&c); }).of(Kind::Line);
    EXPECT_NEAR(lines[0].vertices[0].x, 27, 1e-3);
    EXPECT_NEAR(lines[0].vertices[0].y, 40, 1e-3);
}

TEST(SubtitleLines, BytesPerLineFollowTheViewWidth) {
    struct Case {
        int width, bytes;
    };
    for (const Case& c : {Case{300, 8}, Case{0, 8}, Case{340, 8}, Case{359, 10}, Case{400, 12}, Case{600, 22}, Case{800, 32}, Case{1280, 58}})
        EXPECT_EQ(subtitle_line_bytes(c.width), c.bytes) << c.width;
}

TEST(SubtitleLines, LinesKeepDoubleByteCharactersWhole) {
    const std::string wide = "\xd6\xd0";  // one GBK character
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string eight = "abcdefgh";
    const Case cases[] = {
        {"abcdefg", {"abcdefg"}},                    // 7 bytes, n = 8: one line
        {eight + eight, {eight, eight, ""}},         // exactly 2n: two full lines and an empty third
        {"", {""}},
        // Single-byte start, k = 7 odd, next byte wide: the line takes 9.
        {"abcdefg" + wide + "xyz", {"abcdefg" + wide, "xyz"}},
        // Wide start, k = 0 even, next byte single: the line takes 9.
        {wide + wide + wide + wide + "ab", {wide + wide + wide + wide + "a", "b"}},
        // Wide start, k = 1 odd, next byte wide (the split character's second byte): 9 again.
        {wide + "a" + wide + wide + wide + "z", {wide + "a" + wide + wide + wide, "z"}},
        // Wide start, k = 0, next byte wide: 8.
        {wide + wide + wide + wide + wide, {wide + wide + wide + wide, wide}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_subtitle_lines(c.text, 300), c.lines) << c.text;
    // Lines are placed from the top; the last one sits at y = 36.
    EXPECT_EQ(subtitle_line_y(2, 2), 36);
    EXPECT_EQ(subtitle_line_y(0, 2), 134);
    EXPECT_EQ(subtitle_line_y(1, 2), 85);
}

TEST(FrameRate, RateIsRecomputedOnceASecondFromTheFramesCounted) {
    FrameRateCounter counter;
    counter.restart(5000);
    int rate = 0;
    for (uint32_t t = 5020; t < 6000; t += 20) rate = counter.tick(t);
    EXPECT_EQ(rate, 0);  // no second has passed yet
    EXPECT_EQ(counter.tick(6000), 50);
    EXPECT_EQ(counter.frame_count, 0);
    EXPECT_EQ(counter.tick(6100), 50);  // kept until the next sample
    EXPECT_EQ(counter.tick(7250), 1);   // 2 frames in 1,250 ms
    // The millisecond clock wraps past 2^32 without a negative interval.
    counter.restart(0xFFFFFF00u);
    EXPECT_EQ(counter.tick(0x00000100u), 1);  // 512 ms: the last rate stays
    EXPECT_EQ(counter.tick(0x00000300u), 1);  // 2 frames in 1,024 ms
}

TEST_F(OverlayTest, FramePassFollowsTheDisplaySwitchesAndTheProbeFrame) {
    g_gl_text = new CGLText;
    build_bitmap_font();
    add_quad("q", 10, 10, 30, 30)->name_visible = 1;
    ASSERT_TRUE(append_selected_object(1));
    const int saved_axes = g_show_axes, saved_selected = g_show_selected;
    g_show_axes = 0;
    FrameOverlays f;
    f.show_lights = f.show_winds = 0;
    auto points = [&] { return capture_feedback([&] { draw_frame_overlays(f); }).count(Kind::Point); };
    auto bitmaps = [&] { return capture_feedback([&] { draw_frame_overlays(f); }).count(Kind::Bitmap); };

    g_show_selected = 1;
    EXPECT_EQ(points(), 1 + 2 + 1);  // reference point, vertices 0 and 2, the reference point again
    EXPECT_EQ(bitmaps(), 1);         // the label, in white alone: the pass draws without blending
    // Display > Selected off: no marks and no reference points, but the label.
    g_show_selected = 0;
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(bitmaps(), 1);
    // A probe frame leaves the marks out too.
    g_show_selected = 1;
    g_view_changed = 1;
    EXPECT_EQ(points(), 0);
    g_view_changed = 0;
    // The measurement marker only while measuring; the drag pivot only when given.
    g_show_selected = 0;
    g_measure_point_count = 1;
    g_measure_point_a = {20, 20, 0, 0, 0};
    g_pick_state = 1;
    EXPECT_EQ(points(), 1);
    g_pick_state = 0;
    const float pivot[3] = {20, 20, 0};
    f.drag_pivot = pivot;
    EXPECT_EQ(points(), 1);
    f.drag_pivot = nullptr;
    // Axes and grid with the coordinate system shown: three letters more (in a window that holds them).
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-150, 150, -150, 150, -1000, 1000);
    g_show_axes = 1;
    EXPECT_EQ(bitmaps(), 1 + 3);
    // Drawing off: nothing at all.
    g_drawing_enabled = false;
    EXPECT_TRUE(capture_feedback([&] { draw_frame_overlays(f); }).primitives.empty());
    g_drawing_enabled = true;

    // The pass hands the state back as it found it.
    glEnable(GL_LIGHTING);
    glPointSize(1);
    draw_frame_overlays(f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_FLOAT_EQ(size, 1);
    glDisable(GL_LIGHTING);
    g_show_axes = saved_axes;
    g_show_selected = saved_selected;
    g_measure_point_count = 0;
}

TEST_F(OverlayTest, SubtitleLinesAreOutlinedFromTheTopDown) {
    g_gl_text = new CGLText;
    // A 320-unit window over the 64 pixels: window units are 5 pixels.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 320, 0, 320, -1, 1);
    // 18 GBK bytes in a 300-pixel view (8 a line): three lines, five draws each.
    const Feedback fb = capture_feedback([] { draw_subtitle("现场还原车辆与行人", 300); });
    const auto bitmaps = fb.of(Kind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 15u);
    EXPECT_TRUE(colour_is(bitmaps[0].vertices[0], 0.38f, 0.38f, 0.5f));
    EXPECT_TRUE(colour_is(bitmaps[4].vertices[0], 1, 1, 1));
    EXPECT_NEAR(bitmaps[0].vertices[0].x, 78 / 5.0, 1e-4);
    EXPECT_NEAR(bitmaps[4].vertices[0].x, 80 / 5.0, 1e-4);
    EXPECT_NEAR(bitmaps[0].vertices[0].y, 134 / 5.0, 1e-4);  // the first line at the top
    EXPECT_NEAR(bitmaps[14].vertices[0].y, 36 / 5.0, 1e-4);  // the last at the bottom
    EXPECT_TRUE(capture_feedback([] { draw_subtitle("", 300); }).primitives.empty());
}
