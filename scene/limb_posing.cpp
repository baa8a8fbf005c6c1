/*
 * Poses objects and limb trees by applying a rotation and a translation to each stored initial
 * shape. The root limb goes first, and its transform places its attach points; each child is then
 * rotated and moved to the attach point its parent has just computed, and so on down the tree. A
 * limb must therefore be transformed before its children. Working from the initial copies keeps
 * rounding errors from building up over frames. Each limb posed becomes g_current_object, which
 * stays at the last one.
 */
#include "scene/limb_posing.h"

#include <algorithm>
#include <cmath>

#include "scene/selection_walk.h"

namespace {

int32_t used_limbs(const Character& c) { return c.limbs ? std::clamp(c.limb_count, 0, kMaxLimbs) : 0; }

// The row-vector transform of x, y, z; u and v of `out` stay.
inline void transform_xyz(const Point5& p, const double* m, Point5& out) {
    // The inputs are read before anything is written, so `p` and `out` may be the same point.
    const double x = p.x, y = p.y, z = p.z;
    out.x = x * m[0] + y * m[4] + z * m[8] + m[12];
    out.y = x * m[1] + y * m[5] + z * m[9] + m[13];
    out.z = x * m[2] + y * m[6] + z * m[10] + m[14];
}

// The face and vertex normals of compute_face_normals, computed the same way (the same
// operations in the same order, so the same values) without a call per face: posing runs this
// for every object of the scene at every frame.
void pose_face_normals(SceneObject* o) {
    if (!o->faces || o->face_count <= 0 || !o->vertices) return;
    const Point5* v = o->vertices;
    Point5* vn = o->vertex_normals;
    ObjectFace* faces = o->faces;
    for (int32_t f = 0, n = o->face_count; f < n; ++f) {
        ObjectFace& face = faces[f];
        double nx = 0.0, ny = 0.0, nz = 0.0;
        // A face that repeats a corner, or whose corners lie on one line, keeps a zero normal,
        // which also avoids dividing by a zero length.
        if (face.c0 != face.c1 && face.c1 != face.c2 && face.c0 != face.c2) {
            const Point5& p0 = v[face.c0];
            const Point5& p1 = v[face.c1];
            const Point5& p2 = v[face.c2];
            const double ax = p2.x - p1.x, ay = p2.y - p1.y, az = p2.z - p1.z;
            const double bx = p1.x - p0.x, by = p1.y - p0.y, bz = p1.z - p0.z;
            nx = ay * bz - az * by;
            ny = az * bx - ax * bz;
            nz = ax * by - ay * bx;
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (length > 0) {
                nx /= length;
                ny /= length;
                nz /= length;
            }
        }
        const Point5 normal{nx, ny, nz, 0.0, 0.0};
        if (vn) {
            // Nothing is averaged: a vertex shared by several faces ends with the normal of the
            // last one in face order.
            vn[face.c0] = normal;
            vn[face.c1] = normal;
            vn[face.c2] = normal;
        }
        face.normal = normal;
    }
}

// Limb trees are at most kMaxLimbs deep; a deeper walk is a loop in the child links.
void pose_children_without_keys(Character* c, SceneObject* limb, int depth);

void pose_child_without_keys(Character* c, SceneObject* limb, Point5 joint, int depth) {
    // The depth limit ends a walk through looping links; a child number that names no limb arrives
    // here as null and ends its branch.
    if (!limb || depth > kMaxLimbs) return;
    g_current_object = limb;
    transform_object(limb, rotation_then_translation(limb->orientation, joint.x, joint.y, joint.z));
    pose_children_without_keys(c, limb, depth);
}

void pose_children_without_keys(Character* c, SceneObject* limb, int depth) {
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        if (limb->children[s] != 0)
            pose_child_without_keys(c, character_limb(c, limb->children[s]), limb->child_attach[s], depth + 1);
    }
}

}  // namespace

Matrix4 rotation_then_translation(const Quaternion& q, double x, double y, double z) {
    Matrix4 m;
    quat_to_matrix(q, m);
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

Character* character_at(int32_t number) {
    if (!g_characters || number < 1 || number > used_characters()) return nullptr;
    return &g_characters[number - 1];
}

SceneObject* character_limb(Character* character, int32_t number) {
    if (!character || number < 1 || number > used_limbs(*character)) return nullptr;
    return &character->limbs[number - 1];
}

int32_t first_root_limb(const Character* character) {
    if (!character) return 0;
    const int32_t count = used_limbs(*character);
    for (int32_t n = 1; n <= count; ++n)
        if (character->limbs[n - 1].parent == 0) return n;
    return 0;
}

void transform_object(SceneObject* object, const Matrix4& matrix) {
    if (!object) return;
    const double* m = matrix.m;
    transform_xyz(object->initial_centre, m, object->centre);
    for (int a = 0; a < 3; ++a) transform_xyz(object->initial_axis_points[a], m, object->axis_points[a]);
    if (object->vertices && object->initial_vertices) {
        const Point5* from = object->initial_vertices;
        Point5* to = object->vertices;
        for (int32_t i = 0, n = object->vertex_count; i < n; ++i) transform_xyz(from[i], m, to[i]);
    }
    // Only used slots are refreshed, and they must be, because the children are placed at these
    // points next.
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        if (object->children[s] != 0) transform_xyz(object->initial_child_attach[s], m, object->child_attach[s]);
    }
    pose_face_normals(object);
    compute_object_bounds(object);
}

void rotate_limb_tree(Character* character, SceneObject* limb) {
    if (!limb) return;
    g_current_object = limb;
    // The root is shifted by its negated position after the rotation: with no rotation and
    // position x = 10, a vertex at x = 25 lands at 15.
    transform_object(limb, rotation_then_translation(limb->orientation, -limb->position.x, -limb->position.y,
                                                     -limb->position.z));
    pose_children_without_keys(character, limb, 0);
}

void transform_child_limbs(Character* character, SceneObject* limb, Point5 joint) {
    pose_child_without_keys(character, limb, joint, 1);
}

void pose_character(Character* character) {
    // Without a root the number is 0, the lookup gives null and nothing is posed.
    rotate_limb_tree(character, character_limb(character, first_root_limb(character)));
}
