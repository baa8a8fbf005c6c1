// Scene objects drawn in the off-screen context: lit colours, texture layers, culling, the pass
// each transparency falls in, the alpha face order, hidden and probe-frame objects, the frustum
// rule of "must_shown" objects, wireframes, the plan view, pick names and the drawing switch.
#include "render/object_drawing.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "render/render_globals.h"
#include "render/view_camera.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/view_settings.h"
#include "support/gl_fixture.h"

namespace {

void* osmesa_proc(const char* name) { return reinterpret_cast<void*>(OSMesaGetProcAddress(name)); }

// Appends an object to the table: a rectangle from (x0, y0) to (x1, y1) at scene depth z, two
// counter-clockwise triangles whose normals face the viewer (scene -z, that is OpenGL +z).
SceneObject* add_rectangle(const char* name, double x0, double y0, double x1, double y1, double z,
                           Point5 diffuse = {1, 0, 0, 0, 0}) {
    EXPECT_TRUE(allocate_object_table());
    SceneObject* o = &g_scene_objects[g_scene_object_count++];
    std::strncpy(o->name, name, kObjectNameSize - 1);
    o->vertex_count = 4;
    o->vertices = new Point5[4]{{x0, y0, z, 0, 0}, {x1, y0, z, 0, 0}, {x1, y1, z, 0, 0}, {x0, y1, z, 0, 0}};
    o->vertex_normals = new Point5[4];
    for (int i = 0; i < 4; ++i) o->vertex_normals[i] = {0, 0, -1, 0, 0};
    o->face_count = 2;
    o->faces = new ObjectFace[2]{{0, 1, 2, {0, 0, -1, 0, 0}}, {0, 2, 3, {0, 0, -1, 0, 0}}};
    o->diffuse = diffuse;
    o->centre = {(x0 + x1) / 2, (y0 + y1) / 2, z, 0, 0};
    compute_object_bounds(o);
    return o;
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
        // Scene x, y are pixels; scene z goes to OpenGL as -z, inside the depth range.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 64, 0, 64, -200, 200);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // One white light straight from the viewer, no ambient.
        const GLfloat dir[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        glEnable(GL_LIGHT0);
        glLightfv(GL_LIGHT0, GL_POSITION, dir);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, black);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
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
        for (GLuint name : textures_) glDeleteTextures(1, &name);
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

    // A texture of 2 x 2 texels (bottom row first) in our own GL name.
    TextureImage* texture(const std::vector<uint8_t>& texels, uint32_t format) {
        GLuint name;
        glGenTextures(1, &name);
        textures_.push_back(name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, format == kTextureFormatRgba ? GL_RGBA : GL_RGB, 2, 2, 0,
                     format == kTextureFormatRgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        auto image = std::make_unique<TextureImage>();
        image->glName = name;
        image->format = format;
        image->width = image->height = 2;
        images_.push_back(std::move(image));
        return images_.back().get();
    }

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

    bool near(std::array<uint8_t, 4> p, int r, int g, int b, int tolerance = 3) {
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
    }

    Camera camera_{};
    std::vector<GLuint> textures_;
    std::vector<std::unique_ptr<TextureImage>> images_;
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
    EXPECT_TRUE(pick(100, 20, 30).empty());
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
