// The scene object record (also the limb of a body, the mesh of a wall and a 3D-font glyph),
// the scene's object table and the mesh routines every creator of objects calls.
#pragma once

#include <cstdint>
#include <type_traits>

#include "records/scene_object.h"

class CObjectGroup;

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

// Frees every key of the object's list and empties its head; nothing for a null record or an empty list.
void free_object_keyframes(SceneObject* object);
// The record owns nothing: every array, texture and key pointer null, the counts 0. Nothing is
// freed.
void clear_record_pointers(SceneObject& object);
// Frees the arrays and keys of a record that never entered the table (the group lists are not
// touched, unlike free_object_arrays) and nulls its pointers.
void discard_object_record(SceneObject& object);
// A record prepared for a reader: a copy of `slot` (or of a new table's record when null) that
// owns nothing yet.
SceneObject blank_object_record(const SceneObject* slot);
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
