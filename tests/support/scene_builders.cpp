/*
 * Fills slots of the global object table with simple meshes: a box, a rectangle facing the viewer
 * and a cube. Each append takes the next slot, gives it newly allocated arrays that the object
 * keeps, and computes its bounds once the vertices are in place. The box and the rectangle rely on
 * vertex order for the direction of their normals, while the cube shows both sides of its faces
 * instead.
 */
#include "support/scene_builders.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/text_codec.h"

SceneObject* add_box_object(const char* name, Point5 centre, Point5 half, Point5 diffuse) {
    // Both tests come before a slot is taken, so a refused box leaves the object count as it was.
    if (!allocate_object_table() || g_scene_object_count >= kMaxSceneObjects) return nullptr;
    SceneObject* o = &g_scene_objects[g_scene_object_count++];
    copy_to_field(o->name, kObjectNameSize, name);
    // Each side: outward normal n and tangents u, v with u x v = n.
    struct Side {
        Point5 n, u, v;
    };
    const Side sides[6] = {
        {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}},   {{-1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 1, 0, 0, 0}},
        {{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}},   {{0, -1, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}},
        {{0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}},   {{0, 0, -1, 0, 0}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}},
    };
    o->vertex_count = 24;
    o->face_count = 12;
    o->vertices = new Point5[24]{};
    o->initial_vertices = new Point5[24]{};
    o->vertex_normals = new Point5[24]{};
    o->vertex_work[0] = new Point5[24]{};
    o->vertex_work[1] = new Point5[24]{};
    o->vertex_order = new int32_t[24];
    o->faces = new ObjectFace[12]{};
    o->face_order = new int32_t[12];
    // Centre + half size x (n + a u + b v), axis by axis. On the first side a = b = -1 gives
    // (centre.x + half.x, centre.y - half.y, centre.z - half.z).
    auto corner = [&](const Side& s, double a, double b) {
        return Point5{centre.x + half.x * (s.n.x + a * s.u.x + b * s.v.x),
                      centre.y + half.y * (s.n.y + a * s.u.y + b * s.v.y),
                      centre.z + half.z * (s.n.z + a * s.u.z + b * s.v.z), 0, 0};
    };
    for (int s = 0; s < 6; ++s) {
        const int base = 4 * s;
        o->vertices[base + 0] = corner(sides[s], -1, -1);
        o->vertices[base + 1] = corner(sides[s], 1, -1);
        o->vertices[base + 2] = corner(sides[s], 1, 1);
        o->vertices[base + 3] = corner(sides[s], -1, 1);
        // The program's face normal is (c2 - c1) x (c1 - c0): this order makes it point outwards.
        o->faces[2 * s] = {base + 0, base + 2, base + 1, {}};
        // On the first side of a box with half sizes 1 this is (0, 2, 0) x (0, 0, 2) = (4, 0, 0),
        // along the outward normal.
        o->faces[2 * s + 1] = {base + 0, base + 3, base + 2, {}};
    }
    for (int i = 0; i < 24; ++i) o->vertex_order[i] = i;
    for (int i = 0; i < 12; ++i) o->face_order[i] = i;
    o->solid = 1;
    o->visible = 1;
    o->back_faces_visible = 0;
    o->diffuse = diffuse;
    o->ambient = {diffuse.x * 0.3, diffuse.y * 0.3, diffuse.z * 0.3, 0, 0};
    o->specular = {0.2, 0.2, 0.2, 0, 0};
    o->shininess = 20;
    o->scale = {1, 1, 1, 0, 0};
    o->orientation = {0, 0, 0, 1};
    o->centre = centre;
    o->axis_points[0] = {centre.x + 10, centre.y, centre.z, 0, 0};
    o->axis_points[1] = {centre.x, centre.y + 10, centre.z, 0, 0};
    o->axis_points[2] = {centre.x, centre.y, centre.z - 10, 0, 0};
    compute_face_normals(o);
    compute_object_bounds(o);
    store_initial_shape(o);
    return o;
}

// The array pointers are overwritten without freeing, so `o` must come without arrays of its own.
// The fixed normals hold for x0 < x1 and y0 < y1: a 4 x 2 rectangle gives (0, 2, 0) x (4, 0, 0) =
// (0, 0, -8), the -z stored here.
void fill_facing_rectangle(SceneObject* o, double x0, double y0, double x1, double y1, double z) {
    o->vertex_count = 4;
    o->vertices = new Point5[4]{{x0, y0, z, 0, 0}, {x1, y0, z, 0, 0}, {x1, y1, z, 0, 0}, {x0, y1, z, 0, 0}};
    o->vertex_normals = new Point5[4];
    for (int i = 0; i < 4; ++i) o->vertex_normals[i] = {0, 0, -1, 0, 0};
    o->face_count = 2;
    o->faces = new ObjectFace[2]{{0, 1, 2, {0, 0, -1, 0, 0}}, {0, 2, 3, {0, 0, -1, 0, 0}}};
    o->centre = {(x0 + x1) / 2, (y0 + y1) / 2, z, 0, 0};
    o->visible = 1;
    o->solid = 1;
}

SceneObject* add_facing_rectangle(const char* name, double x0, double y0, double x1, double y1, double z) {
    EXPECT_TRUE(allocate_object_table());
    SceneObject* o = &g_scene_objects[g_scene_object_count++];
    copy_to_field(o->name, kObjectNameSize, name);
    fill_facing_rectangle(o, x0, y0, x1, y1, z);
    compute_object_bounds(o);
    return o;
}

void add_cube(Point5 c, double h, Point5 colour) {
    ASSERT_TRUE(allocate_object_table());
    SceneObject* o = &g_scene_objects[g_scene_object_count++];
    std::strcpy(o->name, "cube");
    o->vertex_count = 8;
    o->vertices = new Point5[8];
    o->vertex_normals = new Point5[8]();
    // Bits 0, 1 and 2 of i choose the sign along x, y and z: i = 5 is (+h, -h, +h).
    for (int i = 0; i < 8; ++i)
        o->vertices[i] = {c.x + ((i & 1) ? h : -h), c.y + ((i & 2) ? h : -h), c.z + ((i & 4) ? h : -h), 0, 0};
    static const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    o->face_count = 12;
    o->faces = new ObjectFace[12];
    for (int q = 0; q < 6; ++q) {
        o->faces[2 * q] = {quads[q][0], quads[q][1], quads[q][2], {}};
        o->faces[2 * q + 1] = {quads[q][0], quads[q][2], quads[q][3], {}};
    }
    o->emission = colour;
    o->centre = c;
    // The quads are not all wound alike: 0, 1, 3 gives an outward normal on the -z side, but 4, 5,
    // 7 an inward one on the +z side. Without back faces some sides would drop out.
    o->back_faces_visible = 1;
    compute_object_bounds(o);
}
