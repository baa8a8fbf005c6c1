// The scene object record (also the limb of a body, the mesh of a wall and a 3D-font glyph),
// the scene's object table and the mesh routines every creator of objects calls.
#pragma once

#include <cstdint>
#include <type_traits>

#include "render/texture_manager.h"
#include "scene/geometry.h"
#include "scene/object_keyframe.h"

class CObjectGroup;

inline constexpr int kMaxSceneObjects = 10000;
inline constexpr int kObjectNameSize = 512;
inline constexpr int kObjectLinkPathSize = 500;
inline constexpr int kObjectTextureFileSize = 512;
inline constexpr int kMaxChildLimbs = 5;

// Index of each entry of SceneObject::extremes and of g_scene_bounds.
enum ExtremeIndex { kMinX = 0, kMaxX, kMinY, kMaxY, kMinZ, kMaxZ };

// One texture coordinate.
struct UvPair {
    double u, v;
};

// A triangle: corners index `vertices` (or `uv1` / `uv2` in the UV face arrays); x, y, z of the normal used.
struct ObjectFace {
    int32_t c0, c1, c2;
    Point5 normal;
};

// Plain record: the table is one zero-filled block, and the cloth and collision libraries read it.
// Every array is a separate new[] block owned by the record and released by free_object_arrays;
// the TextureImage records belong to g_texture_manager.
struct SceneObject {
    char name[kObjectNameSize];
    char link_path[kObjectLinkPathSize];  // picture or web page opened from the object; empty when none
    int32_t solid;                        // 1 filled, otherwise wireframe on both sides
    int32_t back_faces_visible;           // 1: no back-face culling
    int32_t visible;
    int32_t texture1_shown;
    int32_t texture2_shown;
    int32_t cyclic;       // keyframe animation repeats
    int32_t name_visible; // memory only; no file keeps it
    char texture1_file[kObjectTextureFileSize];
    char texture2_file[kObjectTextureFileSize];
    TextureImage* texture1;         // frame now shown
    TextureImage* texture2;
    TextureImage* texture1_frames;  // first frame; the rest follow the images' nextFrame links
    int32_t texture1_frame_count;
    int32_t texture2_frame_count;
    Point5 extremes[6];  // vertices with smallest x, largest x, smallest y, largest y, smallest z, largest z
    Point5 initial_centre;
    Point5 initial_axis_points[3];
    Point5* initial_vertices;
    Point5 centre;          // pivot of rotations and scalings
    Point5 axis_points[3];  // local x, y, z directions from the centre
    Point5* vertices;
    Point5* vertex_work[2];  // spare, kept with the vertices
    Point5* vertex_normals;
    UvPair* uv1;
    UvPair* uv2;
    ObjectFace* faces;
    ObjectFace* uv1_faces;  // null when layer 1 has none
    ObjectFace* uv2_faces;
    int32_t face_count;
    int32_t vertex_count;
    int32_t uv1_count;
    int32_t uv2_count;
    int32_t* vertex_order;
    int32_t* face_order;
    Point5 ambient;       // colour sets 1 to 5: red, green, blue in x, y, z
    Point5 diffuse;
    Point5 specular;
    Point5 emission;
    Point5 transparency;  // x is the transparency
    double shininess;
    double material_weight;
    double fuzziness;
    int32_t parent;                   // limb: 1-based parent in the limb block; 0 none
    int32_t children[kMaxChildLimbs]; // 1-based child limbs; 0 empty
    int32_t link_counter;             // scratch of the limb-link walks
    Point5 child_attach[kMaxChildLimbs];
    Point5 initial_child_attach[kMaxChildLimbs];
    Point5 scale;
    Point5 aux_point;
    Point5 position;
    Quaternion orientation;
    ObjectKeyframe* keyframes;  // head of the list; null when none
    int32_t texture_animation_on;
    double frame_switch_time;
    double frame_interval;
    double cycle_length;
};
static_assert(std::is_trivial_v<SceneObject> && std::is_standard_layout_v<SceneObject>,
              "the object table is a zero-filled block shared with the cloth libraries");

// One block of kMaxSceneObjects records; null until the first reader allocates it.
extern SceneObject* g_scene_objects;
// Records 1 to count are in use (index = number - 1).
extern int32_t g_scene_object_count;
// Working cursor: readers, writers and drawing take their record from it.
extern SceneObject* g_current_object;
// Smallest x, largest x, smallest y, largest y, smallest z, largest z.
extern double g_scene_bounds[6];
extern double g_scene_centre[3];

// For readers and importers: allocates the table when absent, zero-filled with every record solid and
// visible, and the count 0. False when memory runs out (the caller reports it). An existing table stays.
bool allocate_object_table();
// A reader or importer that fills slots [0, end) of the table without raising the count to match
// says so, so that free_object_table frees and clears them: it walks only the slots some writer
// noted or the count covered, the rest being as a new table holds them.
void note_object_slots_used(int32_t end);

// Null records are ignored by every operation below.
void store_initial_shape(SceneObject* object);
// store_initial_shape without the vertices: for a reader that has written the initial vertices
// (each vertex less the centre) itself.
void store_initial_placement(SceneObject* object);
void restore_initial_shape(SceneObject* object);
void compute_object_bounds(SceneObject* object);
void recentre_object(SceneObject* object);
// recentre_object with the extremes as they stand.
void centre_from_extremes(SceneObject* object);
void move_object_to_origin(SceneObject* object);
void compute_scene_bounds();
// compute_scene_bounds with each object's extremes as they stand: for a reader that has just
// computed them, while each record was in the cache.
void merge_scene_bounds();
void unit_normal(Point5 a, Point5 b, Point5& out);
// Face normals, and for each vertex the normal of the last face using it. Returns the faces done.
int compute_face_normals(SceneObject* object);
// The normals of faces [first, last) alone, the same as compute_face_normals gives them: runs of
// faces can be done on several threads. The vertex normals are the caller's.
void compute_face_normal_run(SceneObject* object, int first, int last);
void compute_all_face_normals();
void free_object_arrays(SceneObject* object);
// The vertex and face orders (entry i = i as read) and the spare work arrays (zero as read) of
// an object with a mesh, made on first use: the readers leave them out, since nothing reads them.
// Null without vertices (faces) or when memory runs out.
int32_t* object_vertex_order(SceneObject& object);
int32_t* object_face_order(SceneObject& object);
Point5* object_vertex_work(SceneObject& object, int which);
void free_object_table();
SceneObject* find_object_by_name(const char* name);
// `number` is 1-based.
void make_object_names_unique(int number);
// Replaces the object selection by the objects named by the group's members.
void select_loaded_group(const CObjectGroup& group);
void dump_objects_text(const char* path);
