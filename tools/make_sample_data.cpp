// Makes the content that ships in data/: the two basic shapes that opening a picture by its
// extension uses (物体/基本几何体/热点.ojt and 平面.ojt), textures and a sound of our own, and
// a sample scene (场景/示例场景.scn) with a floor, walls, textured objects, lights, a roaming area
// and a sound key, the sample character (角色/示例人物.bdy), the sample skirt pattern
// (2维/示例裙子.2d) and the garment scene that dresses the one in the other (场景/示例服装.scn).
// Everything is written through the engine's own writers, and every stored
// path is relative to the work directory, so the sample opens from any work directory.
//
//   make_sample_data <data folder>
//
// tools/make-sample-data.sh builds and runs it on the repository's data/.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animation/keyframes.h"
#include "animation/sound_keyframes.h"
#include "fileio/body_files.h"
#include "scene/character.h"
#include "fileio/object_files.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "fileio/pattern_file.h"
#include "garment/simulation_setup.h"
#include "cloth/tarnet/tarnet.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "imaging/image_file.h"
#include "render/texture_manager.h"
#include "render/view_camera.h"
#include "scene/areas.h"
#include "scene/lights_winds.h"
#include "scene/scene_object.h"
#include "scene/view_settings.h"
#include "scene/wall.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every message the engine would show is a failure here: print it and remember it.
class ConsoleUi final : public ScriptedUiServices {
public:
    MessageAnswer messageBox(const std::string& text, MessageButtons buttons, const std::string& caption) override {
        std::fprintf(stderr, "make_sample_data: %s\n", text.c_str());
        failed = true;
        return ScriptedUiServices::messageBox(text, buttons, caption);
    }
    void infoAddLine(const std::string& line) override {
        std::fprintf(stderr, "make_sample_data: %s\n", line.c_str());
        failed = true;
    }
    bool failed = false;
};

// --- pictures ---

struct Rgb {
    double r, g, b;  // 0..255
};

// A picture from a colour function of (x, y), y = 0 the top row, written by its extension.
template <typename Colour>
bool write_picture(const std::string& path, int width, int height, Colour colour) {
    CImageFile image;
    image.width = width;
    image.height = height;
    image.pixels = new uint8_t[static_cast<size_t>(width) * height * 3];
    // The layout buildDisplayBitmap takes: blue, green, red, bottom row first.
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image.pixels + static_cast<size_t>(height - 1 - y) * width * 3;
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); };
            row[3 * x + 0] = byte(c.b);
            row[3 * x + 1] = byte(c.g);
            row[3 * x + 2] = byte(c.r);
        }
    }
    image.buildDisplayBitmap();
    return extension_of(path) == ".bmp" ? image.saveBmp(path) : image.saveFile(path);
}

// A small deterministic noise in 0..1.
double hash_noise(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

bool write_textures(const fs::path& textures) {
    bool ok = true;
    // Floor tiles: an 8 x 8 checker of cream and slate.
    ok &= write_picture((textures / "棋盘格.bmp").string(), 128, 128, [](int x, int y) {
        const bool light = ((x / 16) + (y / 16)) % 2 == 0;
        const double n = 10.0 * hash_noise(x, y);
        return light ? Rgb{225 + n, 215 + n, 190 + n} : Rgb{70 + n, 80 + n, 95 + n};
    });
    // Wood: growth rings bent by a slow wave, with a fine grain.
    ok &= write_picture((textures / "木纹.jpg").string(), 128, 128, [](int x, int y) {
        const double bend = 6.0 * std::sin(y * 2 * kPi / 128.0) + 3.0 * std::sin(y * 2 * kPi / 37.0);
        const double ring = 0.5 + 0.5 * std::sin((x + bend) * 2 * kPi / 16.0);
        const double grain = 12.0 * hash_noise(x, y / 4);
        return Rgb{150 + 55 * ring + grain, 95 + 35 * ring + grain * 0.6, 45 + 15 * ring};
    });
    // Bricks: 8 courses of half-bond brick with light mortar.
    ok &= write_picture((textures / "砖墙.bmp").string(), 128, 128, [](int x, int y) {
        const int course = y / 16;
        const int shifted = x + (course % 2 ? 16 : 0);
        const bool mortar = y % 16 < 2 || shifted % 32 < 2;
        if (mortar) return Rgb{200, 195, 185};
        const double shade = 25.0 * hash_noise(shifted / 32, course) + 10.0 * hash_noise(x, y);
        return Rgb{150 + shade, 60 + shade * 0.5, 45 + shade * 0.3};
    });
    // Marble: soft veins.
    ok &= write_picture((textures / "大理石.jpg").string(), 128, 128, [](int x, int y) {
        const double vein = std::fabs(std::sin((x + y) * 2 * kPi / 64.0 + 2.0 * std::sin(y * 2 * kPi / 50.0) +
                                               1.5 * std::sin(x * 2 * kPi / 31.0)));
        const double v = 200 + 45 * vein + 8 * hash_noise(x, y);
        return Rgb{v, v, v * 0.97};
    });
    return ok;
}

// --- sound ---

void put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
void put32(std::ofstream& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// A wind-chime: two bell partials fading out, 22050 Hz mono 16-bit PCM.
bool write_chime(const fs::path& path, double seconds) {
    constexpr uint32_t rate = 22050;
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double attack = std::fmin(1.0, t / 0.005);
        const double v = attack * (0.5 * std::exp(-3.0 * t) * std::sin(2 * kPi * 880.0 * t) +
                                   0.3 * std::exp(-4.5 * t) * std::sin(2 * kPi * 1318.5 * t) +
                                   0.15 * std::exp(-6.0 * t) * std::sin(2 * kPi * 1760.0 * t));
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 30000.0))));
    }
    return static_cast<bool>(out);
}

// --- meshes ---

// A record of the object table with its arrays for n vertices and m faces, placed and lit as
// every reader leaves a record.
SceneObject* new_object(const char* name, int n, int m) {
    if (!allocate_object_table() || g_scene_object_count >= kMaxSceneObjects) return nullptr;
    SceneObject* o = &g_scene_objects[g_scene_object_count++];
    copy_to_field(o->name, name);
    o->vertex_count = n;
    o->face_count = m;
    o->vertices = new Point5[n]{};
    o->initial_vertices = new Point5[n]{};
    o->vertex_normals = new Point5[n]{};
    o->vertex_work[0] = new Point5[n]{};
    o->vertex_work[1] = new Point5[n]{};
    o->vertex_order = new int32_t[n];
    o->faces = new ObjectFace[m]{};
    o->face_order = new int32_t[m];
    for (int i = 0; i < n; ++i) o->vertex_order[i] = i;
    for (int i = 0; i < m; ++i) o->face_order[i] = i;
    o->solid = 1;
    o->visible = 1;
    o->scale = {1, 1, 1, 0, 0};
    o->orientation = {0, 0, 0, 1};
    o->specular = {0.2, 0.2, 0.2, 0, 0};
    o->shininess = 20;
    return o;
}

void set_colour(SceneObject* o, double r, double g, double b) {
    o->diffuse = {r, g, b, 0, 0};
    o->ambient = {r * 0.4, g * 0.4, b * 0.4, 0, 0};
}

// Turns every face so that its normal, (c2 - c1) x (c1 - c0) as the program computes it,
// points away from `inside`; then the normals, bounds, centre and initial shape.
void finish_object(SceneObject* o, Point5 inside) {
    for (int f = 0; f < o->face_count; ++f) {
        ObjectFace& face = o->faces[f];
        const Point5 &a = o->vertices[face.c0], &b = o->vertices[face.c1], &c = o->vertices[face.c2];
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
        const double nx = vy * uz - vz * uy, ny = vz * ux - vx * uz, nz = vx * uy - vy * ux;
        const double ox = (a.x + b.x + c.x) / 3 - inside.x, oy = (a.y + b.y + c.y) / 3 - inside.y,
                     oz = (a.z + b.z + c.z) / 3 - inside.z;
        if (nx * ox + ny * oy + nz * oz < 0) std::swap(face.c1, face.c2);
    }
    compute_face_normals(o);
    compute_object_bounds(o);
    const Point5* e = o->extremes;
    o->centre = {(e[kMinX].x + e[kMaxX].x) / 2, (e[kMinY].y + e[kMaxY].y) / 2, (e[kMinZ].z + e[kMaxZ].z) / 2, 0, 0};
    o->axis_points[0] = {o->centre.x + 10, o->centre.y, o->centre.z, 0, 0};
    o->axis_points[1] = {o->centre.x, o->centre.y + 10, o->centre.z, 0, 0};
    o->axis_points[2] = {o->centre.x, o->centre.y, o->centre.z - 10, 0, 0};
    store_initial_shape(o);
}

// Layer 1 of the object: the texture (stored path, relative to the work directory) drawn with
// the per-vertex coordinates already in uv1.
bool give_texture(SceneObject* o, const std::string& stored) {
    TextureImage* texture = g_texture_manager->getTexture(stored);
    if (!texture) return false;
    texture->tilesAcross = texture->tilesDown = 1;
    texture->nextFrame = nullptr;
    copy_to_field(o->texture1_file, stored);
    o->texture1 = o->texture1_frames = texture;
    o->texture1_frame_count = 1;
    o->texture1_shown = 1;
    o->uv1_faces = new ObjectFace[o->face_count];
    for (int f = 0; f < o->face_count; ++f) o->uv1_faces[f] = {o->faces[f].c0, o->faces[f].c1, o->faces[f].c2, {}};
    return true;
}

// An axis-aligned box from (x0, y0, z0) to (x1, y1, z1): four corners per side so that every
// side is flat and carries the whole picture, `repeat` times across.
SceneObject* add_box(const char* name, Point5 lo, Point5 hi, double repeat = 1.0) {
    SceneObject* o = new_object(name, 24, 12);
    if (!o) return nullptr;
    o->uv1_count = 24;
    o->uv1 = new UvPair[24]{};
    const double xs[2] = {lo.x, hi.x}, ys[2] = {lo.y, hi.y}, zs[2] = {lo.z, hi.z};
    int v = 0, f = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            const int base = v;
            for (int corner = 0; corner < 4; ++corner) {
                const int a = corner == 1 || corner == 2, b = corner >= 2;
                Point5 p{};
                if (axis == 0) p = {xs[side], ys[a], zs[b], 0, 0};
                if (axis == 1) p = {xs[a], ys[side], zs[b], 0, 0};
                if (axis == 2) p = {xs[a], ys[b], zs[side], 0, 0};
                o->vertices[v] = p;
                o->uv1[v] = {a * repeat, b * repeat};
                ++v;
            }
            o->faces[f++] = {base, base + 1, base + 2, {}};
            o->faces[f++] = {base, base + 2, base + 3, {}};
        }
    }
    finish_object(o, {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2, 0, 0});
    return o;
}

// A sphere of `slices` x `stacks` quads, the picture wrapped once around it; the quads at the
// poles are single triangles.
SceneObject* add_sphere(const char* name, Point5 c, double r, int slices = 16, int stacks = 10) {
    const int n = (slices + 1) * (stacks + 1);
    SceneObject* o = new_object(name, n, 2 * slices * (stacks - 1));
    if (!o) return nullptr;
    o->uv1_count = n;
    o->uv1 = new UvPair[n]{};
    for (int j = 0; j <= stacks; ++j) {
        const double lat = kPi * j / stacks;
        for (int i = 0; i <= slices; ++i) {
            const double lon = 2 * kPi * i / slices;
            const int k = j * (slices + 1) + i;
            o->vertices[k] = {c.x + r * std::sin(lat) * std::cos(lon), c.y + r * std::cos(lat),
                              c.z + r * std::sin(lat) * std::sin(lon), 0, 0};
            o->uv1[k] = {static_cast<double>(i) / slices, 1.0 - static_cast<double>(j) / stacks};
        }
    }
    int f = 0;
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const int k = j * (slices + 1) + i;
            if (j > 0) o->faces[f++] = {k, k + slices + 2, k + 1, {}};
            if (j < stacks - 1) o->faces[f++] = {k, k + slices + 1, k + slices + 2, {}};
        }
    finish_object(o, c);
    return o;
}

// --- the two basic shapes ---

// The hot-spot marker: a small gold diamond standing on the origin.
bool write_hot_spot(const fs::path& path) {
    free_object_table();
    SceneObject* o = new_object("热点", 6, 8);
    if (!o) return false;
    const double r = 15, h = 20;
    const Point5 points[6] = {{0, 0, 0, 0, 0},  {0, 2 * h, 0, 0, 0}, {r, h, 0, 0, 0},
                              {0, h, r, 0, 0},  {-r, h, 0, 0, 0},   {0, h, -r, 0, 0}};
    for (int i = 0; i < 6; ++i) o->vertices[i] = points[i];
    int f = 0;
    for (int i = 0; i < 4; ++i) {
        const int a = 2 + i, b = 2 + (i + 1) % 4;
        o->faces[f++] = {0, a, b, {}};
        o->faces[f++] = {1, a, b, {}};
    }
    set_colour(o, 1.0, 0.75, 0.1);
    o->emission = {0.35, 0.2, 0.0, 0, 0};
    o->specular = {0.9, 0.9, 0.9, 0, 0};
    o->shininess = 60;
    finish_object(o, {0, h, 0, 0, 0});
    const bool ok = save_objects_file(path.string());
    free_object_table();
    return ok;
}

// The plane that carries a dropped texture: 200 x 200, upright in x-y (the texture projects
// onto that plane), standing on the origin, seen from both sides.
bool write_plane(const fs::path& path) {
    free_object_table();
    SceneObject* o = new_object("平面", 4, 2);
    if (!o) return false;
    const Point5 points[4] = {{-100, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {100, 200, 0, 0, 0}, {-100, 200, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) o->vertices[i] = points[i];
    o->faces[0] = {0, 2, 1, {}};
    o->faces[1] = {0, 3, 2, {}};
    set_colour(o, 0.9, 0.9, 0.9);
    o->back_faces_visible = 1;
    finish_object(o, {0, 100, 1, 0, 0});
    const bool ok = save_objects_file(path.string());
    free_object_table();
    return ok;
}

// --- the sample scene ---

void add_wall(Point2 a, Point2 b, double height, const std::string& texture) {
    CWall wall;
    wall.appendPoint(a);
    wall.appendPoint(b);
    wall.setHeight(static_cast<float>(height));
    copy_to_field(wall.object.texture1_file, texture);
    set_colour(&wall.object, 0.9, 0.85, 0.8);
    wall.object.specular = {0.1, 0.1, 0.1, 0, 0};
    wall.object.shininess = 10;
    wall.rebuildMesh();
    g_walls.addWall(wall);
}

// The viewer of the sample: inside the room near its open side, at eye level, looking in at
// the table, 250 in front of the eye the view turns about.
void place_viewer(Camera& camera) {
    quat_identity(camera.orientation);
    camera.angles[0] = camera.angles[1] = camera.angles[2] = 0;
    camera.pivot = Point5{0, 160, 150, 0, 0};
    camera.local_eye[0] = 0, camera.local_eye[1] = 0, camera.local_eye[2] = 250;
    camera.local_target[0] = camera.local_target[1] = camera.local_target[2] = 0;
    camera.local_up[0] = 0, camera.local_up[1] = 1, camera.local_up[2] = 0;
    update_camera(camera);
}

// The scene's transform speed: a held W walks 20 x 0.3 = 6 a pass, the room's depth in about
// 2.5 s at the walk's 60 passes a second.
constexpr double kSampleWalkSpeed = 0.3;

bool write_sample_scene(const fs::path& path) {
    clear_scene();
    bool ok = true;

    // A room 1000 x 1000 open towards the viewer: floor, three brick walls.
    SceneObject* floor = add_box("地板", {-500, -10, -500, 0, 0}, {500, 0, 500, 0, 0}, 4.0);
    ok &= floor && give_texture(floor, "\\贴图\\棋盘格.bmp");
    if (floor) set_colour(floor, 0.9, 0.9, 0.9);
    const std::string brick = "\\贴图\\砖墙.bmp";
    add_wall({-500, 500}, {500, 500}, 250, brick);
    add_wall({-500, -500}, {-500, 500}, 250, brick);
    add_wall({500, 500}, {500, -500}, 250, brick);

    // Furniture: a wooden table with a marble ball on it, two crates and a pillar.
    const std::string wood = "\\贴图\\木纹.jpg", marble = "\\贴图\\大理石.jpg";
    SceneObject* top = add_box("桌面", {-120, 70, -60, 0, 0}, {120, 80, 60, 0, 0});
    ok &= top && give_texture(top, wood);
    const double legs[4][2] = {{-110, -50}, {100, -50}, {-110, 40}, {100, 40}};
    for (int i = 0; i < 4; ++i) {
        const std::string name = "桌腿" + std::to_string(i + 1);
        SceneObject* leg = add_box(name.c_str(), {legs[i][0], 0, legs[i][1], 0, 0}, {legs[i][0] + 10, 70, legs[i][1] + 10, 0, 0});
        ok &= leg && give_texture(leg, wood);
    }
    SceneObject* ball = add_sphere("石球", {0, 110, 0, 0, 0}, 30);
    ok &= ball && give_texture(ball, marble);
    if (ball) {
        ball->specular = {0.8, 0.8, 0.8, 0, 0};
        ball->shininess = 80;
    }
    SceneObject* crate1 = add_box("木箱1", {250, 0, 250, 0, 0}, {350, 100, 350, 0, 0});
    ok &= crate1 && give_texture(crate1, wood);
    SceneObject* crate2 = add_box("木箱2", {270, 100, 270, 0, 0}, {330, 160, 330, 0, 0});
    ok &= crate2 && give_texture(crate2, wood);
    SceneObject* pillar = add_box("石柱", {-380, 0, 280, 0, 0}, {-320, 250, 340, 0, 0});
    ok &= pillar && give_texture(pillar, marble);
    // An untextured one, in plain colour.
    SceneObject* stool = add_box("凳子", {-300, 0, -250, 0, 0}, {-240, 45, -190, 0, 0});
    if (stool) set_colour(stool, 0.2, 0.45, 0.75);
    ok &= stool != nullptr;

    // The default lights, softened, and a warm lamp over the room.
    set_default_lights();
    for (int i = 0; i < 3; ++i) {
        g_lights[i].ambient = {0.25, 0.25, 0.25, 0, 0};
        g_lights[i].diffuse = {0.6, 0.6, 0.6, 0, 0};
    }
    g_light_count = 4;
    SceneLight& lamp = g_lights[3];
    std::snprintf(lamp.name, sizeof lamp.name, "光源 %d", 4);
    lamp.on = 1;
    lamp.type = 0;
    lamp.position = {0, 600, 0, 0, 0};
    lamp.ambient = {0.1, 0.1, 0.1, 0, 0};
    lamp.diffuse = {0.7, 0.6, 0.45, 0, 0};
    lamp.specular = {0.5, 0.5, 0.5, 0, 0};

    // The walker may go anywhere on the floor inside the walls, but not through the table; the
    // eye keeps more than the views' near distance (20) from the walls, so none is cut open.
    static AreaPolygon floorArea{}, tableArea{};
    floorArea.count = 4;
    const Point2 room[4] = {{-450, -450}, {450, -450}, {450, 450}, {-450, 450}};
    for (int i = 0; i < 4; ++i) floorArea.vertices[i] = room[i];
    g_roaming_areas.addArea(floorArea);
    tableArea.count = 4;
    const Point2 table[4] = {{-140, -80}, {140, -80}, {140, 80}, {-140, 80}};
    for (int i = 0; i < 4; ++i) tableArea.vertices[i] = table[i];
    g_roaming_areas.addArea(tableArea);

    // A chime two seconds into the animation.
    SoundKeyframe chime;
    chime.time = 2.0;
    copy_to_field(chime.path, "\\音效\\风铃.wav");
    chime.loop = 0;
    chime.volume = 8.0;
    chime.length = 1.5;
    g_sound_keyframes.insert(chime);

    g_show_textures = 1;
    g_smooth_shading = 1;
    g_show_wireframe = 0;
    g_mouse_mode = 0;
    place_viewer(*g_perspective_camera);
    g_transform_speed = kSampleWalkSpeed;
    ok &= save_scene_file(path.string());
    clear_scene();
    return ok;
}

// The hall's camera tour (the player's CAMERA:TOUR1.CAM button): once round the table in 12
// seconds, the eye 300 from its middle and 60 above the ball, a key every quarter turn.
bool write_hall_tour(Camera& camera, const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    free_camera_keyframes(camera);
    camera.pivot = Point5{0, 110, 0, 0, 0};
    camera.local_eye[0] = 0, camera.local_eye[1] = 60, camera.local_eye[2] = 300;
    camera.local_target[0] = camera.local_target[1] = camera.local_target[2] = 0;
    camera.local_up[0] = 0, camera.local_up[1] = 1, camera.local_up[2] = 0;
    g_current_camera = &camera;
    for (int quarter = 0; quarter <= 4; ++quarter) {
        quat_from_euler(0, 90.0 * quarter, 0, camera.orientation);
        camera.angles[0] = camera.angles[1] = camera.angles[2] = 0;
        update_camera(camera);
        insert_camera_keyframe(3.0 * quarter);
    }
    save_camera_file(path.string());
    free_camera_keyframes(camera);
    g_current_camera = nullptr;
    return fs::is_regular_file(path, ec);
}

// --- the sample character ---

// A closed tapered tube along the segment a -> b: elliptic sections of half-axes (ru0, rv0) at a
// and (ru1, rv1) at b, u across the segment towards world x (z when the segment lies along x),
// v the third direction; both ends capped. Its centre is the joint at a.
SceneObject* add_limb(const char* name, Point5 a, Point5 b, double ru0, double rv0, double ru1, double rv1,
                      int slices = 16) {
    const int n = 2 * slices + 2, m = 4 * slices;
    SceneObject* o = new_object(name, n, m);
    if (!o) return nullptr;
    double w[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    for (double& c : w) c /= length;
    // u: world x (else z) without its part along the segment; v = w x u.
    double u[3] = {1, 0, 0};
    if (std::fabs(w[0]) > 0.9) u[0] = 0, u[2] = 1;
    const double along = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
    for (int k = 0; k < 3; ++k) u[k] -= along * w[k];
    const double un = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& c : u) c /= un;
    const double v[3] = {w[1] * u[2] - w[2] * u[1], w[2] * u[0] - w[0] * u[2], w[0] * u[1] - w[1] * u[0]};
    for (int end = 0; end < 2; ++end) {
        const Point5 c = end ? b : a;
        const double ru = end ? ru1 : ru0, rv = end ? rv1 : rv0;
        for (int i = 0; i < slices; ++i) {
            const double t = 2 * kPi * i / slices, cu = ru * std::cos(t), sv = rv * std::sin(t);
            o->vertices[end * slices + i] = {c.x + cu * u[0] + sv * v[0], c.y + cu * u[1] + sv * v[1],
                                             c.z + cu * u[2] + sv * v[2], 0, 0};
        }
        o->vertices[2 * slices + end] = c;
    }
    int f = 0;
    for (int i = 0; i < slices; ++i) {
        const int j = (i + 1) % slices;
        o->faces[f++] = {i, j, slices + j, {}};
        o->faces[f++] = {i, slices + j, slices + i, {}};
        o->faces[f++] = {2 * slices, j, i, {}};
        o->faces[f++] = {2 * slices + 1, slices + i, slices + j, {}};
    }
    finish_object(o, {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, 0, 0});
    o->centre = a;
    o->axis_points[0] = {a.x + 10, a.y, a.z, 0, 0};
    o->axis_points[1] = {a.x, a.y + 10, a.z, 0, 0};
    o->axis_points[2] = {a.x, a.y, a.z - 10, 0, 0};
    store_initial_shape(o);
    return o;
}

// The sample character: a mannequin 175 tall standing on the origin and facing -z (the front
// view), arms held a little away from the body, its limbs named and linked as a standard body.
// Its centre is on the floor between the feet; the waist ring sits at the narrowest part of the
// trunk, 105 up, with room round the body for a garment hung on it.
bool write_sample_body(const fs::path& path) {
    clear_scene();
    struct Limb {
        const char* name;
        const char* parent;
        int slot;
        Point5 a, b;
        double ru0, rv0, ru1, rv1;
    };
    const Point5 shoulderL{21, 141, 0, 0, 0}, elbowL{36, 113, 0, 0, 0}, wristL{47, 87, 0, 0, 0};
    const Point5 handL{51, 77, 0, 0, 0}, hipL{10, 84, 0, 0, 0}, kneeL{10, 46, 0, 0, 0}, ankleL{10, 8, 0, 0, 0};
    auto mirror = [](Point5 p) { return Point5{-p.x, p.y, p.z, 0, 0}; };
    const Limb limbs[] = {
        {"hip", nullptr, 0, {0, 80, 0, 0, 0}, {0, 98, 0, 0, 0}, 18, 11.5, 17, 11},
        {"low-trunk", "hip", 3, {0, 98, 0, 0, 0}, {0, 118, 0, 0, 0}, 17, 11, 18, 11},
        {"up-trunk", "low-trunk", 3, {0, 118, 0, 0, 0}, {0, 145, 0, 0, 0}, 18, 11, 19, 11.5},
        {"neck", "up-trunk", 3, {0, 145, 0, 0, 0}, {0, 156, 0, 0, 0}, 5, 5, 4.5, 4.5},
        {"left-up-arm", "up-trunk", 2, shoulderL, elbowL, 5, 5, 4, 4},
        {"left-low-arm", "left-up-arm", 3, elbowL, wristL, 4, 4, 3, 3},
        {"left-palm", "left-low-arm", 3, wristL, handL, 3, 1.8, 2.5, 1.5},
        {"right-up-arm", "up-trunk", 4, mirror(shoulderL), mirror(elbowL), 5, 5, 4, 4},
        {"right-low-arm", "right-up-arm", 3, mirror(elbowL), mirror(wristL), 4, 4, 3, 3},
        {"right-palm", "right-low-arm", 3, mirror(wristL), mirror(handL), 3, 1.8, 2.5, 1.5},
        {"left-up-leg", "hip", 2, hipL, kneeL, 8, 8, 5.5, 5.5},
        {"left-low-leg", "left-up-leg", 3, kneeL, ankleL, 5.5, 5.5, 4, 4},
        {"left-foot", "left-low-leg", 3, {10, 5, 2, 0, 0}, {10, 3, -14, 0, 0}, 4, 3.5, 3.5, 2},
        {"right-up-leg", "hip", 4, mirror(hipL), mirror(kneeL), 8, 8, 5.5, 5.5},
        {"right-low-leg", "right-up-leg", 3, mirror(kneeL), mirror(ankleL), 5.5, 5.5, 4, 4},
        {"right-foot", "right-low-leg", 3, {-10, 5, 2, 0, 0}, {-10, 3, -14, 0, 0}, 4, 3.5, 3.5, 2},
    };
    bool ok = true;
    for (const Limb& l : limbs) {
        SceneObject* limb = add_limb(l.name, l.a, l.b, l.ru0, l.rv0, l.ru1, l.rv1);
        if (limb) set_colour(limb, 0.86, 0.72, 0.6);
        ok &= limb != nullptr;
    }
    SceneObject* head = add_sphere("head", {0, 167, 0, 0, 0}, 11);
    ok &= head != nullptr;
    if (!ok) return false;
    set_colour(head, 0.86, 0.72, 0.6);
    head->centre = {0, 156, 0, 0, 0};
    store_initial_shape(head);
    const int count = g_scene_object_count;
    auto number_of = [&](const char* name) {
        for (int i = 0; i < count; ++i)
            if (std::string(g_scene_objects[i].name) == name) return i + 1;
        return 0;
    };
    for (const Limb& l : limbs)
        if (l.parent) g_scene_objects[number_of(l.parent) - 1].children[l.slot - 1] = number_of(l.name);
    g_scene_objects[number_of("neck") - 1].children[2] = number_of("head");

    // Written as a body of the scene's objects, read back as a character, given its name and
    // waist ring and written again.
    ok = save_objects_as_body(path.string());
    clear_scene();
    ok = ok && open_body_file(path.string()) && g_character_count == 1;
    if (ok) {
        Character& c = g_characters[0];
        copy_to_field(c.name, "示例人物");
        c.centre = {0, 0, 0, 0, 0};
        c.waist_height = 105;
        c.waist_axis_x = 24;
        c.waist_axis_z = 15;
        c.waist_angle_x = c.waist_angle_y = c.waist_angle_z = 0;
        ok = save_body_file(&c, path.string());
    }
    clear_scene();
    return ok;
}

// --- the sample garment ---

void set_line(PatternLine& line, int panel, std::initializer_list<Point2> points) {
    line.panel_number = panel;
    line.point_count = 0;
    for (const Point2& q : points) line.layout_points[line.point_count++] = q;
}

// A skirt of two A-line panels, front and back, 62 round the waist (each half of the sample
// character's waist ring), 96 round the hem and 56 long. Seen from outside, the front panel's
// left edge (layout x 0) is at the character's right: the sides are sewn front right to back
// left (the character's left) and front left to back right, both drawn from the waist down;
// the front waist line runs from the right of the waist (180) past the front to the left (360),
// the back one from the left (0) past the back to the right (180).
bool write_sample_skirt(const fs::path& path) {
    clear_scene();
    create_cloth_set();
    if (!g_current_cloth_set) return false;
    g_current_cloth_set->garment_count = 1;
    Garment& g = g_current_cloth_set->garments[0];
    copy_to_field(g.name, "示例裙子");
    const double shift = 120;  // the back panel's place beside the front one in the pattern
    const char* names[2] = {"前片", "后片"};
    for (int k = 0; k < 2; ++k) {
        ClothPanel& p = g.panels[k];
        copy_to_field(p.name, names[k]);
        p.grid_size = 4.0;
        p.shape = 'p';
        p.rebuild = 1;
        const double x = k * shift;
        const Point2 outline[4] = {{x - 17, 0}, {x + 79, 0}, {x + 62, 56}, {x, 56}};
        p.outline_count = 4;
        for (int i = 0; i < 4; ++i) p.layout_outline[i] = outline[i];
    }
    g.panel_count = 2;
    g.seam_count = 2;
    // The character's left side: front right edge to back left edge; then its right side.
    set_line(g.seams[0].line1, 1, {{62, 56}, {79, 0}});
    set_line(g.seams[0].line2, 2, {{shift, 56}, {shift - 17, 0}});
    set_line(g.seams[1].line1, 1, {{0, 56}, {-17, 0}});
    set_line(g.seams[1].line2, 2, {{shift + 62, 56}, {shift + 79, 0}});
    for (Seam* seam : {&g.seams[0], &g.seams[1]}) seam->active = 1, seam->tag = 0;
    g.attachment_count = 2;
    set_line(g.attachments[0].line, 1, {{0, 56}, {62, 56}});
    g.attachments[0].start_angle = 180;
    g.attachments[0].end_angle = 360;
    set_line(g.attachments[1].line, 2, {{shift, 56}, {shift + 62, 56}});
    g.attachments[1].start_angle = 0;
    g.attachments[1].end_angle = 180;
    for (Attachment* a : {&g.attachments[0], &g.attachments[1]}) a->active = 1, a->height = 0;
    const bool ok = save_2d_garment_file(path.string(), 1);
    clear_scene();
    return ok;
}

// The sample garment scene: the sample character with the sample skirt opened onto it, as the
// 2D view opens a pattern, built round its waist as a 3D view builds it, with earth's gravity
// in the scene's centimetres and the camera on the character.
bool write_garment_scene(const fs::path& data, const fs::path& path) {
    clear_scene();
    bool ok = open_body_file((data / "角色" / "示例人物.bdy").string());
    ok = ok && open_2d_cloth_file((data / "2维" / "示例裙子.2d").string()) == 1;
    if (!ok) return false;
    g_current_character = &g_characters[0];
    set_default_environment_data(&g_air_viscosity, &g_air_viscosity_scaled, &g_gravity, &g_cloth_self_distance,
                                 &g_cloth_self_friction, &g_object_collision_distance, &g_object_collision_friction,
                                 &g_object_collision_on, &g_cloth_collision_on);
    g_gravity = 980.0;
    g_object_collision_distance = 0.5;
    rebuild_edited_garments();
    set_default_lights();

    Camera* room = g_perspective_camera;
    Camera camera{};
    reset_view_camera(camera, ViewKind::Perspective, 300.0f);
    look_at_point(camera, Point5{0, 100, 0, 0, 0});
    g_perspective_camera = &camera;
    g_mouse_mode = 0;
    g_transform_speed = 0.2;  // the program's own
    ok = save_scene_file(path.string());
    g_perspective_camera = room;
    clear_scene();
    return ok;
}

// --- resource browser samples: a few objects, a body and a hot-spot picture ---

// The objects made by `build` written as one object file, the table emptied again.
template <typename Build>
bool write_objects(const fs::path& path, Build build) {
    clear_scene();
    bool ok = build();
    ok = ok && save_objects_file(path.string());
    clear_scene();
    return ok;
}

bool write_browser_samples(const fs::path& data) {
    bool ok = true;
    for (const char* folder : {"物体/家具", "角色", "热点"}) fs::create_directories(data / folder);
    ok &= write_objects(data / "物体" / "家具" / "木桌.ojt", [] {
        SceneObject* top = add_box("桌面", {-120, 70, -60, 0, 0}, {120, 80, 60, 0, 0});
        if (top) set_colour(top, 0.62, 0.4, 0.2);
        bool built = top != nullptr;
        const double legs[4][2] = {{-110, -50}, {100, -50}, {-110, 40}, {100, 40}};
        for (int i = 0; i < 4; ++i) {
            const std::string name = "桌腿" + std::to_string(i + 1);
            SceneObject* leg = add_box(name.c_str(), {legs[i][0], 0, legs[i][1], 0, 0}, {legs[i][0] + 10, 70, legs[i][1] + 10, 0, 0});
            if (leg) set_colour(leg, 0.5, 0.32, 0.16);
            built &= leg != nullptr;
        }
        return built;
    });
    ok &= write_objects(data / "物体" / "家具" / "木箱.ojt", [] {
        SceneObject* crate = add_box("木箱", {-50, 0, -50, 0, 0}, {50, 100, 50, 0, 0});
        if (crate) set_colour(crate, 0.75, 0.55, 0.3);
        return crate != nullptr;
    });
    ok &= write_objects(data / "物体" / "家具" / "石球.ojt", [] {
        SceneObject* ball = add_sphere("石球", {0, 40, 0, 0, 0}, 40);
        if (ball) set_colour(ball, 0.8, 0.8, 0.78);
        return ball != nullptr;
    });
    ok &= write_sample_body(data / "角色" / "示例人物.bdy");
    // A hot-spot marker: a red ring on white.
    ok &= write_picture((data / "热点" / "标记.jpg").string(), 64, 64, [](int x, int y) {
        const double r = std::hypot(x - 31.5, y - 31.5);
        return r > 18 && r < 26 ? Rgb{210, 40, 40} : Rgb{255, 255, 255};
    });
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_data <data folder>\n");
        return 2;
    }
    std::error_code ec;
    const fs::path data = fs::absolute(argv[1], ec);
    if (ec || !fs::is_directory(data)) {
        std::fprintf(stderr, "make_sample_data: %s is not a folder\n", argv[1]);
        return 2;
    }
    ConsoleUi ui;
    set_ui_services(&ui);
    // The data folder is the work directory the stored paths are relative to.
    g_app_path = data.string();
    g_current_folder = data.string();
    for (const char* folder : {"贴图", "音效", "场景", "物体/基本几何体"}) fs::create_directories(data / folder);

    CTextureManager textures;
    g_texture_manager = &textures;
    Camera camera{};
    reset_view_camera(camera, ViewKind::Perspective, 2000.0f);
    float background[3] = {0.55f, 0.7f, 0.9f};
    g_perspective_camera = &camera;
    g_perspective_background = background;

    bool ok = write_textures(data / "贴图");
    ok &= write_chime(data / "音效" / "风铃.wav", 1.5);
    ok &= write_hot_spot(data / "物体" / "基本几何体" / "热点.ojt");
    ok &= write_plane(data / "物体" / "基本几何体" / "平面.ojt");
    ok &= write_sample_scene(data / "场景" / "示例场景.scn");
    ok &= write_browser_samples(data);
    ok &= write_hall_tour(camera, data / "展厅" / "CAM" / "tour1.cam");
    fs::create_directories(data / "2维");
    ok &= write_sample_skirt(data / "2维" / "示例裙子.2d");
    ok &= write_garment_scene(data, data / "场景" / "示例服装.scn");

    g_perspective_camera = nullptr;
    g_perspective_background = nullptr;
    textures.deleteAllTextures();
    g_texture_manager = nullptr;
    set_ui_services(nullptr);
    if (!ok || ui.failed) {
        std::fprintf(stderr, "make_sample_data: failed\n");
        return 1;
    }
    std::printf("make_sample_data: wrote the sample content into %s\n", data.c_str());
    return 0;
}
