/*
 * Checks the operations applied to whatever is currently selected: moving, turning, scaling,
 * placing, fixing and deleting cloth, scene objects, characters, lights and winds, plus two matrix
 * helpers. The tests build a tiny scene in the global tables, record a selection, run an operation
 * and compare the result with coordinates worked out by hand. Where an operation needs a pivot,
 * the selection's reference point is either computed first by an update call or set directly.
 * Selections, cursors, tables and the drawing flag are shared globals, so the fixtures, the cloth
 * scene's destructor and the light test's last lines reset them for whatever runs next.
 */
#include "scene/selection_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "scene/cloth_store.h"
#include "render/render_globals.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/selection.h"

namespace {

// Absolute tolerance. It is needed because the cosine of the quarter turn below comes out as a
// tiny non-zero number, so turned points miss their round expected values by rounding.
constexpr double kEps = 1e-9;
// The three components differ, so a move applied to the wrong axis gives a wrong coordinate
// instead of passing by luck.
const Point5 kMove{1, 2, 3, 0, 0};
const Point5 kAxisZ{0, 0, 1, 0, 0};
const double kQuarterTurn = std::acos(-1.0) / 2;  // code 1 turns x towards y about +z
const double kFactor = 2.0;

// Compares x, y and z only; u and v are ignored. The do/while wrapper makes the three checks one
// statement, which the unbraced if statements below rely on. The arguments are evaluated more than
// once, so they must have no side effects.
#define EXPECT_POINT(p, ex, ey, ez)      \
    do {                                 \
        EXPECT_NEAR((p).x, (ex), kEps);  \
        EXPECT_NEAR((p).y, (ey), kEps);  \
        EXPECT_NEAR((p).z, (ez), kEps);  \
    } while (0)

struct Xyz {
    double x, y, z;
};

// 90 degrees about +z; its matrix turns points by -90 degrees: (x, y) -> (y, -x).
Quaternion quarter_about_z() { return {0, 0, std::sqrt(0.5), std::sqrt(0.5)}; }

// A cloth set of two garments: garment 1 (centre x 10) with panels of centres x 2 and 4,
// garment 2 (centre x 20) with one panel of centre x 6. Each panel is a 1 x 2 grid: node 1 a
// particle at (centre x + 1, 1, 5), node 2 outside the outline at (99, 99, 99).
struct ClothScene {
    // The arrays below reserve two panels for both garments, so garment 2's second slot stays
    // zeroed and no panel points at it.
    static constexpr int kPanels[2] = {2, 1};
    ClothSet set{};
    std::vector<Garment> garments = std::vector<Garment>(kMaxGarments);
    std::vector<ClothPanel> panels[2];
    // Indexed by garment, panel and node from 0, whereas selection entries count from 1: the entry
    // {1, 1, 1, 1, 2} (set, garment, panel, row, column) means positions[0][0][1].
    Point5 positions[2][2][2]{};
    // A panel reaches its nodes through a table of row pointers. Panels here have a single row, so
    // each table holds one pointer to the panel's two nodes.
    Point5* position_rows[2][2][1]{};
    int32_t states[2][2][2]{};
    int32_t* state_rows[2][2][1]{};

    // Wires the panels to arrays inside this object and publishes the set through the globals.
    // Because those are raw pointers into the object, a scene must not be copied or moved, and
    // only one can be live at a time.
    ClothScene() {
        for (int g = 0; g < 2; ++g) {
            panels[g].resize(kPanels[g]);
            garments[g].panels = panels[g].data();
            garments[g].panel_count = kPanels[g];
            garments[g].centre = {10.0 * (g + 1), 0, 0, 0, 0};
            for (int p = 0; p < kPanels[g]; ++p) {
                ClothPanel& panel = panels[g][p];
                // Gives 2 and 4 for the panels of garment 1 (g = 0, p = 0 and 1) and 6 for the one
                // panel of garment 2 (g = 1, p = 0).
                const double cx = 2.0 + 2.0 * (2 * g + p);
                panel.centre = {cx, 0, 0, 0, 0};
                panel.rows = 1;
                panel.columns = 2;
                positions[g][p][0] = {cx + 1, 1, 5, 0.25, 0.75};
                positions[g][p][1] = {99, 99, 99, 0, 0};
                states[g][p][0] = kNodeParticle;
                states[g][p][1] = kNodeOutside;
                position_rows[g][p][0] = positions[g][p];
                state_rows[g][p][0] = states[g][p];
                panel.positions = position_rows[g][p];
                panel.node_states = state_rows[g][p];
            }
        }
        set.garments = garments.data();
        set.garment_count = 2;
        g_cloth_sets = &set;
        g_cloth_set_count = 1;
    }
    // Drops the selection and nulls the globals while the members still exist; otherwise they
    // would point into a dead scene once the next loop round or test begins.
    ~ClothScene() {
        clear_cloth_selection();
        g_cloth_sets = nullptr;
        g_cloth_set_count = 0;
        g_current_cloth_set = nullptr;
        g_current_garment = nullptr;
        g_current_panel = nullptr;
    }
    Point5& probe() { return positions[0][0][0]; }
    Point5& outside() { return positions[0][0][1]; }
};

// Ordered from the finest pick to the coarsest. The numeric values 0 to 3 appear in the failure
// traces.
enum class ClothKind { Particle, Panel, Garment, WholeSet };

// Picks the first particle, panel or garment, or the whole set, then computes the reference point.
// A ClothScene must already be live, and any change to a panel's arrays must come before this
// call.
void select_cloth(ClothKind kind) {
    switch (kind) {
    case ClothKind::Particle: append_selected_cloth_vertex({1, 1, 1, 1, 1}); break;
    case ClothKind::Panel: append_selected_panel({1, 1, 1}); break;
    case ClothKind::Garment: append_selected_garment({1, 1}); break;
    // No entry is appended: a cloth selection that exists but is empty stands for the whole cloth,
    // unlike a null selection, which stands for nothing.
    case ClothKind::WholeSet: ensure_cloth_selection(); break;
    }
    update_cloth_selection_centre();
}

TEST(ClothTransforms, EveryCodeOnEveryKindOfClothSelection) {
    // Probe particle (3, 1, 5). It scales and turns about its panel's reference point (2, 0, 0)
    // when a particle or the panel is picked, about its garment's (10, 0, 0) when the garment is,
    // and about the given centre, the selection's (15, 0, 0) = midpoint of the two garments,
    // when only the set is. Codes 6 to 8 and 2 leave the cloth as it is.
    struct Case {
        ClothKind kind;
        int32_t code;
        Xyz expected;
    };
    // Code 4 scales all three axes and code 5 only x and z. For the garment turn, the probe is
    // (-7, 1) from (10, 0); a quarter turn maps (x, y) to (-y, x), giving (-1, -7), hence (9, -7,
    // 5). For the whole set, scaling x gives 15 + 2 * (3 - 15) = -9.
    const Case cases[] = {
        {ClothKind::Particle, 0, {4, 3, 8}},   {ClothKind::Particle, 1, {1, 1, 5}},
        {ClothKind::Particle, 4, {4, 2, 10}},  {ClothKind::Particle, 5, {4, 1, 10}},
        {ClothKind::Particle, 6, {3, 1, 5}},   {ClothKind::Particle, 7, {3, 1, 5}},
        {ClothKind::Particle, 8, {3, 1, 5}},   {ClothKind::Particle, 2, {3, 1, 5}},
        {ClothKind::Panel, 0, {4, 3, 8}},      {ClothKind::Panel, 1, {1, 1, 5}},
        {ClothKind::Panel, 4, {4, 2, 10}},     {ClothKind::Panel, 5, {4, 1, 10}},
        {ClothKind::Panel, 6, {3, 1, 5}},      {ClothKind::Panel, 7, {3, 1, 5}},
        {ClothKind::Panel, 8, {3, 1, 5}},      {ClothKind::Panel, 2, {3, 1, 5}},
        {ClothKind::Garment, 0, {4, 3, 8}},    {ClothKind::Garment, 1, {9, -7, 5}},
        {ClothKind::Garment, 4, {-4, 2, 10}},  {ClothKind::Garment, 5, {-4, 1, 10}},
        {ClothKind::Garment, 6, {3, 1, 5}},    {ClothKind::Garment, 7, {3, 1, 5}},
        {ClothKind::Garment, 8, {3, 1, 5}},    {ClothKind::Garment, 2, {3, 1, 5}},
        {ClothKind::WholeSet, 0, {4, 3, 8}},   {ClothKind::WholeSet, 1, {14, -12, 5}},
        {ClothKind::WholeSet, 4, {-9, 2, 10}}, {ClothKind::WholeSet, 5, {-9, 1, 10}},
        {ClothKind::WholeSet, 6, {3, 1, 5}},   {ClothKind::WholeSet, 7, {3, 1, 5}},
        {ClothKind::WholeSet, 8, {3, 1, 5}},   {ClothKind::WholeSet, 2, {3, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.kind)) + " code " + std::to_string(c.code));
        // A fresh scene per case, since the transform changes the positions in place and the next
        // case expects the probe at (3, 1, 5) again.
        ClothScene scene;
        select_cloth(c.kind);
        // Taken as a copy, because the call below shifts the selection's own reference point and
        // the later check needs the old value.
        const Point5 reference = g_cloth_selection->reference_point;
        transform_cloth_selection(c.code, kMove, reference, kAxisZ, kQuarterTurn, kFactor);
        EXPECT_POINT(scene.probe(), c.expected.x, c.expected.y, c.expected.z);
        EXPECT_EQ(scene.probe().u, 0.25);  // the texture coordinates stay
        // The reference point follows the translation whatever the code.
        EXPECT_POINT(g_cloth_selection->reference_point, reference.x + 1, reference.y + 2, reference.z + 3);
        // Walking a panel skips nodes outside the outline even though they lie in its rows.
        if (c.kind != ClothKind::Particle) EXPECT_POINT(scene.outside(), 99, 99, 99);
    }
}

TEST(ClothTransforms, TranslationMovesTheReferencePointsOfTheRecordsItWalks) {
    ClothScene scene;
    select_cloth(ClothKind::WholeSet);
    transform_cloth_selection(0, kMove, {}, {}, 0, 1);
    EXPECT_POINT(scene.set.centre, 1, 2, 3);
    EXPECT_POINT(scene.garments[1].centre, 21, 2, 3);
    EXPECT_POINT(scene.panels[1][0].centre, 7, 2, 3);
    // This particle started at (7, 1, 5), so it moved once, although the walk passes through set,
    // garment and panel to reach it.
    EXPECT_POINT(scene.positions[1][0][0], 8, 3, 8);
    // The cursors are left on the last records walked.
    EXPECT_EQ(g_current_garment, &scene.garments[1]);
    EXPECT_EQ(g_current_panel, &scene.panels[1][0]);
}

TEST(ClothTransforms, TwoPickedPanelsScaleEachAboutItsOwnReferencePoint) {
    ClothScene scene;
    append_selected_panel({1, 1, 1});
    append_selected_panel({1, 1, 2});
    // The pivot passed in is deliberately far away. Were it used for picked panels, the first
    // particle's x would become 100 + 2 * (3 - 100) = -94 instead of 4.
    transform_cloth_selection(4, {}, {100, 100, 100, 0, 0}, {}, 0, 2);
    EXPECT_POINT(scene.positions[0][0][0], 4, 2, 10);  // about (2, 0, 0)
    EXPECT_POINT(scene.positions[0][1][0], 6, 2, 10);  // about (4, 0, 0)
    EXPECT_POINT(scene.positions[1][0][0], 7, 1, 5);   // not picked
}

TEST(ClothTransforms, APickedParticleMovesEvenOutsideTheOutline) {
    ClothScene scene;
    append_selected_cloth_vertex({1, 1, 1, 1, 2});
    transform_cloth_selection(0, kMove, {}, {}, 0, 1);
    EXPECT_POINT(scene.outside(), 100, 101, 102);
    EXPECT_POINT(scene.probe(), 3, 1, 5);
}

TEST(ClothTransforms, NothingMovesWithoutAnActiveZeroClothSelectionOrAnExistingEntry) {
    ClothScene scene;
    transform_cloth_selection(0, kMove, {}, {}, 0, 1);  // no selection
    rotate_cloth_selection(quarter_about_z());
    EXPECT_POINT(scene.probe(), 3, 1, 5);

    // The entry is accepted when appended and only ignored when the transform runs. The selection
    // starts with active 0 and its reference point at the origin, so the next call still moves
    // that point to (1, 2, 3).
    append_selected_panel({1, 2, 5});  // garment 2 has one panel
    transform_cloth_selection(0, kMove, {}, {}, 0, 1);
    EXPECT_POINT(scene.positions[1][0][0], 7, 1, 5);

    // A non-zero active makes the transform return before it touches even the reference point,
    // which would otherwise reach (2, 4, 6).
    g_cloth_selection->active = 1;
    transform_cloth_selection(0, kMove, {}, {}, 0, 1);
    EXPECT_POINT(g_cloth_selection->reference_point, 1, 2, 3);  // only the first, active-0 call moved it
}

TEST(ClothTransforms, QuaternionRotationTurnsEachKindAboutTheSelectionsReferencePoint) {
    // q turns points by -90 degrees about z through the reference point: (x, y) -> (y, -x).
    struct Case {
        ClothKind kind;
        Xyz reference;  // what update_cloth_selection_centre gives
        Xyz expected;   // the probe (3, 1, 5) turned about it
    };
    // Unlike code 1 on cloth, this turn uses the selection's own reference point for every kind.
    // Whole set: (3, 1) is (-12, 1) from (15, 0), which becomes (1, 12), hence (16, 12, 5). A
    // single picked particle is its own reference point and so stays put.
    const Case cases[] = {
        {ClothKind::Particle, {3, 1, 5}, {3, 1, 5}},
        {ClothKind::Panel, {2, 0, 0}, {3, -1, 5}},
        {ClothKind::Garment, {10, 0, 0}, {11, 7, 5}},
        {ClothKind::WholeSet, {15, 0, 0}, {16, 12, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        ClothScene scene;
        select_cloth(c.kind);
        EXPECT_POINT(g_cloth_selection->reference_point, c.reference.x, c.reference.y, c.reference.z);
        rotate_cloth_selection(quarter_about_z());
        EXPECT_POINT(scene.probe(), c.expected.x, c.expected.y, c.expected.z);
        EXPECT_POINT(g_cloth_selection->reference_point, c.reference.x, c.reference.y, c.reference.z);
        // The turn moves particles but not the panels' stored centres. For the whole set, turning
        // this one about (15, 0, 0) would have put it at (15, 13, 0).
        EXPECT_POINT(scene.panels[0][0].centre, 2, 0, 0);
        if (c.kind != ClothKind::Particle) EXPECT_POINT(scene.outside(), 99, 99, 99);
    }
}

TEST(ClothFixing, FixAndReleaseOnPickedParticlesPanelsGarmentsAndTheWholeSet) {
    // Node states in the first panel of garment 1 before: 0 1 2 3 5 -1.
    const int32_t before[] = {0, 1, 2, 3, 5, -1};
    // Fixing overwrites every state except -1, so the earlier value is lost.
    const int32_t fixed[] = {5, 5, 5, 5, 5, -1};
    // Releasing changes only 5, and always to 1. Fixing and then releasing is therefore no round
    // trip: a node in state 3 goes to 5 and comes back as 1.
    const int32_t released[] = {0, 1, 2, 3, 1, -1};
    for (ClothKind kind : {ClothKind::Panel, ClothKind::Garment, ClothKind::WholeSet}) {
        for (int32_t release : {0, 1}) {
            // The trace packs both loop variables into one number: 21 is a garment being released,
            // 30 the whole set being fixed.
            SCOPED_TRACE(static_cast<int>(kind) * 10 + release);
            ClothScene scene;
            int32_t states[6];
            std::memcpy(states, before, sizeof states);
            int32_t* row = states;
            Point5 positions[6]{};
            Point5* position_row = positions;
            ClothPanel& panel = scene.panels[0][0];
            // The panel is pointed at six-node local arrays in place of the scene's two-node ones.
            // Columns, states and positions must change together, or code walking the columns
            // would run past the shorter array.
            panel.columns = 6;
            panel.node_states = &row;
            panel.positions = &position_row;
            select_cloth(kind);
            fix_selected_cloth_vertices(release);
            const int32_t* want = release ? released : fixed;
            for (int i = 0; i < 6; ++i) EXPECT_EQ(states[i], want[i]) << i;
        }
    }

    ClothScene scene;
    scene.states[0][0][0] = kNodeFixed;
    append_selected_cloth_vertex({1, 1, 1, 1, 1});
    append_selected_cloth_vertex({1, 1, 1, 1, 2});  // outside the outline: stays
    // The same selection is released first and fixed second, so both directions are seen on one
    // node while the outside node next to it keeps its state both times.
    fix_selected_cloth_vertices(1);
    EXPECT_EQ(scene.states[0][0][0], kNodeParticle);
    fix_selected_cloth_vertices(0);
    EXPECT_EQ(scene.states[0][0][0], kNodeFixed);
    EXPECT_EQ(scene.states[0][0][1], kNodeOutside);
    EXPECT_EQ(scene.states[0][1][0], kNodeParticle);  // not picked
}

// A garment from the cloth store, so that deleted panels are freed as the store frees them.
class PanelDeletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        create_cloth_set();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the set without checking it again.
        ASSERT_NE(g_cloth_sets, nullptr);
        g_cloth_sets[0].garment_count = 1;
        Garment& g = g_cloth_sets[0].garments[0];
        g.panel_count = 5;
        for (int p = 0; p < 5; ++p) {
            ClothPanel& panel = g.panels[p];
            std::snprintf(panel.name, sizeof panel.name, "panel %d", p + 1);
            panel.rows = 1;
            panel.columns = 1;
            // The row table and its node are separate new[] blocks handed over to the store; the
            // tests do not free them themselves.
            panel.positions = new Point5*[1]{new Point5[1]{}};
        }
    }
    void TearDown() override {
        clear_cloth_selection();
        free_all_cloth_sets();
        // One test switches drawing off, so the flag is restored here even if the deletion under
        // test fails to do so.
        g_drawing_enabled = true;
    }
    Garment& garment() { return g_cloth_sets[0].garments[0]; }
};

TEST_F(PanelDeletionTest, PickedPanelsAreDeletedFromTheHighestDownAndTheSelectionIsCleared) {
    // Deleting panel 2 first would shift panel 5 into slot 4, and the second deletion would then
    // remove it, leaving 1, 3 and 4. Likewise, honouring the repeated 2 after 4 and 2 are gone
    // would also remove panel 3.
    append_selected_panel({1, 1, 2});
    append_selected_panel({1, 1, 4});
    append_selected_panel({1, 1, 2});  // picked twice: deleted once
    // Switched off beforehand so that the check at the end shows the deletion turning drawing on
    // itself.
    g_drawing_enabled = false;
    delete_selected_panels();
    ASSERT_EQ(garment().panel_count, 3);
    EXPECT_STREQ(garment().panels[0].name, "panel 1");
    EXPECT_STREQ(garment().panels[1].name, "panel 3");
    EXPECT_STREQ(garment().panels[2].name, "panel 5");
    EXPECT_EQ(garment().panels[3].positions, nullptr);  // the vacated slot shares no arrays
    EXPECT_EQ(g_cloth_selection, nullptr);
    EXPECT_TRUE(g_drawing_enabled);
}

TEST_F(PanelDeletionTest, AnEmptySelectionDeletesEveryPanelAndPickedParticlesDeleteNothing) {
    // A pick of particles names no panel, so nothing is deleted, yet the selection is still
    // cleared.
    append_selected_cloth_vertex({1, 1, 1, 1, 1});
    delete_selected_panels();
    EXPECT_EQ(garment().panel_count, 5);
    EXPECT_EQ(g_cloth_selection, nullptr);

    // An existing selection without entries means the whole cloth, so deleting with it empties the
    // garment. Code that wants nothing deleted must leave the selection null.
    ensure_cloth_selection();
    delete_selected_panels();
    EXPECT_EQ(garment().panel_count, 0);
    EXPECT_EQ(g_cloth_selection, nullptr);
}

// ---- Scene objects

class ObjectTransformTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(allocate_object_table()); }
    void TearDown() override {
        clear_object_selection();
        clear_character_selection();
        free_object_table();
        g_drawing_enabled = true;
    }

    // Fills the next free table slot and returns a reference to it. Selection calls name the
    // object by its slot plus one. Later additions use further slots of the same table, so earlier
    // references stay valid until the table is freed. The mesh arrays are new[] blocks handed over
    // to the object.
    SceneObject& add_object(Point5 centre, std::vector<Point5> vertices, std::vector<ObjectFace> faces = {}) {
        SceneObject& o = g_scene_objects[g_scene_object_count++];
        o.centre = centre;
        o.scale = {1, 1, 1, 0, 0};
        // The orientation has to start as a real rotation, because later turns are multiplied onto
        // it.
        quat_identity(o.orientation);
        o.vertex_count = static_cast<int32_t>(vertices.size());
        o.vertices = new Point5[vertices.size()];
        o.vertex_normals = new Point5[vertices.size()]();
        for (size_t i = 0; i < vertices.size(); ++i) o.vertices[i] = vertices[i];
        if (!faces.empty()) {
            o.face_count = static_cast<int32_t>(faces.size());
            o.faces = new ObjectFace[faces.size()];
            for (size_t i = 0; i < faces.size(); ++i) o.faces[i] = faces[i];
        }
        return o;
    }

    // Objects 1 to 3 with centres x = 0, 0 and 4: the running midpoint is x = 2, not 4/3.
    void add_three_objects() {
        // The midpoint is folded in one object at a time: 0 and 0 give 0, then 0 and 4 give 2. The
        // result depends on the order; taking the object at 4 first would give 2, then 1, then 1 /
        // 2 of any further step.
        add_object({0, 0, 0, 0, 0}, {{1, 1, 1, 0, 0}});
        add_object({0, 0, 0, 0, 0}, {{0, 0, 0, 0, 0}});
        add_object({4, 0, 0, 0, 0}, {{5, 0, 0, 0, 0}});
    }
};

TEST_F(ObjectTransformTest, EveryCodeOnSelectedObjectsAboutTheRunningMidpoint) {
    // Object 1: vertex (1, 1, 1), centre at the origin; the selection's reference point (2, 0, 0).
    struct Case {
        int32_t code;
        Xyz vertex, centre, scale;
    };
    // Turn: the vertex is (-1, 1) from (2, 0), which becomes (-1, -1), hence (1, -1, 1). Scaling
    // works about the same point, so x becomes 2 + 2 * (1 - 2) = 0, while the object's centre
    // stays and its scale records the factor. Codes 6, 7 and 8 scale x, y and z alone.
    const Case cases[] = {
        {0, {2, 3, 4}, {1, 2, 3}, {1, 1, 1}},  {1, {1, -1, 1}, {2, -2, 0}, {1, 1, 1}},
        {4, {0, 2, 2}, {0, 0, 0}, {2, 2, 2}},  {5, {0, 1, 2}, {0, 0, 0}, {2, 1, 2}},
        {6, {0, 1, 1}, {0, 0, 0}, {2, 1, 1}},  {7, {1, 2, 1}, {0, 0, 0}, {1, 2, 1}},
        {8, {1, 1, 2}, {0, 0, 0}, {1, 1, 2}},  {2, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        add_three_objects();
        for (int32_t n = 1; n <= 3; ++n) append_selected_object(n);
        update_object_selection_centre();
        const Point5 reference = g_object_selection->reference_point;
        EXPECT_POINT(reference, 2, 0, 0);
        transform_selected_objects(c.code, kMove, reference, kAxisZ, kQuarterTurn, kFactor);
        const SceneObject& o = g_scene_objects[0];
        EXPECT_POINT(o.vertices[0], c.vertex.x, c.vertex.y, c.vertex.z);
        EXPECT_POINT(o.centre, c.centre.x, c.centre.y, c.centre.z);
        EXPECT_POINT(o.scale, c.scale.x, c.scale.y, c.scale.z);
        EXPECT_POINT(o.extremes[kMinX], c.vertex.x, c.vertex.y, c.vertex.z);  // bounds recomputed
        EXPECT_POINT(g_object_selection->reference_point, 3, 2, 3);
        EXPECT_EQ(g_current_object, &g_scene_objects[2]);
        // The table is rebuilt for each case so that the next three objects again take slots 0 to
        // 2. The selection goes first, since its entries are numbers into that table.
        clear_object_selection();
        free_object_table();
        ASSERT_TRUE(allocate_object_table());
    }
}

TEST_F(ObjectTransformTest, EveryCodeOnSelectedVerticesAboutTheRunningMidpoint) {
    // Vertices (1, 1, 1) of object 1 and (5, 0, 0) of object 3: reference point (3, 0.5, 0.5).
    struct Case {
        int32_t code;
        Xyz vertex;
    };
    // Turn: (1, 1) is (-2, 0.5) from (3, 0.5), which becomes (-0.5, -2), hence (2.5, -1.5, 1).
    // Scaling x gives 3 + 2 * (1 - 3) = -1.
    const Case cases[] = {
        {0, {2, 3, 4}},    {1, {2.5, -1.5, 1}}, {4, {-1, 1.5, 1.5}}, {5, {-1, 1, 1.5}},
        {6, {-1, 1, 1}},   {7, {1, 1.5, 1}},    {8, {1, 1, 1.5}},    {2, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        add_three_objects();
        // The pair mixes two bases: the object number counts from 1, the vertex index from 0. {1,
        // 0} is the first vertex of the first object.
        append_selected_object_vertex({1, 0});
        append_selected_object_vertex({3, 0});
        update_object_selection_centre();
        const Point5 reference = g_object_selection->reference_point;
        EXPECT_POINT(reference, 3, 0.5, 0.5);
        transform_selected_objects(c.code, kMove, reference, kAxisZ, kQuarterTurn, kFactor);
        const SceneObject& o = g_scene_objects[0];
        EXPECT_POINT(o.vertices[0], c.vertex.x, c.vertex.y, c.vertex.z);
        EXPECT_POINT(o.centre, 0, 0, 0);  // a vertex selection leaves the object's frame
        EXPECT_POINT(o.scale, 1, 1, 1);
        EXPECT_POINT(g_scene_objects[1].vertices[0], 0, 0, 0);  // not selected
        EXPECT_POINT(g_object_selection->reference_point, 4, 2.5, 3.5);
        clear_object_selection();
        free_object_table();
        ASSERT_TRUE(allocate_object_table());
    }
}

TEST_F(ObjectTransformTest, VertexTransformsNeedAnObjectSelectionOfActiveOne) {
    add_object({0, 0, 0, 0, 0}, {{1, 1, 1, 0, 0}});
    g_current_object = &g_scene_objects[0];
    // Works on g_current_object, and the last argument numbers the vertex from 1, unlike the
    // indices in selection entries. Number 1 is vertices[0].
    transform_object_vertex(0, kMove, {}, {}, 0, 1, 1);  // no selection
    ensure_object_selection()->active = 2;
    transform_object_vertex(0, kMove, {}, {}, 0, 1, 1);
    EXPECT_POINT(g_scene_objects[0].vertices[0], 1, 1, 1);
    g_object_selection->active = 1;
    transform_object_vertex(0, kMove, {}, {}, 0, 1, 1);
    transform_object_vertex(0, kMove, {}, {}, 0, 1, 2);  // no vertex 2
    // One kMove in total: of the four calls, only the one with active 1 and an existing vertex
    // took effect.
    EXPECT_POINT(g_scene_objects[0].vertices[0], 2, 3, 4);
}

TEST_F(ObjectTransformTest, TranslationAndMatricesCarryAxisAndAttachPointsButTheAxisRotationDoesNot) {
    SceneObject& o = add_object({1, 0, 0, 0, 0}, {{2, 0, 0, 0, 0}});
    o.axis_points[0] = {2, 0, 0, 0, 0};
    // A non-zero child number marks attach slot 1 as used, which is why its point is carried along
    // and that of slot 0 is not.
    o.children[1] = 3;
    o.child_attach[0] = {7, 7, 7, 0, 0};  // unused slot
    o.child_attach[1] = {1, 1, 0, 0, 0};
    translate_object(&o, kMove);
    EXPECT_POINT(o.axis_points[0], 3, 2, 3);
    EXPECT_POINT(o.child_attach[1], 2, 3, 3);
    EXPECT_POINT(o.child_attach[0], 7, 7, 7);

    // After the move, (2, 2, 3) is the object's own centre, so the centre cannot show the turn;
    // the vertex does. This path leaves the orientation at identity.
    transform_object_by_code(&o, 1, {}, {2, 2, 3, 0, 0}, kAxisZ, kQuarterTurn, 1);
    EXPECT_POINT(o.vertices[0], 2, 3, 3);  // (3, 2, 3) about (2, 2, 3)
    EXPECT_POINT(o.centre, 2, 2, 3);
    EXPECT_POINT(o.axis_points[0], 3, 2, 3);
    EXPECT_POINT(o.child_attach[1], 2, 3, 3);
    EXPECT_EQ(o.orientation.w, 1.0);

    // The quaternion turn about the centre takes all of them and composes the orientation.
    rotate_object_about_centre(&o, quarter_about_z());
    // This turn is opposite to the one above, so the vertex returns to (3, 2, 3). The axis and
    // attach points sat out the first turn and therefore end a quarter turn away from where they
    // were.
    EXPECT_POINT(o.vertices[0], 3, 2, 3);
    EXPECT_POINT(o.axis_points[0], 2, 1, 3);
    EXPECT_POINT(o.child_attach[1], 3, 2, 3);
    EXPECT_NEAR(o.orientation.z, std::sqrt(0.5), kEps);
    // A null object is accepted and ignored.
    rotate_object_about_centre(nullptr, quarter_about_z());
}

TEST_F(ObjectTransformTest, QuaternionRotationOfTheSelectionComposesOrientationAfterTheOldOne) {
    add_three_objects();
    const double h = std::sqrt(0.5);
    g_scene_objects[2].orientation = {h, 0, 0, h};  // 90 degrees about x
    for (int32_t n = 1; n <= 3; ++n) append_selected_object(n);
    update_object_selection_centre();  // (2, 0, 0)
    rotate_selected_objects(quarter_about_z());
    const SceneObject& o = g_scene_objects[2];
    EXPECT_POINT(o.vertices[0], 2, -3, 0);
    EXPECT_POINT(o.centre, 2, -2, 0);
    // old (x) q: 90 degrees about x, then 90 degrees about z.
    EXPECT_NEAR(o.orientation.x, 0.5, kEps);
    // The sign of y tells the order of the product: old times q gives -0.5, q times old would give
    // +0.5, and the other three components are the same either way.
    EXPECT_NEAR(o.orientation.y, -0.5, kEps);
    EXPECT_NEAR(o.orientation.z, 0.5, kEps);
    EXPECT_NEAR(o.orientation.w, 0.5, kEps);
    EXPECT_POINT(g_object_selection->reference_point, 2, 0, 0);

    // Selected vertices turn alone, and their object's bounds follow.
    clear_object_selection();
    append_selected_object_vertex({3, 0});
    append_selected_object_vertex({1, 0});
    // Set by hand to the origin in place of the midpoint, so the expected results are simply (x,
    // y) -> (y, -x).
    g_object_selection->reference_point = {0, 0, 0, 0, 0};
    rotate_selected_objects(quarter_about_z());
    // Object 1's vertex was turned to (3, 1, 1) above; now about the origin.
    EXPECT_POINT(g_scene_objects[0].vertices[0], 1, -3, 1);
    EXPECT_POINT(g_scene_objects[0].extremes[kMinY], 1, -3, 1);
    EXPECT_POINT(g_scene_objects[2].vertices[0], -3, -2, 0);
    EXPECT_POINT(g_scene_objects[2].centre, 2, -2, 0);
}

TEST_F(ObjectTransformTest, PlacingPutsTheMidpointOverThePointAndTheLowestPointHalfAUnitAbove) {
    add_object({9, 9, 9, 0, 0}, {{-1, 2, 0, 0, 0}, {1, 4, 0, 0, 0}});  // re-centred to (0, 3, 0)
    add_object({9, 9, 9, 0, 0}, {{3, 1, 0, 0, 0}, {5, 3, 0, 0, 0}});   // (4, 2, 0), lowest y 1
    append_selected_object(1);
    append_selected_object(2);
    // The objects' centres have their midpoint at x = 2, so reaching 10 takes a shift of 8. The
    // lowest y is 1 and must end at 0.5, a shift of -0.5. Both objects and the reference point,
    // here started at the origin, get that same (8, -0.5, 0), so the group keeps its layout.
    g_object_selection->reference_point = {0, 0, 0, 0, 0};
    place_selected_objects_at({10, 0, 0, 0, 0});
    EXPECT_POINT(g_scene_objects[0].vertices[0], 7, 1.5, 0);
    EXPECT_POINT(g_scene_objects[1].vertices[0], 11, 0.5, 0);
    EXPECT_POINT(g_scene_objects[1].centre, 12, 1.5, 0);
    EXPECT_POINT(g_object_selection->reference_point, 8, -0.5, 0);
}

TEST_F(ObjectTransformTest, DeletingVerticesKeepsTrianglesTextureTrianglesAndInitialShapeInStep) {
    // Square of two triangles (0, 1, 2) and (1, 3, 2); deleting vertex 0 removes the first.
    SceneObject& o = add_object({0, 0, 0, 0, 0},
                                {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {1, 1, 0, 0, 0}},
                                {{0, 1, 2, {}}, {1, 3, 2, {}}});
    o.initial_vertices = new Point5[4]{{10, 0, 0, 0, 0}, {11, 0, 0, 0, 0}, {12, 0, 0, 0, 0}, {13, 0, 0, 0, 0}};
    // These corners deliberately differ from the vertex numbers. They must travel with their
    // triangle but not be renumbered when a mesh vertex goes, so 5 is still 5 afterwards.
    o.uv1_faces = new ObjectFace[2]{{0, 1, 2, {}}, {5, 6, 7, {}}};
    o.uv2_faces = new ObjectFace[2]{{0, 0, 0, {}}, {8, 8, 8, {}}};
    o.vertex_order = new int32_t[4]{3, 2, 1, 0};
    o.face_order = new int32_t[2]{1, 0};
    add_object({0, 0, 0, 0, 0}, {{0, 0, 0, 0, 0}});  // untouched
    append_selected_object_vertex({1, 0});
    delete_selected_objects();
    ASSERT_EQ(o.vertex_count, 3);
    ASSERT_EQ(o.face_count, 1);
    EXPECT_POINT(o.vertices[0], 1, 0, 0);
    EXPECT_POINT(o.vertices[2], 1, 1, 0);
    // The surviving triangle (1, 3, 2) becomes (0, 2, 1), because every corner above the deleted
    // vertex 0 drops by one.
    EXPECT_EQ(o.faces[0].c0, 0);
    EXPECT_EQ(o.faces[0].c1, 2);
    EXPECT_EQ(o.faces[0].c2, 1);
    EXPECT_EQ(o.uv1_faces[0].c0, 5);  // the surviving triangle's texture triangle
    EXPECT_EQ(o.uv2_faces[0].c0, 8);
    EXPECT_POINT(o.initial_vertices[0], 11, 0, 0);
    EXPECT_POINT(o.initial_vertices[2], 13, 0, 0);
    // The orders are reset to ascending, not edited: dropping vertex 0 from 3, 2, 1, 0 and
    // renumbering would have left 2, 1, 0.
    EXPECT_EQ(o.vertex_order[0], 0);
    EXPECT_EQ(o.vertex_order[2], 2);
    EXPECT_EQ(o.face_order[0], 0);
    EXPECT_EQ(g_scene_objects[1].vertex_count, 1);
    EXPECT_TRUE(g_drawing_enabled);
    // Differs from panel deletion, which clears its selection itself. Until the caller clears this
    // one, its entry still names vertex 0, now a different vertex.
    ASSERT_NE(g_object_selection, nullptr);  // left for the caller to clear
}

TEST_F(ObjectTransformTest, DeletingTheOnlySelectedVertexOfATriangleLeavesTwoVerticesAndNoTriangle) {
    SceneObject& o = add_object({0, 0, 0, 0, 0}, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}},
                                {{0, 1, 2, {}}});
    append_selected_object_vertex({1, 1});
    delete_selected_objects();
    EXPECT_EQ(o.vertex_count, 2);
    EXPECT_EQ(o.face_count, 0);
    EXPECT_POINT(o.vertices[1], 0, 1, 0);
}

TEST_F(ObjectTransformTest, DeletingSelectedObjectsFreesTheirMeshesAndKeepsTheirRecords) {
    add_three_objects();
    append_selected_object(2);
    delete_selected_objects();
    // The count stays at 3 and the emptied record keeps its slot, so object 3 keeps its number.
    EXPECT_EQ(g_scene_object_count, 3);
    EXPECT_EQ(g_scene_objects[1].vertices, nullptr);
    EXPECT_EQ(g_scene_objects[1].vertex_count, 0);
    EXPECT_EQ(g_scene_objects[0].vertex_count, 1);
    EXPECT_TRUE(g_drawing_enabled);
}

// ---- Characters

class CharacterTransformTest : public ObjectTransformTest {
protected:
    void SetUp() override {
        // The object table must exist before the characters are added; TearDown undoes the two in
        // reverse.
        ObjectTransformTest::SetUp();
        ASSERT_TRUE(allocate_character_table());
        // Two characters; the first has limb 1 (centre (0, 1, 0)) with child limb 2 at (0, 2, 0).
        for (int n = 0; n < 2; ++n) {
            Character& c = g_characters[n];
            ASSERT_TRUE(allocate_limb_block(&c));
            c.centre = {10.0 * n, 0, 0, 0, 0};
            c.limb_count = 2;
            for (int l = 0; l < 2; ++l) {
                SceneObject& limb = c.limbs[l];
                limb.centre = {10.0 * n, 1.0 + l, 0, 0, 0};
                limb.vertex_count = 2;
                // The lowest vertex of either character is at y = 1, which the placing test
                // depends on.
                limb.vertices = new Point5[2]{{10.0 * n, 1.0 + l, 0, 0, 0}, {10.0 * n + 1, 2.0 + l, 0, 0, 0}};
                quat_identity(limb.orientation);
            }
            // Child and parent fields hold limb numbers counted from 1, so 2 here means limbs[1],
            // and the attach point coincides with that limb's centre.
            c.limbs[0].children[0] = 2;
            c.limbs[0].child_attach[0] = {10.0 * n, 2, 0, 0, 0};
            c.limbs[1].parent = 1;
        }
        g_character_count = 2;
    }
    void TearDown() override {
        free_all_characters();
        ObjectTransformTest::TearDown();
    }
};

TEST_F(CharacterTransformTest, MovingAllCharactersMovesEachOnceAndThePivotOnce) {
    // The arguments are character, limb and pivot. Numbers count from 1; character 0 means every
    // character and limb 0 the whole character.
    set_character_selection(0, 0, {5, 0, 0, 0, 0});
    move_selected_characters({1, 0, 0, 0, 0});
    EXPECT_POINT(g_characters[0].centre, 1, 0, 0);
    EXPECT_POINT(g_characters[1].centre, 11, 0, 0);
    // Started at (11, 3, 0). A child limb moved once by the walk and again through its parent
    // would be at 13.
    EXPECT_POINT(g_characters[1].limbs[1].vertices[1], 12, 3, 0);
    EXPECT_POINT(g_characters[0].limbs[0].child_attach[0], 1, 2, 0);
    EXPECT_POINT(g_character_selection->pivot, 6, 0, 0);

    set_character_selection(2, 0, {0, 0, 0, 0, 0});
    move_selected_characters({0, 1, 0, 0, 0});
    EXPECT_POINT(g_characters[0].centre, 1, 0, 0);
    EXPECT_POINT(g_characters[1].centre, 11, 1, 0);
}

TEST_F(CharacterTransformTest, MovingCharactersToAPointStandsEachOnItAndLeavesThePivot) {
    set_character_selection(0, 0, {5, 5, 5, 0, 0});
    move_selected_characters_to({3, 0, 4, 0, 0});
    for (int n = 0; n < 2; ++n) {
        // Both started with centre y 0, so lowering the lowest point from 1 to 0.5 takes the
        // centre to -0.5.
        EXPECT_POINT(g_characters[n].centre, 3, -0.5, 4);  // lowest y was 1
        EXPECT_NEAR(g_characters[n].extremes[kMinY].y, 0.5, kEps);
    }
    EXPECT_POINT(g_character_selection->pivot, 5, 5, 5);
}

TEST_F(CharacterTransformTest, ASelectedLimbTurnsWithItsChildrenAboutItsJointAndNothingElseTurns) {
    set_character_selection(1, 0, {});
    rotate_selected_limb(quarter_about_z());  // a whole character: nothing
    EXPECT_POINT(g_characters[0].limbs[1].vertices[1], 1, 3, 0);

    set_character_selection(1, 1, {});
    rotate_selected_limb(quarter_about_z());
    // The pivot passed in was the origin; the turn replaces it with the limb's centre, which
    // serves as the joint.
    EXPECT_POINT(g_character_selection->pivot, 0, 1, 0);
    // About (0, 1, 0) by -90 degrees: (x, y) -> (y, -x) relative to the joint.
    EXPECT_POINT(g_characters[0].limbs[0].vertices[1], 1, 0, 0);
    // The child turns about the parent's joint, not its own: (1, 3) is (1, 2) from (0, 1), which
    // becomes (2, -1), hence (2, 0, 0). About its own centre (0, 2) it would have landed at (1, 1,
    // 0).
    EXPECT_POINT(g_characters[0].limbs[1].vertices[1], 2, 0, 0);
    EXPECT_POINT(g_characters[0].limbs[0].child_attach[0], 1, 1, 0);
    EXPECT_NEAR(g_characters[0].limbs[1].orientation.z, std::sqrt(0.5), kEps);
    EXPECT_POINT(g_characters[1].limbs[1].vertices[1], 11, 3, 0);
}

TEST_F(CharacterTransformTest, DeletingTheLastCharacterShrinksTheCount) {
    set_character_selection(2, 0, {});
    delete_selected_character();
    EXPECT_EQ(g_character_count, 1);
    EXPECT_EQ(g_characters[1].limbs, nullptr);
    EXPECT_TRUE(g_drawing_enabled);

    // Character 0 again means all, which by now is just the first one.
    set_character_selection(0, 0, {});
    delete_selected_character();
    EXPECT_EQ(g_character_count, 0);
}

// ---- Lights, winds and matrices

TEST(LightAndWindMoves, OnlyTheSelectedOnesMoveAndTheWindCursorEndsOnTheLast) {
    g_light_count = 3;
    g_wind_count = 3;
    for (int i = 0; i < 3; ++i) {
        g_lights[i].position = {0, 0, 0, 0, 0};
        g_winds[i].position = {0, 0, 0, 0, 0};
    }
    g_selected_light = 2;
    g_selected_wind = 1;
    move_lights(1, 2, 3);
    move_wind_sources(1, 2, 3);
    EXPECT_POINT(g_lights[0].position, 0, 0, 0);
    EXPECT_POINT(g_lights[1].position, 1, 2, 3);
    // The light cursor stops on the light that moved, whereas the wind cursor checked below runs
    // on to the last wind although only the first moved.
    EXPECT_EQ(g_current_light, &g_lights[1]);
    EXPECT_POINT(g_winds[0].position, 1, 2, 3);
    EXPECT_POINT(g_winds[1].position, 0, 0, 0);
    EXPECT_EQ(g_current_wind, &g_winds[2]);

    // The flags override the single numbers, which are still 2 and 1: light 3 and wind 3 now move
    // as well.
    g_all_lights_selected = 1;
    g_all_winds_selected = 1;
    move_lights(1, 0, 0);
    move_wind_sources(0, 1, 0);
    EXPECT_POINT(g_lights[2].position, 1, 0, 0);
    EXPECT_POINT(g_winds[2].position, 0, 1, 0);

    // There is no fixture here, so the globals are reset by hand, with -1 for no selection. The
    // checks above are non-fatal, so this is reached even when one fails.
    g_all_lights_selected = g_all_winds_selected = 0;
    g_selected_light = g_selected_wind = -1;
    g_light_count = g_wind_count = 0;
}

TEST(MatrixHelpers, ValuesAndTranslationAreAppendedAfterTheMatrix) {
    Matrix4 m;
    matrix_identity(m);
    matrix_translate(m, 1, 2, 3);
    // Then swap x and y: the translation is swapped too, since it came first.
    matrix_multiply_values(m, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Point5 p{10, 20, 30, 0, 0};
    // Source and destination are the same point, so the helper must read all coordinates before
    // writing any. The point goes to (11, 22, 33) and then swaps to (22, 11, 33); the opposite
    // order would give (21, 12, 33).
    transform_point(p, m, p);
    EXPECT_POINT(p, 22, 11, 33);
}

}  // namespace
