// Obstacle meshes for the collision tests: a box and a sphere as SceneObject records whose faces
// face outwards in the program's winding ((c2 - c1) x (c1 - c0) points away from the centre).
#pragma once

#include <cmath>
#include <vector>

#include "cloth/collision/collision.h"
#include "scene/character.h"
#include "scene/scene_object.h"

struct ObstacleMesh {
    SceneObject object{};
    std::vector<Point5> vertices;
    std::vector<ObjectFace> faces;

    void add(int a, int b, int c) { faces.push_back(ObjectFace{a, b, c, Point5{}}); }
    // Turns every face outwards (seen from `centre`) and lends the arrays to the record.
    void finish(Point5 centre) {
        for (ObjectFace& f : faces) {
            const Point5 &a = vertices[f.c0], &b = vertices[f.c1], &c = vertices[f.c2];
            const double ux = c.x - b.x, uy = c.y - b.y, uz = c.z - b.z;
            const double vx = b.x - a.x, vy = b.y - a.y, vz = b.z - a.z;
            const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double ox = (a.x + b.x + c.x) / 3 - centre.x, oy = (a.y + b.y + c.y) / 3 - centre.y,
                         oz = (a.z + b.z + c.z) / 3 - centre.z;
            if (nx * ox + ny * oy + nz * oz < 0) std::swap(f.c1, f.c2);
        }
        object.vertices = vertices.data();
        object.vertex_count = static_cast<int32_t>(vertices.size());
        object.faces = faces.data();
        object.face_count = static_cast<int32_t>(faces.size());
        object.visible = 1;
    }

    static void make_box(ObstacleMesh& m, Point5 lo, Point5 hi) {
        for (int i = 0; i < 8; ++i)
            m.vertices.push_back(Point5{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 0, 0});
        const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& q : quads) {
            m.add(q[0], q[1], q[2]);
            m.add(q[0], q[2], q[3]);
        }
        m.finish(Point5{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2, 0, 0});
    }

    // A latitude-longitude sphere; `stacks` x `slices` quads.
    static void make_sphere(ObstacleMesh& m, Point5 centre, double radius, int stacks, int slices) {
        for (int i = 0; i <= stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                const double t = M_PI * i / stacks, p = 2 * M_PI * j / slices;
                m.vertices.push_back(Point5{centre.x + radius * std::sin(t) * std::cos(p),
                                            centre.y + radius * std::cos(t),
                                            centre.z + radius * std::sin(t) * std::sin(p), 0, 0});
            }
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                const int a = i * slices + j, b = i * slices + (j + 1) % slices;
                const int c = a + slices, d = b + slices;
                if (i > 0) m.add(a, b, d);
                if (i < stacks - 1) m.add(a, d, c);
            }
        m.finish(centre);
    }

    // Distance from the centre to the nearest face plane: the radius of the inscribed sphere.
    static double inscribed_radius(const ObstacleMesh& m, Point5 centre) {
        double r = 1e300;
        for (const ObjectFace& f : m.faces) {
            const Point5 &a = m.vertices[f.c0], &b = m.vertices[f.c1], &c = m.vertices[f.c2];
            const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
            const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
            double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            r = std::fmin(r, std::fabs((nx * (a.x - centre.x) + ny * (a.y - centre.y) +
                                        nz * (a.z - centre.z)) / len));
        }
        return r;
    }
};

// The two triangles of every grid cell whose four nodes are particles, first corner (r, c).
inline std::vector<GridTriangle> grid_triangles(const ClothPanel& p) {
    std::vector<GridTriangle> t;
    for (int r = 0; r + 1 < p.rows; ++r)
        for (int c = 0; c + 1 < p.columns; ++c) {
            if (p.node_states[r][c] < 0 || p.node_states[r + 1][c] < 0 ||
                p.node_states[r][c + 1] < 0 || p.node_states[r + 1][c + 1] < 0)
                continue;
            t.push_back(GridTriangle{r, c, r + 1, c, r + 1, c + 1});
            t.push_back(GridTriangle{r, c, r + 1, c + 1, r, c + 1});
        }
    return t;
}
