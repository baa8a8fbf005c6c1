// One model written by other tools in each mesh format comes in the same way: same place, same
// handedness, every triangle facing outward as the program counts it.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/import_3ds.h"
#include "fileio/import_dxf.h"
#include "fileio/import_obj.h"
#include "fileio/import_stl.h"
#include "fileio/import_test_fixture.h"

namespace {

using HandednessTest = ImportTest;

// A tetrahedron off the origin in a y-up file, its faces counter-clockwise seen from outside.
const std::array<std::array<double, 3>, 4> kCorners = {{{1, 0, 2}, {2, 0, 2}, {1, 1, 2}, {1, 0, 3}}};
// Face {0, 2, 1} has the normal (0, 0, -1) by the usual counter-clockwise rule, pointing away from
// corner 3 at z = 3. Negating z on import mirrors the solid, and the program's normal has the
// opposite sign to the usual one, so the corner order may stay as written.
const std::array<std::array<int, 3>, 4> kFaces = {{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}};

std::string obj_text() {
    std::ostringstream s;
    for (const auto& c : kCorners) s << "v " << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
    // OBJ counts vertices from 1, hence the + 1; the DXF face records need the same.
    for (const auto& f : kFaces) s << "f " << f[0] + 1 << ' ' << f[1] + 1 << ' ' << f[2] + 1 << '\n';
    return s.str();
}

std::string ascii_stl_text() {
    std::ostringstream s;
    s << "solid t\n";
    for (const auto& f : kFaces) {
        // The normals are zero here and in the binary file, so the facing can only come from the
        // order of the corners.
        s << "facet normal 0 0 0\nouter loop\n";
        for (int c : f) s << "vertex " << kCorners[c][0] << ' ' << kCorners[c][1] << ' ' << kCorners[c][2] << '\n';
        s << "endloop\nendfacet\n";
    }
    return s.str() + "endsolid t\n";
}

Bytes binary_stl_bytes() {
    ByteWriter w;
    // The layout is an 80-byte header, a 4-byte count and 50 bytes per facet: twelve floats and
    // two zero bytes. Four facets make 84 + 200 = 284 bytes.
    w.b.resize(80, ' ');
    w.i32(4);
    for (const auto& f : kFaces) {
        for (int i = 0; i < 3; ++i) w.f32(0);
        for (int c : f)
            for (double x : kCorners[c]) w.f32(float(x));
        w.b.push_back(0);
        w.b.push_back(0);
    }
    return w.b;
}

std::string dxf_text() {
    std::ostringstream s;
    // The text ends with the group code 0 that opens the next record, and so does every VERTEX
    // below. Each piece therefore starts with its record name, and SEQEND closes the chain.
    s << "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\nt\n66\n1\n70\n64\n71\n4\n72\n4\n0\n";
    for (const auto& c : kCorners) s << "VERTEX\n8\nt\n10\n" << c[0] << "\n20\n" << c[1] << "\n30\n" << c[2] << "\n70\n192\n0\n";
    for (const auto& f : kFaces)
        s << "VERTEX\n8\nt\n10\n0\n20\n0\n30\n0\n70\n128\n71\n" << f[0] + 1 << "\n72\n" << f[1] + 1 << "\n73\n" << f[2] + 1 << "\n0\n";
    return s.str() + "SEQEND\n0\nENDSEC\n0\nEOF\n";
}

// 3DS is z-up: the y-up model turned about x, (x, y, z) -> (x, -z, y).
Bytes three_ds_bytes() {
    struct Chunk {
        Bytes b;
        void u16(int v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
        void f32(float v) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            for (int i = 0; i < 4; ++i) b.push_back(uint8_t(u >> (8 * i)));
        }
        Chunk& add(const Chunk& c) { return b.insert(b.end(), c.b.begin(), c.b.end()), *this; }
    };
    // The length includes the 6 header bytes, so the body must be complete before it is wrapped.
    auto wrap = [](int id, const Chunk& body) {
        Chunk c;
        c.u16(id);
        const uint32_t n = uint32_t(body.b.size() + 6);
        for (int i = 0; i < 4; ++i) c.b.push_back(uint8_t(n >> (8 * i)));
        return c.add(body);
    };
    Chunk vertices, faces, object;
    vertices.u16(4);
    // Corner (1, 0, 3) is written as (1, -3, 0). The importer exchanges y and z, which gives (1,
    // 0, -3), the same place the other formats reach by negating z.
    for (const auto& c : kCorners) vertices.f32(float(c[0])), vertices.f32(float(-c[2])), vertices.f32(float(c[1]));
    faces.u16(4);
    for (const auto& f : kFaces) faces.u16(f[0]), faces.u16(f[1]), faces.u16(f[2]), faces.u16(0);
    object.b = {'t', 0};
    object.add(wrap(0x4100, Chunk().add(wrap(0x4110, vertices)).add(wrap(0x4120, faces))));
    return wrap(0x4D4D, wrap(0x3D3D, wrap(0x4000, object))).b;
}

struct Shape {
    std::array<double, 3> centroid{};
    double volume = 0;  // by the program's face normal (c2 - c1) x (c1 - c0), positive outward
    int outward = 0;
};

// The centroid is the mean of the vertices and must be finished before the faces are judged
// against it. Each corner belongs to three faces, so the mean is the same whether an importer
// shares vertices or keeps three per triangle.
Shape shape_of(const SceneObject& o) {
    Shape s;
    for (int v = 0; v < o.vertex_count; ++v) {
        s.centroid[0] += o.vertices[v].x / o.vertex_count;
        s.centroid[1] += o.vertices[v].y / o.vertex_count;
        s.centroid[2] += o.vertices[v].z / o.vertex_count;
    }
    for (int f = 0; f < o.face_count; ++f) {
        const Point5& a = o.vertices[o.faces[f].c0];
        const Point5& b = o.vertices[o.faces[f].c1];
        const Point5& c = o.vertices[o.faces[f].c2];
        const double u[3] = {c.x - b.x, c.y - b.y, c.z - b.z}, w[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const double m[3] = {(a.x + b.x + c.x) / 3 - s.centroid[0], (a.y + b.y + c.y) / 3 - s.centroid[1],
                             (a.z + b.z + c.z) / 3 - s.centroid[2]};
        // The vector m runs from the solid's centroid to the middle of the face. In a convex solid
        // an outward normal makes a positive product with it.
        if (n[0] * m[0] + n[1] * m[1] + n[2] * m[2] > 0) ++s.outward;
        // Adds the signed volume of the tetrahedron between the origin and this face. The normal
        // is twice the area and the corner sum is three times the middle, so 2 * 3 * 3 = 18. The
        // parts outside the solid cancel, although the origin lies outside it.
        s.volume += (n[0] * (a.x + b.x + c.x) + n[1] * (a.y + b.y + c.y) + n[2] * (a.z + b.z + c.z)) / 18;
    }
    return s;
}

TEST_F(HandednessTest, EveryFormatGivesTheSameSolidFacingOutward) {
    const struct {
        const char* file;
        // The writer receives the running test because the files are made with its fixture's
        // helpers, and it returns the path that both readers then open.
        std::function<std::string(HandednessTest&)> write;
        void (*import)(const std::string&);
    } cases[] = {
        {"t.obj", [](HandednessTest& t) { return t.write_text("t.obj", obj_text()); }, import_obj_file},
        {"t.stl", [](HandednessTest& t) { return t.write_bytes("t.stl", binary_stl_bytes()); }, import_stl_file},
        {"ta.stl", [](HandednessTest& t) { return t.write_text("ta.stl", ascii_stl_text()); }, import_stl_file},
        {"t.dxf", [](HandednessTest& t) { return t.write_text("t.dxf", dxf_text()); }, import_dxf_file},
        {"t.3ds", [](HandednessTest& t) { return t.write_bytes("t.3ds", three_ds_bytes()); }, import_3ds_file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        free_object_table();
        scripted.ui.reset();
        const std::string path = c.write(*this);
        EXPECT_EQ(assimp_face_count(path), 4);  // the outside reader takes the file as written
        c.import(path);
        ASSERT_EQ(count(), 1);
        const Shape s = shape_of(object(0));
        // The y-up file's z comes in negated, whatever the format.
        EXPECT_NEAR(s.centroid[0], 1.25, 1e-6);
        // The y values 0, 0, 1, 0 average 0.25; x gives 5 / 4 = 1.25 and z gives 9 / 4 = 2.25
        // before its sign is turned.
        EXPECT_NEAR(s.centroid[1], 0.25, 1e-6);
        EXPECT_NEAR(s.centroid[2], -2.25, 1e-6);
        // Three unit edges at right angles enclose 1/6. A solid turned inside out would give -1/6,
        // and the count of outward faces also shows a single face that is flipped.
        EXPECT_NEAR(s.volume, 1.0 / 6, 1e-6);
        EXPECT_EQ(s.outward, 4);
    }
}

}  // namespace
