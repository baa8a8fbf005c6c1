// Drawing a frame and naming items for a pick walk the tables without moving the scene's
// current-item cursors: each cursor set before a 3D frame with its overlays, a 2D pattern frame
// and the name passes is where it was after them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "garment/panel_grids.h"
#include "render/object_drawing.h"
#include "render/pattern_drawing.h"
#include "render/pattern_picking.h"
#include "render/picking.h"
#include "records/camera.h"
#include "render/scene_overlays.h"
#include "scene/character.h"
#include "scene/cloth_store.h"
#include "scene/drawing_switch.h"
#include "scene/editor_state.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "support/garment_frames.h"
#include "support/gl_fixture.h"
#include "support/scene_builders.h"

namespace {

// A snapshot of the seven current-item pointers. The defaulted comparison looks at addresses only,
// so two snapshots are equal when every cursor points at the same item or both are null.
struct Cursors {
    SceneObject* object;
    Character* character;
    SceneLight* light;
    WindSource* wind;
    ClothSet* cloth_set;
    Garment* garment;
    ClothPanel* panel;
    bool operator==(const Cursors&) const = default;
};

Cursors current_cursors() {
    return {g_current_object,    g_current_character, g_current_light, g_current_wind,
            g_current_cloth_set, g_current_garment,   g_current_panel};
}

// GoogleTest finds this by argument-dependent lookup and prints both snapshots when the comparison
// fails, so a failure shows which cursor moved.
std::ostream& operator<<(std::ostream& out, const Cursors& c) {
    return out << "object " << c.object << " character " << c.character << " light " << c.light << " wind "
               << c.wind << " cloth set " << c.cloth_set << " garment " << c.garment << " panel " << c.panel;
}

class CursorKeepingTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glViewport(0, 0, 64, 64);
        g_drawing_enabled = true;
        // The whole tables are copied because buildScene writes counts and positions straight into
        // the globals, which outlive the fixture. TearDown puts them back for the next test in the
        // process.
        saved_lights_ = g_light_table;
        saved_winds_ = g_wind_table;
        saved_mode_ = g_mouse_mode;
        saved_wireframe_ = g_show_wireframe;
    }
    void TearDown() override {
        // Finishes outstanding drawing, bitmap glyphs included, before the context goes away.
        glFinish();
        // The selection is emptied while the objects it refers to still exist; the table is freed
        // after it.
        clear_object_selection();
        free_object_table();
        free_all_cloth_sets();
        g_drawing_enabled = true;  // freeing the cloth leaves drawing off
        g_light_table = saved_lights_;
        g_wind_table = saved_winds_;
        g_mouse_mode = saved_mode_;
        g_show_wireframe = saved_wireframe_;
        g_current_garment_number = 0;
    }

    // Two selected boxes, two lights, two winds and a cloth set of one garment with two panels.
    void buildScene() {
        // A failed ASSERT returns from this helper only, not from the test that called it, so the
        // caller has to check HasFatalFailure before using the scene.
        ASSERT_NE(add_box_object("a", {-20, 0, 0, 0, 0}, {5, 5, 5, 0, 0}, {1, 0, 0, 0, 0}), nullptr);
        ASSERT_NE(add_box_object("b", {20, 0, 0, 0, 0}, {5, 5, 5, 0, 0}, {0, 1, 0, 0, 0}), nullptr);
        // Objects are selected by number counted from 1, while g_scene_objects is indexed from 0.
        ASSERT_TRUE(append_selected_object(1));
        ASSERT_TRUE(append_selected_object(2));
        g_light_count = 2;
        g_wind_count = 2;
        for (int i = 0; i < 2; ++i) {
            g_lights[i].position = {10.0 * i, 30, 0, 0, 0};
            g_winds[i].position = {10.0 * i, -30, 0, 0, 0};
        }
        create_cloth_set();
        ASSERT_NE(g_cloth_sets, nullptr);
        Garment& g = g_cloth_sets[0].garments[0];
        g_cloth_sets[0].garment_count = 1;
        g.panel_count = 0;
        for (int p = 0; p < 2; ++p) {
            ClothPanel& panel = g.panels[g.panel_count++];
            // Panel 0 spans x 0 to 12 and panel 1 spans x 20 to 32, so a gap of 8 keeps them
            // apart.
            set_layout_rectangle(panel, 20.0 * p, 0, 20.0 * p + 12, 12);
            panel.shape = 'p';
            panel.rebuild = 1;
        }
        g_current_cloth_set = &g_cloth_sets[0];
        // Runs once, after both panels have their layout, shape and rebuild mark.
        rebuild_edited_garments();
        // Garment numbers count from 1: this is garments[0], the same one the 2D name walks ask
        // for with their argument 1.
        g_current_garment_number = 1;
    }

    Cursors saved_{};
    LightTable saved_lights_{};
    WindTable saved_winds_{};
    int32_t saved_mode_ = 0;
    int32_t saved_wireframe_ = 0;
};

TEST_F(CursorKeepingTest, FramesAndNamePassesLeaveEveryCursorWhereItWas) {
    buildScene();
    if (HasFatalFailure()) return;
    Camera camera{};
    camera.eye[2] = -300;
    camera.up[1] = 1;
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    Garment& garment = g_cloth_sets[0].garments[0];
    // Cursors on the first item of each table (or on none), where every walk moves them on.
    const std::vector<Cursors> starts = {
        {&g_scene_objects[0], nullptr, &g_lights[0], &g_winds[0], &g_cloth_sets[0], &garment, &garment.panels[0]},
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    struct Walk {
        const char* name;
        std::function<void()> run;
    };
    // The first two walks set g_show_wireframe themselves, since the setting carries over from one
    // walk to the next.
    const std::vector<Walk> walks = {
        {"3D frame, shaded", [&] { g_show_wireframe = 0; draw_view_scene(camera, grey, false); }},
        {"3D frame, wireframe", [&] { g_show_wireframe = 1; draw_view_scene(camera, grey, false); }},
        {"3D overlays", [] { draw_frame_overlays(FrameOverlays{}); }},
        {"2D plan of the scene", [] { draw_lit_pass(); }},
        {"2D pattern", [] { draw_pattern_2d(0, 0); }},
        {"cloth names", [] { glRenderMode(GL_SELECT); name_cloth_sets(); glRenderMode(GL_RENDER); }},
        {"2D panel names",
         [] { glRenderMode(GL_SELECT); glInitNames(); name_garment_panels_2d(1); glRenderMode(GL_RENDER); }},
        {"2D selection names",
         [] {
             // Nothing in the loop sets this back, so the second round of walks starts with the
             // mode still at 50; TearDown restores it.
             g_mouse_mode = 50;
             glRenderMode(GL_SELECT);
             // Has to follow the switch to GL_SELECT, because OpenGL ignores name stack calls in
             // render mode.
             glInitNames();
             name_panels_for_selection_2d(1);
             glRenderMode(GL_RENDER);
         }},
    };
    // OpenGL keeps the pointer it is given, so the buffer is static and stays valid after the test
    // body returns.
    static GLuint buffer[4096];
    for (const Cursors& start : starts)
        for (const Walk& w : walks) {
            // Must be called before a walk enters GL_SELECT: entering without a buffer, or setting
            // one while in that mode, is an OpenGL error.
            glSelectBuffer(4096, buffer);
            // All seven cursors are set again before each of the 16 runs (2 starts by 8 walks), so
            // a cursor moved by one walk cannot fail the next.
            g_current_object = start.object;
            g_current_character = start.character;
            g_current_light = start.light;
            g_current_wind = start.wind;
            g_current_cloth_set = start.cloth_set;
            g_current_garment = start.garment;
            g_current_panel = start.panel;
            w.run();
            EXPECT_EQ(current_cursors(), start) << w.name;
        }
}

}  // namespace
