/*
 * Keeps the table of scene objects and does the geometry on its records: bounds, centres, normals
 * and the stored initial shape. The table has a fixed capacity, g_scene_object_count says how many
 * records are live, and a freed table is emptied and kept for reuse while there is room. Data
 * flows from vertices to extremes, and from extremes to object centres and the scene box, so
 * extremes must be current before either is derived. A record owns its arrays and keyframes
 * through raw pointers; a plain copy shares them, and one of the two must have its pointers
 * cleared.
 */
#include "scene/scene_object.h"

#include "scene/selection_transforms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text_codec.h"
#include "scene/object_group.h"
#include "scene/selection_transforms.h"

SceneObject* g_scene_objects = nullptr;
int32_t g_scene_object_count = 0;
SceneObject* g_current_object = nullptr;
double g_scene_bounds[6] = {-10.0, 10.0, -10.0, 10.0, -10.0, 10.0};
double g_scene_centre[3] = {0.0, 0.0, 0.0};

namespace {

// Each table carries, just ahead of its records, how many of its first slots may differ from a
// fresh record: readers and importers fill slots in order from the start, so freeing the table
// and making it fresh again touch only those, not all 10,000 records.
struct alignas(64) TableHead {
    int32_t used;
};
// The records begin one head past the start of the block, so the head's size must not upset their
// alignment.
static_assert(sizeof(TableHead) % alignof(SceneObject) == 0);

// Steps back from the first record to the head in front of it. This works only on a pointer to the
// start of a table made by allocate_object_table.
TableHead& head_of(SceneObject* table) { return reinterpret_cast<TableHead*>(table)[-1]; }

// Slots that may be in use: the mark, or the count when a writer raised it past the mark.
int32_t slots_in_use(SceneObject* table) {
    // The count is a global that describes the live table, so this has to be asked about
    // g_scene_objects and before the count is reset.
    return std::max(head_of(table).used, std::clamp(g_scene_object_count, 0, kMaxSceneObjects));
}

// Tables that free_object_table emptied, kept for the next allocate_object_table: a fresh
// 36 MB block costs a page fault on each of its pages where a kept one is already mapped. Two,
// since a replacing read allocates the new table while the old one still stands: emptying the
// scene and opening one again then finds both.
SceneObject* g_spare_tables[2] = {nullptr, nullptr};

// A record as a new table holds it.
const SceneObject& fresh_record() {
    static const SceneObject fresh = [] {
        SceneObject o;
        std::memset(&o, 0, sizeof o);
        o.solid = 1;
        o.visible = 1;
        return o;
    }();
    return fresh;
}

}  // namespace

// A standing table is kept with its records and count; a spare or a new block starts with a count
// of 0. On false, g_scene_objects is still null.
bool allocate_object_table() {
    if (g_scene_objects) {
        // Raises the mark to the present count, so slots filled so far remain covered if the count
        // is lowered later.
        note_object_slots_used(g_scene_object_count);
        return true;
    }
    for (SceneObject*& spare : g_spare_tables) {
        if (!spare) continue;
        // The exchange empties the spare place, so the same table cannot be handed out twice.
        g_scene_objects = std::exchange(spare, nullptr);
        g_scene_object_count = 0;
        return true;
    }
    void* block = std::calloc(1, sizeof(TableHead) + sizeof(SceneObject) * kMaxSceneObjects);
    if (!block) return false;
    auto* table = reinterpret_cast<SceneObject*>(new (block) TableHead{0} + 1);
    // The block comes zeroed, so only the fields whose fresh value is not zero need writing. They
    // must agree with fresh_record, which resets the slots of a kept table.
    for (int i = 0; i < kMaxSceneObjects; ++i) {
        table[i].solid = 1;
        table[i].visible = 1;
    }
    g_scene_objects = table;
    g_scene_object_count = 0;
    return true;
}

// Takes the end of the used range, not an index: after filling slot index 7, pass 8. The mark only
// rises here and returns to 0 when free_object_table keeps the table.
void note_object_slots_used(int32_t end) {
    if (!g_scene_objects) return;
    int32_t& used = head_of(g_scene_objects).used;
    used = std::max(used, std::clamp(end, 0, kMaxSceneObjects));
}

// Records the present shape as the unrotated, unscaled one, with positions relative to the centre.
// With the centre at x 10, a vertex at x 12 is kept as 2 and the centre itself as 0. The current
// vertices do not change.
static void store_initial(SceneObject* object, bool vertices) {
    if (!object) return;
    Matrix4 m;
    matrix_identity(m);
    m.m[12] = -object->centre.x;
    m.m[13] = -object->centre.y;
    m.m[14] = -object->centre.z;

    quat_identity(object->orientation);
    object->scale.x = object->scale.y = object->scale.z = 1.0;

    transform_point(object->centre, m, object->initial_centre);
    for (int a = 0; a < 3; ++a) transform_point(object->axis_points[a], m, object->initial_axis_points[a]);
    // Without the vertices flag the stored mesh stays as it was, and just the centre, axis points
    // and child attachments are renewed.
    if (vertices && object->vertices && object->initial_vertices) {
        for (int i = 0; i < object->vertex_count; ++i)
            transform_point(object->vertices[i], m, object->initial_vertices[i]);
    }
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        if (object->children[s] != 0)
            transform_point(object->child_attach[s], m, object->initial_child_attach[s]);
    }
}

void store_initial_shape(SceneObject* object) { store_initial(object, true); }

void store_initial_placement(SceneObject* object) { store_initial(object, false); }

// The stored positions are relative to the centre, so after store_initial_shape the object comes
// back around the origin, not where it stood. Extremes and normals are left alone, and the caller
// has to recompute them.
void restore_initial_shape(SceneObject* object) {
    if (!object) return;
    quat_identity(object->orientation);
    object->centre = object->initial_centre;
    object->scale.x = object->scale.y = object->scale.z = 1.0;
    for (int a = 0; a < 3; ++a) object->axis_points[a] = object->initial_axis_points[a];
    if (object->vertices && object->initial_vertices) {
        for (int i = 0; i < object->vertex_count; ++i) object->vertices[i] = object->initial_vertices[i];
    }
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        if (object->children[s] != 0) object->child_attach[s] = object->initial_child_attach[s];
    }
}

static bool has_vertices(const SceneObject* object) {
    return object && object->vertices && object->vertex_count > 0;
}

// An object without vertices keeps the extremes it had.
void compute_object_bounds(SceneObject* object) {
    if (!has_vertices(object)) return;
    // Positions of the extremes are tracked and the points copied once at the end.
    const Point5* v = object->vertices;
    // Both ends start at vertex 0, so the low value never exceeds the high one. A coordinate below
    // the low therefore cannot also be above the high, which is what allows the else-if pairs.
    double lo_x = v[0].x, hi_x = v[0].x, lo_y = v[0].y, hi_y = v[0].y, lo_z = v[0].z, hi_z = v[0].z;
    int i_lo_x = 0, i_hi_x = 0, i_lo_y = 0, i_hi_y = 0, i_lo_z = 0, i_hi_z = 0;
    const int count = object->vertex_count;
    for (int i = 1; i < count; ++i) {
        const double x = v[i].x, y = v[i].y, z = v[i].z;
        if (x < lo_x) {
            lo_x = x;
            i_lo_x = i;
        } else if (x > hi_x) {
            hi_x = x;
            i_hi_x = i;
        }
        if (y < lo_y) {
            lo_y = y;
            i_lo_y = i;
        } else if (y > hi_y) {
            hi_y = y;
            i_hi_y = i;
        }
        if (z < lo_z) {
            lo_z = z;
            i_lo_z = i;
        } else if (z > hi_z) {
            hi_z = z;
            i_hi_z = i;
        }
    }
    Point5* e = object->extremes;
    // Each extreme is a whole vertex: the one for kMinY also carries that vertex's x and z, which
    // say nothing about the box. Readers should take just the component that the index names.
    e[kMinX] = v[i_lo_x];
    e[kMaxX] = v[i_hi_x];
    e[kMinY] = v[i_lo_y];
    e[kMaxY] = v[i_hi_y];
    e[kMinZ] = v[i_lo_z];
    e[kMaxZ] = v[i_hi_z];
}

// Changes the recorded centre and extremes; the vertices do not move.
void recentre_object(SceneObject* object) {
    if (!has_vertices(object)) return;
    compute_object_bounds(object);
    centre_from_extremes(object);
}

// Gives the middle of the box, not the mean of the vertices: x values -1, 0, 0 and 5 give 2. It
// trusts the stored extremes, so call compute_object_bounds first if the mesh has changed.
void centre_from_extremes(SceneObject* object) {
    if (!has_vertices(object)) return;
    const Point5* e = object->extremes;
    object->centre.x = (e[kMaxX].x + e[kMinX].x) / 2;
    object->centre.y = (e[kMaxY].y + e[kMinY].y) / 2;
    object->centre.z = (e[kMaxZ].z + e[kMinZ].z) / 2;
}

// Shifts by the recorded centre as it stands. If that is not the middle of the mesh, the mesh will
// not be centred on the origin, so recentre first where that matters.
void move_object_to_origin(SceneObject* object) {
    if (!has_vertices(object)) return;
    translate_object(object, Point5{-object->centre.x, -object->centre.y, -object->centre.z, 0, 0});
}

void compute_scene_bounds() {
    for (int i = 0; g_scene_objects && i < g_scene_object_count; ++i) compute_object_bounds(&g_scene_objects[i]);
    merge_scene_bounds();
}

// Works from the extremes already stored in the records. Objects spanning x 2 to 5 and 3 to 9
// merge to 2 to 9, with the centre at 5.5; with no objects the box stays at -10 to 10 on each
// axis.
void merge_scene_bounds() {
    double* b = g_scene_bounds;
    b[kMinX] = -10.0;
    b[kMaxX] = 10.0;
    b[kMinY] = -10.0;
    b[kMaxY] = 10.0;
    b[kMinZ] = -10.0;
    b[kMaxZ] = 10.0;
    if (g_scene_objects) {
        for (int i = 0; i < g_scene_object_count; ++i) {
            g_current_object = &g_scene_objects[i];
            const Point5* e = g_current_object->extremes;
            // The entries must follow the numeric order of kMinX to kMaxZ, because k indexes both
            // arrays and an even k is taken as a minimum.
            const double v[6] = {e[kMinX].x, e[kMaxX].x, e[kMinY].y, e[kMaxY].y, e[kMinZ].z, e[kMaxZ].z};
            for (int k = 0; k < 6; ++k) {
                const bool smallest = k % 2 == 0;
                // The first object replaces the default box outright; otherwise a scene smaller
                // than that box would never shrink it.
                if (i == 0 || (smallest ? v[k] <= b[k] : v[k] >= b[k])) b[k] = v[k];
            }
        }
    }
    g_scene_centre[0] = (b[kMaxX] + b[kMinX]) * 0.5;
    g_scene_centre[1] = (b[kMaxY] + b[kMinY]) * 0.5;
    g_scene_centre[2] = (b[kMaxZ] + b[kMinZ]) * 0.5;
}

namespace {

// a x b scaled to unit length, or left as it is when zero (false); one division for the three parts.
inline bool unit_cross(double ax, double ay, double az, double bx, double by, double bz, Point5& out) {
    const double nx = ay * bz - az * by;
    const double ny = az * bx - ax * bz;
    const double nz = ax * by - ay * bx;
    const double length_squared = nx * nx + ny * ny + nz * nz;
    // Guards the division. A length that is not a number fails the comparison too and takes the
    // unscaled path.
    if (length_squared > 0) {
        const double inverse = 1.0 / std::sqrt(length_squared);
        out = Point5{nx * inverse, ny * inverse, nz * inverse, 0.0, 0.0};
        return true;
    }
    out = Point5{nx, ny, nz, 0.0, 0.0};
    return false;
}

}  // namespace

// The inputs are taken by value, so out may be the same variable as either of them.
void unit_normal(Point5 a, Point5 b, Point5& out) {
    // The texture part stays unless the vector has no length.
    Point5 n;
    if (unit_cross(a.x, a.y, a.z, b.x, b.y, b.z, n)) {
        out.x = n.x;
        out.y = n.y;
        out.z = n.z;
    } else {
        out = n;
    }
}

namespace {

// The normal of one face as unit_normal gives it for a = p2 - p1, b = p1 - p0; zero for a face
// that repeats a corner.
Point5 face_normal(const Point5* v, const ObjectFace& face) {
    // Corners (0,0,0), (1,0,0), (0,1,0) give a = (-1,1,0) and b = (1,0,0), hence the normal
    // (0,0,-1): it points away from a viewer who sees the corners run counter-clockwise. Swapping
    // the two differences would flip the normals.
    Point5 normal{0.0, 0.0, 0.0, 0.0, 0.0};
    if (face.c0 != face.c1 && face.c1 != face.c2 && face.c0 != face.c2) {
        const Point5& p0 = v[face.c0];
        const Point5& p1 = v[face.c1];
        const Point5& p2 = v[face.c2];
        unit_cross(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z, p1.x - p0.x, p1.y - p0.y, p1.z - p0.z, normal);
    }
    return normal;
}

#if defined(__SSE2__)
// face_normal for faces f and g at once: the square root and division of each face wait on
// long chains, and two lanes halve them. Each lane's packed operation rounds as the scalar one
// does, so the normals are the same to the bit.
void face_normal_pair(const Point5* v, ObjectFace& f, ObjectFace& g) {
    // The corners are read before the test for repeated ones, so the indices of both faces must be
    // valid even when a face is degenerate.
    const Point5 &f0 = v[f.c0], &f1 = v[f.c1], &f2 = v[f.c2];
    const Point5 &g0 = v[g.c0], &g1 = v[g.c1], &g2 = v[g.c2];
    // _mm_set_pd takes the high lane first, so face f sits in the low lane and g in the high one
    // throughout.
    const __m128d p0x = _mm_set_pd(g0.x, f0.x), p0y = _mm_set_pd(g0.y, f0.y), p0z = _mm_set_pd(g0.z, f0.z);
    const __m128d p1x = _mm_set_pd(g1.x, f1.x), p1y = _mm_set_pd(g1.y, f1.y), p1z = _mm_set_pd(g1.z, f1.z);
    const __m128d p2x = _mm_set_pd(g2.x, f2.x), p2y = _mm_set_pd(g2.y, f2.y), p2z = _mm_set_pd(g2.z, f2.z);
    const __m128d ax = _mm_sub_pd(p2x, p1x), ay = _mm_sub_pd(p2y, p1y), az = _mm_sub_pd(p2z, p1z);
    const __m128d bx = _mm_sub_pd(p1x, p0x), by = _mm_sub_pd(p1y, p0y), bz = _mm_sub_pd(p1z, p0z);
    const __m128d nx = _mm_sub_pd(_mm_mul_pd(ay, bz), _mm_mul_pd(az, by));
    const __m128d ny = _mm_sub_pd(_mm_mul_pd(az, bx), _mm_mul_pd(ax, bz));
    const __m128d nz = _mm_sub_pd(_mm_mul_pd(ax, by), _mm_mul_pd(ay, bx));
    const __m128d length_squared = _mm_add_pd(_mm_add_pd(_mm_mul_pd(nx, nx), _mm_mul_pd(ny, ny)), _mm_mul_pd(nz, nz));
    // Both lanes divide without a test, so a zero length gives infinity here; the mask below keeps
    // that lane's product out of the result.
    const __m128d inverse = _mm_div_pd(_mm_set1_pd(1.0), _mm_sqrt_pd(length_squared));
    // A vector without length stays as it is (unit_cross).
    const __m128d scaled = _mm_cmpgt_pd(length_squared, _mm_setzero_pd());
    auto pick = [&](__m128d n) {
        // The mask is all ones or all zeros in each lane, so the two halves of the OR never mix
        // and each lane chooses for itself.
        return _mm_or_pd(_mm_and_pd(scaled, _mm_mul_pd(n, inverse)), _mm_andnot_pd(scaled, n));
    };
    const __m128d ux = pick(nx), uy = pick(ny), uz = pick(nz);
    // The lane number travels in the argument's type, which lets if constexpr choose the low or
    // high store at compile time.
    auto store = [&](ObjectFace& face, auto lane) {
        Point5 normal{0.0, 0.0, 0.0, 0.0, 0.0};
        if (face.c0 != face.c1 && face.c1 != face.c2 && face.c0 != face.c2) {
            if constexpr (decltype(lane)::value == 0) {
                _mm_storel_pd(&normal.x, ux);
                _mm_storel_pd(&normal.y, uy);
                _mm_storel_pd(&normal.z, uz);
            } else {
                _mm_storeh_pd(&normal.x, ux);
                _mm_storeh_pd(&normal.y, uy);
                _mm_storeh_pd(&normal.z, uz);
            }
        }
        face.normal = normal;
    };
    store(f, std::integral_constant<int, 0>{});
    store(g, std::integral_constant<int, 1>{});
}
#endif

}  // namespace

// Covers faces first up to but not including last, held to the faces the object has. Vertex
// normals are not touched, so a caller that needs them should use compute_face_normals.
void compute_face_normal_run(SceneObject* object, int first, int last) {
    if (!object || !object->faces || !object->vertices) return;
    const Point5* v = object->vertices;
    ObjectFace* faces = object->faces;
    last = std::min(last, object->face_count);
    int f = std::max(first, 0);
#if defined(__SSE2__)
    // Pairs run while two faces remain and the scalar loop takes any leftover: for faces 0 to 4
    // the pairs are 0-1 and 2-3, and face 4 goes alone.
    for (; f + 1 < last; f += 2) face_normal_pair(v, faces[f], faces[f + 1]);
#endif
    for (; f < last; ++f) faces[f].normal = face_normal(v, faces[f]);
}

// Returns the face count, or 0 when the object has no faces or vertices to work on. Vertex normals
// are not averaged, and a vertex that no face uses keeps its old one.
int compute_face_normals(SceneObject* object) {
    if (!object || !object->faces || object->face_count <= 0 || !object->vertices) return 0;
    ObjectFace* faces = object->faces;
    const int count = object->face_count;
    compute_face_normal_run(object, 0, count);
    // Each vertex takes the normal of the last face using it, so in face order.
    if (Point5* vertex_normals = object->vertex_normals) {
        for (int j = 0; j < count; ++j) {
            const ObjectFace& face = faces[j];
            vertex_normals[face.c0] = face.normal;
            vertex_normals[face.c1] = face.normal;
            vertex_normals[face.c2] = face.normal;
        }
    }
    return count;
}

void compute_all_face_normals() {
    if (!g_scene_objects) return;
    for (int i = 0; i < g_scene_object_count; ++i) {
        g_current_object = &g_scene_objects[i];
        compute_face_normals(g_current_object);
    }
}

// Setting the pointer to null makes a repeated release harmless, since delete[] ignores null.
template <typename T>
static void release(T*& array) {
    delete[] array;
    array = nullptr;
}

// Empties the mesh but leaves the record in its slot with its name, extremes and keyframes; the
// keys need free_object_keyframes.
void free_object_arrays(SceneObject* object) {
    if (!object) return;
    release(object->vertex_order);
    release(object->face_order);
    release(object->faces);
    release(object->uv1_faces);
    release(object->uv2_faces);
    release(object->vertices);
    release(object->initial_vertices);
    release(object->uv1);
    release(object->uv2);
    release(object->vertex_work[0]);
    release(object->vertex_work[1]);
    release(object->vertex_normals);
    object->link_path[0] = '\0';

    // Texture pointers are dropped without a delete, because the record does not own what they
    // point to.
    object->texture1 = nullptr;
    object->texture2 = nullptr;
    object->face_count = 0;
    object->vertex_count = 0;
    object->uv1_count = 0;
    object->uv2_count = 0;

    // Groups refer to objects by name, so the name must still be the listed one at this point. One
    // entry per group goes, which leaves the entry of another object with the same name. The break
    // is needed because erase invalidates the iterator.
    for (CObjectGroup& group : g_object_groups.groups) {
        for (auto it = group.members.begin(); it != group.members.end(); ++it) {
            if (*it == object->name) {
                group.members.erase(it);
                break;
            }
        }
    }
}

namespace {

// An identity array of n entries, or null.
int32_t* make_order(int32_t n) {
    if (n <= 0) return nullptr;
    auto* order = new (std::nothrow) int32_t[static_cast<size_t>(n)];
    // The allocation may return null, so the loop condition tests the pointer before the first
    // write.
    for (int32_t i = 0; order && i < n; ++i) order[i] = i;
    return order;
}

}  // namespace

// Built on first request and then returned as it is, even if vertex_count has changed since. Code
// that resizes the mesh must release the order first.
int32_t* object_vertex_order(SceneObject& object) {
    if (!object.vertex_order && object.vertices) object.vertex_order = make_order(object.vertex_count);
    return object.vertex_order;
}

int32_t* object_face_order(SceneObject& object) {
    if (!object.face_order && object.faces) object.face_order = make_order(object.face_count);
    return object.face_order;
}

// Two buffers exist, 0 and 1; any other number gives null. A buffer starts zeroed and keeps the
// size it was made with, so later callers see whatever the last user left in it.
Point5* object_vertex_work(SceneObject& object, int which) {
    if (which < 0 || which > 1) return nullptr;
    Point5*& work = object.vertex_work[which];
    if (!work && object.vertices && object.vertex_count > 0)
        work = new (std::nothrow) Point5[static_cast<size_t>(object.vertex_count)]();
    return work;
}

void free_object_table() {
    // Clearing the groups first spares each record below a search through the member lists.
    g_object_groups.clear();
    SceneObject* const table = g_scene_objects;
    // Must be read before the count is reset further down, because slots_in_use consults it.
    const int32_t used = table ? slots_in_use(table) : 0;
    for (int i = 0; i < used; ++i) {
        g_current_object = &table[i];
        free_object_arrays(g_current_object);
        // The records own their keys; the block must not take them with it.
        free_object_keyframes(g_current_object);
    }
    g_scene_object_count = 0;
    if (table) {
        SceneObject** free_place = nullptr;
        for (SceneObject*& spare : g_spare_tables)
            if (!spare && !free_place) free_place = &spare;
        if (free_place) {
            // Kept as a new table would be.
            const SceneObject& fresh = fresh_record();
            // Resetting just the used slots is enough as long as writers fill from the start and
            // report through the count or note_object_slots_used. A slot written beyond both would
            // carry its old contents into the next scene.
            for (int i = 0; i < used; ++i) table[i] = fresh;
            head_of(table).used = 0;
            *free_place = table;
        } else {
            // With both spare places taken the block is released, and its allocation began at the
            // head, not at the first record.
            std::free(&head_of(table));
        }
    }
    g_scene_objects = nullptr;
    g_current_object = nullptr;
}

// Compares whole names byte for byte, and the first match in table order wins. An emptied record
// keeps its name, so it can still be found.
SceneObject* find_object_by_name(const char* name) {
    if (!g_scene_objects || !name) return nullptr;
    for (int i = 0; i < g_scene_object_count; ++i) {
        if (std::strcmp(g_scene_objects[i].name, name) == 0) return &g_scene_objects[i];
    }
    return nullptr;
}

static std::string_view trim_blanks(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // The last position is an index, hence the + 1: for two blanks, "ab" and a blank, first is 2
    // and last is 3, giving length 2.
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// The next name to try: the first try appends the digits, later ones replace the previous digits.
// A name too long for the field gives up its tail (on a character boundary) so the digits fit.
static void rename_with_counter(char (&name)[kObjectNameSize], int counter) {
    char digits[16];
    const int digit_count = std::snprintf(digits, sizeof digits, "%04d", counter);
    std::string_view base = name;
    // The counter starts at 2, so "Box" first becomes "Box0002"; on the next try these four digits
    // are cut and it becomes "Box0003".
    if (counter > 2) {
        base = trim_blanks(base);
        base.remove_suffix(base.size() < 4 ? base.size() : 4);
    }
    // Keeps space for the digits and the terminator: a 64-byte field with four digits would leave
    // 59 bytes for the base.
    const size_t room = kObjectNameSize - 1 - static_cast<size_t>(digit_count);
    // The base is a view into the field being rewritten, so the new name is put together in its
    // own string before it is copied back.
    std::string next(base.substr(0, utf8_prefix_length(base, room)));
    next.append(digits, static_cast<size_t>(digit_count));
    copy_to_field(name, next);
}

// Renames just the object with this 1-based number. Records without faces are ignored, so an
// emptied one does not reserve its name. Group member lists are not updated here.
void make_object_names_unique(int number) {
    if (!g_scene_objects || number < 1 || number > g_scene_object_count) return;
    SceneObject& object = g_scene_objects[number - 1];
    int counter = 2;
    bool renamed = true;
    while (renamed) {
        renamed = false;
        for (int i = 1; i <= g_scene_object_count; ++i) {
            // An object would always match its own name, and the loop would never end.
            if (i == number) continue;
            const SceneObject& other = g_scene_objects[i - 1];
            if (object.face_count > 0 && other.face_count > 0 && std::strcmp(other.name, object.name) == 0) {
                rename_with_counter(object.name, counter);
                ++counter;
                renamed = true;
                break;
            }
        }
    }
}

// printf's %f follows LC_NUMERIC, which the toolkit sets from the environment.
static void put_fixed(std::FILE* file, double value, int precision) {
    char buffer[64];
    // to_chars ignores the locale, so 0.5 at precision 5 is written as 0.50000 everywhere. It adds
    // no terminator, so the length comes from the returned pointer; a value that does not fit the
    // buffer is not written.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec == std::errc()) std::fwrite(buffer, 1, static_cast<size_t>(result.ptr - buffer), file);
}

void dump_objects_text(const char* path) {
    std::FILE* file = std::fopen(path, "w");
    if (!file) return;
    const int count = g_scene_objects ? g_scene_object_count : 0;
    std::fprintf(file, "%d\n", count);
    for (int i = 0; i < count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        std::fprintf(file, "\n%s\n%d   %d\n", o.name, o.vertex_count, o.face_count);
        for (const Point5* c : {&o.ambient, &o.diffuse, &o.specular, &o.emission, &o.transparency}) {
            put_fixed(file, c->x, 5);
            std::fputc(' ', file);
            put_fixed(file, c->y, 5);
            std::fputc(' ', file);
            put_fixed(file, c->z, 5);
            std::fputc('\n', file);
        }
        for (double d : {o.shininess, o.material_weight, o.fuzziness}) {
            put_fixed(file, d, 5);
            std::fputc('\n', file);
        }
        // The counts above are printed even when an array is missing, in which case its list is
        // empty. Vertex numbers start at 0, matching the corner numbers in the face lines.
        for (int v = 0; o.vertices && v < o.vertex_count; ++v) {
            std::fprintf(file, "%d    ", v);
            put_fixed(file, o.vertices[v].x, 6);
            std::fputs("   ", file);
            put_fixed(file, o.vertices[v].y, 6);
            std::fputs("   ", file);
            put_fixed(file, o.vertices[v].z, 6);
            std::fputc('\n', file);
        }
        std::fputs("\n\n", file);
        for (int f = 0; o.faces && f < o.face_count; ++f)
            std::fprintf(file, "%d    %d  %d  %d\n", f, o.faces[f].c0, o.faces[f].c1, o.faces[f].c2);
        std::fputs("\n\n", file);
    }
    std::fclose(file);
}

void free_object_keyframes(SceneObject* object) {
    if (!object) return;
    ObjectKeyframe* key = object->keyframes;
    while (key) {
        // The link has to be read before the key that holds it is deleted.
        ObjectKeyframe* next = key->next;
        delete key;
        key = next;
    }
    object->keyframes = nullptr;
}

// Forgets the arrays without freeing them, which suits a copy whose source still owns them. On the
// sole owner it would leak them.
void clear_record_pointers(SceneObject& o) {
    o.texture1 = o.texture2 = o.texture1_frames = nullptr;
    o.initial_vertices = o.vertices = o.vertex_normals = nullptr;
    o.vertex_work[0] = o.vertex_work[1] = nullptr;
    o.uv1 = o.uv2 = nullptr;
    o.faces = o.uv1_faces = o.uv2_faces = nullptr;
    o.vertex_order = o.face_order = nullptr;
    o.keyframes = nullptr;
    o.vertex_count = o.face_count = o.uv1_count = o.uv2_count = 0;
}

// With a slot, the result keeps its plain fields, such as name and material, but none of its
// arrays, and the slot itself is unchanged.
SceneObject blank_object_record(const SceneObject* slot) {
    SceneObject o;
    if (slot) {
        o = *slot;
    } else {
        std::memset(&o, 0, sizeof o);
        o.solid = 1;
        o.visible = 1;
    }
    clear_record_pointers(o);
    return o;
}

// Unlike free_object_arrays it frees the keyframes too and leaves the groups alone, so discarding
// a record does not remove its name from a group that lists it.
void discard_object_record(SceneObject& o) {
    auto release = [](auto*& array) {
        delete[] array;
        array = nullptr;
    };
    release(o.vertex_order);
    release(o.face_order);
    release(o.initial_vertices);
    release(o.vertices);
    release(o.vertex_normals);
    release(o.vertex_work[0]);
    release(o.vertex_work[1]);
    release(o.uv1);
    release(o.uv2);
    release(o.faces);
    release(o.uv1_faces);
    release(o.uv2_faces);
    free_object_keyframes(&o);
    o.texture1 = o.texture2 = o.texture1_frames = nullptr;
    o.vertex_count = o.face_count = o.uv1_count = o.uv2_count = 0;
}
