// A user's wall edit and triangle paste in the real main window: Select Wall from the menu and a
// click pick the wall, Move Selected and a drag move its mesh and leave its outline, the outline
// snapped to the grid (as the floor plan's snap after a drag does) is what the wall is rebuilt
// from when the view gains the focus; Object Triangle picks faces of a box and Edit > Paste
// copies them into a new object; a view's reset gives the cloth library its environment defaults.
#include "app_fixture.h"
#include "frame_events.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/main_frame.h"
#include "widgets/menu_commands.h"
#include "garment/simulation_setup.h"
#include "render/render_globals.h"
#include "scene/grid_snap.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/triangle_selection.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "support/scene_builders.h"
#include "views/velmor_3d_view.h"

namespace {

CVelmor3DView* perspective_view() {
    g_main_frame->SetActiveObject(kLayoutPerspectiveView);
    pump_events(4);
    return dynamic_cast<CVelmor3DView*>(g_main_frame->GetActiveView());
}

}  // namespace

TEST(WallEditingInTheWindow, ClickSelectsTheWallADragMovesItsMeshAndTheSnappedOutlineRebuildsIt) {
    CVelmor3DView* view = perspective_view();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsShownOnScreen());
    const float saved_grid = g_grid_size;
    CWall wall;
    wall.appendPoint({-413, 7});
    wall.appendPoint({389, -8});
    wall.setHeight(300);
    g_walls.addWall(wall);
    g_walls.rebuildAll();
    view->LookAtPoint({0, 150, 0, 0, 0});

    // Select Wall from the menu, then a click where the view looks.
    send_command(kCmdSelectWall);
    EXPECT_EQ(g_mouse_mode, 10);
    const wxSize size = view->GetClientSize();
    const wxPoint middle(size.x / 2, size.y / 2);
    view_click(view, middle);
    ASSERT_EQ(g_walls.selectedWalls, (std::vector<int>{0}));
    const Point5 centre = g_walls.walls[0].object.centre;
    EXPECT_DOUBLE_EQ(g_walls.selectionCentre.x, centre.x);
    EXPECT_DOUBLE_EQ(g_walls.selectionCentre.z, centre.z);

    // Move Selected and a drag of 40 pixels to the right, without the drop onto the scene: the
    // mesh moves along the view's horizontal; the outline and the selection centre stay.
    send_command(kCmdMoveSelected);
    EXPECT_EQ(view->m_moveSelectedMode, 1);
    g_drop_onto_scene = 0;
    g_transform_speed = 0.5;
    const Point5 before = g_walls.walls[0].object.vertices[0];
    view_mouse(view, wxEVT_LEFT_DOWN, middle);
    for (int i = 1; i <= 8; ++i) view_mouse(view, wxEVT_MOTION, wxPoint(middle.x + 5 * i, middle.y));
    view_mouse(view, wxEVT_LEFT_UP, wxPoint(middle.x + 40, middle.y));
    double expected[3];
    const double v[3] = {40 * 0.5, 0, 0};
    view->CameraToWorld(v, expected);
    const Point5 after = g_walls.walls[0].object.vertices[0];
    EXPECT_NEAR(after.x - before.x, expected[0], 1e-6);
    EXPECT_NEAR(after.y - before.y, 0, 1e-6);
    EXPECT_NEAR(after.z - before.z, -expected[2], 1e-6);
    EXPECT_GT(std::hypot(after.x - before.x, after.z - before.z), 5.0);
    EXPECT_DOUBLE_EQ(g_walls.walls[0].outline[0].x, -413);
    EXPECT_DOUBLE_EQ(g_walls.selectionCentre.x, centre.x);
    EXPECT_EQ(g_walls.selectedWalls, (std::vector<int>{0}));

    // The selected wall's outline onto the grid of 30; the focus gain rebuilds the mesh from it.
    g_grid_size = 30;
    g_walls.snapSelectionToGrid();
    EXPECT_DOUBLE_EQ(g_walls.walls[0].outline[0].x, -420);
    EXPECT_DOUBLE_EQ(g_walls.walls[0].outline[0].y, 0);
    EXPECT_DOUBLE_EQ(g_walls.walls[0].outline[1].x, 390);
    EXPECT_DOUBLE_EQ(g_walls.walls[0].outline[1].y, 0);
    EXPECT_TRUE(g_walls.walls[0].rebuild);
    wxFocusEvent focus(wxEVT_SET_FOCUS, view->GetId());
    focus.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(focus);
    EXPECT_FALSE(g_walls.walls[0].rebuild);
    const SceneObject& mesh = g_walls.walls[0].object;
    ASSERT_GT(mesh.vertex_count, 0);
    double low_x = 1e9, high_x = -1e9;
    for (int i = 0; i < mesh.vertex_count; ++i) {
        low_x = std::min(low_x, mesh.vertices[i].x);
        high_x = std::max(high_x, mesh.vertices[i].x);
        EXPECT_DOUBLE_EQ(mesh.vertices[i].z, 0) << i;
    }
    EXPECT_DOUBLE_EQ(low_x, -420);
    EXPECT_DOUBLE_EQ(high_x, 390);

    send_command(kCmdDeselect);
    EXPECT_TRUE(g_walls.selectedWalls.empty());
    send_command(kCmdViewRotate);
    g_drop_onto_scene = 1;
    g_transform_speed = 0.1;
    g_grid_size = saved_grid;
    g_walls.clear();
}

TEST(WallEditingInTheWindow, PastePicksOfTheObjectTriangleModeIntoANewObject) {
    CVelmor3DView* view = perspective_view();
    ASSERT_NE(view, nullptr);
    SceneObject* box = add_box_object("box", {0, 0, 0, 0, 0}, {150, 150, 150, 0, 0}, {0.2, 0.8, 0.2, 0, 0});
    ASSERT_NE(box, nullptr);
    view->LookAtPoint({0, 0, 0, 0, 0});

    // Nothing picked yet: Paste has nothing to copy but is carried out by the document.
    EXPECT_TRUE(menu_item_enabled(kCmdEditPaste));
    send_command(kCmdSelectObjectTriangle);
    EXPECT_EQ(g_mouse_mode, 22);
    const wxSize size = view->GetClientSize();
    view_click(view, wxPoint(size.x / 2, size.y / 2));
    ASSERT_NE(g_object_triangle_selection, nullptr);
    ASSERT_GE(g_object_triangle_selection->picks.count, 1);
    const int picked = g_object_triangle_selection->picks.count;

    send_command(kCmdEditPaste);
    ASSERT_EQ(g_scene_object_count, 2);
    const SceneObject& copy = g_scene_objects[1];
    EXPECT_STREQ(copy.name, "new object 2");
    EXPECT_EQ(copy.face_count, picked);
    EXPECT_EQ(copy.parent, 1);
    EXPECT_DOUBLE_EQ(copy.diffuse.x, 1.0);
    EXPECT_TRUE(g_drawing_enabled);
    // Again: another copy from the same picks.
    send_command(kCmdEditPaste);
    ASSERT_EQ(g_scene_object_count, 3);
    EXPECT_STREQ(g_scene_objects[2].name, "new object 3");

    send_command(kCmdDeselect);
    EXPECT_EQ(g_object_triangle_selection, nullptr);
    send_command(kCmdViewRotate);
    free_object_table();
}

TEST(WallEditingInTheWindow, AViewResetGivesTheClothLibraryItsEnvironmentDefaults) {
    CVelmor3DView* view = perspective_view();
    ASSERT_NE(view, nullptr);
    g_air_viscosity = g_air_viscosity_scaled = g_gravity = 7;
    g_cloth_self_distance = g_cloth_self_friction = g_object_collision_distance = g_object_collision_friction = 7;
    g_object_collision_on = g_cloth_collision_on = 1;
    view->ResetViewState();
    EXPECT_DOUBLE_EQ(g_air_viscosity, 0.1);
    EXPECT_DOUBLE_EQ(g_air_viscosity_scaled, 0.05);
    EXPECT_DOUBLE_EQ(g_gravity, 10.0);
    EXPECT_DOUBLE_EQ(g_cloth_self_distance, 0.02);
    EXPECT_DOUBLE_EQ(g_object_collision_distance, 0.02);
    EXPECT_DOUBLE_EQ(g_cloth_self_friction, 0.00001);
    EXPECT_DOUBLE_EQ(g_object_collision_friction, 0.00001);
    EXPECT_EQ(g_object_collision_on, 0);
    EXPECT_EQ(g_cloth_collision_on, 0);
}
