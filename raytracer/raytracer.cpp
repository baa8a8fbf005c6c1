// The photo tracer: the handed scene is copied into triangle meshes with their materials and
// texture pictures, Embree casts the rays, and the pixels are shaded with the scene's lights
// (hard shadows), diffuse and specular colours, transparency, mirrors and both texture layers.
// Tiles of the picture are taken from one queue by a thread per core.
#define RAYTRACER_BUILDING
#include "raytracer/raytracer.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "records/cloth_records.h"
#include "records/dxt_decode.h"
#include "raytracer/tracer_scene.h"
#include "records/character.h"
#include "records/lights_winds.h"
#include "records/scene_object.h"

namespace {

using raytracer::Colour;
using raytracer::Material;
using raytracer::Mesh;
using raytracer::Texture;
using raytracer::TracerScene;
using raytracer::Vec;

// The width and height are written by the caller through the exported pointers and serve
// raytracer_settings alone, for the picture's shape. raytracer_render takes its size from its own
// arguments, so the two should agree or the record's plane width goes unused.
int g_width = 320;
int g_height = 240;
int g_quality = 3;
std::atomic<float> g_progress_value{0.0f};
std::atomic<int> g_cancel_value{0};
// Callers get these atomics as a plain float* and int*, so each must be exactly as large as the
// plain type.
static_assert(sizeof(std::atomic<float>) == sizeof(float) && sizeof(std::atomic<int>) == sizeof(int));

// Guards the scene being handed over and the scene being rendered: a new hand-over waits for a
// cancelled render to have let go of its data. The scenes are plain pointers, never destroyed
// at exit, so a program that ends during a render does not pull the scene from under it.
std::mutex g_scene_mutex;
TracerScene* g_pending = nullptr;   // filled by the hand-over
TracerScene* g_prepared = nullptr;  // committed, read by the render

// Frees the scene a slot owns and hands it the new one, null included. The slot then owns `scene`,
// so no other slot may keep that pointer, and passing the slot's current scene would leave it
// dangling. Call it with g_scene_mutex held.
void replace(TracerScene*& slot, TracerScene* scene) {
    delete slot;
    slot = scene;
}
RaytracerSettings g_settings{};

float* progress_address() { return reinterpret_cast<float*>(&g_progress_value); }
int* cancel_address() { return reinterpret_cast<int*>(&g_cancel_value); }

// Records and tracer have opposite z axes: (1, 2, 3) becomes (1, 2, -3). Vertices, cloth particles
// and lights must all be turned this way, or the lighting would no longer fit the shapes. The
// camera is not turned, because its values already arrive as gluLookAt takes them.
Vec gl_point(const Point5& p) { return {p.x, p.y, -p.z}; }
Colour colour_of(const Point5& p) { return {p.x, p.y, p.z}; }

bool name_holds_mirror(const char* name, size_t size) {
    // strnlen stops at the field's end, so a name that fills the whole array without a closing
    // zero is still read within bounds. "Old Mirror 2" matches, as the case is ignored.
    std::string lower(name, strnlen(name, size));
    // std::tolower is undefined for negative values other than EOF, hence the detour through
    // unsigned char for letters above 127.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("mirror") != std::string::npos;
}

// The largest edge of a compressed texture that is decoded for a photo, as for every picture the
// program reads; a larger one keeps the surface's colours.
constexpr int kMaxDecodedEdge = 8192;

// A copy of the picture of a texture entry, compressed entries decoded; entries without pixels
// give none (the surface keeps its colours).
const Texture* copy_texture(TracerScene& scene, const TextureImage* image) {
    if (!image || !image->pixels || image->width <= 0 || image->height <= 0) return nullptr;
    const bool compressed = image->isCompressed();
    // Decoded pictures count as four bytes a pixel. An uncompressed entry in a format other than
    // RGB or RGBA gets 0 and is turned away below.
    const int channels = compressed ? 4 : image->format == kTextureFormatRgba ? 4 : image->format == kTextureFormatRgb ? 3 : 0;
    const int maxEdge = compressed ? kMaxDecodedEdge : 65536;
    if (channels == 0 || image->width > maxEdge || image->height > maxEdge) return nullptr;
    // The picture's address is the key, so objects sharing a texture share one copy and it is
    // decoded once per hand-over. Each new TracerScene starts its own copies.
    auto found = scene.textureCopies.find(image);
    if (found != scene.textureCopies.end()) return found->second;
    auto texture = std::make_unique<Texture>();
    texture->width = image->width;
    texture->height = image->height;
    texture->channels = channels;
    if (compressed)
        texture->pixels = decode_dxt(image->format, image->pixels, image->width, image->height);
    else
        texture->pixels.assign(image->pixels, image->pixels + size_t(image->width) * image->height * channels);
    // The raw pointer stays good while `textures` grows, because the vector moves only the
    // unique_ptrs and not the Texture objects. Meshes hold such pointers, so the scene must keep
    // its textures as long as its meshes.
    const Texture* out = texture.get();
    scene.textures.push_back(std::move(texture));
    scene.textureCopies[image] = out;
    return out;
}

Material material_of(const SceneObject& o) {
    Material m;
    m.ambient = colour_of(o.ambient);
    m.diffuse = colour_of(o.diffuse);
    m.specular = colour_of(o.specular);
    m.emission = colour_of(o.emission);
    // The shader uses this as an exponent and the transparency as a blend weight, so both are
    // brought into range here, once, and the shader does not check them again.
    m.shininess = std::clamp(o.shininess, 0.0, 128.0);
    m.transparency = std::clamp(o.transparency.x, 0.0, 1.0);
    m.mirror = name_holds_mirror(o.name, sizeof(o.name));
    return m;
}

// The triangles of an object record with both texture layers. Faces whose corners lie outside
// the vertex (or UV) arrays are left out.
void add_object_mesh(TracerScene& scene, const SceneObject& o) {
    // Visible and solid must be exactly 1; other non-zero values also leave the object out.
    if (o.visible != 1 || o.solid != 1 || !o.vertices || !o.faces || o.face_count <= 0 || o.vertex_count <= 0) return;
    Mesh mesh;
    mesh.material = material_of(o);
    // A layer counts only when it is switched on and has its picture, UV pairs and UV faces. If
    // one is missing the texture pointer stays null, and the shader then never looks at that
    // layer's UV array.
    const bool layer1 = o.texture1_shown == 1 && o.texture1 && o.uv1 && o.uv1_faces && o.uv1_count > 0;
    const bool layer2 = o.texture2_shown == 1 && o.texture2 && o.uv2 && o.uv2_faces && o.uv2_count > 0;
    if (layer1) mesh.texture1 = copy_texture(scene, o.texture1);
    // A mirror shows the scene in its second layer's place.
    if (layer2 && !mesh.material.mirror) mesh.texture2 = copy_texture(scene, o.texture2);
    auto in_range = [](const ObjectFace& f, int count) {
        return f.c0 >= 0 && f.c1 >= 0 && f.c2 >= 0 && f.c0 < count && f.c1 < count && f.c2 < count;
    };
    // Maps a record's vertex index to its place in the mesh, -1 while unused. Only vertices that a
    // kept face uses are copied, so stray ones do not widen the scene's extent. A first face with
    // corners 7, 9, 4 gets indices 0, 1, 2, and a later use of 9 gives 1 again.
    std::vector<int> vertexOf(size_t(o.vertex_count), -1);
    auto vertex = [&](int index) {
        if (vertexOf[size_t(index)] < 0) {
            vertexOf[size_t(index)] = int(mesh.positions.size() / 3);
            const Vec p = gl_point(o.vertices[index]);
            mesh.positions.insert(mesh.positions.end(), {float(p.x), float(p.y), float(p.z)});
        }
        return uint32_t(vertexOf[size_t(index)]);
    };
    for (int f = 0; f < o.face_count; ++f) {
        const ObjectFace& face = o.faces[f];
        // A face left out here adds neither indices nor UVs, so triangle number and UV position
        // stay in step.
        if (!in_range(face, o.vertex_count)) continue;
        mesh.indices.insert(mesh.indices.end(), {vertex(face.c0), vertex(face.c1), vertex(face.c2)});
        // UVs are stored per triangle and not per vertex: six floats for each kept face, found by
        // the shader at 6 * triangle number. The UV faces run parallel to the object's faces, so
        // entry f belongs to face f.
        auto uvs = [&](const Texture* texture, const UvPair* uv, const ObjectFace* uvFaces, int uvCount,
                       std::vector<float>& out) {
            if (!texture) return;
            const ObjectFace& t = uvFaces[f];
            if (!in_range(t, uvCount)) {
                // A face with bad UV corners still takes its six places; without them the UVs of
                // all later triangles would shift.
                out.insert(out.end(), 6, 0.0f);
                return;
            }
            for (int c : {t.c0, t.c1, t.c2}) out.insert(out.end(), {float(uv[c].u), float(uv[c].v)});
        };
        uvs(mesh.texture1, o.uv1, o.uv1_faces, o.uv1_count, mesh.uv1);
        uvs(mesh.texture2, o.uv2, o.uv2_faces, o.uv2_count, mesh.uv2);
    }
    // A mesh without triangles is dropped, so each one in the scene gives Embree a geometry with
    // something in it.
    if (!mesh.indices.empty()) scene.meshes.push_back(std::move(mesh));
}

bool node_on_grid(const ClothPanel& p, int row, int column) {
    return row >= 0 && column >= 0 && row < p.rows && column < p.columns;
}

// A filled (simulated) panel of the shown cloth set; its particles carry the texture coordinates.
void add_panel_mesh(TracerScene& scene, const ClothPanel& p) {
    // Only panels marked as simulated, with triangles and particle rows, give a mesh. Mirror and
    // second texture layer are not set for cloth.
    if (p.simulate != 1 || !p.triangles || p.triangle_count <= 0 || !p.positions || p.rows <= 0 || p.columns <= 0) return;
    Mesh mesh;
    mesh.material.ambient = colour_of(p.ambient);
    mesh.material.diffuse = colour_of(p.diffuse);
    mesh.material.specular = colour_of(p.specular);
    mesh.material.emission = colour_of(p.emission);
    mesh.material.shininess = std::clamp(p.shininess, 0.0, 128.0);
    mesh.material.transparency = std::clamp(p.transparency.x, 0.0, 1.0);
    mesh.texture1 = copy_texture(scene, p.texture);
    for (int t = 0; t < p.triangle_count; ++t) {
        const GridTriangle& tri = p.triangles[t];
        const int rc[3][2] = {{tri.row0, tri.column0}, {tri.row1, tri.column1}, {tri.row2, tri.column2}};
        bool inside = true;
        // Checks the grid position first, then that the row has particles; the short circuit keeps
        // p.positions[r] from being read with a row outside the grid. One bad corner drops the
        // whole triangle.
        for (const auto& [r, c] : rc) inside = inside && node_on_grid(p, r, c) && p.positions[r];
        if (!inside) continue;
        for (const auto& [r, c] : rc) {
            const Point5& v = p.positions[r][c];
            // Corners are not shared between triangles: each adds a vertex of its own, so the
            // index is simply the number of vertices so far. Two UV floats a corner make the six
            // per triangle that the shader expects.
            mesh.indices.push_back(uint32_t(mesh.positions.size() / 3));
            mesh.positions.insert(mesh.positions.end(), {float(v.x), float(v.y), float(-v.z)});
            if (mesh.texture1) mesh.uv1.insert(mesh.uv1.end(), {float(v.u), float(v.v)});
        }
    }
    if (!mesh.indices.empty()) scene.meshes.push_back(std::move(mesh));
}

// The scene being handed over, created on first use, so the setters also work without
// raytracer_begin_scene. The caller must already hold g_scene_mutex; locking it again here would
// deadlock, as std::mutex is not recursive.
TracerScene& pending() {
    if (!g_pending) g_pending = new TracerScene;
    return *g_pending;
}

// Runs of equal pixels, at most 255 each, row by row from the top.
bool write_raw_picture(const char* fileName, const std::vector<uint8_t>& bgr, int width, int height) {
    FILE* file = std::fopen(fileName, "wb");
    if (!file) return false;
    std::vector<uint8_t> out;
    out.reserve(size_t(width) * height + 10);
    // Both sides are stored high byte first, so a width of 320 is written as 1, 64. Six zero bytes
    // fill the header up to ten.
    out.insert(out.end(), {uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 8), uint8_t(height), 0, 0, 0, 0, 0, 0});
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bgr.data() + size_t(y) * width * 3;
        for (int x = 0; x < width;) {
            // A run ends at the row's end even if the next row goes on in the same colour. 300
            // equal pixels become two runs, 255 and 45, which take eight bytes.
            int run = 1;
            while (x + run < width && run < 255 && std::memcmp(row + 3 * x, row + 3 * (x + run), 3) == 0) ++run;
            out.insert(out.end(), {uint8_t(run), row[3 * x], row[3 * x + 1], row[3 * x + 2]});
            x += run;
        }
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Its own result counts too, because buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

}  // namespace

RAYTRACER_API int* raytracer_picture_width() { return &g_width; }
RAYTRACER_API int* raytracer_picture_height() { return &g_height; }
RAYTRACER_API int* raytracer_quality() { return &g_quality; }
RAYTRACER_API float* raytracer_progress() { return progress_address(); }
RAYTRACER_API int* raytracer_cancel_flag() { return cancel_address(); }

RAYTRACER_API void raytracer_begin_scene(int /*mode*/) {
    std::lock_guard lock(g_scene_mutex);
    // Drops whatever an unfinished hand-over left behind. The prepared scene is untouched, but the
    // lock makes this call wait for a running render to end.
    replace(g_pending, new TracerScene);
}

RAYTRACER_API void raytracer_set_camera(float* background_red, float* background_green, float* background_blue,
                                        float* eye_x, float* eye_y, float* eye_z, float* target_x, float* target_y,
                                        float* target_z, float* up_x, float* up_y, float* up_z, float* field_of_view) {
    std::lock_guard lock(g_scene_mutex);
    TracerScene& s = pending();
    // Null pointers fall back to an eye at (0, 0, 1) looking at the origin, y up, 60 degrees and a
    // black background.
    auto value = [](const float* p, double fallback) { return p ? double(*p) : fallback; };
    s.background = {value(background_red, 0), value(background_green, 0), value(background_blue, 0)};
    s.eye = {value(eye_x, 0), value(eye_y, 0), value(eye_z, 1)};
    s.target = {value(target_x, 0), value(target_y, 0), value(target_z, 0)};
    s.up = {value(up_x, 0), value(up_y, 1), value(up_z, 0)};
    s.fieldOfView = value(field_of_view, 60);
}

RAYTRACER_API void raytracer_set_lights(SceneLight* first_light) {
    std::lock_guard lock(g_scene_mutex);
    TracerScene& s = pending();
    // Lights replace the earlier ones, unlike meshes, which add up over the calls. A null table
    // therefore leaves the scene without lights.
    s.lights.clear();
    if (!first_light) return;
    // The pointer to the first record is also the table's start, which is how the count behind the
    // records is reached. The count is clamped so that the loop stays within the table.
    const LightTable* table = reinterpret_cast<const LightTable*>(first_light);
    const int count = std::clamp(table->count, 0, kMaxLights);
    for (int i = 0; i < count; ++i) {
        const SceneLight& l = table->records[i];
        if (!l.on) continue;
        raytracer::Light light;
        light.directional = l.type == 1;
        light.position = gl_point(l.position);
        // For a directional light the position is the direction towards it. The shader uses it as
        // it stands in dot products, so it needs unit length.
        if (light.directional) light.position = raytracer::normalised(light.position);
        light.ambient = colour_of(l.ambient);
        light.diffuse = colour_of(l.diffuse);
        light.specular = colour_of(l.specular);
        light.shadows = l.casts_shadows != 0;
        light.highlights = l.makes_highlights != 0;
        s.lights.push_back(light);
    }
}

RAYTRACER_API void raytracer_add_wall(SceneObject* wall_object) {
    std::lock_guard lock(g_scene_mutex);
    if (wall_object) add_object_mesh(pending(), *wall_object);
}

RAYTRACER_API void raytracer_set_objects(SceneObject* objects, int32_t* count) {
    std::lock_guard lock(g_scene_mutex);
    if (!objects || !count) return;
    const int n = std::clamp(*count, 0, kMaxSceneObjects);
    for (int i = 0; i < n; ++i) add_object_mesh(pending(), objects[i]);
}

RAYTRACER_API void raytracer_set_characters(Character* characters, int32_t* count) {
    std::lock_guard lock(g_scene_mutex);
    if (!characters || !count) return;
    const int n = std::clamp(*count, 0, kMaxCharacters);
    for (int i = 0; i < n; ++i) {
        const Character& c = characters[i];
        // Limbs are object records of their own, so a shown character can still lack those limbs
        // that add_object_mesh turns away.
        if (c.visible != 1 || !c.limbs || c.limb_count <= 0) continue;
        const int limbs = std::min(c.limb_count, kMaxLimbs);
        for (int l = 0; l < limbs; ++l) add_object_mesh(pending(), c.limbs[l]);
    }
}

RAYTRACER_API void raytracer_set_cloth(ClothSet* cloth_sets, int32_t* cloth_set_number) {
    std::lock_guard lock(g_scene_mutex);
    if (!cloth_sets || !cloth_set_number || *cloth_set_number < 1) return;
    // Set numbers count from 1: number 1 is cloth_sets[0], and a number below 1 hands over no
    // cloth.
    const ClothSet& set = cloth_sets[*cloth_set_number - 1];
    if (!set.garments) return;
    const int garments = std::clamp(set.garment_count, 0, kMaxGarments);
    for (int g = 0; g < garments; ++g) {
        const Garment& garment = set.garments[g];
        if (!garment.panels) continue;
        const int panels = std::clamp(garment.panel_count, 0, kMaxPanels);
        for (int p = 0; p < panels; ++p) add_panel_mesh(pending(), garment.panels[p]);
    }
}

// Fills the one static record and returns its address, so the next call overwrites what the caller
// holds. The camera and picture size must be set before. The caller may change the record and then
// passes it to raytracer_render.
RAYTRACER_API RaytracerSettings* raytracer_settings() {
    std::lock_guard lock(g_scene_mutex);
    const TracerScene& s = pending();
    RaytracerSettings& r = g_settings;
    const Vec e = s.eye, t = s.target, u = s.up;
    const double values[9] = {e.x, e.y, e.z, t.x, t.y, t.z, u.x, u.y, u.z};
    std::copy(values, values + 3, r.eye);
    std::copy(values + 3, values + 6, r.target);
    std::copy(values + 6, values + 9, r.up);
    // Angles outside 0 to 179 degrees, where the tangent is useless or huge, become 60. That gives
    // a plane height of 2 tan(30 degrees), about 1.155; at 320 by 240 the ratio is 0.75 and the
    // width about 1.54.
    const double fov = s.fieldOfView > 0.0 && s.fieldOfView < 179.0 ? s.fieldOfView : 60.0;
    r.plane_height = 2.0 * std::tan(fov * M_PI / 360.0);
    r.height_over_width = g_width > 0 && g_height > 0 ? double(g_height) / g_width : -1.0;
    r.plane_width = r.height_over_width > 0 ? r.plane_height / r.height_over_width : -1.0;
    r.background[0] = s.background.r;
    r.background[1] = s.background.g;
    r.background[2] = s.background.b;
    return &r;
}

RAYTRACER_API void raytracer_close_scene() {
    std::lock_guard lock(g_scene_mutex);
    (void)pending();
    g_progress_value.store(1e-7f);  // a photo is on its way: not idle, not yet under way
}

RAYTRACER_API void raytracer_prepare_render() {
    std::lock_guard lock(g_scene_mutex);
    // Ownership moves from the pending slot to the prepared one, which is why g_pending is cleared
    // next: otherwise the next hand-over would delete the scene about to be rendered. Without a
    // pending scene the prepared slot becomes empty and raytracer_render makes a bare one.
    replace(g_prepared, g_pending);
    g_pending = nullptr;
    if (g_prepared) g_prepared->commit();
}

RAYTRACER_API void raytracer_render(RaytracerSettings* settings, const char* file_name, int width, int height) {
    // Held until the picture is written, so calls that change or free the scenes block meanwhile.
    // To end a render early, set the cancel flag first; it is read without this lock.
    std::lock_guard lock(g_scene_mutex);
    // Each way out goes through here. Progress is stored before the flag is cleared, so whoever
    // sees the cleared flag also sees the final progress.
    auto finish = [](float progress) {
        g_progress_value.store(progress);
        g_cancel_value.store(0);
    };
    if (!settings || !file_name || width < 1 || height < 1 || width > 65535 || height > 65535) return finish(1.0f);
    if (!g_prepared) {
        g_prepared = new TracerScene;
        g_prepared->commit();
    }
    raytracer::RenderJob job;
    job.width = width;
    job.height = height;
    job.quality = std::clamp(g_quality, 0, 3);
    job.settings = *settings;
    job.cancel = &g_cancel_value;
    job.progress = &g_progress_value;
    std::vector<uint8_t> bgr;
    if (!raytracer::render_picture(*g_prepared, job, bgr)) return finish(0.0f);  // cancelled
    // Catches a cancel that came after the workers' last look at the flag, before a file is
    // written.
    if (g_cancel_value.load() == 1) return finish(0.0f);
    write_raw_picture(file_name, bgr, width, height);
    finish(1.0f);
}

RAYTRACER_API void raytracer_free_render_data() {
    std::lock_guard lock(g_scene_mutex);
    // Both scenes go, also one whose hand-over is still open. Because of the lock the progress
    // returns to 0 only after a running render has ended.
    replace(g_prepared, nullptr);
    replace(g_pending, nullptr);
    g_progress_value.store(0.0f);
}
