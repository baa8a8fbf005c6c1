// Picking in the off-screen context: a known scene seen by a known camera, a click or band at a
// known pixel, and the selection records or tools that result for objects, vertices, triangles,
// characters, limb triangles, cloth particles, panels, garments and walls; the measuring pick;
// zero-size bands, clicks on nothing, empty scenes, select-buffer overflow and hit records that
// lie about their size.
#include "render/picking.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "render/object_drawing.h"
#include "render/render_globals.h"
#include "render/view_camera.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/triangle_selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "support/garment_frames.h"
#include "support/gl_fixture.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"

namespace {

// A rectangle in the plane of scene depth z, facing the camera, named by its number.
SceneObject* add_rectangle(double x0, double y0, double x1, double y1, double z) {
    const std::string name = "r" + std::to_string(g_scene_object_count + 1);
    return add_facing_rectangle(name.c_str(), x0, y0, x1, y1, z);
}

class PickingTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Looking from scene z -1000 (OpenGL +1000) at the origin, y up: scene x to the right.
        std::memset(&camera_, 0, sizeof camera_);
        set(camera_.eye, 0, 0, 1000);
        set(camera_.up, 0, 1, 0);
        g_active_camera = &camera_;
        g_view_angle = 60.0f;
        g_draw_back_faces = 1;
        g_ctrl_down = 0;
        g_last_key = -1;
        g_pick_state = 0;
        g_measure_point_count = 0;
    }
    void TearDown() override {
        g_mouse_mode = 0;
        g_ctrl_down = 0;
        g_pick_state = 0;
        g_draw_back_faces = 1;
        clear_object_selection();
        clear_character_selection();
        clear_cloth_selection();
        free_object_table();
        free_all_characters();
        free_all_cloth_sets();
        g_walls.clear();
        g_active_camera = nullptr;
        g_drawing_enabled = true;
    }
    static void set(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z; }

    // Window pixel (y from the top) of a scene point.
    void window_of(Point5 p, int& x, int& y) {
        set_view_projection(camera_, gl_.width(), gl_.height());
        GLdouble proj[16], model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        GLint viewport[4];
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble wx, wy, wz;
        gluProject(p.x, p.y, -p.z, model, proj, viewport, &wx, &wy, &wz);
        x = static_cast<int>(wx);
        y = gl_.height() - static_cast<int>(wy);
    }
    int click(Point5 p) {
        int x, y;
        window_of(p, x, y);
        return run_pick_pass(camera_, x, y, x, y);
    }
    int band(int x0, int y0, int x1, int y1) { return run_pick_pass(camera_, x0, y0, x1, y1); }

    static std::vector<int> selected_objects() {
        if (!g_object_selection) return {};
        return {g_object_selection->objects, g_object_selection->objects + g_object_selection->object_count};
    }

    Camera camera_{};
    ScopedScriptedUi ui_;
};

TEST_F(PickingTest, ObjectClickSelectsEveryVisibleObjectUnderItAndCtrlTogglesThem) {
    add_rectangle(-100, -100, 100, 100, 0);
    add_rectangle(-50, -50, 150, 150, -200);  // nearer, overlapping in the middle
    add_rectangle(300, 300, 400, 400, 0);     // elsewhere
    g_mouse_mode = 23;

    EXPECT_EQ(click({0, 0, 0, 0, 0}), 2);
    EXPECT_EQ(selected_objects(), (std::vector<int>{1, 2}));
    EXPECT_EQ(g_object_selection->active, 1);
    // The reference point is the selection's centre.
    EXPECT_NE(g_object_selection->reference_point.x, 0.0);

    g_ctrl_down = 1;
    click({0, 0, 0, 0, 0});
    ASSERT_NE(g_object_selection, nullptr);
    EXPECT_EQ(g_object_selection->object_count, 0);
    EXPECT_EQ(g_object_selection->objects, nullptr);

    // Ctrl adds the third to what is there.
    click({350, 350, 0, 0, 0});
    EXPECT_EQ(selected_objects(), (std::vector<int>{3}));
}

TEST_F(PickingTest, ObjectsHiddenOrNotSolidCannotBePicked) {
    add_rectangle(-100, -100, 100, 100, 0)->visible = 0;
    add_rectangle(-100, -100, 100, 100, -100)->solid = 0;
    add_rectangle(-100, -100, 100, 100, -200);
    g_mouse_mode = 23;
    click({0, 0, 0, 0, 0});
    EXPECT_EQ(selected_objects(), (std::vector<int>{3}));
}

TEST_F(PickingTest, ClickOnNothingEmptySceneAndZeroBandKeepTheSelection) {
    g_mouse_mode = 23;
    // Empty scene: no table at all.
    EXPECT_EQ(band(32, 32, 32, 32), 0);
    EXPECT_EQ(g_object_selection, nullptr);

    add_rectangle(-100, -100, 100, 100, 0);
    // A zero-size band is the 2-pixel square round the point: it still picks.
    EXPECT_EQ(band(32, 32, 32, 32), 1);
    EXPECT_EQ(selected_objects(), (std::vector<int>{1}));
    // A click outside every object has no hits and leaves the selection alone.
    EXPECT_EQ(band(2, 2, 2, 2), 0);
    EXPECT_EQ(selected_objects(), (std::vector<int>{1}));
    // A band round the whole view takes it again, the same way every frame.
    EXPECT_EQ(band(0, 0, 63, 63), 1);
    EXPECT_EQ(selected_objects(), (std::vector<int>{1}));
}

TEST_F(PickingTest, AnObjectMovedByVertexEditsIsPickedWhereItIsNow) {
    // Vertex edits leave the stored bounds behind; the name pass must not trust them.
    SceneObject* o = add_rectangle(-100, -100, 100, 100, 0);
    for (int i = 0; i < 4; ++i) o->vertices[i].x += 350;
    g_mouse_mode = 23;
    EXPECT_EQ(click({350, 0, 0, 0, 0}), 1);
    EXPECT_EQ(selected_objects(), (std::vector<int>{1}));
    clear_object_selection();
    EXPECT_EQ(click({0, 0, 0, 0, 0}), 0);
}

TEST_F(PickingTest, VertexModePicksTheVertexUnderTheClickOnlyWhenItFacesTheEye) {
    SceneObject* o = add_rectangle(-200, -200, 200, 200, -10);  // towards the eye: position . eye > 0
    g_mouse_mode = 21;
    click(o->vertices[2]);
    ASSERT_NE(g_object_selection, nullptr);
    ASSERT_EQ(g_object_selection->vertex_count, 1);
    EXPECT_EQ(g_object_selection->object_vertices[0].object, 1);
    EXPECT_EQ(g_object_selection->object_vertices[0].vertex, 2);

    // With back faces off, a vertex whose position points away from the eye is not named.
    clear_object_selection();
    for (int i = 0; i < 4; ++i) o->vertices[i].z = 10;
    g_draw_back_faces = 0;
    EXPECT_EQ(click(o->vertices[2]), 0);
    EXPECT_EQ(g_object_selection, nullptr);
    g_draw_back_faces = 1;
    EXPECT_EQ(click(o->vertices[2]), 1);
}

TEST_F(PickingTest, TriangleModeKeepsOnlyTheNearestTriangleUnderTheClick) {
    add_rectangle(-100, -100, 100, 100, 0);
    add_rectangle(-100, -100, 100, 100, -300);  // nearer the eye
    g_mouse_mode = 22;
    // Inside face 1 (corners 0, 1, 2): below the diagonal, right of the middle.
    EXPECT_EQ(click({50, -50, 0, 0, 0}), 2);
    ASSERT_NE(g_object_triangle_selection, nullptr);
    EXPECT_EQ(g_object_triangle_selection->kind, kObjectTriangleKind);
    ASSERT_EQ(g_object_triangle_selection->picks.count, 1);
    const ObjectTrianglePick& pick = *g_object_triangle_selection->picks[0];
    EXPECT_EQ(pick.object, 2);
    EXPECT_EQ(pick.triangle, 1);
    EXPECT_EQ(pick.c0, 0);
    EXPECT_EQ(pick.c1, 1);
    EXPECT_EQ(pick.c2, 2);
}

TEST_F(PickingTest, MeasuringTakesTwoVerticesAndTheirDistance) {
    SceneObject* o = add_rectangle(-200, -200, 200, 100, -10);
    g_mouse_mode = 21;
    g_pick_state = 1;
    click(o->vertices[0]);
    EXPECT_EQ(g_measure_point_count, 1);
    EXPECT_EQ(g_object_selection, nullptr);
    click(o->vertices[2]);
    EXPECT_EQ(g_measure_point_count, 2);
    EXPECT_DOUBLE_EQ(g_measure_point_b.x, 200);
    EXPECT_DOUBLE_EQ(g_measured_distance, 500);
    EXPECT_DOUBLE_EQ(g_measured_axis_distances[0], 400);
    EXPECT_DOUBLE_EQ(g_measured_axis_distances[1], 300);

    // Measuring in another mode records nothing.
    g_measure_point_count = 0;
    g_mouse_mode = 23;
    click(o->vertices[0]);
    EXPECT_EQ(g_measure_point_count, 0);
}

class CharacterPickingTest : public PickingTest {
protected:
    void SetUp() override {
        PickingTest::SetUp();
        ASSERT_TRUE(allocate_character_table());
        g_character_count = 1;
        Character& c = g_characters[0];
        c.visible = 1;
        ASSERT_TRUE(allocate_limb_block(&c));
        c.limb_count = 2;
        fill_facing_rectangle(&c.limbs[0], -100, -100, 100, 100, 0);
        fill_facing_rectangle(&c.limbs[1], -40, -40, 40, 40, -200);  // nearer the eye
    }
};

TEST_F(CharacterPickingTest, CharacterModeTakesTheLimbNearestTheEye) {
    g_mouse_mode = 100;
    EXPECT_EQ(click({0, 0, 0, 0, 0}), 4);
    ASSERT_NE(g_character_selection, nullptr);
    EXPECT_EQ(g_character_selection->character, 1);
    EXPECT_EQ(g_character_selection->limb, 2);
    EXPECT_DOUBLE_EQ(g_character_selection->pivot.z, -200);

    // Only the far limb under the click.
    click({80, 80, 0, 0, 0});
    EXPECT_EQ(g_character_selection->limb, 1);
    // A hidden character cannot be picked, and a pick with no hits leaves the record.
    g_characters[0].visible = 0;
    EXPECT_EQ(click({80, 80, 0, 0, 0}), 0);
    EXPECT_EQ(g_character_selection->limb, 1);
}

TEST_F(CharacterPickingTest, LimbTriangleModeFillsTheToolWithSixNames) {
    g_mouse_mode = 101;
    click({80, -80, 0, 0, 0});  // the far limb's face 1 only
    ASSERT_NE(g_character_triangle_selection, nullptr);
    EXPECT_EQ(g_character_selection, nullptr);
    ASSERT_EQ(g_character_triangle_selection->picks.count, 1);
    const CharacterTrianglePick& pick = *g_character_triangle_selection->picks[0];
    EXPECT_EQ(pick.character, 1);
    EXPECT_EQ(pick.limb, 1);
    EXPECT_EQ(pick.triangle, 1);
    EXPECT_EQ(pick.c1, 1);
}

// One garment of one flat 100 x 100 panel in the floor plane (scene y 0), seen from above.
class ClothPickingTest : public PickingTest {
protected:
    void SetUp() override {
        PickingTest::SetUp();
        ASSERT_GT(build_flat_square_panel(100).rows, 0);
        set(camera_.eye, 50, 150, -50);
        set(camera_.target, 50, 0, -50);
        set(camera_.up, 0, 0, -1);
    }
    ClothPanel& panel() { return g_cloth_sets[0].garments[0].panels[0]; }
};

TEST_F(ClothPickingTest, ParticlePanelAndGarmentModes) {
    ClothPanel& p = panel();
    // An inner particle.
    int row = -1, col = -1;
    for (int r = 0; r < p.rows && row < 0; ++r)
        for (int c = 0; c < p.columns; ++c)
            if (p.node_states[r][c] >= 0 && std::abs(p.positions[r][c].x - 52) < 3 &&
                std::abs(p.positions[r][c].z - 52) < 3) {
                row = r, col = c;
                break;
            }
    ASSERT_GE(row, 0);
    g_mouse_mode = 11;
    EXPECT_GT(click(p.positions[row][col]), 0);
    ASSERT_NE(g_cloth_selection, nullptr);
    EXPECT_EQ(g_cloth_selection->active, 0);
    ASSERT_GE(g_cloth_selection->vertex_count, 1);
    const ClothVertexRef v = g_cloth_selection->cloth_vertices[0];
    EXPECT_EQ((std::vector<int>{v.cloth_set, v.garment, v.panel}), (std::vector<int>{1, 1, 1}));
    EXPECT_NEAR(v.row - 1, row, 1);
    EXPECT_NEAR(v.column - 1, col, 1);
    // The reference point is the first picked particle.
    EXPECT_DOUBLE_EQ(g_cloth_selection->reference_point.x, p.positions[v.row - 1][v.column - 1].x);

    g_mouse_mode = 12;
    click({50, 0, 50, 0, 0});
    ASSERT_NE(g_cloth_selection, nullptr);
    ASSERT_EQ(g_cloth_selection->panel_count, 1);
    EXPECT_EQ(g_cloth_selection->panels[0].panel, 1);

    g_mouse_mode = 13;
    click({50, 0, 50, 0, 0});
    ASSERT_EQ(g_cloth_selection->garment_count, 1);
    EXPECT_EQ(g_cloth_selection->garments[0].garment, 1);

    // No hits: the cloth selection is cleared and stays empty.
    g_mouse_mode = 12;
    EXPECT_EQ(click({20, 0, -200, 0, 0}), 0);
    EXPECT_EQ(g_cloth_selection, nullptr);

    // A panel that is not solid cannot be picked.
    p.simulate = 0;
    EXPECT_EQ(click({50, 0, 50, 0, 0}), 0);
}

TEST_F(PickingTest, WallClicksToggleTheWall) {
    CWall wall;
    wall.appendPoint({-100, 0});
    wall.appendPoint({100, 0});
    wall.height = 200;
    g_walls.addWall(wall);
    CWall other;
    other.appendPoint({300, 0});
    other.appendPoint({400, 0});
    g_walls.addWall(other);
    g_walls.rebuildAll();
    g_mouse_mode = 10;

    EXPECT_GT(click({0, 100, 0, 0, 0}), 0);
    EXPECT_EQ(g_walls.selectedWalls, (std::vector<int>{0}));
    click({0, 100, 0, 0, 0});
    EXPECT_TRUE(g_walls.selectedWalls.empty());
}

TEST_F(PickingTest, MoreHitsThanTheBufferHoldsChangesNoSelection) {
    // 20,000 vertices in view: each hit takes 5 entries, far beyond 80,096.
    EXPECT_TRUE(allocate_object_table());
    SceneObject* o = &g_scene_objects[g_scene_object_count++];
    o->visible = o->solid = 1;
    o->vertex_count = 20000;
    o->vertices = new Point5[20000];
    for (int i = 0; i < 20000; ++i) o->vertices[i] = {(i % 200) * 2.0 - 200, (i / 200) * 2.0 - 100, -10, 0, 0};
    add_rectangle(-100, -100, 100, 100, 0);
    g_mouse_mode = 23;
    band(32, 32, 32, 32);
    const std::vector<int> before = selected_objects();
    ASSERT_FALSE(before.empty());

    g_mouse_mode = 21;
    EXPECT_LT(band(0, 0, 63, 63), 0);
    EXPECT_EQ(selected_objects(), before);
    EXPECT_EQ(g_object_selection->vertex_count, 0);
}

// Triangle records are found on the CPU; GL's selection mode over the same name passes is the
// reference. A scattered mesh whose faces cross the band's edges and the near plane, a hidden and
// a non-solid copy, collapsed faces, and bands from a click to the whole view, in object triangle,
// character and limb triangle modes; small buffers overflow the same way.
class TriangleHitsTest : public PickingTest {
protected:
    // Faces of random corners in a box round the origin reaching behind the eye (scene z < -1000).
    static void fill_scattered_mesh(SceneObject* o, uint32_t seed, int faces) {
        auto next = [&]() {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<double>(seed >> 8) / 16777216.0;
        };
        o->vertex_count = faces;
        o->face_count = faces;
        o->vertices = new Point5[faces]{};
        o->faces = new ObjectFace[faces]{};
        for (int i = 0; i < faces; ++i)
            o->vertices[i] = {next() * 1400 - 700, next() * 1400 - 700, next() * 2400 - 1300, 0, 0};
        for (int f = 0; f < faces; ++f) {
            const int a = static_cast<int>(next() * faces) % faces;
            // Every seventh face collapsed to a line.
            const int b = f % 7 == 0 ? a : static_cast<int>(next() * faces) % faces;
            o->faces[f] = {a, b, (a + 1 + f) % faces, {}};
        }
        o->visible = o->solid = 1;
    }
    // The pick volume of a band, as the pick pass sets it up.
    void set_pick_volume(int x0, int y0, int x1, int y1) {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPickMatrix((x0 + x1) / 2.0, viewport[3] - (y0 + y1) / 2.0, std::abs(x1 - x0) + 2.0,
                      std::abs(y1 - y0) + 2.0, viewport);
        gluPerspective(g_view_angle, 1.0, kViewNearPlane, kViewFarPlane);
        gluLookAt(camera_.eye[0], camera_.eye[1], camera_.eye[2], camera_.target[0], camera_.target[1],
                  camera_.target[2], camera_.up[0], camera_.up[1], camera_.up[2]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
    }
    // GL's records and the CPU's for one band and buffer size: the same count, names and order
    // (the depths are never read).
    void expect_same_records(int x0, int y0, int x1, int y1, int size, void (*name_pass)(),
                             int (*find)(uint32_t*, int)) {
        SCOPED_TRACE("band " + std::to_string(x0) + "," + std::to_string(y0) + " - " + std::to_string(x1) + "," +
                     std::to_string(y1) + ", buffer " + std::to_string(size));
        set_pick_volume(x0, y0, x1, y1);
        std::vector<GLuint> gl(size, 0xdeadbeef), cpu(size, 0xdeadbeef);
        glSelectBuffer(size, gl.data());
        glRenderMode(GL_SELECT);
        name_pass();
        const int gl_hits = glRenderMode(GL_RENDER);
        const int cpu_hits = find(cpu.data(), size);
        EXPECT_EQ(cpu_hits, gl_hits);
        // Compared record by record up to what GL wrote.
        size_t pos = 0;
        const int records = gl_hits < 0 ? size : gl_hits;
        for (int r = 0; r < records && pos + 3 <= gl.size() && gl[pos] != 0xdeadbeef; ++r) {
            ASSERT_EQ(cpu[pos], gl[pos]) << "record " << r;
            const size_t end = std::min(gl.size(), pos + 3 + gl[pos]);
            for (size_t k = pos + 3; k < end; ++k) {
                ASSERT_EQ(cpu[k], gl[k]) << "record " << r << " name " << k - pos - 3;
            }
            pos = end;
        }
        if (gl_hits > 0) {
            EXPECT_GT(pos, 0u);
        }
    }
    void expect_same_records_for_bands(void (*name_pass)(), int (*find)(uint32_t*, int)) {
        const int bands[][4] = {{32, 32, 32, 32}, {10, 50, 20, 5}, {0, 0, 63, 63}, {40, 0, 63, 30}, {-20, -20, 90, 90}};
        for (const auto& b : bands) expect_same_records(b[0], b[1], b[2], b[3], kSelectBufferSize, name_pass, find);
        for (int size : {1, 40, 333}) expect_same_records(0, 0, 63, 63, size, name_pass, find);
    }
};

TEST_F(TriangleHitsTest, ObjectTriangleRecordsAreThoseOfGLSelection) {
    ASSERT_TRUE(allocate_object_table());
    for (uint32_t seed : {1u, 2u, 3u, 4u}) fill_scattered_mesh(&g_scene_objects[g_scene_object_count++], seed, 400);
    g_scene_objects[1].visible = 0;
    g_scene_objects[2].solid = 0;
    add_rectangle(300, 300, 400, 400, 0);    // wholly inside the view
    add_rectangle(5000, 5000, 5100, 5100, 0);  // wholly outside it
    g_mouse_mode = 22;
    expect_same_records_for_bands(name_scene_objects, find_object_triangle_hits);
}

TEST_F(TriangleHitsTest, LimbFaceRecordsAreThoseOfGLSelection) {
    ASSERT_TRUE(allocate_character_table());
    g_character_count = 2;
    for (int i = 0; i < 2; ++i) {
        Character& c = g_characters[i];
        c.visible = 1;
        ASSERT_TRUE(allocate_limb_block(&c));
        c.limb_count = 3;
        for (int l = 0; l < 3; ++l) fill_scattered_mesh(&c.limbs[l], 10u * i + l + 7, 150);
    }
    g_characters[0].limbs[1].visible = 0;
    for (int mode : {100, 101}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        g_mouse_mode = mode;
        expect_same_records_for_bands(name_characters, find_limb_face_hits);
    }
}

TEST(HitRecords, AWalkNeverReadsPastTheBuffer) {
    g_mouse_mode = 23;
    g_ctrl_down = 0;
    ScopedScriptedUi ui;
    ASSERT_TRUE(allocate_object_table());
    g_scene_object_count = 3;
    for (int i = 0; i < 3; ++i) g_scene_objects[i].visible = 1;
    // Two good records, then one claiming a million names, in a buffer of 9 entries; the hit
    // count says 50.
    const uint32_t buffer[9] = {1, 0, 0, 2, 1, 0, 0, 3, 1000000};
    pick_objects(50, buffer, 9);
    ASSERT_NE(g_object_selection, nullptr);
    EXPECT_EQ(g_object_selection->object_count, 2);
    // Object numbers outside the table are stepped over.
    const uint32_t wild[8] = {1, 0, 0, 99, 1, 0, 0, 1};
    pick_objects(2, wild, 8);
    ASSERT_EQ(g_object_selection->object_count, 1);
    EXPECT_EQ(g_object_selection->objects[0], 1);
    // Cloth: an overflow only clears.
    g_mouse_mode = 12;
    ASSERT_TRUE(append_selected_panel({1, 1, 1}));
    pick_cloth_items(-1, buffer, 9);
    EXPECT_EQ(g_cloth_selection, nullptr);
    clear_object_selection();
    free_object_table();
    g_mouse_mode = 0;
}

}  // namespace
