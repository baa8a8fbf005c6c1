/*
 * Supplies the file tests with small known scene parts and a clean set of globals. SetUp saves the
 * path globals, points them at a fresh folder and installs a texture manager, camera and
 * background before it clears the scene; TearDown clears the scene again before it deletes the
 * manager and restores the paths. The mesh makers allocate new arrays into the object passed in,
 * and the add functions put their part into a global table or list.
 */
#include "support/scene_file_fixture.h"

#include "fileio/archive.h"
#include "fileio/scene_description.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "scene/lights_winds.h"
#include "scene/view_settings.h"
#include "scene/wall.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

void make_test_mesh(SceneObject& o, const char* name, double x) {
    copy_to_field(o.name, name);
    o.solid = o.visible = 1;
    o.vertex_count = 4;
    o.face_count = 2;
    o.vertices = new Point5[4];
    o.initial_vertices = new Point5[4];
    o.vertex_normals = new Point5[4]();
    // The fourth corner is raised to z = 6, so the quad has extent along all three axes and its
    // extremes centre on (x + 1, 2, 3).
    const double corners[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 6}};
    for (int i = 0; i < 4; ++i) o.vertices[i] = o.initial_vertices[i] = {corners[i][0] + x, corners[i][1], corners[i][2], 0, 0};
    o.faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
    o.centre = {x + 1, 2, 3, 0, 0};
    o.scale = {1, 1, 1, 0, 0};
    o.orientation = {0, 0, 0, 1};
    o.diffuse = {0.5, 0.25, 0.125, 0, 0};
    o.frame_interval = 0.2;
}

void make_read_form_mesh(SceneObject& o, const char* name, double x) {
    copy_to_field(o.name, name);
    const Point5 v[4] = {{x, 0, 0, 0, 0}, {x + 2, 0, 0, 0, 0}, {x + 2, 4, 0, 0, 0}, {x, 4, 6, 0, 0}};
    o.vertex_count = 4;
    o.face_count = 2;
    o.vertices = new Point5[4];
    o.initial_vertices = new Point5[4];
    o.vertex_normals = new Point5[4]();
    o.centre = {x + 1, 2, 3, 0, 0};
    for (int i = 0; i < 4; ++i) {
        o.vertices[i] = v[i];
        // Stored relative to the centre: with x = 0 the last vertex (0, 4, 6) becomes (-1, 2, 3).
        o.initial_vertices[i] = {v[i].x - o.centre.x, v[i].y - o.centre.y, v[i].z - o.centre.z, 0, 0};
    }
    o.faces = new ObjectFace[2]{{0, 1, 2, {}}, {0, 2, 3, {}}};
    o.axis_points[0] = {x + 11, 2, 3, 0, 0};
    o.axis_points[1] = {x + 1, 12, 3, 0, 0};
    o.axis_points[2] = {x + 1, 2, -7, 0, 0};
    o.scale = {1, 1, 1, 0, 0};
    o.orientation = {0, 0, 0, 1};
    o.position = {x, 1, 2, 0, 0};
    o.diffuse = {0.5, 0.25, 0.125, 0, 0};
    o.shininess = 40;
    o.frame_interval = 0.2;
}

SceneObject& add_test_object(const char* name, double x) {
    EXPECT_TRUE(allocate_object_table());
    SceneObject& o = g_scene_objects[g_scene_object_count++];
    make_test_mesh(o, name, x);
    return o;
}

Character& add_test_character(const char* name, double x) {
    EXPECT_TRUE(allocate_character_table());
    Character& c = g_characters[g_character_count++];
    copy_to_field(c.name, name);
    c.stored_flag = c.visible = 1;
    c.centre = {x, 2, 3, 0, 0};
    c.waist_height = 6;
    // Must come before limbs[0] is filled, as it provides the limb block.
    EXPECT_TRUE(allocate_limb_block(&c));
    c.limb_count = 1;
    make_test_mesh(c.limbs[0], "hip", x);
    return c;
}

void add_test_wall(double length, const fs::path& texture) {
    CWall wall;
    wall.appendPoint({0, 0});
    wall.appendPoint({length, 0});
    wall.setHeight(250);
    copy_to_field(wall.object.texture1_file, texture.string());
    // Comes after the points, height and texture are set, since the mesh is made from them.
    wall.rebuildMesh();
    g_walls.addWall(wall);
}

void write_older_view_state(Archive& ar, int32_t version, double distance, double speed, int32_t mouse_mode) {
    if (version != 0) ar.writeHeader(version);
    for (int i = 0; i < 3; ++i) ar.writeFloat(0.5f);
    ar.writeInt32(0);
    for (int i = 0; i < 4; ++i) ar.writeDouble(distance);
    ar.writeDouble(speed);
    ar.writeDouble(speed);
    const int switches = version > kViewStateTexturesAfter ? 7 : 6;
    // Three switches follow the mouse mode in either layout, so its index is counted from the end:
    // 3 when there are seven switches, 2 when there are six.
    const int mouse = switches - 4;  // wireframe, smooth shading[, textures], mouse mode, axes, seams, selected
    for (int i = 0; i < switches; ++i) ar.writeInt32(i == mouse ? mouse_mode : 0);
    for (int i = 0; i < 9; ++i) ar.writeFloat(1);
    for (int i = 0; i < 10; ++i) ar.writeDouble(0);
    for (int i = 0; i < 9; ++i) ar.writeFloat(1);
    // The number of keys, zero; versions before camera keyframes have no such field.
    if (version >= kCameraKeyframesVersion) ar.writeInt32(0);
}

void SceneFileFixture::SetUp() {
    saved_app_path_ = g_app_path;
    saved_folder_ = g_current_folder;
    dir = fresh_test_folder(group_);
    g_app_path = dir.string();
    g_current_folder = dir.string();
    g_texture_manager = new CTextureManager;
    // The camera and background globals point at this fixture's own members, so TearDown must null
    // them before the fixture goes.
    g_perspective_camera = &camera;
    g_perspective_background = background;
    clear_scene();
    set_default_lights();
    g_wind_count = 0;
}

void SceneFileFixture::TearDown() {
    // Done first, while the texture manager that scene parts may refer to still exists.
    clear_scene();
    clear_camera_keyframes();
    g_perspective_camera = nullptr;
    g_perspective_background = nullptr;
    delete g_texture_manager;
    g_texture_manager = nullptr;
    g_app_path = saved_app_path_;
    g_current_folder = saved_folder_;
    g_drawing_enabled = true;
    g_file_version = 0;
    g_description_version = 0;
}
