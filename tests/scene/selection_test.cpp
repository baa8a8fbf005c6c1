/*
 * Checks the global object, character and cloth selections, the triangle tools that narrow picked
 * hits to the nearest ones, and the array that holds those picks. The selections live in globals
 * shared between tests, so the fixtures allocate the object table first and on teardown clear the
 * selections before freeing it. Tests build a selection through the append, toggle and set
 * functions, then recentre or clear it and read the globals back. Sets, objects, characters,
 * limbs, garments, panels and triangles are numbered from 1 in selections and picks, while the
 * tables behind them are indexed from 0.
 */
#include "scene/selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scene/cloth_store.h"
#include "render/render_globals.h"
#include "scene/character.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/selection_transforms.h"
#include "scene/triangle_selection.h"

namespace {

// Tools that report their own deletion, so a clear is seen to delete them.
bool g_object_tool_deleted = false;
bool g_character_tool_deleted = false;
// The override on the destructor compiles only while the base destructor is virtual, which is also
// what lets a delete through the base pointer reach this code and raise the flag.
struct WatchedObjectTool : CObjectTriangleSelection {
    ~WatchedObjectTool() override { g_object_tool_deleted = true; }
};
struct WatchedCharacterTool : CCharacterTriangleSelection {
    ~WatchedCharacterTool() override { g_character_tool_deleted = true; }
};

// Copies the selected object numbers in list order. A missing record and a record without a list
// both come back as an empty vector, so a test that must tell them apart checks g_object_selection
// itself.
std::vector<int32_t> selected_objects() {
    if (!g_object_selection || !g_object_selection->objects) return {};
    return {g_object_selection->objects, g_object_selection->objects + g_object_selection->object_count};
}

// Every selection, tool and cloth global back to the start state.
void reset_selection_globals() {
    clear_object_selection();
    clear_character_selection();
    clear_cloth_selection();
    // The cloth clear turns drawing on only when it had a selection to drop, so the flag is set
    // here for cases that end with drawing off.
    g_drawing_enabled = true;
    // ClothCentreTest points these globals at its own members, which die with the fixture. They
    // are nulled so that the next test does not follow them.
    g_cloth_sets = nullptr;
    g_cloth_set_count = 0;
    g_current_cloth_set = nullptr;
    g_current_garment = nullptr;
    g_current_panel = nullptr;
}

class SelectionTest : public ::testing::Test {
protected:
    // Allocates the table but puts no object in it. Tests that only edit the selection list use
    // numbers such as 3 or 7 without adding objects, so the list functions must not depend on the
    // table's count.
    void SetUp() override { ASSERT_TRUE(allocate_object_table()); }
    void TearDown() override {
        reset_selection_globals();
        free_object_table();
    }

    // Appends an object with one vertex per given point and its centre.
    SceneObject& add_object(const char* name, Point5 centre, std::vector<Point5> vertices = {}) {
        SceneObject& o = g_scene_objects[g_scene_object_count++];
        std::strcpy(o.name, name);
        o.centre = centre;
        // Without points the vertex fields are left as the table set them, which gives the centre
        // tests an object that has no vertex to contribute.
        if (!vertices.empty()) {
            o.vertex_count = static_cast<int32_t>(vertices.size());
            o.vertices = new Point5[vertices.size()];
            for (size_t i = 0; i < vertices.size(); ++i) o.vertices[i] = vertices[i];
        }
        return o;
    }
};

TEST_F(SelectionTest, ClearsFreeTheirKindAndToolAndOnlyTheClothClearTurnsDrawingOn) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void()> clear;
        std::function<bool()> record_gone;
        bool drawing_after;  // entered with drawing off
    };
    // Each row builds its state with make and names the clear to run. The rows holding a tool but
    // no selection show that the tool is deleted even when there is no record, so a clear must not
    // return early on a null record.
    const std::vector<Case> cases = {
        {"object selection with both lists and tool",
         [] {
             append_selected_object(1);
             append_selected_object_vertex({1, 0});
             g_object_triangle_selection = new WatchedObjectTool;
         },
         clear_object_selection, [] { return g_object_selection == nullptr; }, false},
        {"object tool without selection",
         [] { g_object_triangle_selection = new WatchedObjectTool; }, clear_object_selection,
         [] { return g_object_selection == nullptr; }, false},
        {"character selection with tool",
         [] {
             set_character_selection(2, 3, {1, 2, 3, 0, 0});
             g_character_triangle_selection = new WatchedCharacterTool;
         },
         clear_character_selection, [] { return g_character_selection == nullptr; }, false},
        {"character tool without selection",
         [] { g_character_triangle_selection = new WatchedCharacterTool; }, clear_character_selection,
         [] { return g_character_selection == nullptr; }, false},
        {"cloth selection with every list",
         [] {
             append_selected_cloth_vertex({1, 1, 1, 2, 3});
             append_selected_panel({1, 1, 2});
             append_selected_garment({1, 2});
         },
         clear_cloth_selection, [] { return g_cloth_selection == nullptr; }, true},
        {"no cloth selection", [] {}, clear_cloth_selection, [] { return g_cloth_selection == nullptr; }, false},
        {"no object selection", [] {}, clear_object_selection, [] { return g_object_selection == nullptr; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // Noted before the clear, which nulls the pointers. Afterwards nothing would tell a row
        // that had a tool from one that never did, and the deletion flag may be demanded only of
        // the former.
        const bool had_object_tool = g_object_triangle_selection != nullptr;
        const bool had_character_tool = g_character_triangle_selection != nullptr;
        g_object_tool_deleted = g_character_tool_deleted = false;
        // Starting with drawing off makes a clear that turns it on visible. Only the row with a
        // real cloth selection expects true.
        g_drawing_enabled = false;
        c.clear();
        EXPECT_TRUE(c.record_gone());
        EXPECT_EQ(g_drawing_enabled, c.drawing_after);
        if (had_object_tool) {
            EXPECT_TRUE(g_object_tool_deleted);
            EXPECT_EQ(g_object_triangle_selection, nullptr);
        }
        if (had_character_tool) {
            EXPECT_TRUE(g_character_tool_deleted);
            EXPECT_EQ(g_character_triangle_selection, nullptr);
        }
        reset_selection_globals();
    }
}

TEST_F(SelectionTest, ClearsOfOneKindLeaveTheOthers) {
    append_selected_object(1);
    append_selected_garment({1, 1});
    set_character_selection(1, 0, {});
    // The object record goes while both others exist, then the cloth record while the character
    // one is left, so a clear that reached into another kind would show up here.
    clear_object_selection();
    EXPECT_NE(g_cloth_selection, nullptr);
    EXPECT_NE(g_character_selection, nullptr);
    clear_cloth_selection();
    EXPECT_NE(g_character_selection, nullptr);
}

TEST_F(SelectionTest, BuildersMakeTheRecordOfTheirKindOnFirstEntry) {
    ASSERT_TRUE(append_selected_object_vertex({1, 0}));
    ASSERT_TRUE(append_selected_object_vertex({2, 5}));
    ASSERT_NE(g_object_selection, nullptr);
    // active tells the two kinds apart: 1 in an object record, 0 in a cloth record. The recentring
    // functions test it before they do anything.
    EXPECT_EQ(g_object_selection->active, 1);
    EXPECT_EQ(g_object_selection->vertex_count, 2);
    EXPECT_EQ(g_object_selection->object_vertices[0].object, 1);
    // The vertex index counts from 0 although the object number beside it counts from 1, so {1, 0}
    // is the first vertex of the first object.
    EXPECT_EQ(g_object_selection->object_vertices[0].vertex, 0);
    EXPECT_EQ(g_object_selection->object_vertices[1].vertex, 5);
    EXPECT_EQ(g_object_selection->objects, nullptr);
    EXPECT_EQ(g_object_selection->cloth_vertices, nullptr);

    // A cloth set chosen in the tree: an empty cloth selection.
    ClothSelection* cloth = ensure_cloth_selection();
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->active, 0);
    EXPECT_EQ(cloth->garment_count + cloth->panel_count + cloth->vertex_count + cloth->object_count, 0);
    // A second call hands back the existing record, and the appends below extend that same record.
    // That is why the counts can still be read through the pointer taken earlier.
    EXPECT_EQ(ensure_cloth_selection(), cloth);
    ASSERT_TRUE(append_selected_panel({1, 2, 3}));
    ASSERT_TRUE(append_selected_panel({1, 2, 4}));
    EXPECT_EQ(cloth->panel_count, 2);
    EXPECT_EQ(cloth->panels[1].panel, 4);
}

TEST_F(SelectionTest, ToggleAppendsAbsentAndRemovesPresentObjects) {
    ASSERT_TRUE(toggle_selected_object(3));
    ASSERT_NE(g_object_selection, nullptr);
    EXPECT_EQ(g_object_selection->active, 1);
    toggle_selected_object(1);
    toggle_selected_object(7);
    EXPECT_EQ(selected_objects(), (std::vector<int32_t>{3, 1, 7}));
    toggle_selected_object(1);
    // Removal closes the gap and keeps the order of the rest. Order matters because the centre is
    // a running midpoint, in which later entries weigh more.
    EXPECT_EQ(selected_objects(), (std::vector<int32_t>{3, 7}));
    toggle_selected_object(3);
    toggle_selected_object(7);
    // The emptied list is freed; the record stays.
    ASSERT_NE(g_object_selection, nullptr);
    EXPECT_EQ(g_object_selection->objects, nullptr);
    EXPECT_EQ(g_object_selection->object_count, 0);
    toggle_selected_object(7);
    EXPECT_EQ(selected_objects(), std::vector<int32_t>{7});
}

TEST_F(SelectionTest, SetCharacterSelectionReplacesTheRecordAndKeepsTheTool) {
    set_character_selection(1, 2, {1, 1, 1, 0, 0});
    g_character_triangle_selection = new CCharacterTriangleSelection;
    // The record is replaced but the tool survives, whereas clear_character_selection deletes the
    // tool as well. Replacing the record through that clear would break this.
    CharacterSelection* s = set_character_selection(4, 0, {5, 6, 7, 0, 0});
    ASSERT_EQ(s, g_character_selection);
    EXPECT_EQ(s->character, 4);
    EXPECT_EQ(s->limb, 0);
    EXPECT_DOUBLE_EQ(s->pivot.z, 7);
    EXPECT_NE(g_character_triangle_selection, nullptr);
}

TEST_F(SelectionTest, LoadedGroupSelectsEveryNamedObjectAndSkipsMissingNames) {
    add_object("a", {0, 0, 0, 0, 0});
    add_object("b", {4, 8, 0, 0, 0});
    add_object("a", {8, 0, 4, 0, 0});  // no faces: keeps the duplicate name
    add_object("c", {100, 100, 100, 0, 0});
    g_object_triangle_selection = new CObjectTriangleSelection;
    // Object 4 and the tool are leftovers that loading a group must drop. Neither may show in the
    // result.
    append_selected_object(4);

    CObjectGroup group;
    group.addMember("b");
    group.addMember("missing");
    group.addMember("a");
    select_loaded_group(group);

    EXPECT_EQ(g_object_triangle_selection, nullptr);
    ASSERT_NE(g_object_selection, nullptr);
    EXPECT_EQ(g_object_selection->active, 1);
    // Members are taken in group order, and each one selects every object of its name in table
    // order: "b" gives 2, "missing" gives nothing, "a" gives 1 and then 3.
    EXPECT_EQ(selected_objects(), (std::vector<int32_t>{2, 1, 3}));
    // Running midpoint: b, then halfway to a, then halfway to the second a.
    EXPECT_DOUBLE_EQ(g_object_selection->reference_point.x, 5.0);
    // The steps are x 4, 2, 5, then y 8, 4, 2, then z 0, 0, 2. A true mean would give x = 4.
    EXPECT_DOUBLE_EQ(g_object_selection->reference_point.y, 2.0);
    EXPECT_DOUBLE_EQ(g_object_selection->reference_point.z, 2.0);
}

TEST_F(SelectionTest, LoadedGroupWithoutMembersLeavesNoSelection) {
    add_object("a", {0, 0, 0, 0, 0});
    append_selected_object(1);
    select_loaded_group(CObjectGroup{});
    // An empty group still drops the old selection but makes no new record, unlike a group whose
    // names match nothing, as shown next.
    EXPECT_EQ(g_object_selection, nullptr);

    // Members that name nothing still make an (empty) object selection.
    CObjectGroup missing;
    missing.addMember("nowhere");
    select_loaded_group(missing);
    ASSERT_NE(g_object_selection, nullptr);
    EXPECT_EQ(g_object_selection->object_count, 0);
    EXPECT_EQ(g_object_selection->objects, nullptr);
    EXPECT_DOUBLE_EQ(g_object_selection->reference_point.x, 0.0);
}

TEST_F(SelectionTest, ObjectCentreIsTheRunningMidpointOfObjectsElseVertices) {
    add_object("p", {0, 0, 0, 0, 0}, {{10, 0, 0, 0, 0}, {20, 2, 0, 0, 0}});
    add_object("q", {0, 0, 0, 0, 0});
    add_object("r", {4, 0, 0, 0, 0});
    for (int32_t n : {1, 2, 3}) append_selected_object(n);
    update_object_selection_centre();
    // The centres 0, 0 and 4 fold as 0, then (0 + 0) / 2 = 0, then (0 + 4) / 2 = 2, so the last
    // object alone carries half the weight.
    EXPECT_DOUBLE_EQ(g_object_selection->reference_point.x, 2.0);  // not the mean 4/3

    clear_object_selection();
    append_selected_object_vertex({1, 1});
    append_selected_object_vertex({1, 0});
    append_selected_object_vertex({2, 0});  // object without vertices: not counted
    update_object_selection_centre();
    // Vertex 1 gives 20, then vertex 0 gives (20 + 10) / 2 = 15. Counting the object without
    // vertices as a zero point would halve this to 7.5.
    EXPECT_DOUBLE_EQ(g_object_selection->reference_point.x, 15.0);
    EXPECT_DOUBLE_EQ(g_object_selection->reference_point.y, 1.0);

    // An object selection always has active 1; a record with 0 is left alone.
    g_object_selection->active = 0;
    // A marker value: had the update run, it would have written 15 again.
    g_object_selection->reference_point.x = -1;
    update_object_selection_centre();
    EXPECT_DOUBLE_EQ(g_object_selection->reference_point.x, -1);
    update_cloth_selection_centre();  // no cloth selection: nothing
}

// One cloth set of three garments; garment g's panels have centres x = 10 g + p (p = 1, 2, ...),
// and each panel has a 2 x 3 particle grid with position x = 100 row + column (0-based).
class ClothCentreTest : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        // Sized to kMaxGarments, but only the first three entries are filled and garment_count
        // admits no more, so a garment number such as 9 has to be rejected by the count.
        garments_.resize(kMaxGarments);
        panels_.resize(3);
        for (int g = 0; g < 3; ++g) {
            panels_[g].resize(2);
            garments_[g].panels = panels_[g].data();
            garments_[g].panel_count = 2;
            garments_[g].centre = {1000.0 * (g + 1), 0, 0, 0, 0};
            for (int p = 0; p < 2; ++p) {
                ClothPanel& panel = panels_[g][p];
                // Garment 2, panel 2 (g = 1, p = 1) gets x = 22. Garment centres are 1000, 2000
                // and 3000, far from the panel values, so a result shows which of the two was
                // used.
                panel.centre = {10.0 * (g + 1) + (p + 1), 1, 2, 0, 0};
                panel.rows = 2;
                panel.columns = 3;
                // positions is a table of row pointers, not one flat block: each entry of rows_
                // points at a row of three particles in grid_.
                panel.positions = rows_[g][p];
                for (int r = 0; r < 2; ++r) {
                    rows_[g][p][r] = grid_[g][p][r];
                    for (int c = 0; c < 3; ++c) grid_[g][p][r][c] = {100.0 * r + c, 5, 6, 0.25, 0.75};
                }
            }
        }
        set_.garments = garments_.data();
        set_.garment_count = 3;
        g_cloth_sets = &set_;
        g_cloth_set_count = 1;
    }

    // The cloth set, its garments and their panels hold raw pointers into these members, so the
    // vectors must not be resized once SetUp has run.
    ClothSet set_{};
    std::vector<Garment> garments_;
    std::vector<std::vector<ClothPanel>> panels_;
    Point5* rows_[3][2][2]{};
    Point5 grid_[3][2][2][3]{};
};

TEST_F(ClothCentreTest, PickedParticlesGiveTheFirstParticlesWholePosition) {
    // The fields are set, garment, panel, row and column, all from 1. Row 2, column 3 is therefore
    // position [1][2], with x = 100 + 2 = 102.
    append_selected_cloth_vertex({1, 2, 2, 2, 3});
    append_selected_cloth_vertex({1, 1, 1, 1, 1});
    update_cloth_selection_centre();
    const Point5& r = g_cloth_selection->reference_point;
    // The second particle, at x = 0, is ignored. Folding it in would give 51.
    EXPECT_DOUBLE_EQ(r.x, 102.0);
    EXPECT_DOUBLE_EQ(r.u, 0.25);
    EXPECT_DOUBLE_EQ(r.v, 0.75);
    // Recentring also moves the current garment and panel to those of the particle used, so
    // callers must expect these globals to change.
    EXPECT_EQ(g_current_panel, &panels_[1][1]);
    EXPECT_EQ(g_current_garment, &garments_[1]);
}

TEST_F(ClothCentreTest, PanelsAndGarmentsFoldTheirReferencePoints) {
    append_selected_panel({1, 1, 1});  // 11
    append_selected_panel({1, 3, 2});  // 32
    append_selected_panel({1, 2, 1});  // 21
    update_cloth_selection_centre();
    // The fold runs 11, then 21.5, then 21.25.
    EXPECT_DOUBLE_EQ(g_cloth_selection->reference_point.x, ((11.0 + 32.0) / 2 + 21.0) / 2);
    // With several panels the current one ends up being the last in the list, here panel 1 of
    // garment 2.
    EXPECT_EQ(g_current_panel, &panels_[1][0]);

    clear_cloth_selection();
    append_selected_garment({1, 3});
    append_selected_garment({1, 9});  // no such garment: not counted
    append_selected_garment({1, 1});
    update_cloth_selection_centre();
    // Garment 3 gives 3000, garment 9 is skipped, and garment 1 makes it (3000 + 1000) / 2 = 2000.
    EXPECT_DOUBLE_EQ(g_cloth_selection->reference_point.x, 2000.0);
}

TEST_F(ClothCentreTest, EmptySelectionStandsForTheFirstClothSet) {
    // Three garments: the midpoint of the first two; the third does not count.
    ensure_cloth_selection();
    update_cloth_selection_centre();
    // (1000 + 2000) / 2 = 1500. Folding in the third garment would give 2250.
    EXPECT_DOUBLE_EQ(g_cloth_selection->reference_point.x, 1500.0);

    // One garment: the running midpoint of its panels.
    set_.garment_count = 1;
    update_cloth_selection_centre();
    // The panels at 11 and 12 give 11.5. The garment's own centre, 1000, is not used when it is
    // the only one.
    EXPECT_DOUBLE_EQ(g_cloth_selection->reference_point.x, 11.5);

    // No garment: the reference point stays.
    set_.garment_count = 0;
    g_cloth_selection->reference_point.x = 7.0;
    update_cloth_selection_centre();
    EXPECT_DOUBLE_EQ(g_cloth_selection->reference_point.x, 7.0);

    // A record with active 1 is not a cloth selection to recentre.
    set_.garment_count = 3;
    g_cloth_selection->active = 1;
    update_cloth_selection_centre();
    EXPECT_DOUBLE_EQ(g_cloth_selection->reference_point.x, 7.0);
}

// Triangle t (1-based) of the mesh has its three corners on the axes at distance d[t-1] from the
// origin, so its mean corner distance is d.
void make_distance_mesh(SceneObject& mesh, const std::vector<double>& distances) {
    const int n = static_cast<int>(distances.size());
    mesh.vertex_count = 3 * n;
    mesh.face_count = n;
    mesh.vertices = new Point5[3 * n];
    // The parentheses value-initialise the faces, because only the three corner indices are set
    // below.
    mesh.faces = new ObjectFace[n]();
    for (int t = 0; t < n; ++t) {
        const double d = distances[t];
        mesh.vertices[3 * t] = {d, 0, 0, 0, 0};
        mesh.vertices[3 * t + 1] = {0, d, 0, 0, 0};
        mesh.vertices[3 * t + 2] = {0, 0, d, 0, 0};
        mesh.faces[t].c0 = 3 * t;
        mesh.faces[t].c1 = 3 * t + 1;
        mesh.faces[t].c2 = 3 * t + 2;
    }
}

std::vector<int32_t> kept_triangles(const CObjectTriangleSelection& tool) {
    std::vector<int32_t> out;
    // Dereferences each pick up to count, so it may be called only when no null slot is left.
    // After keepNearestTriangles this also proves that null picks were removed.
    for (int32_t i = 0; i < tool.picks.count; ++i) out.push_back(tool.picks[i]->triangle);
    return out;
}

TEST_F(SelectionTest, ObjectToolKeepsPicksWithinToleranceOfTheNearest) {
    SceneObject& mesh = add_object("m", {});
    make_distance_mesh(mesh, {10.9, 10.0, 11.2, 11.0});
    CObjectTriangleSelection tool;
    tool.kind = kObjectTriangleKind;
    tool.setPickPoint(0, 0, 0);
    // Growing the count leaves the new slots null, and slot 5 relies on that.
    tool.picks.setCount(5, true);
    for (int32_t t = 1; t <= 4; ++t) tool.picks[t - 1] = new ObjectTrianglePick{1, t, 0, 0, 0};
    // Slot 5 stays null: a hit that carried no whole pick.
    tool.keepNearestTriangles();
    // 11.2 lies more than 1.0 beyond 10.0 and the last pick took its place; exactly 1.0 stays.
    EXPECT_EQ(kept_triangles(tool), (std::vector<int32_t>{1, 2, 4}));
    // The measured distances are working data for one call and must be emptied again, while the
    // picks stay.
    EXPECT_EQ(tool.distances.count, 0);
    EXPECT_EQ(g_current_object, &mesh);
}

TEST_F(SelectionTest, ObjectToolKeepsEverythingWithoutMeasuringPointOrOfAnotherKind) {
    SceneObject& mesh = add_object("m", {});
    make_distance_mesh(mesh, {1.0, 50.0});
    for (bool with_point : {false, true}) {
        SCOPED_TRACE(with_point);
        CObjectTriangleSelection tool;
        // Each pass breaks one condition: first the right kind without a measuring point, then a
        // point with the wrong kind. Distances 1 and 50 are so far apart that any filtering would
        // drop triangle 2.
        tool.kind = with_point ? kCharacterTriangleKind : kObjectTriangleKind;
        if (with_point) tool.setPickPoint(0, 0, 0);
        tool.picks.append(new ObjectTrianglePick{1, 1, 0, 0, 0});
        tool.picks.append(new ObjectTrianglePick{1, 2, 0, 0, 0});
        tool.keepNearestTriangles();
        EXPECT_EQ(kept_triangles(tool), (std::vector<int32_t>{1, 2}));
    }
}

TEST_F(SelectionTest, CharacterToolMeasuresLimbTriangles) {
    ASSERT_TRUE(allocate_character_table());
    Character& c = g_characters[0];
    g_character_count = 1;
    ASSERT_TRUE(allocate_limb_block(&c));
    c.limb_count = 2;
    // limbs[1] is limb 2 in the picks below. A limb is a scene object, so the same mesh builder
    // serves it.
    make_distance_mesh(c.limbs[1], {30.0, 3.5, 2.0});

    CCharacterTriangleSelection tool;
    tool.kind = kCharacterTriangleKind;
    tool.setPickPoint(0, 0, 0);
    for (int32_t t = 1; t <= 3; ++t) tool.picks.append(new CharacterTrianglePick{1, 2, t, 0, 0, 0});
    tool.keepNearestTriangles();
    // The nearest distance is 2.0. Triangle 2 at 3.5 is 1.5 beyond it and goes, as does triangle 1
    // at 30.
    ASSERT_EQ(tool.picks.count, 1);
    EXPECT_EQ(tool.picks[0]->triangle, 3);
    EXPECT_EQ(g_current_character, &c);
    free_all_characters();
}

// Brings an empty array to the given capacity (0, 8 or at least 17) through the rule itself.
void give_capacity(GrowableArray<void*>& a, int32_t capacity) {
    // Growth from empty gives count + 16, so asking for capacity - 16 elements lands on the
    // target: 32 needs a count of 16. The least is 17, since a count of 0 does not grow at all.
    if (capacity >= 17) {
        a.setCount(capacity - 16, false);  // from 0: count + 16
    } else if (capacity == 8) {
        a.setCount(16, false);  // 32
        a.setCount(0, true);    // back down to the least, 8
    }
    // Shrinking is off here, so the array is emptied without losing the capacity just reached.
    a.setCount(0, false);
}

TEST(GrowableArray, GrowsAndShrinksByItsRule) {
    struct Case {
        int32_t start_capacity;
        int32_t count;
        bool shrink;
        int32_t capacity_after;
    };
    // Growth gives count + 16 + trunc(1.4 x old) - old. Shrinking, when allowed, starts at half
    // full: 16 of 32 drops to 16, but 17 of 32 stays at 32. It stops at 8, while an array that
    // never grew stays at 0.
    const Case cases[] = {
        {0, 1, true, 17},    // 1 + 16 + 0 - 0
        {17, 18, true, 40},  // 18 + 16 + trunc(1.4 x 17) - 17
        {0, 0, true, 0},
        {32, 0, true, 8},
        {32, 16, true, 16},
        {32, 17, true, 32},
        {32, 0, false, 32},
        {8, 0, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start_capacity << " -> " << c.count);
        GrowableArray<void*> a;
        give_capacity(a, c.start_capacity);
        // Stops the test on a wrong start, because the capacity expected afterwards is derived
        // from this one.
        ASSERT_EQ(a.capacity, c.start_capacity);
        a.setCount(c.count, c.shrink);
        EXPECT_EQ(a.count, c.count);
        EXPECT_EQ(a.capacity, c.capacity_after);
    }
}

TEST(GrowableArray, AppendOfOwnElementSurvivesTheMove) {
    GrowableArray<void*> a;
    int marker = 0;
    a.append(&marker);
    // The argument lies inside the array's own buffer, so append must secure the value before it
    // moves the storage. By the rule above, capacities 17 and 40 are outgrown at 18 and 41
    // elements, and the 40 appends reach both points.
    for (int i = 0; i < 40; ++i) a.append(a[0]);
    EXPECT_EQ(a.count, 41);
    for (int i = 0; i < a.count; ++i) ASSERT_EQ(a[i], &marker);
    a.setCount(45, false);
    // Slots gained by raising the count read as null, not as leftover memory.
    EXPECT_EQ(a[44], nullptr);
}

}  // namespace
