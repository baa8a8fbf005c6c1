/*
 * Checks the edits made to materials, textures, names and sizes of objects, cloth panels, limbs
 * and walls, and how numbers or a selection become the list of things an edit reaches. A test
 * builds its scene in the global tables, calls the edit functions and reads the records back, so
 * the shared fixture empties those tables before and after. Several tests run a table of cases in
 * order over one scene, and state such as the selection has to be reset between cases. Calls that
 * ask the user something take their answers from a scripted queue, which must be filled before the
 * call.
 */
#include "scene/material_edits.h"
#include "garment/fabric_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "fileio/scene_files.h"
#include "scene/cloth_store.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "scene/character.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/texture_apply.h"
#include "scene/wall.h"
#include "support/garment_frames.h"
#include "support/scene_builders.h"
#include "support/scripted_ui.h"
#include "support/test_files.h"

namespace {

// Each test starts and ends with an empty scene, a texture manager and scripted answers.
class MaterialTest : public ::testing::Test {
protected:
    // The scene is emptied first so that leftovers of an earlier suite cannot enter the object
    // numbers. The manager must exist before a test loads the picture, since the textures come
    // from it.
    void SetUp() override {
        free_scene_contents();
        g_texture_manager = new CTextureManager;
        dir = fresh_test_folder("material_edits");
        picture = (dir / "cloth.bmp").string();
        write_bmp(picture, 0x80);
    }
    // Objects and panels point to textures obtained from the manager, so the scene is freed while
    // the manager still exists. Drawing is switched on again in case a failed test left it off.
    void TearDown() override {
        free_scene_contents();
        free_object_table();  // the next suites may expect a table allocated afresh
        delete g_texture_manager;
        g_texture_manager = nullptr;
        g_drawing_enabled = true;
    }
    // Objects 1..n, boxes of half size 10 side by side.
    static void add_boxes(int n) {
        for (int k = 0; k < n; ++k) {
            const std::string name = "box" + std::to_string(k + 1);
            // Box k + 1 is centred at x = 30k, which leaves a gap of 10 between neighbours. A
            // failed ASSERT ends only this helper, and the calling test goes on.
            ASSERT_NE(add_box_object(name.c_str(), {k * 30.0, 0, 0, 0, 0}, {10, 10, 10, 0, 0}, {0.5, 0.5, 0.5, 0, 0}),
                      nullptr);
        }
    }
    // Object n emptied as a delete leaves its slot: no faces.
    static void delete_object(int n) { g_scene_objects[n - 1].face_count = 0; }
    static void select_objects(const std::vector<int>& numbers, int active = 1) {
        for (int n : numbers) ASSERT_TRUE(append_selected_object(n));
        // The flag lives in the selection record, which exists only once something is selected, so
        // numbers must hold at least one entry.
        g_object_selection->active = active;
    }
    static std::vector<SceneObject*> objects(const std::vector<int>& numbers) {
        std::vector<SceneObject*> out;
        // Object numbers count from 1 and slots from 0, so {2, 5} gives the addresses of slots 1
        // and 4. Results are compared by address, so an equal copy of an object would not pass.
        for (int n : numbers) out.push_back(&g_scene_objects[n - 1]);
        return out;
    }

    ScopedScriptedUi scripted;
    std::filesystem::path dir;
    std::string picture;
};

// Specular, transparency and fuzziness are percentages stored as fractions, while shininess is
// stored as it stands. The last two cases show the ranges: specular 0 to 40, transparency and
// fuzziness 0 to 100, shininess 50 to 100. So a specular of 99 is held to 40 and stored as 0.4,
// and a shininess of 10 becomes 50.
TEST_F(MaterialTest, SlidersWriteTheirFieldsAndReadBack) {
    struct Case {
        MaterialSliders in;
        double specular, transparency, fuzziness, shininess;
        MaterialSliders back;
    } cases[] = {
        {{20, 0, 0, 50}, 0.2, 0.0, 0.0, 50, {20, 0, 0, 50}},
        {{40, 100, 100, 100}, 0.4, 1.0, 1.0, 100, {40, 100, 100, 100}},
        {{7, 33, 61, 77}, 0.07, 0.33, 0.61, 77, {7, 33, 61, 77}},
        // Out of range: held to the slider ranges.
        {{-5, 140, -1, 10}, 0.0, 1.0, 0.0, 50, {0, 100, 0, 50}},
        {{99, -3, 250, 500}, 0.4, 0.0, 1.0, 100, {40, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.specular);
        SceneObject o{};
        o.specular.u = 9;  // the whole colour goes into emission, fourth and fifth values included
        write_sliders(o, c.in);
        EXPECT_DOUBLE_EQ(o.specular.x, c.specular);
        EXPECT_DOUBLE_EQ(o.specular.y, c.specular);
        EXPECT_DOUBLE_EQ(o.specular.z, c.specular);
        EXPECT_DOUBLE_EQ(o.emission.x, c.specular);
        EXPECT_DOUBLE_EQ(o.emission.z, c.specular);
        EXPECT_DOUBLE_EQ(o.emission.u, 9);
        EXPECT_DOUBLE_EQ(o.transparency.x, c.transparency);
        EXPECT_DOUBLE_EQ(o.transparency.z, c.transparency);
        EXPECT_DOUBLE_EQ(o.fuzziness, c.fuzziness);
        EXPECT_DOUBLE_EQ(o.shininess, c.shininess);
        // Fractions such as 0.07, 0.33 and 0.61 have no exact binary form, yet must come back as
        // the whole numbers 7, 33 and 61, or a slider would creep each time it is shown.
        const MaterialSliders b = sliders_of(o);
        EXPECT_EQ(b.specular, c.back.specular);
        EXPECT_EQ(b.transparency, c.back.transparency);
        EXPECT_EQ(b.fuzziness, c.back.fuzziness);
        EXPECT_EQ(b.shininess, c.back.shininess);

        // The panel overloads have to scale and clamp just as the object ones do; the same
        // expected values serve for both.
        ClothPanel panel{};
        write_sliders(panel, c.in);
        EXPECT_DOUBLE_EQ(panel.emission.y, c.specular);
        EXPECT_DOUBLE_EQ(panel.transparency.y, c.transparency);
        EXPECT_DOUBLE_EQ(panel.shininess, c.shininess);
        EXPECT_EQ(sliders_of(panel).fuzziness, c.back.fuzziness);
    }
}

TEST_F(MaterialTest, ColourBytesAndBack) {
    struct Case {
        ColourBytes in;
        ColourBytes back;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 128, 1}, {255, 128, 1}},  // a chosen colour shows again as chosen
        {{300, -4, 255}, {255, 0, 255}},
    };
    // A byte is held to 0..255 and divided by 255: 300 gives 1.0, -4 gives 0.0 and 128 gives about
    // 0.50196, which must turn back into 128 and not 127. The 7 in the fourth value shows that
    // writing a colour leaves it alone.
    for (const Case& c : cases) {
        Point5 colour{0, 0, 0, 7, 7};
        write_colour(colour, c.in);
        EXPECT_NEAR(colour.x, std::clamp(c.in.red, 0, 255) / 255.0, 1e-6);
        EXPECT_NEAR(colour.z, std::clamp(c.in.blue, 0, 255) / 255.0, 1e-6);
        EXPECT_DOUBLE_EQ(colour.u, 7);
        const ColourBytes b = colour_bytes(colour);
        EXPECT_EQ(b.red, c.back.red);
        EXPECT_EQ(b.green, c.back.green);
        EXPECT_EQ(b.blue, c.back.blue);
    }
}

TEST_F(MaterialTest, EachSwitchWritesItsOwnField) {
    struct Case {
        ObjectSwitch which;
        // A pointer to member lets the loop read the expected field of a fresh object without a
        // branch for each switch.
        int32_t SceneObject::*field;
    } cases[] = {
        {ObjectSwitch::Active, &SceneObject::solid},
        {ObjectSwitch::Visible, &SceneObject::visible},
        {ObjectSwitch::Texture1Visible, &SceneObject::texture1_shown},
        {ObjectSwitch::Texture2Visible, &SceneObject::texture2_shown},
        {ObjectSwitch::RepeatAnimation, &SceneObject::cyclic},
        {ObjectSwitch::AnimatedTexture, &SceneObject::texture_animation_on},
        {ObjectSwitch::BackFacesVisible, &SceneObject::back_faces_visible},
        {ObjectSwitch::NameVisible, &SceneObject::name_visible},
    };
    for (const Case& c : cases) {
        SceneObject o{};
        object_switch(o, c.which) = 1;
        EXPECT_EQ(o.*c.field, 1);
        // The object starts zeroed, so the sum over the listed fields is 1 only if no other field
        // was set. It would also exceed 1 if two rows of the table named the same field.
        int set = 0;
        for (const Case& other : cases) set += o.*other.field;
        EXPECT_EQ(set, 1) << "one switch, one field";
    }
}

// Numbers are cut to the table, so 4 to 99 over five boxes reaches 4 and 5. A selection replaces
// the numbers entirely: an inactive one reaches nothing and does not fall back to the range. Slots
// without faces are left out either way.
TEST_F(MaterialTest, ScopeFollowsTheSelectionElseTheNumbers) {
    add_boxes(5);
    delete_object(3);
    struct Case {
        const char* what;
        std::vector<int> selected;  // empty: no selection record
        int active;
        int first, last;
        std::vector<int> reached;
    } cases[] = {
        {"range skips a deleted slot", {}, 1, 1, 5, {1, 2, 4, 5}},
        {"one number", {}, 1, 4, 4, {4}},
        {"numbers past the table", {}, 1, 4, 99, {4, 5}},
        {"deleted number", {}, 1, 3, 3, {}},
        {"selection wins over the numbers", {2, 5}, 1, 1, 1, {2, 5}},
        {"selection skips deleted and unknown objects", {3, 4, 9}, 1, 1, 5, {4}},
        {"inactive selection reaches nothing", {1, 2}, 0, 1, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A selection left from the case before would win over this case's numbers, so it is
        // dropped first.
        clear_object_selection();
        if (!c.selected.empty()) select_objects(c.selected, c.active);
        EXPECT_EQ(objects_in_scope(c.first, c.last), objects(c.reached));
    }
    clear_object_selection();
    const GeometryCounts counts = counts_of(objects({1, 2}));
    // Both boxes come from the same builder, so the sum over two of them is twice the counts of
    // the first.
    EXPECT_EQ(counts.faces, 2 * g_scene_objects[0].face_count);
    EXPECT_EQ(counts.vertices, 2 * g_scene_objects[0].vertex_count);
}

// Unlike the scope above, there are no numbers to fall back on: no selection and an inactive
// selection both give an empty list, and only setting the active flag lets object 2 through.
TEST_F(MaterialTest, TheTextureButtonsReachOnlyAnActiveSelection) {
    add_boxes(2);
    EXPECT_TRUE(selected_objects().empty());
    select_objects({2}, 0);
    EXPECT_TRUE(selected_objects().empty());
    g_object_selection->active = 1;
    EXPECT_EQ(selected_objects(), objects({2}));
}

TEST_F(MaterialTest, StepsOverDeletedObjects) {
    add_boxes(7);
    delete_object(5);
    delete_object(2);
    struct Case {
        // The sign runs against the numbers: a delta of -1 moves to a higher object number and 1
        // to a lower one.
        int from, delta, to;
    } cases[] = {
        {4, -1, 6},   // up from 4 past the deleted 5
        {3, 1, 1},    // down from 3 past the deleted 2
        {7, -1, 7},   // held at the end of the table
        {1, 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(step_to_existing_object(c.from, c.delta), c.to) << c.from << " " << c.delta;
    // Objects 5, 6 and 7 are now all deleted, so a step up from 4 finds none and gives 0. That
    // differs from the step up from 7 above, which stays at 7 because that object still exists.
    delete_object(6);
    delete_object(7);
    EXPECT_EQ(step_to_existing_object(4, -1), 0) << "nothing left above";
}

TEST_F(MaterialTest, IntervalSteps) {
    // One step changes the interval by 0.01, with the same reversed sign: -1 lengthens it and 1
    // shortens it.
    EXPECT_DOUBLE_EQ(step_interval(0.04, -1), 0.05);
    EXPECT_DOUBLE_EQ(step_interval(0.04, 1), 0.03);
    // Stepping stops at 0.01, and even a starting value of 0 is brought up to it. A typed value
    // may be 0, and is held to 0..9999.
    EXPECT_DOUBLE_EQ(step_interval(0.01, 1), 0.01);
    EXPECT_DOUBLE_EQ(step_interval(0.0, 1), 0.01);
    EXPECT_DOUBLE_EQ(typed_interval(0), 0);
    EXPECT_DOUBLE_EQ(typed_interval(-2), 0);
    EXPECT_DOUBLE_EQ(typed_interval(12345), 9999);
    // NaN compares false with every number, so a plain range clamp would let it through; it has to
    // be turned into 0 separately.
    EXPECT_DOUBLE_EQ(typed_interval(NAN), 0);
}

TEST_F(MaterialTest, RenamingCarriesTheGroupMembersAlong) {
    add_boxes(2);
    CObjectGroup group;
    group.setName("file");
    group.addMember("box1");
    group.addMember("box2");
    g_object_groups.groups.push_back(group);
    // A group lists its members by name, so the rename must change the entry as well, or the group
    // would lose the object.
    EXPECT_TRUE(rename_object(1, "table"));
    EXPECT_STREQ(g_scene_objects[0].name, "table");
    EXPECT_EQ(g_object_groups.groups.back().members, (std::vector<std::string>{"table", "box2"}));
    // The new name is twice the size of the field and gets cut. The strict less-than leaves room
    // for the terminating zero, and the group must hold the cut name as stored, not the one passed
    // in.
    EXPECT_TRUE(rename_object(2, std::string(2 * kObjectNameSize, 'n')));
    EXPECT_LT(std::string(g_scene_objects[1].name).size(), static_cast<size_t>(kObjectNameSize));
    EXPECT_EQ(g_object_groups.groups.back().members[1], g_scene_objects[1].name);
    delete_object(1);
    // Object 1 is deleted and number 3 lies past the two boxes. Both renames are refused, and the
    // slot keeps its earlier name.
    EXPECT_FALSE(rename_object(1, "again"));
    EXPECT_FALSE(rename_object(3, "none"));
    EXPECT_STREQ(g_scene_objects[0].name, "table");
    g_object_groups.clear();
}

TEST_F(MaterialTest, PanelScopes) {
    ASSERT_TRUE(build_square_garment(1, 5, {0, 0, 0, 0, 0}, {0.9, 0.1, 0.1, 0, 0}));
    ASSERT_TRUE(build_square_garment(2, 5, {50, 0, 0, 0, 0}, {0.9, 0.1, 0.1, 0, 0}));
    Garment* g = g_cloth_sets[0].garments;
    struct Case {
        const char* what;
        int garment, panel;
        // Each flag makes the numbers it covers irrelevant: all_panels ignores the panel number 7,
        // and all_garments ignores both 9s. Without a flag, a number outside its range reaches
        // nothing and is not clamped.
        bool all_garments, all_panels;
        std::vector<ClothPanel*> reached;
    } cases[] = {
        {"one panel", 2, 1, false, false, {&g[1].panels[0]}},
        {"garment", 1, 7, false, true, {&g[0].panels[0]}},
        {"every garment", 9, 9, true, false, {&g[0].panels[0], &g[1].panels[0]}},
        {"panel past the garment", 1, 2, false, false, {}},
        {"garment past the set", 3, 1, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(panels_in_scope(c.garment, c.panel, c.all_garments, c.all_panels), c.reached);
    }
    free_all_cloth_sets();
    // With no cloth left, even the widest scope must come back empty.
    EXPECT_TRUE(panels_in_scope(1, 1, true, true).empty());
}

TEST_F(MaterialTest, SegmentScopes) {
    ASSERT_TRUE(allocate_character_table());
    g_character_count = 1;
    Character& c = g_characters[0];
    ASSERT_TRUE(allocate_limb_block(&c));
    c.limb_count = 3;
    // Segment numbers count from 1, so 2 means limbs[1]. Below, 4 and 0 fall outside the three
    // limbs, and character 2 lies past the count of 1, which the flag for all segments does not
    // override.
    EXPECT_EQ(segments_in_scope(1, 2, false), (std::vector<SceneObject*>{&c.limbs[1]}));
    EXPECT_EQ(segments_in_scope(1, 2, true), (std::vector<SceneObject*>{&c.limbs[0], &c.limbs[1], &c.limbs[2]}));
    EXPECT_TRUE(segments_in_scope(1, 4, false).empty());
    EXPECT_TRUE(segments_in_scope(1, 0, false).empty());
    EXPECT_TRUE(segments_in_scope(2, 1, true).empty());
}

TEST_F(MaterialTest, WallNumbersWrapAndSizesRebuild) {
    for (int k = 0; k < 3; ++k) {
        CWall w;
        w.appendPoint({k * 100.0, 0});
        w.appendPoint({k * 100.0 + 50, 0});
        g_walls.addWall(w);
    }
    // The pointers are taken after the last wall is added, so that growth of the wall list cannot
    // move the walls they point to.
    CWall* w1 = existing_wall(1);
    CWall* w2 = existing_wall(2);
    CWall* w3 = existing_wall(3);
    struct Case {
        const char* what;
        std::vector<int> selected;  // 0-based places
        int number;
        // The switches flag changes which rule comes first. For colours the selection beats all,
        // and for switches all beats the selection; in both, the wall number counts only when
        // neither applies.
        bool all, switches;
        std::vector<CWall*> reached;
    } cases[] = {
        {"numbered wall", {}, 2, false, false, {w2}},
        {"number past the walls", {}, 4, false, false, {}},
        {"all walls", {}, 2, true, false, {w1, w2, w3}},
        {"colours: the selection before all", {0, 2}, 2, true, false, {w1, w3}},
        {"switches: all before the selection", {0, 2}, 2, true, true, {w1, w2, w3}},
        {"switches: the selection before the number", {2, 7}, 1, false, true, {w3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selected places count from 0 while wall numbers count from 1: {0, 2} means walls 1 and
        // 3. Place 7 names no wall and is passed over.
        g_walls.selectedWalls = c.selected;
        EXPECT_EQ(walls_in_scope(c.number, c.all, c.switches), c.reached);
    }
    g_walls.selectedWalls.clear();
    // The sign is reversed here as for objects, but walls wrap round instead of stopping: up from
    // 3 gives 1, and down from 1 gives 3.
    EXPECT_EQ(wrap_wall_number(3, -1), 1);
    EXPECT_EQ(wrap_wall_number(1, 1), 3);
    EXPECT_EQ(wrap_wall_number(2, -1), 3);
    EXPECT_EQ(existing_wall(4), nullptr);
    EXPECT_EQ(existing_wall(0), nullptr);
    ASSERT_TRUE(set_wall_size(2, 120, 5));
    const CWall* w = existing_wall(2);
    EXPECT_FLOAT_EQ(w->height, 120);
    EXPECT_FLOAT_EQ(w->thickness, 5);
    // A cleared flag together with the box height of 120 shows that the mesh was already rebuilt
    // by the call, and not left for a later pass.
    EXPECT_FALSE(w->rebuild);
    EXPECT_DOUBLE_EQ(w->object.extremes[kMaxY].y - w->object.extremes[kMinY].y, 120);
    // A negative height, NaN and a missing wall are each refused, and the last line shows that the
    // refused calls left wall 2 at its height of 120.
    EXPECT_FALSE(set_wall_size(2, -1, 5));
    EXPECT_FALSE(set_wall_size(2, NAN, 5));
    EXPECT_FALSE(set_wall_size(9, 100, 5));
    EXPECT_FLOAT_EQ(existing_wall(2)->height, 120);
}

// A box of the given half sizes at the origin: its texture coordinates against the planar forms.
class PlanarProjectionTest : public MaterialTest {};

TEST_F(PlanarProjectionTest, LayerOneProjectsOnThePlaneAcrossTheThinnestExtent) {
    struct Case {
        Point5 half;
        int tiles_across, tiles_down;
        // Which coordinates give u and v: 0 x, 1 y, 2 z.
        int u_axis, v_axis;
    } cases[] = {
        {{5, 2.5, 0.5, 0, 0}, 1, 1, 0, 1},  // 10 wide, 5 high, 1 deep: plane x-y
        {{5, 2.5, 0.5, 0, 0}, 3, 2, 0, 1},
        {{0.5, 4, 3, 0, 0}, 2, 1, 2, 1},    // thinnest in x: plane z-y
        {{4, 0.5, 3, 0, 0}, 1, 2, 0, 2},    // thinnest in y: plane x-z
        {{2, 2, 2, 0, 0}, 1, 1, 0, 1},      // a cube: ties give plane x-y
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.half.x + 10 * c.u_axis + 100 * c.v_axis);
        // A new box for each case keeps coordinates of the case before from passing for this
        // one's.
        free_scene_contents();
        SceneObject* o = add_box_object("box", {0, 0, 0, 0, 0}, c.half, {1, 1, 1, 0, 0});
        ASSERT_NE(o, nullptr);
        apply_texture_file(picture, c.tiles_across, c.tiles_down, o);
        ASSERT_NE(o->texture1, nullptr);
        EXPECT_EQ(o->texture1->tilesAcross, c.tiles_across);
        ASSERT_EQ(o->uv1_count, o->vertex_count);
        const double half[3] = {c.half.x, c.half.y, c.half.z};
        for (int k = 0; k < o->vertex_count; ++k) {
            const Point5& p = o->vertices[k];
            const double xyz[3] = {p.x, p.y, p.z};
            // A coordinate runs from 0 at the low side of the box to the tile count at the high
            // side. With a half size of 5 and 3 tiles, x = -5 gives 0 and x = 5 gives 10 / 10 * 3
            // = 3.
            EXPECT_NEAR(o->uv1[k].u, (xyz[c.u_axis] + half[c.u_axis]) / (2 * half[c.u_axis]) * c.tiles_across, 1e-9);
            EXPECT_NEAR(o->uv1[k].v, (xyz[c.v_axis] + half[c.v_axis]) / (2 * half[c.v_axis]) * c.tiles_down, 1e-9);
        }
        EXPECT_TRUE(g_drawing_enabled);
    }
}

TEST_F(PlanarProjectionTest, NoKeepsTheOldCoordinatesWithTheNewImage) {
    SceneObject* o = add_box_object("box", {0, 0, 0, 0, 0}, {5, 2.5, 0.5, 0, 0}, {1, 1, 1, 0, 0});
    apply_texture_file(picture, 1, 1, o);
    // Corners of the box project to 0 or to the tile count, so 0.25 and 0.75 cannot come from a
    // new projection.
    o->uv1[0] = {0.25, 0.75};
    // Taking the image away lets the later check show that answering No still sets the new one and
    // holds back only the coordinates.
    o->texture1 = nullptr;
    scripted.ui.answers.push_back(MessageAnswer::No);
    apply_texture_file(picture, 2, 2, o);
    EXPECT_EQ(scripted.ui.texts("message"), std::vector<std::string>{"重新设置贴图UV坐标吗？? "});
    EXPECT_NE(o->texture1, nullptr);
    EXPECT_DOUBLE_EQ(o->uv1[0].u, 0.25);
    EXPECT_TRUE(g_drawing_enabled);
}

TEST_F(PlanarProjectionTest, ColourKeyFollowsTheObjectName) {
    const std::string key_file = (dir / "key.bmp").string();
    write_bmp(key_file, 0xFF);
    SceneObject* o = add_box_object("Door_COLOR_KEY_GREEN", {0, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 1, 1, 0, 0});
    apply_texture_file(key_file, 1, 1, o);
    // Comparing addresses works because the manager returns the same texture for the same file and
    // key colour. The ending of the object's name has to lead to the key 0, 255, 0.
    EXPECT_EQ(o->texture1, g_texture_manager->getColourKeyedTexture(key_file, 0, 255, 0));
}

TEST_F(PlanarProjectionTest, LayerTwoProjectsEachTriangleAndStaysInsideTheTiles) {
    // Box 10 x 6 x 4: each side's triangles are flat across one axis and take the plane of the
    // other two, always normalised by the whole box.
    SceneObject* o = add_box_object("box", {0, 0, 0, 0, 0}, {5, 3, 2, 0, 0}, {1, 1, 1, 0, 0});
    const double half[3] = {5, 3, 2};
    // The second pass runs on the same object, so the coordinates and the face copy of the first
    // must be replaced, not added to.
    for (int tiles : {1, 2}) {
        compute_texture_uv(picture, tiles, tiles, o);
        ASSERT_NE(o->texture2, nullptr);
        ASSERT_NE(o->uv2_faces, nullptr);
        ASSERT_EQ(o->uv2_count, o->vertex_count);
        for (int f = 0; f < o->face_count; ++f) {
            const ObjectFace& face = o->faces[f];
            EXPECT_EQ(o->uv2_faces[f].c2, face.c2);
            const Point5& a = o->vertices[face.c0];
            const Point5& b = o->vertices[face.c1];
            const Point5& d = o->vertices[face.c2];
            // The flat axis of this side; z wins over y, y over x (each side is flat in one only).
            const int flat = a.z == b.z && b.z == d.z ? 2 : a.y == b.y && b.y == d.y ? 1 : 0;
            // A side flat in z takes x and y, one flat in y takes x and z, and one flat in x takes
            // z and y.
            const int u_axis = flat == 0 ? 2 : 0;
            const int v_axis = flat == 1 ? 2 : 1;
            // Coordinates are stored per vertex, so this holds only while sides do not share
            // vertices: a corner shared by two sides would need two different pairs.
            for (int corner : {face.c0, face.c1, face.c2}) {
                const Point5& p = o->vertices[corner];
                const double xyz[3] = {p.x, p.y, p.z};
                double u = (xyz[u_axis] + half[u_axis]) / (2 * half[u_axis]) * tiles;
                double v = (xyz[v_axis] + half[v_axis]) / (2 * half[v_axis]) * tiles;
                // The far edge would land exactly on the tile count, so it is pulled back by 0.02:
                // 0.98 for one tile, 1.98 for two. Layer 1 keeps the full value.
                if (u >= tiles) u = tiles - 0.02;
                if (v >= tiles) v = tiles - 0.02;
                EXPECT_NEAR(o->uv2[corner].u, u, 1e-9) << f;
                EXPECT_NEAR(o->uv2[corner].v, v, 1e-9) << f;
                EXPECT_LT(o->uv2[corner].u, tiles);
            }
        }
    }
    EXPECT_TRUE(scripted.ui.texts("message").empty()) << "layer 2 never asks";
    EXPECT_TRUE(g_drawing_enabled);

    // A file that cannot be loaded clears the layer's image, but its face list must still match
    // the object's faces.
    compute_texture_uv((dir / "missing.bmp").string(), 1, 1, o);
    EXPECT_EQ(o->texture2, nullptr);
    ASSERT_NE(o->uv2_faces, nullptr);
    EXPECT_EQ(o->uv2_faces[0].c1, o->faces[0].c1);
    // A null object is accepted, and drawing must be on again afterwards.
    compute_texture_uv(picture, 1, 1, nullptr);
    EXPECT_TRUE(g_drawing_enabled);
}

// Texture dropped on the view while something is selected.
class SelectionTextureTest : public MaterialTest {
protected:
    // Plane coordinates of a panel's triangle corners, measured from the fourth row and column.
    static void expect_plane_layout(const ClothPanel& p, double tu, double tv) {
        // Three rows and columns on the low side lie outside the plane, and the divisor drops six
        // in all. With 16 rows, row 3 gives 0 and row 8 gives (8 - 3) / 10 = 0.5 of the tile
        // count.
        for (int t = 0; t < p.triangle_count; ++t) {
            const GridTriangle& g = p.triangles[t];
            for (auto [i, j] : {std::pair{g.row0, g.column0}, std::pair{g.row1, g.column1}}) {
                EXPECT_NEAR(p.positions[i][j].u, (i - 3.0) / (p.rows - 6) * tu, 1e-9);
                EXPECT_NEAR(p.positions[i][j].v, (j - 3.0) / (p.columns - 6) * tv, 1e-9);
            }
        }
    }
    static ClothPanel& panel(int garment) { return g_cloth_sets[0].garments[garment - 1].panels[0]; }
};

TEST_F(SelectionTextureTest, ObjectsWallsAndTheLimbTakeTheTexture) {
    add_boxes(3);
    // Only object 2 starts with a texture, tiled 3 x 2; object 3 has none and must take over these
    // tiles.
    g_scene_objects[1].texture1 = single_texture(g_texture_manager->getTexture(picture), 3, 2);
    select_objects({2, 3});
    CWall w;
    w.appendPoint({0, 0});
    w.appendPoint({60, 0});
    g_walls.addWall(w);
    // The projection works on vertices, so the wall needs its mesh before a texture is applied to
    // it.
    g_walls.walls[0].rebuildMesh();
    g_walls.selectedWalls = {0};
    ASSERT_TRUE(allocate_character_table());
    g_character_count = 1;
    ASSERT_TRUE(allocate_limb_block(&g_characters[0]));
    g_characters[0].limb_count = 2;
    ASSERT_NE(add_box_object("limb", {0, 0, 0, 0, 0}, {1, 2, 3, 0, 0}, {1, 1, 1, 0, 0}), nullptr);
    // A limb is a SceneObject too, so the fourth box is copied into limb 2 to give it real
    // geometry.
    g_characters[0].limbs[1] = g_scene_objects[3];
    // The box's arrays now belong to the limb; the slot goes back to how a new table holds it.
    g_scene_objects[3] = SceneObject{};
    g_scene_objects[3].solid = g_scene_objects[3].visible = 1;
    --g_scene_object_count;
    ASSERT_NE(set_character_selection(1, 2, {}), nullptr);

    const std::string other = (dir / "other.bmp").string();
    write_bmp(other, 0x40);
    // One Yes for each of the four targets: two objects, the wall and the limb.
    scripted.ui.answers.assign(4, MessageAnswer::Yes);
    apply_texture_to_selection(other);
    EXPECT_TRUE(g_drawing_enabled);
    // Object 1 is not selected and must stay without a texture.
    EXPECT_STREQ(g_scene_objects[0].texture1_file, "");
    for (const SceneObject* o : {&g_scene_objects[1], &g_scene_objects[2], &g_walls.walls[0].object,
                                 &g_characters[0].limbs[1]}) {
        EXPECT_STREQ(o->texture1_file, other.c_str());
        EXPECT_NE(o->texture1, nullptr);
    }
    // Tiles carry over from the textured object to the next ones (the layout shows them: the
    // image itself is shared by file name); the limb is laid out 1 x 1.
    auto largest = [](const SceneObject& o, double UvPair::*axis) {
        double m = 0;
        for (int k = 0; k < o.uv1_count; ++k) m = std::max(m, o.uv1[k].*axis);
        return m;
    };
    // The layout spans the whole box, so its largest coordinate equals the tile count that was
    // used.
    EXPECT_DOUBLE_EQ(largest(g_scene_objects[1], &UvPair::u), 3);
    EXPECT_DOUBLE_EQ(largest(g_scene_objects[2], &UvPair::u), 3);
    EXPECT_DOUBLE_EQ(largest(g_scene_objects[2], &UvPair::v), 2);
    EXPECT_DOUBLE_EQ(largest(g_characters[0].limbs[1], &UvPair::u), 1);
    EXPECT_EQ(g_current_object, &g_characters[0].limbs[1]);
}

TEST_F(SelectionTextureTest, PickedPanelsAskAndGarmentsTakeThePlaneLayout) {
    ASSERT_TRUE(build_square_garment(1, 10, {0, 0, 0, 0, 0}, {0.9, 0.1, 0.1, 0, 0}));
    ASSERT_TRUE(build_square_garment(2, 10, {80, 0, 0, 0, 0}, {0.9, 0.1, 0.1, 0, 0}));

    // A panel without a texture: no question, coordinates left alone.
    ASSERT_TRUE(append_selected_panel({1, 1, 1}));
    // A marker value that is still there afterwards shows that no layout was computed.
    panel(1).positions[4][4].u = 0.5;
    apply_texture_to_selection(picture);
    EXPECT_TRUE(scripted.ui.texts("message").empty());
    EXPECT_NE(panel(1).texture, nullptr);
    EXPECT_EQ(panel(1).texture_copy1, panel(1).texture);
    EXPECT_DOUBLE_EQ(panel(1).positions[4][4].u, 0.5);

    // Now textured: Yes, then No to the fisheye: plane layout with the panel's own tiles.
    panel(1).texture->tilesAcross = 2;
    panel(1).texture->tilesDown = 3;
    // The answers are used in the order of the questions: first whether to recompute, then whether
    // to use the fisheye.
    scripted.ui.answers = {MessageAnswer::Yes, MessageAnswer::No};
    apply_texture_to_selection(picture);
    EXPECT_EQ(scripted.ui.texts("message"), (std::vector<std::string>{"重新计算贴图UV ? ", "鱼眼投影 ？"}));
    expect_plane_layout(panel(1), 2, 3);

    // Yes to both: the fisheye.
    scripted.ui.reset();
    scripted.ui.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    apply_texture_to_selection(picture);
    const ClothPanel& p = panel(1);
    const GridTriangle& g = p.triangles[0];
    const double r = (g.row0 - 3.0) / (p.rows - 6), c = (g.column0 - 3.0) / (p.columns - 6);
    // The factor 0.49 keeps the result between 0.01 and 0.99 of the tiles. With 2 tiles across, r
    // = 0 and c = 0.5 give (0.5 - 0.49) * 2 = 0.02; with 3 tiles down, c = 0 gives 0.03.
    EXPECT_NEAR(p.positions[g.row0][g.column0].u, (0.5 - 0.49 * std::cos(3.141596 * r) * std::sin(3.141596 * c)) * 2,
                1e-9);
    EXPECT_NEAR(p.positions[g.row0][g.column0].v, (0.5 - 0.49 * std::cos(3.141596 * c)) * 3, 1e-9);

    // A missing file: the texture goes, the coordinates stay.
    scripted.ui.reset();
    scripted.ui.answers = {MessageAnswer::No};
    // p refers to the live panel, so the value has to be copied before the call to be compared
    // afterwards.
    const double before = p.positions[g.row0][g.column0].u;
    apply_texture_to_selection((dir / "missing.bmp").string());
    EXPECT_EQ(panel(1).texture, nullptr);
    EXPECT_DOUBLE_EQ(p.positions[g.row0][g.column0].u, before);

    // A picked garment: every panel, plane layout, no question.
    clear_cloth_selection();
    // The pair means set 1, garment 2. The picked panel was cleared just before, or it would be
    // textured again and bring back its question.
    ASSERT_TRUE(append_selected_garment({1, 2}));
    scripted.ui.reset();
    apply_texture_to_selection(picture);
    EXPECT_TRUE(scripted.ui.texts("message").empty());
    ASSERT_NE(panel(2).texture, nullptr);
    expect_plane_layout(panel(2), panel(2).texture->tilesAcross, panel(2).texture->tilesDown);
    EXPECT_TRUE(g_drawing_enabled);
}

}  // namespace

namespace {

TEST_F(MaterialTest, FabricPresetsSetTheFourInputsAndDeriveTheConstants) {
    ASSERT_TRUE(build_square_garment(1, 6, {0, 0, 0, 0, 0}, {0.9, 0.1, 0.1, 0, 0}));
    ClothPanel& p = g_cloth_sets[0].garments[0].panels[0];
    struct Case {
        int kind;
        // Kinds 1 to 4 scale the density and thickness of kind 0 by one common factor: kind 3 has
        // 1.5 * 1.5 = 2.25 and 1000.5 * 1.5 = 1500.75. The long decimals come from factors such as
        // 0.8 held as float.
        double density, thickness, stretch, elasticity;
    } cases[] = {
        {0, 1.5, 1000.5, 0.009999999776482582, 200000.0},
        {1, 1.2000000178813934, 800.4000119268894, 0.004999999888241291, 300000.0},
        {2, 1.8000000715255737, 1200.6000477075577, 0.029999999329447746, 200000.0},
        {3, 2.25, 1500.75, 0.024999999441206455, 200000.0},
        {4, 1.2000000178813934, 800.4000119268894, 0.006000000104308123, 200000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Zeroed for each case, so that a positive mass afterwards was computed by this call and
        // not left by the one before.
        p.particle_mass = 0;
        ASSERT_TRUE(apply_fabric_preset(p, c.kind));
        EXPECT_EQ(p.fabric_kind, c.kind);
        EXPECT_DOUBLE_EQ(p.density, c.density);
        EXPECT_DOUBLE_EQ(p.thickness, c.thickness);
        EXPECT_DOUBLE_EQ(p.stretch_divisor, c.stretch);
        EXPECT_DOUBLE_EQ(p.elasticity, c.elasticity);
        EXPECT_GT(p.particle_mass, 0) << "the library derived the panel's constants";
    }
    const double before = p.density;
    // Kinds run from 0 to 4. A number on either side is refused before anything is written, so the
    // panel keeps kind 4 and its density from the last case.
    EXPECT_FALSE(apply_fabric_preset(p, 5));
    EXPECT_FALSE(apply_fabric_preset(p, -1));
    EXPECT_EQ(p.fabric_kind, 4);
    EXPECT_DOUBLE_EQ(p.density, before);
}

}  // namespace
