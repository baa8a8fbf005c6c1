#include "scene/selection_move.h"

#include <gtest/gtest.h>

#include "scene/areas.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"

namespace {

// One selected object at the origin, light 1 selected (light 2 not), a selected roaming area
// with its first vertex at (10, 20): each scope of a move by (1, 2, 3).
class SelectionMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(allocate_object_table());
        SceneObject& o = g_scene_objects[g_scene_object_count++];
        o.scale = {1, 1, 1, 0, 0};
        quat_identity(o.orientation);
        ASSERT_TRUE(append_selected_object(1));
        g_object_selection->active = 1;
        g_light_count = 2;
        g_lights[0].position = g_lights[1].position = {};
        g_selected_light = 1;
        g_all_lights_selected = 0;
        AreaPolygon area{};
        area.vertices[0] = {10, 20};
        area.count = 3;
        g_roaming_areas.addArea(area);
        g_roaming_areas.selectAll();
    }
    void TearDown() override {
        clear_object_selection();
        free_object_table();
        g_roaming_areas.clear();
        g_light_count = 0;
        g_selected_light = -1;
    }
};

TEST_F(SelectionMoveTest, EachScopeMovesWhatItTakesAndLeavesTheRest) {
    struct Case {
        SelectionMoveScope scope;
        double objectX;  // the object and the selected light move with x of the move
        double areaX, areaY;
    } const cases[] = {
        {{}, 1.0, 11.0, 17.0},                 // areas by x and -z
        {{.dropped = false}, 0.0, 11.0, 17.0},  // the object waits for its drop
        {{.areas = false}, 1.0, 10.0, 20.0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        move_selection({1, 2, 3, 0, 0}, c.scope);
        EXPECT_DOUBLE_EQ(g_scene_objects[0].centre.x, c.objectX);
        EXPECT_DOUBLE_EQ(g_lights[0].position.z, 3.0);
        EXPECT_DOUBLE_EQ(g_lights[1].position.z, 0.0);  // not selected
        EXPECT_DOUBLE_EQ(g_roaming_areas.areas[0].vertices[0].x, c.areaX);
        EXPECT_DOUBLE_EQ(g_roaming_areas.areas[0].vertices[0].y, c.areaY);
    }
}

}  // namespace
