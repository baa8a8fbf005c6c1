/*
 * Thins a set of picked triangles to those nearest a measuring point, then builds a new mesh from
 * what remains. setPickPoint has to come before keepNearestTriangles, which otherwise leaves the
 * picks alone. Both tools share keep_nearest and differ in the lambda that turns a pick into a
 * mesh and a mean distance. Pasting goes from picks through vertex_list and new_faces, scratch
 * lists of distinct corners and renumbered triangles, into the next slot of the object table or of
 * the character's limbs. Measuring and pasting also change the global current object and
 * character.
 */
#include "scene/triangle_selection.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "scene/character.h"
#include "scene/scene_object.h"

double g_pick_tolerance = 1.0;

// Setting the flag is what arms keepNearestTriangles; the coordinates alone have no effect.
void CPickSelection::setPickPoint(double x, double y, double z) {
    measuring_point[0] = x;
    measuring_point[1] = y;
    measuring_point[2] = z;
    has_measuring_point = true;
}

// Null slots are fine here because deleting null does nothing. The block goes too, and the count
// returns to zero, so the array's own destructor finds nothing left to free.
template <typename Record>
static void delete_records(GrowableArray<Record*>& array) {
    for (int32_t i = 0; i < array.count; ++i) delete array[i];
    array.freeData();
}

// The mean distance of the triangle's three corners (the mesh's own face record) from the point.
static bool mean_corner_distance(const SceneObject& mesh, int32_t triangle, const double point[3], double& mean) {
    // Triangle numbers are 1-based, so triangle 1 reads faces[0] and 0 is refused; the corners
    // below are 0-based.
    if (!mesh.faces || !mesh.vertices || triangle < 1 || triangle > mesh.face_count) return false;
    const ObjectFace& face = mesh.faces[triangle - 1];
    double sum = 0.0;
    // A single bad corner rejects the whole triangle, and `mean` is then left unwritten.
    for (int32_t corner : {face.c0, face.c1, face.c2}) {
        if (corner < 0 || corner >= mesh.vertex_count) return false;
        const Point5& p = mesh.vertices[corner];
        const double dx = p.x - point[0], dy = p.y - point[1], dz = p.z - point[2];
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Corners at distances 3, 4 and 5 give a mean of 4.
    mean = sum * 0.3333333333333333;
    return true;
}

// Keeps the picks whose mean distance lies within the tolerance of the smallest. `measure` makes
// the pick's mesh current and gives its mean, or false for a pick that names no triangle (the
// picker leaves a slot null when a hit did not carry a whole pick); such picks are dropped.
template <typename Pick, typename Measure>
static void keep_nearest(GrowableArray<Pick*>& picks, GrowableArray<double>& distances, Measure measure) {
    // Fills the gap with the last pick, so removal is cheap but the order of the picks is not
    // kept. While picks are still being measured, `distances` holds exactly i values and the guard
    // skips it; in the second pass both arrays have equal length and must shrink together.
    auto remove_at = [&](int32_t i) {
        delete picks[i];
        const int32_t last = picks.count - 1;
        picks[i] = picks[last];
        picks.setCount(last, true);
        if (i < distances.count) {
            distances[i] = distances[distances.count - 1];
            distances.setCount(distances.count - 1, true);
        }
    };
    // The callers empty `distances` beforehand; appending one value per kept pick then keeps
    // distances[i] paired with picks[i].
    for (int32_t i = 0; i < picks.count;) {
        double mean = 0.0;
        if (picks[i] && measure(*picks[i], mean)) {
            distances.append(mean);
            ++i;
        } else {
            remove_at(i);  // the last pick moves here and is measured next
        }
    }
    if (picks.count > 0) {
        double nearest = distances[0];
        for (int32_t i = 1; i < distances.count; ++i)
            if (distances[i] < nearest) nearest = distances[i];
        for (int32_t i = 0; i < picks.count;) {
            // With a tolerance of 1.0, means of 10.0, 10.6 and 11.4 keep the first two, since 11.4
            // lies 1.4 beyond the nearest. The index stays put after a removal because another
            // pick has moved into that place.
            if (distances[i] - nearest > g_pick_tolerance)
                remove_at(i);
            else
                ++i;
        }
    }
    distances.setCount(0, true);
}

// The arrays free only their blocks of pointers, so the records they point to must be deleted here
// first.
CObjectTriangleSelection::~CObjectTriangleSelection() {
    delete_records(picks);
    delete_records(vertex_list);
    delete_records(new_faces);
}

void CObjectTriangleSelection::keepNearestTriangles() {
    if (!has_measuring_point) return;
    // Cleared before the kind test, and needed by keep_nearest, which pairs distances with picks
    // by position from an empty start.
    distances.setCount(0, true);
    if (kind != kObjectTriangleKind) return;
    keep_nearest(picks, distances, [&](const ObjectTrianglePick& pick, double& mean) {
        if (!g_scene_objects || pick.object < 1 || pick.object > g_scene_object_count) return false;
        // A side effect that outlasts the call: the current object ends as the last one measured,
        // which need not be the nearest.
        g_current_object = &g_scene_objects[pick.object - 1];
        return mean_corner_distance(*g_current_object, pick.triangle, measuring_point, mean);
    });
}

CCharacterTriangleSelection::~CCharacterTriangleSelection() {
    delete_records(picks);
    delete_records(vertex_list);
    delete_records(new_faces);
}

void CCharacterTriangleSelection::keepNearestTriangles() {
    if (!has_measuring_point) return;
    distances.setCount(0, true);
    if (kind != kCharacterTriangleKind) return;
    keep_nearest(picks, distances, [&](const CharacterTrianglePick& pick, double& mean) {
        if (!g_characters || pick.character < 1 || pick.character > g_character_count) return false;
        Character& character = g_characters[pick.character - 1];
        // The limb number is held to both the character's own count and the fixed limit before it
        // is used as an index.
        if (!character.limbs || pick.limb < 1 || pick.limb > character.limb_count || pick.limb > kMaxLimbs)
            return false;
        g_current_character = &character;
        g_current_object = &character.limbs[pick.limb - 1];
        return mean_corner_distance(*g_current_object, pick.triangle, measuring_point, mean);
    });
}

// --- Lookups ---

SceneObject* picked_scene_object(int32_t n) {
    return g_scene_objects && n >= 1 && n <= g_scene_object_count ? &g_scene_objects[n - 1] : nullptr;
}

// Numbers are 1-based, so character 1 is g_characters[0], and 0 gives null.
Character* picked_character(int32_t n) {
    return g_characters && n >= 1 && n <= g_character_count && n <= kMaxCharacters ? &g_characters[n - 1] : nullptr;
}

// Accepts a null character, so it can be chained directly onto picked_character without a test in
// between.
SceneObject* picked_limb(Character* c, int32_t n) {
    return c && c->limbs && n >= 1 && n <= c->limb_count && n <= kMaxLimbs ? &c->limbs[n - 1] : nullptr;
}

// --- Paste helpers ---

namespace {

// Whether the triangle's corners name vertices of the mesh.
bool corners_exist(const SceneObject* mesh, int32_t c0, int32_t c1, int32_t c2) {
    // A null mesh is an ordinary answer here: the paste loops pass lookup results straight in, and
    // a pick whose mesh is gone is then skipped.
    if (!mesh || !mesh->vertices) return false;
    for (int32_t c : {c0, c1, c2})
        if (c < 0 || c >= mesh->vertex_count) return false;
    return true;
}

// The source vertex lifted 0.2 along its normal (no normal: as it is).
Point5 lifted(const SceneObject& mesh, int32_t v) {
    // Works on a copy, so the source mesh is untouched and u and v carry over unchanged. A vertex
    // at z = 5 with normal (0, 0, 1) lands at z = 5.2. The index must already have passed
    // corners_exist.
    Point5 p = mesh.vertices[v];
    if (mesh.vertex_normals) {
        const Point5& n = mesh.vertex_normals[v];
        p.x += 0.2 * n.x;
        p.y += 0.2 * n.y;
        p.z += 0.2 * n.z;
    }
    return p;
}

// The arrays of a new mesh of nv vertices and nf faces, zero-filled; orders as the identity.
void allocate_mesh(SceneObject& o, int32_t nv, int32_t nf) {
    // The arrays belong to the record `o` only until it is copied into its slot; from then on the
    // slot's pointers are the ones that count, and nothing here frees them.
    const size_t v = static_cast<size_t>(nv), f = static_cast<size_t>(nf);
    o.vertex_count = nv;
    o.face_count = nf;
    o.vertex_order = new int32_t[v]();
    o.face_order = new int32_t[f]();
    o.initial_vertices = new Point5[v]();
    o.vertices = new Point5[v]();
    o.vertex_normals = new Point5[v]();
    o.vertex_work[0] = new Point5[v]();
    o.vertex_work[1] = new Point5[v]();
    o.faces = new ObjectFace[f]();
    for (int32_t k = 0; k < nv; ++k) o.vertex_order[k] = k;
    for (int32_t j = 0; j < nf; ++j) o.face_order[j] = j;
}

// The materials of the source, the diffuse colour red, no textures, no keys, no child links.
void take_materials(SceneObject& o, const SceneObject& source) {
    // Zero marks a free child link, which is what the limb paste looks for when it attaches a new
    // segment.
    for (int32_t& child : o.children) child = 0;
    o.ambient = source.ambient;
    o.diffuse = Point5{1.0, 0.0, 0.0, 0, 0};
    o.specular = source.specular;
    o.emission = source.emission;
    o.transparency = source.transparency;
    o.shininess = source.shininess;
    o.material_weight = source.material_weight;
    o.fuzziness = source.fuzziness;
    // The texture and key pointers are cleared rather than copied, so the new mesh never shares
    // the source's.
    o.texture1 = o.texture2 = o.texture1_frames = nullptr;
    o.keyframes = nullptr;
    o.solid = 1;
    o.visible = 1;
    o.texture1_shown = 1;
    o.texture2_shown = 1;
    o.texture_animation_on = 1;
    o.cyclic = 0;
    o.frame_switch_time = 0.0;
    o.frame_interval = 0.0;
}

// Unlike delete_records this keeps a block for reuse, though setCount may shrink it.
template <typename Record>
void delete_scratch(GrowableArray<Record*>& array) {
    for (int32_t i = 0; i < array.count; ++i) delete array[i];
    array.setCount(0, true);
}

}  // namespace

// --- Paste ---

int32_t CObjectTriangleSelection::addVertex(int32_t object, int32_t vertex) {
    // The position returned becomes the vertex index in the new mesh, so corners shared by picks
    // are stored once: two triangles with a common edge give 4 vertices, not 6. The object number
    // is part of the key because different objects reuse the same vertex numbers.
    for (int32_t k = 0; k < vertex_list.count; ++k)
        if (vertex_list[k]->object == object && vertex_list[k]->vertex == vertex) return k;
    vertex_list.append(new ObjectPickVertex{object, vertex});
    return vertex_list.count - 1;
}

// Same search as the object tool's, with character and limb both in the key, since vertex numbers
// start again in each limb.
int32_t CCharacterTriangleSelection::addVertex(int32_t character, int32_t limb, int32_t vertex) {
    for (int32_t k = 0; k < vertex_list.count; ++k) {
        const CharacterPickVertex& v = *vertex_list[k];
        if (v.character == character && v.limb == limb && v.vertex == vertex) return k;
    }
    vertex_list.append(new CharacterPickVertex{character, limb, vertex});
    return vertex_list.count - 1;
}

// Each early return comes before the mesh is allocated and before the table changes, so a refused
// paste leaves the scene as it was.
void CObjectTriangleSelection::createFromPickedTriangles() {
    if (picks.count == 0 || kind != kObjectTriangleKind || !g_scene_objects) return;
    if (g_scene_object_count >= kMaxSceneObjects) return;
    // The first pick supplies parent and materials, so if it is null or its object is gone nothing
    // is pasted, even when later picks are valid.
    const ObjectTrianglePick* first = picks[0];
    const SceneObject* source = first ? picked_scene_object(first->object) : nullptr;
    if (!source) return;
    // The new object's 1-based number: with 7 objects it is 8, stored at index 7.
    const int32_t number = g_scene_object_count + 1;
    delete_scratch(vertex_list);
    delete_scratch(new_faces);
    for (int32_t i = 0; i < picks.count; ++i) {
        const ObjectTrianglePick* pick = picks[i];
        // This test must precede addVertex: the vertex list then holds only existing vertices,
        // which the later copy reads without checking again.
        if (!pick || !corners_exist(picked_scene_object(pick->object), pick->c0, pick->c1, pick->c2)) continue;
        // Braced initialisers are evaluated left to right, so the corners enter the vertex list in
        // the order c0, c1, c2.
        new_faces.append(new ObjectPickFace{number, i, addVertex(pick->object, pick->c0),
                                            addVertex(pick->object, pick->c1), addVertex(pick->object, pick->c2)});
    }
    if (new_faces.count == 0) return;

    SceneObject& slot = g_scene_objects[number - 1];
    SceneObject o = blank_object_record(&slot);
    allocate_mesh(o, vertex_list.count, new_faces.count);
    take_materials(o, *source);
    o.back_faces_visible = 0;
    o.name_visible = 0;
    o.parent = first->object;
    std::snprintf(o.name, sizeof o.name, "new object %d", number);
    for (int32_t k = 0; k < vertex_list.count; ++k) {
        const ObjectPickVertex& v = *vertex_list[k];
        o.vertices[k] = lifted(*picked_scene_object(v.object), v.vertex);
    }
    for (int32_t j = 0; j < new_faces.count; ++j) {
        const ObjectPickFace& f = *new_faces[j];
        o.faces[j].c0 = f.v0;
        o.faces[j].c1 = f.v1;
        o.faces[j].c2 = f.v2;
    }
    // Copies the finished record, array pointers included. The count rises only after this, so the
    // table never counts a half-filled slot.
    slot = o;
    g_scene_object_count = number;
    g_current_object = &slot;
    compute_face_normals(&slot);
    compute_object_bounds(&slot);
    // Read only after compute_object_bounds has run on the slot. The centre is the middle of the
    // box: x from 2 to 6 gives 4.
    const Point5* e = slot.extremes;
    slot.centre.x = (e[kMinX].x + e[kMaxX].x) / 2;
    slot.centre.y = (e[kMinY].y + e[kMaxY].y) / 2;
    slot.centre.z = (e[kMinZ].z + e[kMaxZ].z) / 2;
    compute_scene_bounds();
    delete_scratch(vertex_list);
    delete_scratch(new_faces);
}

void CCharacterTriangleSelection::createFromPickedTriangles() {
    if (picks.count == 0 || kind != kCharacterTriangleKind) return;
    const CharacterTrianglePick* first = picks[0];
    Character* character = first ? picked_character(first->character) : nullptr;
    if (!character || !character->limbs) return;
    // Takes effect even when a later check stops the paste, for example when the limb block is
    // full.
    g_current_character = character;
    if (character->limb_count >= kMaxLimbs) return;
    SceneObject* source = picked_limb(character, first->limb);
    if (!source) return;
    const int32_t number = character->limb_count + 1;
    delete_scratch(vertex_list);
    delete_scratch(new_faces);
    for (int32_t i = 0; i < picks.count; ++i) {
        const CharacterTrianglePick* pick = picks[i];
        // Each pick is resolved through its own character and limb, so picks from several limbs
        // can be merged into one segment.
        if (!pick || !corners_exist(picked_limb(picked_character(pick->character), pick->limb), pick->c0, pick->c1, pick->c2))
            continue;
        const int32_t c = pick->character, l = pick->limb;
        new_faces.append(new CharacterPickFace{first->character, number, i, addVertex(c, l, pick->c0),
                                               addVertex(c, l, pick->c1), addVertex(c, l, pick->c2)});
    }
    if (new_faces.count == 0) return;

    SceneObject& slot = character->limbs[number - 1];
    SceneObject o = blank_object_record(&slot);
    allocate_mesh(o, vertex_list.count, new_faces.count);
    take_materials(o, *source);
    o.parent = first->limb;
    o.centre = source->centre;
    std::snprintf(o.name, sizeof o.name, "new segment %d", number);
    for (int32_t k = 0; k < vertex_list.count; ++k) {
        const CharacterPickVertex& v = *vertex_list[k];
        o.vertices[k] = lifted(*picked_limb(picked_character(v.character), v.limb), v.vertex);
    }
    for (int32_t j = 0; j < new_faces.count; ++j) {
        const CharacterPickFace& f = *new_faces[j];
        o.faces[j].c0 = f.v0;
        o.faces[j].c1 = f.v1;
        o.faces[j].c2 = f.v2;
    }
    slot = o;
    character->limb_count = number;
    // Takes the first free link only: children 3, 5, 0, 0 with new limb 9 become 3, 5, 9, 0.
    for (int32_t& child : source->children)
        if (child == 0) {
            child = number;
            break;
        }
    g_current_object = &slot;
    compute_face_normals(&slot);
    compute_object_bounds(&slot);
    delete_scratch(vertex_list);
    delete_scratch(new_faces);
}
