// The collision library: contacts between cloth particles and the triangles of scene objects and
// body limbs, and between particles of different cloth panels, with the response that keeps them
// apart. One instance per process: the program binds its globals (bind_collision_data), Tarnet
// drives detection and response in its simulation step. Exports are listed with their ordinals.
//
// Design.
// - Obstacles: the triangles of every scene object and every limb with faces, in world
//   coordinates, each with the program's outward face normal ((c2 - c1) x (c1 - c0)), kept in two
//   bounding-volume trees (objects, limbs), built once per simulation by set_collision (objects
//   and limbs do not move during a simulation).
// - Each panel keeps a tree over blocks of its grid whose boxes are refitted at every detection
//   to the particles' swept bounds (previous detection to now, widened by the object distance);
//   only the particles of blocks that meet an obstacle's bounds are queried.
// - Object detection, per movable particle of a simulated panel: first the segment from where the
//   particle was at the previous detection to where it is now; when it entered some triangle
//   through its front face the particle has passed through the surface (this catches particles
//   that move further than the detecting distance between detections). Otherwise the nearest
//   triangle within the object detecting distance, on either side (within 1.1 times it for a
//   particle in contact at the previous detection or pressed towards the obstacle by its forces,
//   so one that drifted just off the shell keeps its support and one pressed onto it gets it
//   without delay: a cloth rests on the shell between the distance and 1.1 times it). The contact normal is the face
//   normal, or the direction from the nearest point when the particle lies in front of an edge.
// - Cloth-self detection: the particles of a cloth set in a hash grid of cells as wide as the
//   cloth-self distance; pairs of different panels closer than that distance, at least one of
//   them movable, except the partners of an active seam (the seam brings those together).
// - Response, at the object (or cloth) response call: a particle closer than the distance is put
//   back on the shell at that distance along the normal (pairs share the correction by inverse
//   mass), its approaching normal velocity is removed, and its tangential velocity loses friction
//   x the removed normal speed (Coulomb). The collision force is the support that cancels the
//   approaching part of the particle's other forces, with a Coulomb friction limit; it stays in
//   cloth_collision_forces / object_collision_forces until the next detection.
// - Each detection first clears the collision forces and contact kinds of the previous contacts,
//   so particles that left contact carry no stale force. It sets the maximum speed to the largest
//   particle speed of the simulated panels. Contact particles give one record each, naming a
//   triangle of their panel with the particle as a corner, and the movable-particle kind
//   (1) of that triangle's nodes becomes 2 (object contact) or 3 (cloth contact); outline (0),
//   fixed (5) and other kinds are left alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/cloth_records.h"

struct SceneObject;
struct Character;

#define COLLISION_API __attribute__((visibility("default")))

// One contact, 136 bytes; the first four fields are what the program and Tarnet read.
struct CollisionContact {
    int32_t cloth_set_number;  // 1-based
    int32_t panel_number;      // 1-based, in the garment
    int32_t garment_number;    // 1-based, in the cloth set
    int32_t triangle_index;    // 0-based, into the panel's triangles
    int32_t row, column;       // the contact particle
    int32_t kind;              // kNodeContactA object, kNodeContactB cloth
    // Object: 1 scene object or 2 limb, object or character number (1-based), limb number
    // (1-based, 0 for an object), face index. Cloth: garment, panel, row, column of the partner.
    int32_t other[4];
    int32_t reserved;
    double normal[3];          // unit, from the obstacle towards the particle
    double gap;                // signed distance along the normal at detection
    double point[3];           // nearest obstacle point, or the partner particle
    double spare[4];
};
static_assert(sizeof(CollisionContact) == 136 && offsetof(CollisionContact, normal) == 48);

// Size of the contact table; contacts beyond it are still answered but not recorded.
inline constexpr int kMaxCollisionContacts = 65536;

extern "C" {

// 16: binding, every pointer kept (the three tables as given, the rest read and written in place).
COLLISION_API void bind_collision_data(double* cloth_self_distance, double* cloth_self_friction,
                                       ClothSet* cloth_sets, int32_t* cloth_set_count,
                                       double* max_speed, double* time_step,
                                       SceneObject* objects, int32_t* object_count,
                                       Character* characters, int32_t* character_count,
                                       double* object_distance, double* object_friction,
                                       int32_t* contact_count);
// The threads (the caller's included) over which the object queries of large panels are shared
// out; 0 (the default) takes the machine's cores, at most 8. Tarnet sets it with its own count.
COLLISION_API void set_collision_worker_threads(int32_t count);
// 18: the size of the contact table.  20: triangles in the two obstacle trees.
COLLISION_API int32_t get_contact_capacity();
COLLISION_API int32_t get_obstacle_triangle_count();
// 19 and 7: the contact table; its address never changes.
COLLISION_API CollisionContact* get_contact_records();
COLLISION_API CollisionContact* prepare_contact_records();
// 8 / 4: collision on / off (off clears every recorded contact's kinds and forces).
COLLISION_API void enable_collision();
COLLISION_API void disable_collision();
// 2: object collision on, returns the scene objects with faces.  6: builds the object tree.
// 21: returns the limbs with faces.  24: builds the limb tree.
// 3: object collision off (its contacts are cleared at the next detection).  22: frees the trees.
COLLISION_API int32_t enable_object_collision();
COLLISION_API void build_object_tree();
COLLISION_API int32_t enable_limb_collision();
COLLISION_API void build_limb_tree();
COLLISION_API void disable_object_collision();
COLLISION_API void release_obstacle_trees();
// 9, 5, 23: one detection: clear the previous contacts and set the maximum speed, then the
// object contacts, then the cloth-self contacts; each updates the table and the contact count.
COLLISION_API void begin_collision_detection();
COLLISION_API void detect_object_contacts();
COLLISION_API void detect_cloth_contacts();
// 10: cloth-self response, returns the cloth contacts.  11 and 25: response to scene objects and
// to limbs, each returns its contacts.
COLLISION_API int32_t respond_cloth_contacts();
COLLISION_API int32_t respond_object_contacts();
COLLISION_API int32_t respond_limb_contacts();

}  // extern "C"
