// Object, DXF and 3DS files made by the thumbnail tests, from records built aside from the scene.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/archive.h"
#include "fileio/import_common.h"
#include "fileio/object_records.h"
#include "support/test_files.h"

namespace thumbnail_files {

// A closed box from lo to hi: eight shared corners, twelve triangles, finished like an import.
inline SceneObject box_record(const char* name, Point5 lo, Point5 hi, Point5 diffuse) {
    SceneObject o = blank_object_record(nullptr);
    copy_to_field(o.name, name);
    set_imported_material(o, diffuse.x, diffuse.y, diffuse.z);
    if (!allocate_mesh_arrays(o, 8, 12, true)) return o;
    for (int i = 0; i < 8; ++i)
        o.vertices[i] = Point5{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 0, 0};
    const int32_t quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (int q = 0; q < 6; ++q) {
        o.faces[2 * q] = ObjectFace{quads[q][0], quads[q][1], quads[q][2], {}};
        o.faces[2 * q + 1] = ObjectFace{quads[q][0], quads[q][2], quads[q][3], {}};
    }
    finish_imported_record(o);
    return o;
}

// An object file of the records (which are freed).
inline void write_objects(const std::filesystem::path& path, std::vector<SceneObject> records) {
    Archive ar = Archive::openWrite(path.string());
    ar.writeHeader(kObjectFileVersion);
    write_object_count_header(ar, static_cast<int32_t>(records.size()));
    for (SceneObject& o : records) write_object_record(o, ar);
    ar.close();
    for (SceneObject& o : records) discard_object_record(o);
}

// A 3DS chunk: id, its own data, then the chunks inside.
struct Chunk {
    uint16_t id;
    Bytes data;
    std::vector<Chunk> inside;

    Bytes bytes() const {
        Bytes body = data;
        for (const Chunk& c : inside) {
            const Bytes b = c.bytes();
            body.insert(body.end(), b.begin(), b.end());
        }
        Bytes out = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
        const uint32_t length = static_cast<uint32_t>(body.size() + 6);
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(length >> (8 * k)));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

inline void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put_float(Bytes& b, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(u >> (8 * k)));
}
inline Bytes text(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}
// A vertex list (x, y, z as the file stores them) and a face list with its face material chunks.
inline Chunk vertex_list(const std::vector<Point5>& points) {
    Bytes b;
    put16(b, static_cast<uint16_t>(points.size()));
    for (const Point5& p : points) put_float(b, float(p.x)), put_float(b, float(p.y)), put_float(b, float(p.z));
    return {0x4110, b, {}};
}
inline Chunk face_list(const std::vector<std::array<uint16_t, 3>>& faces, std::vector<Chunk> materials = {}) {
    Bytes b;
    put16(b, static_cast<uint16_t>(faces.size()));
    for (const auto& f : faces) put16(b, f[0]), put16(b, f[1]), put16(b, f[2]), put16(b, 0);
    return {0x4120, b, std::move(materials)};
}
inline Chunk face_material(const std::string& name) {
    Bytes b = text(name);
    put16(b, 0);
    return {0x4130, b, {}};
}
inline Chunk named_mesh(const std::string& name, std::vector<Chunk> mesh) {
    return {0x4000, text(name), {Chunk{0x4100, {}, std::move(mesh)}}};
}
inline Chunk material(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
    return {0xAFFF, {}, {Chunk{0xA000, text(name), {}}, Chunk{0xA020, {}, {Chunk{0x0011, {r, g, b}, {}}}}}};
}
inline Bytes file_3ds(std::vector<Chunk> editor) { return Chunk{0x4D4D, {}, {Chunk{0x3D3D, {}, std::move(editor)}}}.bytes(); }

}  // namespace thumbnail_files
