// The scene object record (also the limb of a body, the mesh of a wall and a 3D-font glyph) and
// its faces and texture coordinates.
#pragma once

#include <cstdint>
#include <type_traits>

#include "records/geometry.h"
#include "records/object_keyframe.h"
#include "records/texture_image.h"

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
