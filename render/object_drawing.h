// Drawing of the scene objects, character limbs and wall meshes in OpenGL 1.1: the four shaded
// passes with materials and two texture layers, the wireframes shown while the view moves, the
// distance sort, the view-frustum tests, the plan view under the 2D view, and the pick-mode
// geometry. The caller makes a context current and sets the matrices; scene z is negated on the
// way to OpenGL everywhere but in the plan view. The shaded passes, the plan view and the unnamed
// pick faces send their triangles as client vertex arrays built from the object's arrays on each
// call (nothing is cached) and leave every client array disabled, the client texture unit at 0.
#pragma once

#include <cstdint>

#include "render/texture_manager.h"
#include "records/geometry.h"
#include "scene/view_settings.h"

struct SceneObject;
struct ObjectFace;
struct Character;
struct Camera;

// The display switches read here are scene/view_settings.h's.
// Probe frame: the selection is left out of the shaded passes so that the depth under the
// cursor belongs to the rest of the scene.
extern int32_t g_view_changed;
// Keyframe playback is running: the frame draws outlines only (unless all with view motion).
extern int32_t g_animation_playing;

// Multitexture entry points, fetched when a view's context is made.
using ActiveTextureFn = void (*)(unsigned texture);
using MultiTexCoord2fFn = void (*)(unsigned target, float s, float t);
using ClientActiveTextureFn = void (*)(unsigned texture);
extern int32_t g_multitexture_supported;
extern ActiveTextureFn g_gl_active_texture_arb;
extern MultiTexCoord2fFn g_gl_multi_tex_coord2f_arb;
extern ClientActiveTextureFn g_gl_client_active_texture_arb;

enum class MultitextureCheck { Supported, ExtensionMissing, EntryPointMissing };
// Sets the globals above from the current context: the extension string must hold
// "GL_ARB_multitexture" and all three entry points must be found.
MultitextureCheck init_multitexture(GlProcAddressFn getProc);

// The shaded pass being drawn: 0 opaque, 1 alpha-tested, 3 blended, 2 additive (run 0, 1, 3, 2).
extern int32_t g_draw_pass;

struct ObjectDistance {
    int32_t index;  // 0-based in g_scene_objects
    double distance;
};
// Filled and sorted (farthest first) at the start of every frame.
extern ObjectDistance g_object_distance_table[10000];
// Six planes (a, b, c, d), (a, b, c) of unit length; inside when a x + b y + c z + d > 0.
extern float g_frustum_planes[6][4];
// Objects drawn by the last sorted object draw.
extern int32_t g_drawn_object_count;

// Distances from the main camera's eye (scene coordinates).
double eye_distance(Point5 p);
double object_eye_distance(const SceneObject* object);
int compare_distance_descending(const void* a, const void* b);
void sort_objects_by_distance();
Point5 face_centroid(const SceneObject* object, const ObjectFace* face);

void extract_frustum_planes();
bool point_in_frustum(float x, float y, float z);
bool triangle_in_frustum(const SceneObject* object, const ObjectFace* face);
bool sphere_touches_frustum(float x, float y, float z, float radius);
bool cube_in_frustum(float x, float y, float z, float half_size);

// The scene part of a 3D view's frame, in the viewport of the current context: nothing at all
// while g_drawing_enabled is off; otherwise the distance sort, clearing to the background, the
// camera's projection, then outlines only while `moving` (unless g_draw_all_while_moving), else
// the full wireframes when g_show_wireframe, the texture upload still due and the shaded passes.
// Leaves the matrix mode GL_PROJECTION with the projection popped.
void draw_view_scene(const Camera& camera, const float background[3], bool moving);

// The four shaded passes over characters, objects and walls.
void draw_shaded_passes();
// The name the object-file side knows the shaded passes by.
inline void draw_transparent_pass() { draw_shaded_passes(); }
void draw_visible_characters();
void draw_character_shaded(Character* character);
void draw_sorted_objects();
// The object in the current pass, if it belongs to it.
void draw_textured_object(SceneObject* object);
int is_object_selected(const SceneObject* object);
int is_character_selected(const Character* character);

// Every face as a line loop lifted 0.1 off the surface.
void draw_object_wireframe(SceneObject* object);
// The name the wall and object code know the full wireframe by.
inline void draw_object_mesh(SceneObject* object) { draw_object_wireframe(object); }
void draw_character_wireframe(Character* character);
void draw_object_full_wireframes();
void draw_character_full_wireframes();
// Every n-th face (n growing with the logarithm of the face count), for a moving view.
void draw_object_sparse_wireframe(SceneObject* object);
void draw_character_sparse_wireframe(Character* character);
void draw_object_wireframes();
void draw_character_wireframes();
// The wall meshes' shaded and wireframe draws.
void draw_walls_shaded();
void draw_walls_wireframe();

// Plan view for the 2D view: (x, z, y), nothing negated.
void draw_lit_pass();
void draw_object_plan_view(SceneObject* object);
void draw_character_plan_view(Character* character);
void draw_all_characters_plan_view();
void draw_all_objects_plan_view();

// Pick-mode geometry inside the names the caller pushed: mode 21 the vertices facing the eye
// under their 0-based numbers, mode 22 the faces under (face + 1, three corners), modes 23 and 10
// the faces without names of their own. Nothing for a null object or one that is not solid.
void name_object_geometry(SceneObject* object);
// The vertices of g_current_object as points lifted 0.1 along their normals (every second
// vertex, every fifth above 50 vertices), in the current colour and point size.
void draw_object_vertices();

// Vector helpers of the glyphs (x, y, z only).
void point_add(Point5 a, Point5 b, Point5& out);
void point_subtract(Point5 a, Point5 b, Point5& out);
double point_dot(Point5 a, Point5 b);
void point_normalize(Point5 v, Point5& out);
// The eye of the active 3D view in scene coordinates, normalised: the back-face direction.
Point5 back_face_direction();
