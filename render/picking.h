// Picking in the 3D views through OpenGL's selection mode: the name passes that draw the
// candidates of the current g_mouse_mode under hit names, the hit processing that turns the
// select buffer into the selection records, and the frame's pick pass that runs both over the
// rectangle between the button-press and button-release points. Face records (object triangles,
// limb faces) are found on the CPU instead, as GL would write them. Walls (mode 10) are named and
// their hits processed by the wall set itself.
//
// Names are 1-based for objects, characters, limbs, faces, cloth sets, garments and panels and
// 0-based for vertices; hit depths are never used. The caller makes a context current.
#pragma once

#include <cstdint>

#include "records/geometry.h"
#include "scene/editor_state.h"
#include "scene/view_settings.h"

struct Camera;
struct SceneObject;
struct Character;

// Entries of the select buffer of every pick pass.
inline constexpr int kSelectBufferSize = 80096;

// Name passes. Each one that starts a pass calls glInitNames and ends with glFlush.
void name_scene_objects();
void name_characters();
void name_character_limbs(Character* character);
void name_limb_faces(SceneObject* limb);
void name_cloth_sets();
// Garments of g_current_cloth_set, with their panels in modes 11 and 12.
void name_cloth_garments();
// Particles (mode 11) or the surface (modes 12, 13) of panel `panel` of garment `garment`.
void name_cloth_panel_items(int32_t garment, int32_t panel);

// The records the name passes of object triangles (mode 22) and limb faces (modes 100, 101)
// give in GL's selection mode, found on the CPU against the current matrices without naming a
// face to GL: the same records in the same order, written into `buffer` as GL writes them.
// Returns the record count, or -1 when they need more than `buffer_size` entries.
int find_object_triangle_hits(uint32_t* buffer, int buffer_size);
int find_limb_face_hits(uint32_t* buffer, int buffer_size);

// Hit processing over `hits` records of `buffer` (glRenderMode's count; negative on overflow).
// A walk never reads past `buffer_size` entries, whatever the records claim.
void pick_object_vertices(int hits, const uint32_t* buffer, int buffer_size = kSelectBufferSize);
void pick_objects(int hits, const uint32_t* buffer, int buffer_size = kSelectBufferSize);
void pick_characters(int hits, const uint32_t* buffer, int buffer_size = kSelectBufferSize);
void pick_cloth_items(int hits, const uint32_t* buffer, int buffer_size = kSelectBufferSize);

// Whether the frame runs a pick pass now: no key held and g_mouse_mode in 10..101.
bool pick_pass_due();

// The frame's pick pass in the current viewport: selection mode with the select buffer, the pick
// matrix over the rectangle from the press to the release point (window pixels, y from the top)
// widened by 2 each way, the view projection of `camera`, the name pass and hit processing of the
// measuring state or of g_mouse_mode. Leaves render mode and GL_PROJECTION with the pick
// projection. Returns glRenderMode's hit count (negative when the buffer overflowed).
int run_pick_pass(const Camera& camera, int press_x, int press_y, int release_x, int release_y);
