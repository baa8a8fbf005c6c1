// Garments drawn in the off-screen context: a panel's pixels where its particles are, in the
// passes its transparency and texture choose, textured, as lines when it is not solid, its
// wireframe and outline colours, seams in their table colours, fixed particles, collision
// contacts by the kind of their first corner, the normals but the fixed particles', the shaded
// passes of the scene drawing the cloth, and nothing while drawing is off.
#include "render/cloth_drawing.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "cloth/collision/collision.h"
#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "render/motion_path_drawing.h"
#include "render/object_drawing.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "render/view_camera.h"
#include "scene/view_settings.h"
#include "support/garment_frames.h"
#include "support/gl_fixture.h"
#include "support/scripted_ui.h"
#include "tests/render/small_textures.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

bool near(const Rgba& p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12;
}
bool black(const Rgba& p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }

// Scene x, y are pixels (z 0 faces the viewer); one garment of square panels laid out as particle
// grids, then placed in the picture: particle (row i, column j) at (x + 4 i + 0.5, y + 4 j + 0.5),
// on pixel centres, its normal towards the viewer.
class ClothDrawingTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        set_pixel_scene_with_headlight();
        g_show_textures = 0;
        g_smooth_shading = 1;
        g_show_normals = 0;
        g_draw_back_faces = 1;
        create_cloth_set();
        g_current_cloth_set = &g_cloth_sets[0];
        g_current_cloth_set->garment_count = 1;
        garment().panel_count = 0;
    }
    void TearDown() override {
        textures_.deleteNames();
        free_all_cloth_sets();
        g_drawing_enabled = true;
        g_show_normals = 0;
        g_show_seams = 0;
        g_seaming_garment_number = g_seaming_seam_number = 0;
    }
    static Garment& garment() { return g_cloth_sets[0].garments[0]; }
    static ClothPanel& panel(int p) { return garment().panels[p - 1]; }

    // Panels of n x n particles with their first particle at (x, y) in pixels, red unless given.
    struct Square {
        double x, y;
        int n;
        Point5 diffuse = {1, 0, 0, 0, 0};
    };
    void build(const std::vector<Square>& squares) {
        for (const Square& s : squares) {
            ClothPanel& p = garment().panels[garment().panel_count++];
            const double w = 4.0 * (s.n - 1);
            set_layout_rectangle(p, 0, 0, w, w);
            p.shape = 'p';
            p.rebuild = 1;
        }
        rebuild_edited_garments();
        g_current_cloth_set = &g_cloth_sets[0];
        for (size_t k = 0; k < squares.size(); ++k) {
            ClothPanel& p = panel(static_cast<int>(k) + 1);
            ASSERT_GT(p.triangle_count, 0);
            int first_row = -1, first_column = p.columns, last_row = 0, last_column = 0;
            for (int i = 0; i < p.rows; ++i)
                for (int j = 0; j < p.columns; ++j)
                    if (p.node_states[i][j] >= 0) {
                        if (first_row < 0) first_row = i;
                        first_column = std::min(first_column, j);
                        last_row = i;
                        last_column = std::max(last_column, j);
                    }
            ASSERT_EQ(last_row - first_row + 1, squares[k].n);
            ASSERT_EQ(last_column - first_column + 1, squares[k].n);
            for (int i = 0; i < p.rows; ++i)
                for (int j = 0; j < p.columns; ++j) {
                    const double u = (i - first_row) / double(squares[k].n - 1), v = (j - first_column) / double(squares[k].n - 1);
                    p.positions[i][j] = {squares[k].x + 4 * (i - first_row) + 0.5, squares[k].y + 4 * (j - first_column) + 0.5, 0, u, v};
                    p.normals[i][j] = {0, 0, -1, 0, 0};
                }
            p.outline_count = 4;
            p.outline_nodes[0] = {first_row, first_column};
            p.outline_nodes[1] = {last_row, first_column};
            p.outline_nodes[2] = {last_row, last_column};
            p.outline_nodes[3] = {first_row, last_column};
            p.diffuse = squares[k].diffuse;
            p.ambient = p.specular = p.emission = p.transparency = Point5{};
            p.shininess = 0;
            p.simulate = 1;
        }
    }
    // The grid node of particle (a, b) of panel p, counted from its first particle.
    static GridNode node(int p, int a, int b) {
        const ClothPanel& cp = panel(p);
        for (int i = 0; i < cp.rows; ++i)
            for (int j = 0; j < cp.columns; ++j)
                if (cp.node_states[i][j] >= 0) return {i + a, j + b};
        return {};
    }
    void clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
    void pass(int n) {
        glEnable(GL_LIGHTING);
        g_draw_pass = n;
        draw_current_cloth_set_shaded();
        glDisable(GL_LIGHTING);
    }
    TextureImage* texture(const std::vector<uint8_t>& texels) { return textures_.add(texels, kTextureFormatRgb); }

    ScopedScriptedUi ui_;
    SmallTextures textures_;
};

}  // namespace

TEST_F(ClothDrawingTest, ShadedPanelsFillWhereTheirParticlesAre) {
    build({{4, 4, 5}, {36, 36, 6, {0, 0, 1, 0, 0}}});  // 16 and 20 pixels wide
    draw_shaded_passes();
    EXPECT_TRUE(near(gl_.pixel(12, 12), 255, 0, 0));
    EXPECT_TRUE(near(gl_.pixel(46, 46), 0, 0, 255));
    for (auto [x, y] : {std::pair{30, 30}, {2, 12}, {12, 24}, {60, 60}, {46, 30}}) EXPECT_TRUE(black(gl_.pixel(x, y))) << x << "," << y;
}

TEST_F(ClothDrawingTest, EachTransparencyFallsInItsPasses) {
    build({{4, 4, 5}});
    struct Case {
        double transparency;
        bool passes[4];  // drawn in pass 0, 1, 2, 3
    };
    for (const Case& c : {Case{0.1, {true, false, true, true}}, Case{0.5, {false, false, true, true}},
                          Case{0.005, {true, false, false, false}}}) {
        panel(1).transparency.x = c.transparency;
        for (int n = 0; n < 4; ++n) {
            clear();
            pass(n);
            EXPECT_EQ(!black(gl_.pixel(12, 12)), c.passes[n]) << c.transparency << " pass " << n;
        }
    }
    // An RGB texture keeps a panel out of the alpha-tested pass; an RGBA one puts it there.
    panel(1).transparency.x = 0;
    TextureImage* image = texture({255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255});
    panel(1).texture = image;
    clear();
    pass(1);
    EXPECT_TRUE(black(gl_.pixel(12, 12)));
    image->format = kTextureFormatRgba;
    pass(1);
    EXPECT_FALSE(black(gl_.pixel(12, 12)));
    clear();
    pass(0);
    EXPECT_TRUE(black(gl_.pixel(12, 12)));
    panel(1).texture = nullptr;
}

TEST_F(ClothDrawingTest, TexturedPanelShowsItsTexelsOnlyWithTexturesOn) {
    build({{4, 4, 9}});  // 32 pixels: the 2 x 2 texels are 16 pixels each
    // Bottom row green, blue; top row yellow, white (u runs along x, v along y).
    panel(1).texture = texture({0, 255, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255});
    g_show_textures = 1;
    pass(0);
    EXPECT_TRUE(near(gl_.pixel(10, 10), 0, 255, 0));
    EXPECT_TRUE(near(gl_.pixel(30, 10), 0, 0, 255));
    EXPECT_TRUE(near(gl_.pixel(10, 30), 255, 255, 0));
    g_show_textures = 0;
    clear();
    pass(0);
    EXPECT_TRUE(near(gl_.pixel(10, 10), 255, 0, 0));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    panel(1).texture = nullptr;
}

TEST_F(ClothDrawingTest, PanelThatIsNotSolidIsDrawnWithLinesAndGreyInTheWireframe) {
    build({{4, 4, 5}});
    panel(1).simulate = 0;
    pass(0);
    EXPECT_FALSE(black(gl_.pixel(4, 10)));  // on the first particle column
    EXPECT_TRUE(black(gl_.pixel(6, 5)));    // inside a cell, off every triangle side

    clear();
    draw_cloth_wireframes();
    EXPECT_TRUE(near(gl_.pixel(4, 10), 77, 77, 77));
    // A solid panel's wireframe is its diffuse colour, inverted while textures show.
    panel(1).simulate = 1;
    panel(1).diffuse = {1, 0.25, 0, 0, 0};
    clear();
    draw_cloth_wireframes();
    EXPECT_TRUE(near(gl_.pixel(4, 10), 255, 64, 0));
    g_show_textures = 1;
    clear();
    draw_cloth_wireframes();
    EXPECT_TRUE(near(gl_.pixel(4, 10), 0, 191, 255));
}

TEST_F(ClothDrawingTest, OutlineLoopsRoundThePanelInItsColour) {
    build({{4, 4, 5, {0, 1, 0, 0, 0}}});
    draw_panel_outlines_3d();
    EXPECT_TRUE(near(gl_.pixel(4, 10), 0, 255, 0));   // left side
    EXPECT_TRUE(near(gl_.pixel(20, 10), 0, 255, 0));  // right side
    EXPECT_TRUE(near(gl_.pixel(10, 20), 0, 255, 0));  // top side
    EXPECT_TRUE(black(gl_.pixel(12, 12)));             // no inner lines
}

TEST_F(ClothDrawingTest, SeamsTakeTheirColoursByIndexModuloSeven) {
    build({{4, 4, 5}, {36, 4, 5}});
    garment().seam_count = 8;
    for (int s = 0; s < 8; ++s) {
        Seam& seam = garment().seams[s];
        // Seam s runs along particle row s % 2 * 4 ... of panel 1 and the same row of panel 2,
        // seams 0 and 7 on the one line each.
        const int row = s == 7 ? 4 : s == 0 ? 0 : 2;
        for (LineParticles* line : {&seam.particles1, &seam.particles2}) {
            line->panel_number = line == &seam.particles1 ? 1 : 2;
            line->particle_count = 5;
            for (int k = 0; k < 5; ++k) line->nodes[k] = node(line->panel_number, row, k);
        }
    }
    // Only seams 0, 1 (cyan, on row 2) and 7 are drawn where nothing else is: keep 2..6 off the
    // picture by giving them one particle.
    for (int s = 2; s < 7; ++s) garment().seams[s].particles1.particle_count = garment().seams[s].particles2.particle_count = 1;
    draw_seam_lines_3d();
    EXPECT_TRUE(near(gl_.pixel(4, 10), 255, 0, 0));   // seam 0 on panel 1
    EXPECT_TRUE(near(gl_.pixel(36, 10), 255, 0, 0));  // and on panel 2
    EXPECT_TRUE(near(gl_.pixel(12, 10), 0, 255, 255));
    EXPECT_TRUE(near(gl_.pixel(20, 10), 255, 0, 0));  // seam 7 is red again
    EXPECT_TRUE(black(gl_.pixel(8, 10)));
    GLfloat width = 0, range[2];
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    EXPECT_FLOAT_EQ(width, range[0]);
}

TEST_F(ClothDrawingTest, FixedParticlesAreYellowPointsWithoutNormals) {
    build({{4, 4, 5}});
    const GridNode fixed = node(1, 2, 2);
    panel(1).node_states[fixed.row][fixed.column] = kNodeFixed;
    draw_fixed_cloth_vertices();
    EXPECT_TRUE(near(gl_.pixel(12, 12), 255, 255, 0));
    EXPECT_TRUE(black(gl_.pixel(4, 4)));

    // Normals along scene +y: a green line of 30.5 up from every particle but the fixed one.
    // Left of the fixed particle (12.5, 12.5) only the particle below it, at (12.5, 4.5).
    for (int i = 0; i < panel(1).rows; ++i)
        for (int j = 0; j < panel(1).columns; ++j) panel(1).normals[i][j] = {0, 1, 0, 0, 0};
    const GridNode base = node(1, 0, 0);
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b)
            if (a != 2 || (b != 0 && b != 2)) panel(1).node_states[base.row + a][base.column + b] = kNodeOutside;
    clear();
    draw_panel_normals(1, 1);
    EXPECT_TRUE(near(gl_.pixel(12, 30), 0, 255, 0));  // up to y 35
    EXPECT_TRUE(black(gl_.pixel(12, 40)));            // the fixed particle's would reach 43
    EXPECT_TRUE(black(gl_.pixel(8, 30)));
    // With normals shown the shaded draw adds them in every pass, unlit.
    g_show_normals = 1;
    clear();
    pass(2);
    EXPECT_TRUE(near(gl_.pixel(12, 30), 0, 255, 0));
}

TEST_F(ClothDrawingTest, ContactsDrawTheirTrianglesByTheFirstCornersKind) {
    build({{4, 4, 5}});
    const GridTriangle& t = panel(1).triangles[0];
    const Point5& corner = panel(1).positions[t.row0][t.column0];
    const int x = static_cast<int>(corner.x), y = static_cast<int>(corner.y);
    CollisionContact contact{};
    contact.cloth_set_number = 1;
    contact.garment_number = 1;
    contact.panel_number = 1;
    contact.triangle_index = 0;
    struct Case {
        int kind;
        int r, g, b;
        bool drawn;
    };
    const double saved[3] = {g_highlight_color[0], g_highlight_color[1], g_highlight_color[2]};
    g_highlight_color[0] = 1, g_highlight_color[1] = 0.5, g_highlight_color[2] = 0;
    for (const Case& c : {Case{kNodeContactA, 255, 128, 0, true}, Case{kNodeContactB, 0, 255, 255, true},
                          Case{4, 0, 0, 0, false}}) {
        panel(1).node_states[t.row0][t.column0] = c.kind;
        clear();
        g_current_cloth_set = nullptr;
        draw_collision_contacts(&contact, 1);
        EXPECT_EQ(g_current_cloth_set, nullptr);
        if (c.drawn) EXPECT_TRUE(near(gl_.pixel(x, y), c.r, c.g, c.b)) << c.kind;
        else EXPECT_TRUE(black(gl_.pixel(x, y))) << c.kind;
    }
    for (int k = 0; k < 3; ++k) g_highlight_color[k] = saved[k];
    // Contacts naming what does not exist draw nothing.
    panel(1).node_states[t.row0][t.column0] = kNodeContactA;
    for (const auto [set, panel_number, triangle] : {std::array{2, 1, 0}, std::array{1, 9, 0}, std::array{1, 1, 9999}}) {
        CollisionContact bad = contact;
        bad.cloth_set_number = set;
        bad.panel_number = panel_number;
        bad.triangle_index = triangle;
        clear();
        draw_collision_contacts(&bad, 1);
        EXPECT_TRUE(black(gl_.pixel(x, y)));
    }
}

TEST_F(ClothDrawingTest, NothingIsDrawnWhileDrawingIsOff) {
    build({{4, 4, 5}});
    const GridNode fixed = node(1, 2, 2);
    panel(1).node_states[fixed.row][fixed.column] = kNodeFixed;
    g_drawing_enabled = false;
    pass(0);
    draw_cloth_wireframes();
    draw_panel_outlines_3d();
    draw_fixed_cloth_vertices();
    for (int y = 0; y < 64; y += 2)
        for (int x = 0; x < 64; x += 2) ASSERT_TRUE(black(gl_.pixel(x, y))) << x << "," << y;
}

TEST_F(ClothDrawingTest, ViewFrameDrawsTheClothShadedOrAsOutlinesWhileMoving) {
    build({{-80, -80, 41}});  // 160 units square round the origin
    Camera camera{};
    reset_view_camera(camera, ViewKind::RightSide, 500);
    g_view_angle = 60;
    g_perspective_camera = &camera;
    const float background[3] = {0, 0, 0};
    draw_view_scene(camera, background, false);
    EXPECT_TRUE(near(gl_.pixel(32, 32), 255, 0, 0));

    draw_view_scene(camera, background, true);
    EXPECT_TRUE(black(gl_.pixel(32, 32)));
    int red = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) red += near(gl_.pixel(x, y), 255, 0, 0);
    EXPECT_GT(red, 0);
    g_perspective_camera = nullptr;
}
