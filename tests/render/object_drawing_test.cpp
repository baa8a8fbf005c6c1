// Scene objects drawn in the off-screen context: lit colours, texture layers, culling, the pass
// each transparency falls in, the alpha face order, hidden and probe-frame objects, the frustum
// rule of "must_shown" objects, wireframes, the plan view, pick names and the drawing switch; the
// vertex-array drawing against a reference drawn face by face in immediate mode, and a changed
// mesh, UV set, texture or colour showing in the very next frame.
#include "render/object_drawing.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render/render_globals.h"
#include "render/view_camera.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "support/gl_fixture.h"
#include "support/scene_builders.h"
#include "tests/render/small_textures.h"

namespace {

void* osmesa_proc(const char* name) { return reinterpret_cast<void*>(OSMesaGetProcAddress(name)); }

// Appends a rectangle from (x0, y0) to (x1, y1) at scene depth z facing the viewer, in `diffuse`.
SceneObject* add_rectangle(const char* name, double x0, double y0, double x1, double y1, double z,
                           Point5 diffuse = {1, 0, 0, 0, 0}) {
    SceneObject* o = add_facing_rectangle(name, x0, y0, x1, y1, z);
    o->diffuse = diffuse;
    return o;
}

// A bumpy square of n x n cells from (x0, y0), `size` wide, facing the viewer: vertex normals from
// the surface's slope, face normals from each triangle's corners, so flat and smooth light it
// differently. UV set 1 (and 2) follow the vertices, the UV faces repeat the faces.
SceneObject* add_bumpy_grid(const char* name, int n, double x0, double y0, double size) {
    EXPECT_TRUE(allocate_object_table());
    SceneObject* o = &g_scene_objects[g_scene_object_count++];
    std::strncpy(o->name, name, kObjectNameSize - 1);
    const int side = n + 1;
    auto height = [](double x, double y) { return 6 * std::sin(x / 5) * std::cos(y / 7); };
    o->vertex_count = side * side;
    o->vertices = new Point5[o->vertex_count];
    o->vertex_normals = new Point5[o->vertex_count];
    o->uv1_count = o->uv2_count = o->vertex_count;
    o->uv1 = new UvPair[o->vertex_count];
    o->uv2 = new UvPair[o->vertex_count];
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const double x = x0 + size * c / n, y = y0 + size * r / n;
            const double hx = 6 / 5.0 * std::cos(x / 5) * std::cos(y / 7), hy = -6 / 7.0 * std::sin(x / 5) * std::sin(y / 7);
            const double len = std::sqrt(hx * hx + hy * hy + 1);
            o->vertices[r * side + c] = {x, y, height(x, y), 0, 0};
            o->vertex_normals[r * side + c] = {hx / len, hy / len, -1 / len, 0, 0};
            o->uv1[r * side + c] = {3.0 * c / n, 3.0 * r / n};
            o->uv2[r * side + c] = {1.0 * r / n, 2.0 * c / n};
        }
    o->face_count = 2 * n * n;
    o->faces = new ObjectFace[o->face_count];
    auto face = [o](int a, int b, int c) {
        const Point5 &p = o->vertices[a], &q = o->vertices[b], &s = o->vertices[c];
        const double ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z, vx = s.x - p.x, vy = s.y - p.y, vz = s.z - p.z;
        // Counter-clockwise in x, y seen from the viewer: the cross product points to +z; the
        // normal towards the viewer is its opposite.
        double nx = -(uy * vz - uz * vy), ny = -(uz * vx - ux * vz), nz = -(ux * vy - uy * vx);
        const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
        return ObjectFace{a, b, c, {nx / len, ny / len, nz / len, 0, 0}};
    };
    int f = 0;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const int a = r * side + c, b = a + 1, d = a + side, e = d + 1;
            o->faces[f++] = face(a, b, e);
            o->faces[f++] = face(a, e, d);
        }
    o->uv1_faces = new ObjectFace[o->face_count];
    o->uv2_faces = new ObjectFace[o->face_count];
    std::copy(o->faces, o->faces + o->face_count, o->uv1_faces);
    std::copy(o->faces, o->faces + o->face_count, o->uv2_faces);
    o->diffuse = {0.9, 0.6, 0.3, 0, 0};
    o->centre = {x0 + size / 2, y0 + size / 2, 0, 0, 0};
    compute_object_bounds(o);
    return o;
}

// UV set 1 with corners of its own: every face takes the three corners 3f, 3f + 1 and 3f + 2
// of the set, which hold what the vertices held before.
void split_uv1(SceneObject* o) {
    auto* uv = new UvPair[3 * o->face_count];
    for (int f = 0; f < o->face_count; ++f) {
        const ObjectFace& face = o->faces[f];
        uv[3 * f] = o->uv1[face.c0];
        uv[3 * f + 1] = o->uv1[face.c1];
        uv[3 * f + 2] = o->uv1[face.c2];
        o->uv1_faces[f] = {3 * f, 3 * f + 1, 3 * f + 2, {}};
    }
    delete[] o->uv1;
    o->uv1 = uv;
    o->uv1_count = 3 * o->face_count;
}

// Layer-1 texture coordinates spanning the rectangle once.
void add_uv1(SceneObject* o, TextureImage* image) {
    o->uv1_count = 4;
    o->uv1 = new UvPair[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    o->uv1_faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
    o->texture1 = image;
    o->texture1_shown = 1;
}

class ObjectDrawingTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glViewport(0, 0, 64, 64);
        clear(0, 0, 0);
        set_pixel_scene_with_headlight();
        camera_ = Camera{};
        camera_.eye[2] = 100;  // OpenGL (0, 0, 100): scene (0, 0, -100), in front of everything
        g_perspective_camera = &camera_;
        g_smooth_shading = 1;
        g_flat_shading = 1;
        g_show_textures = 1;
        g_draw_back_faces = 1;
    }
    void TearDown() override {
        free_object_table();
        clear_object_selection();
        textures_.deleteNames();
        g_perspective_camera = nullptr;
        g_multitexture_supported = 0;
        g_gl_active_texture_arb = nullptr;
        g_gl_multi_tex_coord2f_arb = nullptr;
        g_view_changed = 0;
        g_draw_back_faces = 1;
        g_mouse_mode = 0;
        g_drawing_enabled = true;
    }

    void clear(float r, float g, float b) {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // A texture of 2 x 2 texels (bottom row first) in a GL name of our own.
    TextureImage* texture(const std::vector<uint8_t>& texels, uint32_t format) { return textures_.add(texels, format); }

    // The shaded passes over the table as a frame sorts it.
    void draw_scene() {
        sort_objects_by_distance();
        draw_shaded_passes();
    }

    // Draws every object in one pass, as draw_shaded_passes sets it up.
    void draw_pass(int pass) {
        glEnable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        g_draw_pass = pass;
        sort_objects_by_distance();
        draw_sorted_objects();
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
    }

    // The object as the immediate path drew it in pass 0 or the plan view: its materials, its
    // texture layers bound, then one GL_POLYGON per face with, per corner, texture coordinates,
    // normal and vertex in doubles.
    void draw_immediately(const SceneObject* o, bool plan, double du = 0, double dv = 0) {
        glEnable(GL_LIGHTING);
        glShadeModel(GL_SMOOTH);
        glPolygonMode(GL_FRONT_AND_BACK, o->solid == 1 ? GL_FILL : GL_LINE);
        const bool textured = g_show_textures == 1;
        const bool layer1 = textured && o->texture1 && o->texture1_shown == 1;
        const bool layer2 = textured && g_multitexture_supported && o->texture2 && o->texture2_shown == 1;
        const GLfloat white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        const GLfloat diffuse[4] = {float(o->diffuse.x), float(o->diffuse.y), float(o->diffuse.z), 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, textured && o->texture1 && !plan ? white : diffuse);
        for (GLenum pname : {GL_SPECULAR, GL_EMISSION, GL_AMBIENT}) glMaterialfv(GL_FRONT_AND_BACK, pname, black);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
        auto bind = [&](GLenum unit, const TextureImage* image) {
            if (g_multitexture_supported) g_gl_active_texture_arb(unit);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, image->glName);
        };
        if (layer1) bind(GL_TEXTURE0_ARB, o->texture1);
        if (layer2) bind(GL_TEXTURE1_ARB, o->texture2);
        const bool smooth = plan || g_smooth_shading != 0;
        for (int f = 0; f < o->face_count; ++f) {
            const ObjectFace& face = o->faces[f];
            if (face.c0 == face.c1 && face.c1 == face.c2) continue;
            glBegin(GL_POLYGON);
            for (int slot = 0; slot < 3; ++slot) {
                auto corner = [slot](const ObjectFace& c) { return slot == 0 ? c.c0 : slot == 1 ? c.c1 : c.c2; };
                if (layer1 && g_multitexture_supported) {
                    const UvPair& t = o->uv1[corner(o->uv1_faces[f])];
                    g_gl_multi_tex_coord2f_arb(GL_TEXTURE0_ARB, float(t.u), float(t.v));
                } else if (layer1) {
                    const UvPair& t = o->uv1[corner(o->uv1_faces[f])];
                    glTexCoord2d(t.u + du, t.v + dv);
                }
                if (layer2) {
                    const UvPair& t = o->uv2[corner(o->uv2_faces[f])];
                    g_gl_multi_tex_coord2f_arb(GL_TEXTURE1_ARB, float(t.u + du), float(t.v + dv));
                }
                const int v = corner(face);
                const Point5& n = smooth ? o->vertex_normals[v] : face.normal;
                const Point5& p = o->vertices[v];
                if (plan) {
                    glNormal3d(n.x, n.z, n.y);
                    glVertex3d(p.x, p.z, p.y);
                } else {
                    glNormal3d(n.x, n.y, -n.z);
                    glVertex3d(p.x, p.y, -p.z);
                }
            }
            glEnd();
        }
        if (layer2) {
            g_gl_active_texture_arb(GL_TEXTURE1_ARB);
            glDisable(GL_TEXTURE_2D);
        }
        if (layer1) {
            if (g_multitexture_supported) g_gl_active_texture_arb(GL_TEXTURE0_ARB);
            glDisable(GL_TEXTURE_2D);
        }
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_LIGHTING);
    }

    // Every client array off and the client unit back at 0, as immediate drawing after us needs.
    void expect_client_arrays_off() {
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        if (g_multitexture_supported) {
            GLint unit = 0;
            glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &unit);
            EXPECT_EQ(unit, GL_TEXTURE0_ARB);
            g_gl_client_active_texture_arb(GL_TEXTURE1_ARB);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
            g_gl_client_active_texture_arb(GL_TEXTURE0_ARB);
        }
    }

    bool near(std::array<uint8_t, 4> p, int r, int g, int b, int tolerance = 3) {
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }

    Camera camera_{};
    SmallTextures textures_;
};

TEST_F(ObjectDrawingTest, LitSolidObjectShowsItsDiffuseColour) {
    add_rectangle("box", 10, 10, 40, 40, 0, {0, 1, 0, 0, 0});
    draw_scene();
    EXPECT_TRUE(near(gl_.pixel(25, 25), 0, 255, 0)) << int(gl_.pixel(25, 25)[1]);
    EXPECT_TRUE(near(gl_.pixel(50, 50), 0, 0, 0));
}

TEST_F(ObjectDrawingTest, FlatShadingUsesFaceNormalsAndSmoothTheVertexNormals) {
    SceneObject* o = add_rectangle("box", 10, 10, 40, 40, 0);
    for (int i = 0; i < 4; ++i) o->vertex_normals[i] = {0, 0, 1, 0, 0};  // facing away from the light
    g_smooth_shading = 0;
    draw_scene();
    EXPECT_TRUE(near(gl_.pixel(25, 25), 255, 0, 0));
    clear(0, 0, 0);
    g_smooth_shading = 1;
    draw_scene();
    EXPECT_TRUE(near(gl_.pixel(25, 25), 0, 0, 0));
}

TEST_F(ObjectDrawingTest, TexturedRectangleShowsItsTexels) {
    // Texels: bottom-left red, bottom-right green, top-left blue, top-right white.
    TextureImage* image = texture({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, kTextureFormatRgb);
    for (bool multitexture : {false, true}) {
        SCOPED_TRACE(multitexture ? "multitexture" : "single unit");
        if (multitexture) {
            ASSERT_EQ(init_multitexture(osmesa_proc), MultitextureCheck::Supported);
        }
        clear(0, 0, 0);
        free_object_table();
        SceneObject* o = add_rectangle("picture", 0, 0, 64, 64, 0, {0.2, 0.2, 0.2, 0, 0});
        add_uv1(o, image);
        draw_scene();
        EXPECT_TRUE(near(gl_.pixel(16, 16), 255, 0, 0));
        EXPECT_TRUE(near(gl_.pixel(48, 16), 0, 255, 0));
        EXPECT_TRUE(near(gl_.pixel(16, 48), 0, 0, 255));
        EXPECT_TRUE(near(gl_.pixel(48, 48), 255, 255, 255));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

        // Textures off: the diffuse colour again, untextured.
        clear(0, 0, 0);
        g_show_textures = 0;
        draw_scene();
        EXPECT_TRUE(near(gl_.pixel(16, 16), 51, 51, 51));
        g_show_textures = 1;
    }
}

TEST_F(ObjectDrawingTest, SecondLayerModulatesTheFirstOnTheSecondUnit) {
    ASSERT_EQ(init_multitexture(osmesa_proc), MultitextureCheck::Supported);
    TextureImage* white = texture(std::vector<uint8_t>(12, 255), kTextureFormatRgb);
    TextureImage* light = texture({128, 128, 128, 128, 128, 128, 0, 0, 0, 0, 0, 0}, kTextureFormatRgb);
    SceneObject* o = add_rectangle("room", 0, 0, 64, 64, 0);
    add_uv1(o, white);
    o->uv2_count = 4;
    o->uv2 = new UvPair[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    o->uv2_faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
    o->texture2 = light;
    o->texture2_shown = 1;
    draw_scene();
    EXPECT_TRUE(near(gl_.pixel(16, 16), 128, 128, 128));
    EXPECT_TRUE(near(gl_.pixel(16, 48), 0, 0, 0));

    // Switched off, the layer drops out.
    clear(0, 0, 0);
    o->texture2_shown = 0;
    draw_scene();
    EXPECT_TRUE(near(gl_.pixel(16, 48), 255, 255, 255));
}

// Each shaded draw against the face-by-face reference, on a mesh of more faces than one batch:
// flat and smooth normals, one and two texture layers, UV faces of their own, the mirror offset,
// outlines, and the plan view.
TEST_F(ObjectDrawingTest, ArraysDrawWhatTheFaceByFaceReferenceDraws) {
    // Texels: red, green, blue, white, nearest: every shift of a coordinate shows.
    TextureImage* colours = texture({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, kTextureFormatRgb);
    TextureImage* light = texture({255, 255, 255, 160, 160, 160, 90, 90, 90, 200, 200, 200}, kTextureFormatRgb);
    struct Case {
        const char* what;
        int smooth;
        int textures;     // layers 0, 1 or 2
        bool multitexture;
        bool ownUvCorners;  // UV set 1 not shared with the vertices
        const char* name;   // "mirror..." for the mirror offset of layer 2
        int solid;
        bool plan;
    };
    const Case cases[] = {
        {"flat", 0, 0, false, false, "grid", 1, false},
        {"smooth", 1, 0, false, false, "grid", 1, false},
        {"smooth, one layer on the single unit", 1, 1, false, false, "grid", 1, false},
        {"flat, one layer on the single unit", 0, 1, false, false, "grid", 1, false},
        {"smooth, own UV corners", 1, 1, true, true, "grid", 1, false},
        {"smooth, two layers", 1, 2, true, false, "grid", 1, false},
        {"flat, two layers, own UV corners", 0, 2, true, true, "grid", 1, false},
        {"mirror offset on layer 2", 1, 2, true, false, "mirror_wall", 1, false},
        {"mirror offset on the single unit", 1, 2, false, false, "Mirror", 1, false},
        {"outlines", 1, 0, false, false, "grid", 0, false},
        {"plan view, two layers", 1, 2, true, false, "grid", 1, true},
        {"plan view, own UV corners", 1, 1, false, true, "grid", 1, true},
    };
    camera_.target[0] = 30;  // the mirror offset: (0.29, 0.19) of the view direction
    camera_.target[1] = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (g_multitexture_supported) g_gl_active_texture_arb(GL_TEXTURE0_ARB);
        g_multitexture_supported = 0;
        if (c.multitexture) {
            ASSERT_EQ(init_multitexture(osmesa_proc), MultitextureCheck::Supported);
        }
        free_object_table();
        SceneObject* o = add_bumpy_grid(c.name, 24, 2, 2, 60);  // 1,152 faces
        if (c.plan) {
            // Lay the grid into the floor: scene (x, height, y), normals turned along.
            for (int i = 0; i < o->vertex_count; ++i) {
                std::swap(o->vertices[i].y, o->vertices[i].z);
                o->vertices[i].y = -o->vertices[i].y;
                o->vertex_normals[i] = {o->vertex_normals[i].x, -o->vertex_normals[i].z, o->vertex_normals[i].y, 0, 0};
            }
        }
        o->solid = c.solid;
        if (c.ownUvCorners) split_uv1(o);
        if (c.textures >= 1) {
            o->texture1 = colours;
            o->texture1_shown = 1;
        }
        if (c.textures >= 2) {
            o->texture2 = light;
            o->texture2_shown = 1;
        }
        g_smooth_shading = c.smooth;
        double du = 0, dv = 0;
        if (std::strncmp(c.name, "mirror", 6) == 0 || std::strncmp(c.name, "Mirror", 6) == 0) {
            du = 30 / std::sqrt(30.0 * 30 + 20 * 20 + 100 * 100);
            dv = 20 / std::sqrt(30.0 * 30 + 20 * 20 + 100 * 100);
        }

        clear(0, 0, 0);
        if (c.plan) draw_lit_pass();
        else draw_scene();
        glFinish();
        expect_client_arrays_off();
        const std::vector<uint8_t> drawn = gl_.pixels();

        clear(0, 0, 0);
        draw_immediately(o, c.plan, du, dv);
        glFinish();
        const std::vector<uint8_t> reference = gl_.pixels();

        int lit = 0, differing = 0, worst = 0;
        for (size_t i = 0; i < drawn.size(); i += 4) {
            lit += reference[i] + reference[i + 1] + reference[i + 2] > 0;
            int d = 0;
            for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(drawn[i + k] - reference[i + k]));
            differing += d > 2;
            worst = std::max(worst, d);
        }
        EXPECT_GT(lit, c.solid == 1 ? 3000 : 300);  // the mesh is on the picture
        EXPECT_EQ(differing, 0) << "worst difference " << worst;
    }
}

// Nothing is kept from one frame to the next: a change to the mesh, its normals, its UV set, its
// texture or its colour shows in the next frame.
TEST_F(ObjectDrawingTest, EachFrameDrawsTheObjectAsItStandsNow) {
    TextureImage* red = texture({255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}, kTextureFormatRgb);
    TextureImage* halves = texture({0, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 255}, kTextureFormatRgb);
    struct Case {
        const char* what;
        void (*edit)(SceneObject* o, TextureImage* halves);
        int r, g, b;  // at (48, 32) afterwards
    };
    const Case cases[] = {
        {"diffuse colour", [](SceneObject* o, TextureImage*) { o->texture1 = nullptr; o->diffuse = {0, 0, 1, 0, 0}; }, 0, 0, 255},
        {"vertices moved", [](SceneObject* o, TextureImage*) { for (int i : {1, 2}) o->vertices[i].x = 30; }, 0, 0, 0},
        {"vertex normals turned", [](SceneObject* o, TextureImage*) { for (int i = 0; i < 4; ++i) o->vertex_normals[i].z = 1; }, 0, 0, 0},
        {"texture replaced", [](SceneObject* o, TextureImage* t) { o->texture1 = t; }, 0, 0, 255},
        {"UV set changed", [](SceneObject* o, TextureImage* t) {
             o->texture1 = t;
             for (int i = 0; i < 4; ++i) o->uv1[i] = {0.1 + 0.3 * (i == 1 || i == 2), o->uv1[i].v};
         }, 0, 255, 0},
        {"faces changed", [](SceneObject* o, TextureImage*) { o->face_count = 1; o->faces[0] = {0, 2, 3, {0, 0, -1, 0, 0}}; }, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        free_object_table();
        SceneObject* o = add_rectangle("box", 0, 0, 64, 64, 0, {1, 1, 1, 0, 0});
        add_uv1(o, red);
        clear(0, 0, 0);
        draw_scene();
        ASSERT_TRUE(near(gl_.pixel(48, 32), 255, 0, 0));
        c.edit(o, halves);
        clear(0, 0, 0);
        draw_scene();
        EXPECT_TRUE(near(gl_.pixel(48, 32), c.r, c.g, c.b))
            << int(gl_.pixel(48, 32)[0]) << " " << int(gl_.pixel(48, 32)[1]) << " " << int(gl_.pixel(48, 32)[2]);
    }
}

TEST_F(ObjectDrawingTest, BackFacesAreCulledUnlessShownOrTwoSided) {
    struct Case {
        int drawBackFaces;
        int twoSided;
        bool drawn;
    };
    for (const Case c : {Case{0, 0, false}, Case{0, 1, true}, Case{1, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "back faces " << c.drawBackFaces << ", two-sided " << c.twoSided);
        free_object_table();
        clear(0, 0, 0);
        // Wound clockwise as seen: its back faces the viewer (lit with the front normal).
        SceneObject* o = add_rectangle("back", 10, 10, 40, 40, 0);
        std::swap(o->faces[0].c1, o->faces[0].c2);
        std::swap(o->faces[1].c1, o->faces[1].c2);
        o->back_faces_visible = c.twoSided;
        g_draw_back_faces = c.drawBackFaces;
        draw_scene();
        EXPECT_EQ(gl_.pixel(25, 25)[0] > 200, c.drawn);
    }
    glDisable(GL_CULL_FACE);
}

TEST_F(ObjectDrawingTest, EachTransparencyFallsInItsPasses) {
    TextureImage* rgb = texture(std::vector<uint8_t>(12, 255), kTextureFormatRgb);
    TextureImage* rgba = texture(std::vector<uint8_t>(16, 255), kTextureFormatRgba);
    struct Case {
        double transparency;
        bool alphaTexture;
        std::vector<int> passes;
    };
    const Case cases[] = {
        {0.0, false, {0}},     {0.0005, false, {0}}, {0.5, false, {3}},   {0.97, false, {2}},
        {0.95, false, {3}},    {0.0, true, {1}},     {0.5, true, {1, 3}}, {0.97, true, {1, 2}},
    };
    for (const Case& c : cases) {
        for (int pass : {0, 1, 3, 2}) {
            SCOPED_TRACE(testing::Message() << "t " << c.transparency << (c.alphaTexture ? " RGBA" : " RGB")
                                            << ", pass " << pass);
            free_object_table();
            clear(0, 0, 0);
            SceneObject* o = add_rectangle("glass", 0, 0, 64, 64, 0, {1, 1, 1, 0, 0});
            add_uv1(o, c.alphaTexture ? rgba : rgb);
            o->transparency.x = c.transparency;
            draw_pass(pass);
            const bool expected = std::find(c.passes.begin(), c.passes.end(), pass) != c.passes.end();
            EXPECT_EQ(gl_.pixel(32, 32)[0] > 0, expected);
        }
    }
}

TEST_F(ObjectDrawingTest, BlendedPassUsesOneMinusTransparencyAsAlpha) {
    clear(0, 0, 1);
    add_rectangle("glass", 0, 0, 64, 64, 0)->transparency.x = 0.5;
    g_show_textures = 0;
    draw_scene();
    // Blend (ONE, ONE_MINUS_SRC_ALPHA): lit red scaled by nothing, blue by 0.5.
    EXPECT_TRUE(near(gl_.pixel(32, 32), 255, 0, 128));
}

TEST_F(ObjectDrawingTest, AlphaTexturedFacesAreDrawnFarthestFirst) {
    // Texels: left column opaque red, right column half-transparent blue.
    TextureImage* image = texture({255, 0, 0, 255, 0, 0, 255, 128, 255, 0, 0, 255, 0, 0, 255, 128},
                                  kTextureFormatRgba);
    SceneObject* o = add_rectangle("leaves", 0, 0, 64, 64, 0, {1, 1, 1, 0, 0});
    // Face 0 near (scene z 0) takes the blue texels; face 1 far (scene z 10) the red ones, both
    // covering the whole view.
    delete[] o->vertices;
    o->vertex_count = 6;
    o->vertices = new Point5[6]{{-10, -10, 0, 0, 0}, {200, -10, 0, 0, 0}, {-10, 200, 0, 0, 0},
                                {-10, -10, 10, 0, 0}, {200, -10, 10, 0, 0}, {-10, 200, 10, 0, 0}};
    delete[] o->vertex_normals;
    o->vertex_normals = new Point5[6];
    for (int i = 0; i < 6; ++i) o->vertex_normals[i] = {0, 0, -1, 0, 0};
    o->faces[0] = {0, 1, 2, {0, 0, -1, 0, 0}};
    o->faces[1] = {3, 4, 5, {0, 0, -1, 0, 0}};
    add_uv1(o, image);
    o->uv1_count = 2;
    o->uv1[0] = {0.75, 0.5};  // blue
    o->uv1[1] = {0.25, 0.5};  // red
    o->uv1_faces[0] = {0, 0, 0, {}};
    o->uv1_faces[1] = {1, 1, 1, {}};
    draw_scene();
    // Far red first, then the blue half over it; the other order would leave the red hidden.
    EXPECT_TRUE(near(gl_.pixel(20, 20), 127, 0, 128, 4)) << int(gl_.pixel(20, 20)[0]) << " "
                                                        << int(gl_.pixel(20, 20)[2]);
}

TEST_F(ObjectDrawingTest, HiddenAndProbeFrameObjectsAreLeftOut) {
    add_rectangle("hidden", 0, 0, 30, 30, 0)->visible = 0;
    add_rectangle("selected", 34, 0, 64, 30, 0);
    add_rectangle("other", 0, 34, 64, 64, 0);
    ASSERT_TRUE(append_selected_object(2));

    draw_scene();
    EXPECT_EQ(gl_.pixel(15, 15)[0], 0);
    EXPECT_GT(gl_.pixel(50, 15)[0], 200);
    EXPECT_EQ(g_drawn_object_count, 2);

    // In a probe frame the selection is neither drawn nor taken off the count.
    clear(0, 0, 0);
    g_view_changed = 1;
    draw_scene();
    EXPECT_EQ(gl_.pixel(50, 15)[0], 0);
    EXPECT_GT(gl_.pixel(32, 50)[0], 200);
    EXPECT_EQ(g_drawn_object_count, 2);
}

TEST_F(ObjectDrawingTest, OnlyMustShownObjectsAreTestedAgainstTheFrustum) {
    // A perspective camera at scene (0, 0, 500) looking towards the origin (OpenGL -z).
    Camera camera{};
    reset_view_camera(camera, ViewKind::RightSide, 500);
    g_perspective_camera = &camera;
    g_view_angle = 60;
    set_view_projection(camera, 64, 64);
    extract_frustum_planes();
    struct Case {
        const char* name;
        double z;  // scene z of the box; -1000 lies behind the camera
        int drawn;
    };
    for (const Case& c : {Case{"tree_must_shown", -1000, 0}, Case{"tree", -1000, 1},
                          Case{"tree_MUST_SHOWN", -1000, 1}, Case{"tree_must_shown", 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.name << " at z " << c.z);
        free_object_table();
        add_rectangle(c.name, -50, -50, 50, 50, c.z);
        g_draw_pass = 0;
        sort_objects_by_distance();
        draw_sorted_objects();
        glFinish();  // as the frame does; OSMesa trips over unflushed clipped polygons at teardown
        EXPECT_EQ(g_drawn_object_count, c.drawn);
    }
}

TEST_F(ObjectDrawingTest, FrustumTestsAgreeWithTheProjection) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, 1, 100);  // x, y in [-10, 10], OpenGL z in [-100, -1]
    glMatrixMode(GL_MODELVIEW);
    extract_frustum_planes();
    EXPECT_TRUE(point_in_frustum(0, 0, -50));
    EXPECT_FALSE(point_in_frustum(11, 0, -50));
    EXPECT_FALSE(point_in_frustum(0, 0, 5));
    EXPECT_TRUE(sphere_touches_frustum(12, 0, -50, 3));
    EXPECT_FALSE(sphere_touches_frustum(14, 0, -50, 3));
    EXPECT_TRUE(cube_in_frustum(11, 0, -50, 2));
    EXPECT_FALSE(cube_in_frustum(13, 0, -50, 2));
}

TEST_F(ObjectDrawingTest, WireframesDrawTheirLines) {
    auto lit_pixels = [&] {
        const std::vector<uint8_t> p = gl_.pixels();
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4) n += p[i] > 0 || p[i + 1] > 0;
        return n;
    };
    SceneObject* o = add_rectangle("box", 10, 10, 40, 40, 0, {0, 1, 0, 0, 0});
    draw_object_wireframe(o);
    EXPECT_GT(lit_pixels(), 60);

    // Back faces hidden and every normal turned from the eye (scene -z): nothing.
    clear(0, 0, 0);
    g_draw_back_faces = 0;
    for (int i = 0; i < 4; ++i) o->vertex_normals[i] = {0, 0, 1, 0, 0};
    draw_object_wireframe(o);
    EXPECT_EQ(lit_pixels(), 0);

    // The sparse wireframe of one face draws it; of no vertices nothing.
    clear(0, 0, 0);
    o->face_count = 1;
    draw_object_sparse_wireframe(o);
    EXPECT_GT(lit_pixels(), 30);
    clear(0, 0, 0);
    o->vertex_count = 0;
    draw_object_sparse_wireframe(o);
    EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(ObjectDrawingTest, PlanViewLaysTheSceneFloorIntoThePicture) {
    // A floor rectangle in the scene's x-z plane at height 0, normals up.
    SceneObject* o = add_rectangle("floor", 0, 0, 1, 1, 0, {0, 0, 1, 0, 0});
    o->vertices[0] = {10, 0, 10, 0, 0};
    o->vertices[1] = {30, 0, 10, 0, 0};
    o->vertices[2] = {30, 0, 50, 0, 0};
    o->vertices[3] = {10, 0, 50, 0, 0};
    for (int i = 0; i < 4; ++i) o->vertex_normals[i] = {0, 1, 0, 0, 0};  // up: (x, z, y) gives OpenGL +z
    g_show_textures = 0;
    draw_lit_pass();
    EXPECT_GT(gl_.pixel(20, 40)[2], 200);
    EXPECT_EQ(gl_.pixel(40, 40)[2], 0);
    EXPECT_EQ(gl_.pixel(20, 55)[2], 0);
}

TEST_F(ObjectDrawingTest, PickGeometryCarriesTheNamesOfTheMode) {
    SceneObject* o = add_rectangle("box", 10, 10, 40, 40, -5);
    auto pick = [&](int mode, int x, int y) {
        g_mouse_mode = mode;
        static GLuint buffer[512];
        glSelectBuffer(512, buffer);
        glRenderMode(GL_SELECT);
        glInitNames();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        GLint viewport[4] = {0, 0, 64, 64};
        gluPickMatrix(x, y, 4, 4, viewport);
        glOrtho(0, 64, 0, 64, -200, 200);
        glMatrixMode(GL_MODELVIEW);
        glPushName(7);
        name_object_geometry(o);
        glPopName();
        const int hits = glRenderMode(GL_RENDER);
        std::vector<std::vector<GLuint>> names;
        for (int h = 0, k = 0; h < hits; ++h) {
            const GLuint n = buffer[k];
            names.emplace_back(buffer + k + 3, buffer + k + 3 + n);
            k += 3 + static_cast<int>(n);
        }
        return names;
    };
    using Names = std::vector<std::vector<GLuint>>;
    EXPECT_EQ(pick(23, 20, 30), (Names{{7}}));
    // Face 2 (0, 2, 3) covers the upper-left half.
    EXPECT_EQ(pick(22, 15, 35), (Names{{7, 2, 0, 2, 3}}));
    EXPECT_EQ(pick(21, 40, 40), (Names{{7, 2}}));
    EXPECT_EQ(pick(10, 20, 30), (Names{{7}}));
    EXPECT_TRUE(pick(23, 50, 50).empty());
    EXPECT_TRUE(pick(100, 20, 30).empty());
    // Past the vertex count that goes to OpenGL once with indices, the faces go corner by corner.
    auto* many = new Point5[70000]{};
    std::copy(o->vertices, o->vertices + 4, many);
    delete[] o->vertices;
    o->vertices = many;
    o->vertex_count = 70000;
    EXPECT_EQ(pick(23, 20, 30), (Names{{7}}));
    EXPECT_TRUE(pick(10, 50, 50).empty());
    o->solid = 0;
    EXPECT_TRUE(pick(23, 20, 30).empty());
}

TEST_F(ObjectDrawingTest, NothingIsDrawnWhileDrawingIsOff) {
    add_rectangle("box", 0, 0, 64, 64, 0);
    clear(0, 0, 1);
    g_drawing_enabled = false;
    Camera camera{};
    reset_view_camera(camera, ViewKind::RightSide, 500);
    const float grey[3] = {0.6f, 0.6f, 0.6f};
    draw_view_scene(camera, grey, false);
    draw_shaded_passes();
    EXPECT_TRUE(near(gl_.pixel(32, 32), 0, 0, 255));

    g_drawing_enabled = true;
    draw_view_scene(camera, grey, false);
    EXPECT_FALSE(near(gl_.pixel(32, 32), 0, 0, 255));
}

}  // namespace
