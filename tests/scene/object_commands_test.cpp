/*
 * Checks the editing commands that act on the current selection: recentring, moving to the origin,
 * storing and restoring initial shapes, and setting the solid or simulate flag. A typical test
 * fills the global tables, makes a selection, runs a command and reads the records back.
 * Selections count objects, characters and limbs from 1 while the arrays count from 0; a character
 * number of 0 selects all characters and a limb number of 0 the whole character. The fixture
 * allocates the object and character tables before a test and clears selections and tables after
 * it.
 */
#include "scene/object_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/cloth_store.h"
#include "render/render_globals.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"

namespace {

constexpr double kEps = 1e-9;

// The do-while makes the three checks one statement, so the macro also works under an unbraced if.
// The argument p is expanded three times and must have no side effects; u and v are not compared.
#define EXPECT_POINT(p, ex, ey, ez)      \
    do {                                 \
        EXPECT_NEAR((p).x, (ex), kEps);  \
        EXPECT_NEAR((p).y, (ey), kEps);  \
        EXPECT_NEAR((p).z, (ez), kEps);  \
    } while (0)

// Overwrites the array pointers without freeing them, so the record must not own a mesh yet. The
// stored shape starts as zeros, which lets a test tell a real store from leftover data.
void give_mesh(SceneObject& o, Point5 centre, std::vector<Point5> vertices) {
    o.centre = centre;
    o.scale = {1, 1, 1, 0, 0};
    quat_identity(o.orientation);
    o.vertex_count = static_cast<int32_t>(vertices.size());
    o.vertices = new Point5[vertices.size()];
    o.initial_vertices = new Point5[vertices.size()]();
    for (size_t i = 0; i < vertices.size(); ++i) o.vertices[i] = vertices[i];
}

class ObjectCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes the framework skip the test body, so no test runs on a table
        // that could not be allocated.
        ASSERT_TRUE(allocate_object_table());
        ASSERT_TRUE(allocate_character_table());
    }
    void TearDown() override {
        // The selections and tables are globals that outlive the fixture; anything left here would
        // be seen by the next test.
        clear_object_selection();
        clear_character_selection();
        clear_cloth_selection();
        free_object_table();
        free_all_characters();
        g_drawing_enabled = true;
    }
    // The new object's number for selections is the count after this call: the first object added
    // is number 1 at index 0.
    SceneObject& add_object(Point5 centre, std::vector<Point5> vertices) {
        SceneObject& o = g_scene_objects[g_scene_object_count++];
        give_mesh(o, centre, std::move(vertices));
        return o;
    }
    // A character of one limb spanning x in [x - 1, x + 1], its centre elsewhere.
    Character& add_one_limb_character(double x) {
        Character& c = g_characters[g_character_count++];
        // EXPECT and not ASSERT, because ASSERT returns without a value and this helper returns a
        // reference.
        EXPECT_TRUE(allocate_limb_block(&c));
        c.limb_count = 1;
        c.centre = {99, 99, 99, 0, 0};
        // The box runs from (x - 1, 0, 0) to (x + 1, 2, 0), so recentring must give (x, 1, 0). The
        // false centre of 99 shows whether a command really computed it.
        give_mesh(c.limbs[0], {99, 99, 99, 0, 0}, {{x - 1, 0, 0, 0, 0}, {x + 1, 2, 0, 0, 0}});
        return c;
    }
    // Root limb 1 (centre (5, 0, 0), offset (-10, 0, 0)) with child limb 2 jointed at (5, 1, 0).
    Character& add_two_limb_character() {
        Character& c = g_characters[g_character_count++];
        EXPECT_TRUE(allocate_limb_block(&c));
        c.limb_count = 2;
        c.centre = {5, 0, 0, 0, 0};
        give_mesh(c.limbs[0], {5, 0, 0, 0, 0}, {{4, 0, 0, 0, 0}, {6, 0, 0, 0, 0}});
        c.limbs[0].position = {-10, 0, 0, 0, 0};
        // Child slots hold limb numbers counted from 1, so 2 means limbs[1]; its parent field
        // holds 1 in the same way.
        c.limbs[0].children[0] = 2;
        c.limbs[0].child_attach[0] = {5, 1, 0, 0, 0};
        give_mesh(c.limbs[1], {5, 1, 0, 0, 0}, {{5, 1, 0, 0, 0}, {5, 3, 0, 0, 0}});
        c.limbs[1].parent = 1;
        return c;
    }
};

// The first centre is deliberately wrong. The vertices span x 0 to 4 and y 0 to 2, so the midpoint
// is (2, 1, 0); moving to the origin then subtracts it, taking vertex (4, 2, 0) to (2, 1, 0).
TEST_F(ObjectCommandsTest, RecentringAndMovingToTheOriginWorkOnTheObjectListAndRefreshTheReferencePoint) {
    add_object({9, 9, 9, 0, 0}, {{0, 0, 0, 0, 0}, {4, 2, 0, 0, 0}});
    add_object({0, 0, 0, 0, 0}, {{-2, 0, 0, 0, 0}});
    append_selected_object(1);
    recentre_selected_objects();
    EXPECT_POINT(g_scene_objects[0].centre, 2, 1, 0);
    EXPECT_POINT(g_object_selection->reference_point, 2, 1, 0);

    move_selected_objects_to_origin();
    EXPECT_POINT(g_scene_objects[0].centre, 0, 0, 0);
    EXPECT_POINT(g_scene_objects[0].vertices[1], 2, 1, 0);
    EXPECT_POINT(g_object_selection->reference_point, 0, 0, 0);

    // A vertex selection moves nothing; only its reference point is recomputed.
    clear_object_selection();
    // The object is counted from 1 but the vertex from 0: this picks the only vertex of the second
    // object, at (-2, 0, 0).
    append_selected_object_vertex({2, 0});
    move_selected_objects_to_origin();
    recentre_selected_objects();
    EXPECT_POINT(g_scene_objects[1].vertices[0], -2, 0, 0);
    EXPECT_POINT(g_scene_objects[1].centre, 0, 0, 0);
    EXPECT_POINT(g_object_selection->reference_point, -2, 0, 0);
}

// Storing subtracts the centre: (3, 1, 0) - (2, 1, 0) = (1, 0, 0) and (2, 3, 0) - (2, 1, 0) = (0,
// 2, 0). Restoring leaves the object at the origin, not at the place where it was stored.
TEST_F(ObjectCommandsTest, StoredShapesComeBackRelativeToTheCentreWithFrameAndPoseReset) {
    SceneObject& o = add_object({2, 1, 0, 0, 0}, {{3, 1, 0, 0, 0}, {2, 3, 0, 0, 0}});
    append_selected_object(1);
    store_selected_objects_initial_shape();
    EXPECT_POINT(o.initial_vertices[0], 1, 0, 0);
    translate_object(&o, {5, 0, 0, 0, 0});
    o.scale.x = 3;
    // A half turn about z, components in the order x, y, z, w; the restore must bring w back to 1.
    o.orientation = {0, 0, 1, 0};
    restore_selected_objects_initial_shape();
    EXPECT_POINT(o.vertices[0], 1, 0, 0);
    EXPECT_POINT(o.vertices[1], 0, 2, 0);
    EXPECT_POINT(o.centre, 0, 0, 0);
    EXPECT_POINT(o.extremes[kMaxX], 1, 0, 0);  // bounds follow
    EXPECT_EQ(o.scale.x, 1.0);
    EXPECT_EQ(o.orientation.w, 1.0);
}

// The three centres become x = 0, 2 and 10, whose mean is 4. Averaging pairwise as they come would
// give (0 + 2) / 2 = 1 and then (1 + 10) / 2 = 5.5.
TEST_F(ObjectCommandsTest, RecentringCharactersSetsThePivotToTheMeanOfTheirCentres) {
    add_one_limb_character(0);
    add_one_limb_character(2);
    add_one_limb_character(10);
    set_character_selection(0, 0, {});
    recentre_selected_characters();
    EXPECT_POINT(g_characters[0].centre, 0, 1, 0);
    EXPECT_POINT(g_characters[2].centre, 10, 1, 0);
    EXPECT_POINT(g_character_selection->pivot, 4, 1, 0);  // the mean, not the running midpoint

    set_character_selection(2, 0, {});
    recentre_selected_characters();
    EXPECT_POINT(g_character_selection->pivot, 2, 1, 0);
}

TEST_F(ObjectCommandsTest, RecentringOnASelectedLimbMakesItsCentreTheCharactersAndThePivot) {
    Character& c = add_two_limb_character();
    // Clears the correct joint position, so the expected centre can only come from the limb's
    // vertices: y runs from 1 to 3 at x = 5, giving (5, 2, 0).
    c.limbs[1].centre = {0, 0, 0, 0, 0};
    set_character_selection(1, 2, {});
    recentre_selected_characters();
    EXPECT_POINT(c.limbs[1].centre, 5, 2, 0);
    EXPECT_POINT(c.centre, 5, 2, 0);
    EXPECT_POINT(g_character_selection->pivot, 5, 2, 0);
}

// Each character moves by its own centre, not by a shared offset: (-1, 0, 0) - (1, 2, 3) = (-2,
// -2, -3) for the first and (6, 2, 0) - (5, 0, 0) = (1, 2, 0) for the second.
TEST_F(ObjectCommandsTest, MovingCharactersToTheOriginMovesTheirCentresAndThePivotThere) {
    add_one_limb_character(0).centre = {1, 2, 3, 0, 0};
    add_one_limb_character(5).centre = {5, 0, 0, 0, 0};
    set_character_selection(0, 0, {7, 7, 7, 0, 0});
    move_selected_characters_to_origin();
    EXPECT_POINT(g_characters[0].centre, 0, 0, 0);
    EXPECT_POINT(g_characters[0].limbs[0].vertices[0], -2, -2, -3);
    EXPECT_POINT(g_characters[1].centre, 0, 0, 0);
    EXPECT_POINT(g_characters[1].limbs[0].vertices[1], 1, 2, 0);
    EXPECT_POINT(g_character_selection->pivot, 0, 0, 0);

    g_characters[1].centre = {3, 0, 0, 0, 0};
    // A limb is selected, yet the shift is the character's centre: vertex (1, 2, 0) less (3, 0, 0)
    // is (-2, 2, 0).
    set_character_selection(2, 1, {7, 7, 7, 0, 0});
    move_selected_characters_to_origin();
    EXPECT_POINT(g_characters[1].centre, 0, 0, 0);
    EXPECT_POINT(g_characters[1].limbs[0].vertices[1], -2, 2, 0);
    EXPECT_POINT(g_character_selection->pivot, 0, 0, 0);
}

TEST_F(ObjectCommandsTest, RestoringACharactersShapeRePosesItFromTheRootLimb) {
    Character& c = add_two_limb_character();
    set_character_selection(1, 0, {});
    store_selected_character_initial_shape();
    EXPECT_POINT(c.limbs[1].initial_vertices[1], 0, 2, 0);
    EXPECT_POINT(c.limbs[0].initial_child_attach[0], 0, 1, 0);

    // Turn the lower limb away, then put the stored shape back.
    set_character_selection(1, 2, {});
    // A quarter turn about z around the joint (5, 1, 0): the vertex lies at (0, 2, 0) from it and
    // ends at (2, 0, 0) from it, hence (7, 1, 0).
    rotate_selected_limb({0, 0, std::sqrt(0.5), std::sqrt(0.5)});
    EXPECT_POINT(c.limbs[1].vertices[1], 7, 1, 0);
    restore_selected_character_initial_shape();

    // The root hangs at minus its offset, (10, 0, 0); the lower limb at the root's attach point.
    EXPECT_POINT(c.limbs[0].centre, 10, 0, 0);
    EXPECT_POINT(c.limbs[0].vertices[0], 9, 0, 0);
    EXPECT_POINT(c.limbs[0].child_attach[0], 10, 1, 0);
    EXPECT_POINT(c.limbs[1].centre, 10, 1, 0);
    // Stored offsets add up along the chain: root (10, 0, 0) plus attach point (0, 1, 0) plus
    // vertex (0, 2, 0). The root is posed too although only limb 2 is selected.
    EXPECT_POINT(c.limbs[1].vertices[1], 10, 3, 0);
    EXPECT_EQ(c.limbs[1].orientation.w, 1.0);
}

TEST_F(ObjectCommandsTest, TheAllCharactersSelectionStoresRestoresAndActivatesEveryCharacter) {
    Character& a = add_one_limb_character(0);
    Character& b = add_two_limb_character();
    set_character_selection(0, 0, {});
    store_selected_character_initial_shape();
    // Vertex (-1, 0, 0) less the false limb centre (99, 99, 99); the limb's own centre is the one
    // subtracted.
    EXPECT_POINT(a.limbs[0].initial_vertices[0], -100, -99, -99);
    EXPECT_POINT(b.limbs[1].initial_vertices[1], 0, 2, 0);

    restore_selected_character_initial_shape();
    EXPECT_POINT(a.limbs[0].vertices[0], -100, -99, -99);  // offset 0: at the origin
    EXPECT_POINT(b.limbs[1].vertices[1], 10, 3, 0);

    set_selection_active(0);
    EXPECT_EQ(a.limbs[0].solid, 0);
    EXPECT_EQ(b.limbs[0].solid, 0);
    EXPECT_EQ(b.limbs[1].solid, 0);
}

// One call serves the object and the character selection together. For limbs the flag goes to the
// picked limb and down to its children, never up to the parent.
TEST_F(ObjectCommandsTest, ActivationSetsObjectsAndTheSelectedLimbTree) {
    add_object({}, {{0, 0, 0, 0, 0}});
    add_object({}, {{0, 0, 0, 0, 0}});
    Character& c = add_two_limb_character();
    append_selected_object(2);
    set_character_selection(1, 2, {});
    set_selection_active(0);
    EXPECT_EQ(g_scene_objects[0].solid, 1);
    EXPECT_EQ(g_scene_objects[1].solid, 0);
    EXPECT_EQ(c.limbs[0].solid, 1);
    EXPECT_EQ(c.limbs[1].solid, 0);

    set_character_selection(1, 1, {});
    set_selection_active(0);
    EXPECT_EQ(c.limbs[0].solid, 0);

    // With limb number 0 the whole character is switched back on, and object 2, still selected,
    // follows.
    set_character_selection(1, 0, {});
    set_selection_active(1);
    EXPECT_EQ(c.limbs[0].solid, 1);
    EXPECT_EQ(c.limbs[1].solid, 1);
    EXPECT_EQ(g_scene_objects[1].solid, 1);
}

TEST_F(ObjectCommandsTest, ActivationOfClothGoesToEveryPanelOfPickedGarmentsElsePickedPanels) {
    ClothSet set{};
    std::vector<Garment> garments(kMaxGarments);
    std::vector<ClothPanel> panels[2] = {std::vector<ClothPanel>(3), std::vector<ClothPanel>(2)};
    for (int g = 0; g < 2; ++g) {
        garments[g].panels = panels[g].data();
        garments[g].panel_count = static_cast<int32_t>(panels[g].size());
        for (ClothPanel& p : panels[g]) p.simulate = 1;
    }
    set.garments = garments.data();
    set.garment_count = 2;
    // The global set now points at this test's local variables, so the pointers must be reset
    // before the test returns.
    g_cloth_sets = &set;
    g_cloth_set_count = 1;

    // The numbers are set and garment, then set, garment and panel, counted from 1. The picked
    // panel belongs to garment 2 and keeps its flag because a garment is picked as well.
    append_selected_garment({1, 1});
    append_selected_panel({1, 2, 1});  // garments take precedence
    set_selection_active(0);
    for (const ClothPanel& p : panels[0]) EXPECT_EQ(p.simulate, 0);
    EXPECT_EQ(panels[1][0].simulate, 1);

    clear_cloth_selection();
    append_selected_panel({1, 2, 2});
    set_selection_active(0);
    EXPECT_EQ(panels[1][0].simulate, 1);
    EXPECT_EQ(panels[1][1].simulate, 0);

    clear_cloth_selection();
    append_selected_cloth_vertex({1, 2, 1, 1, 1});  // particles are not affected
    set_selection_active(0);
    EXPECT_EQ(panels[1][0].simulate, 1);

    clear_cloth_selection();
    g_cloth_sets = nullptr;
    g_cloth_set_count = 0;
    // The current pointers may still refer to the local garments and panels, which are destroyed
    // when this scope ends.
    g_current_cloth_set = nullptr;
    g_current_garment = nullptr;
    g_current_panel = nullptr;
}

// The empty cases: with nothing selected the object keeps its centre and solid flag, and selecting
// all of zero characters leaves the pivot as given.
TEST_F(ObjectCommandsTest, WithoutSelectionsOrCharactersNothingChanges) {
    SceneObject& o = add_object({3, 0, 0, 0, 0}, {{4, 0, 0, 0, 0}});
    move_selected_objects_to_origin();
    recentre_selected_objects();
    set_selection_active(0);
    EXPECT_POINT(o.centre, 3, 0, 0);
    EXPECT_EQ(o.solid, 1);

    set_character_selection(0, 0, {1, 1, 1, 0, 0});  // the table holds no character
    recentre_selected_characters();
    move_selected_characters_to_origin();
    store_selected_character_initial_shape();
    restore_selected_character_initial_shape();
    EXPECT_POINT(g_character_selection->pivot, 1, 1, 1);
}

}  // namespace
