/*
 * Builds a scene straight in the global object and light tables, has the tracer render it, and
 * reads single pixels back. The add functions append to tables that SetUp empties, so they run
 * after it; TearDown empties them again before it drops the textures the objects point at. A
 * picture goes from render, which returns the temporary file's name, through load into picture_,
 * where pixel looks it up.
 */
#include "photo_scene.h"

#include <cstring>
#include <memory>

namespace {
// Holding pointers keeps each image at a fixed address while the vector grows, so objects can keep
// what make_texture returned.
std::vector<std::unique_ptr<TextureImage>> g_textures;

SceneObject& next_object() {
    EXPECT_TRUE(allocate_object_table());
    SceneObject& o = g_scene_objects[g_scene_object_count++];
    note_object_slots_used(g_scene_object_count);
    o.visible = 1;
    o.solid = 1;
    return o;
}
}  // namespace

SceneObject& add_quad(double y, double x0, double x1, double z0, double z1) {
    SceneObject& o = next_object();
    o.vertex_count = 4;
    o.vertices = new Point5[4]{{x0, y, z0, 0, 0}, {x1, y, z0, 0, 0}, {x1, y, z1, 0, 0}, {x0, y, z1, 0, 0}};
    o.face_count = 2;
    // Both triangles share the diagonal from corner 0 to corner 2, and their normals point up.
    o.faces = new ObjectFace[2]{{0, 1, 2, {0, 1, 0, 0, 0}}, {0, 2, 3, {0, 1, 0, 0, 0}}};
    o.uv1_count = 4;
    o.uv1 = new UvPair[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    o.uv1_faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
    o.uv2_count = 4;
    o.uv2 = new UvPair[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    o.uv2_faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
    return o;
}

SceneObject& add_floor_triangle(Point5 a, Point5 b, Point5 c) {
    SceneObject& o = next_object();
    o.vertex_count = 3;
    o.vertices = new Point5[3]{a, b, c};
    o.face_count = 1;
    o.faces = new ObjectFace[1]{{0, 1, 2, {0, 1, 0, 0, 0}}};
    return o;
}

SceneLight& add_light(Point5 towards, bool directional, Point5 diffuse) {
    SceneLight& l = g_lights[g_light_count++];
    // Emptying the table only resets its count, so a reused slot is cleared first.
    l = SceneLight{};
    l.position = towards;
    l.type = directional ? 1 : 0;
    l.on = 1;
    l.casts_shadows = 1;
    l.makes_highlights = 1;
    l.diffuse = diffuse;
    return l;
}

TextureImage* make_texture(int w, int h, std::initializer_list<std::array<uint8_t, 3>> texels) {
    auto t = std::make_unique<TextureImage>();
    t->width = w;
    t->height = h;
    t->format = kTextureFormatRgb;
    // Rows are packed without padding; the list must not hold more than w * h texels.
    t->pixels = new uint8_t[size_t(w) * h * 3];
    size_t at = 0;
    for (const auto& texel : texels) {
        std::memcpy(t->pixels + at, texel.data(), 3);
        at += 3;
    }
    g_textures.push_back(std::move(t));
    return g_textures.back().get();
}

void PhotoTest::SetUp() {
    free_object_table();
    g_light_count = 0;
    folder_ = fresh_test_folder("raytracer");
    ASSERT_TRUE(bind_raytracer());
}

void PhotoTest::TearDown() {
    free_object_table();
    g_light_count = 0;
    g_textures.clear();
}

std::string PhotoTest::render(int width, int height, int quality, const std::string& name) {
    const std::string path = (folder_ / name).string();
    *raytracer_width_value() = width;
    *raytracer_height_value() = height;
    *g_photo_quality = quality;
    // The hand-over takes addresses, so the set number needs a variable.
    int cloth = 1;
    PhotoCamera& c = camera_;
    start_photo_render(&cloth, &c.background[0], &c.background[1], &c.background[2], &c.eye[0], &c.eye[1], &c.eye[2],
                       &c.target[0], &c.target[1], &c.target[2], &c.up[0], &c.up[1], &c.up[2], &c.fov);
    render_photo_thread(path.c_str());
    return photo_temporary_name(path);
}

bool PhotoTest::load(const std::string& tmpName) { return picture_.loadImg(tmpName); }

std::array<int, 3> PhotoTest::pixel(int x, int y) const {
    // With width 32, pixel (16, 16) starts at byte (16 * 32 + 16) * 3 = 1584.
    const uint8_t* p = picture_.pixels + (size_t(y) * picture_.width + x) * 3;
    return {p[0], p[1], p[2]};
}
