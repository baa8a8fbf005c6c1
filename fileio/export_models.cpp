/*
 * Writes scene objects or a character's limbs as DXF, VRML or 3DS. The two text formats share one
 * path: an entry picks the array and its clamped count, and write_dxf or write_vrml streams it
 * through an ExportText whose flush gives the result. 3DS is built whole in memory first: mesh_3ds
 * splits vertices by texture coordinate, ChunkTree nests the chunks and patches their lengths, and
 * ChunkWriter then puts the bytes into the file. An object keeps its 1-based table number
 * throughout, which gives its DXF colour and its 3DS material name.
 */
#include "fileio/export_models.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "fileio/export_text.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/character.h"
#include "scene/scene_object.h"

namespace {

// The length is bounded by the field, so a name that fills it needs no terminating zero.
std::string_view name_of(const SceneObject& o) { return std::string_view(o.name, strnlen(o.name, kObjectNameSize)); }

// An object that DXF and VRML write: faces, and vertices for them to use.
bool has_mesh(const SceneObject& o) { return o.face_count > 0 && o.vertex_count > 0 && o.faces && o.vertices; }

// The largest vertex number and count a 16-bit DXF group holds.
constexpr int32_t kDxfMaxIndex = 32767;

// DXF colour numbers run from 1 to 255; later layers take the numbers again from 1.
int layer_colour(int number) { return (number - 1) % 255 + 1; }

// Most pieces end with the group code 0 that introduces the next one, so the next piece starts
// with a bare word such as LAYER, VERTEX or ENDSEC. Moving or dropping a piece breaks the pairing
// of codes and values for the rest of the file.
void write_dxf(ExportText& out, const SceneObject* objects, int count) {
    // Layer names are GBK, as in the program's own files, and the header says so.
    out.text("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1008\n9\n$DWGCODEPAGE\n3\nANSI_936\n9\n$UCSORG\n");
    out.text("10\n0.0\n20\n0.0\n30\n0.0\n9\n$UCSXDIR\n10\n1.0\n20\n0.0\n30\n");
    out.text("0.0\n9\n$TILEMODE\n70\n1\n9\n$UCSYDIR\n10\n0.0\n20\n1.0\n30\n");
    const SceneObject* first = nullptr;
    for (int i = 0; i < count && !first; ++i)
        if (has_mesh(objects[i])) first = &objects[i];
    if (first) {
        const Point5* e = first->extremes;
        out.text("0.0\n9\n$EXTMIN\n");
        out.text("10\n").fixed(e[kMinX].x).text("\n20\n").fixed(e[kMinY].y).text("\n30\n").fixed(-e[kMinZ].z).text("\n9\n");
        out.text("$EXTMAX\n");
        out.text("10\n").fixed(e[kMaxX].x).text("\n20\n").fixed(e[kMaxY].y).text("\n30\n").fixed(-e[kMaxZ].z).text("\n0\n");
    } else {
        // The $UCSYDIR z value, and the group before ENDSEC, that the extents would have closed.
        out.text("0.0\n0\n");
    }
    out.text("ENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\n");
    out.text("CONTINUOUS\n70\n64\n3\nSolid line\n72\n65\n73\n0\n40\n0.0\n0\nENDTAB\n");
    out.text("0\nTABLE\n2\nLAYER\n70\n4\n0\n");
    // Indexed like the objects, with an empty string for a skipped one. The entities below take
    // their layer from here, so they match the layer table byte for byte.
    std::vector<std::string> names(count);
    for (int i = 0; i < count; ++i) {
        if (!has_mesh(objects[i])) continue;
        // Blanks would end the layer name for readers that take it as a word (ours among them)
        // and are not allowed in R12 layer names.
        names[i] = utf8_to_gbk(export_token_name(name_of(objects[i])));
        // The colour follows the place in the object table, skipped objects included: object 255
        // gets 255 and object 256 gets 1 again.
        out.text("LAYER\n2\n").text(names[i]).text("\n70\n0\n62\n").integer(layer_colour(i + 1)).text("\n6\nCONTINUOUS\n0\n");
    }
    out.text("LAYER\n2\n0\n70\n0\n62\n1\n6\n");
    out.text("CONTINUOUS\n0\nENDTAB\n");
    out.text("0\nTABLE\n2\nSTYLE\n70\n1\n0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0.0\n41\n");
    out.text("1.0\n50\n0.0\n71\n0\n42\n0.2\n3\ntxt\n4\n\n0\nENDTAB\n0\nTABLE\n2\nUCS\n");
    out.text("70\n0\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\n");
    for (int i = 0; i < count; ++i) {
        const SceneObject& o = objects[i];
        if (!has_mesh(o)) continue;
        const std::string& name = names[i];
        // Vertex numbers and counts are 16-bit groups: a larger mesh goes out as several polyface
        // meshes of at most 32,767 vertices and faces, each with the vertices its faces use.
        std::vector<int32_t> local(size_t(o.vertex_count), -1);
        // The reverse of local: used lists the object's vertices in the order written for this
        // part, while local gives a vertex its place in that list, or -1 while it has none.
        std::vector<int32_t> used;
        int32_t start = 0;
        while (start < o.face_count) {
            used.clear();
            int32_t end = start;
            // A mesh within both limits goes out whole and with its own numbering, including
            // vertices that no face uses.
            if (o.vertex_count <= kDxfMaxIndex && o.face_count <= kDxfMaxIndex) {
                end = o.face_count;
                for (int32_t v = 0; v < o.vertex_count; ++v) used.push_back(v), local[size_t(v)] = v;
            } else {
                // Takes faces in order until the part is full. A face is counted before it is
                // added, so it goes in whole or not at all: with 32,766 vertices used, a face
                // bringing two new ones would make 32,768 and starts the next part. A new corner
                // repeated within a face is counted twice, which can only end the part early. The
                // first face of a part always fits, so the outer loop moves on.
                for (; end < o.face_count && end - start < kDxfMaxIndex; ++end) {
                    const ObjectFace& f = o.faces[end];
                    int fresh = 0;
                    for (int32_t c : {f.c0, f.c1, f.c2})
                        if (c >= 0 && c < o.vertex_count && local[size_t(c)] < 0) ++fresh;
                    if (used.size() + size_t(fresh) > size_t(kDxfMaxIndex)) break;
                    for (int32_t c : {f.c0, f.c1, f.c2})
                        if (c >= 0 && c < o.vertex_count && local[size_t(c)] < 0) {
                            local[size_t(c)] = int32_t(used.size());
                            used.push_back(c);
                        }
                }
            }
            // DXF numbers vertices from 1 within the polyface mesh. A corner outside the object's
            // vertices becomes 0, which refers to no vertex.
            const auto number = [&](int32_t c) { return c >= 0 && c < o.vertex_count ? local[size_t(c)] + 1 : 0; };
            // Flag 64 marks the polyline as a polyface mesh, and 71 and 72 hold its vertex and
            // face counts. In the records that follow, 192 (128 + 64) marks a position and 128
            // alone a face, with the corner numbers in 71 to 73. Positions must come before the
            // faces that number them.
            out.text("POLYLINE\n8\n").text(name).ch('\n');
            out.text("66\n1\n70\n64\n71\n").integer(int64_t(used.size())).text("\n72\n").integer(end - start).text("\n0\n");
            for (int32_t v : used) {
                const Point5& p = o.vertices[v];
                out.text("VERTEX\n8\n").text(name).text("\n10\n").fixed(p.x).text("\n20\n").fixed(p.y);
                out.text("\n30\n").fixed(-p.z).text("\n70\n192\n0\n");
            }
            // z is negated, so the corners keep their order for the faces to face outward.
            for (int32_t f = start; f < end; ++f) {
                const ObjectFace& face = o.faces[f];
                out.text("VERTEX\n8\n").text(name).text("\n10\n0\n20\n0\n30\n0\n70\n128\n71\n").integer(number(face.c0));
                out.text("\n72\n").integer(number(face.c1)).text("\n73\n").integer(number(face.c2)).text("\n0\n");
            }
            out.text("SEQEND\n8\n").text(name).text("\n0\n");
            // Clears just the entries this part set, so the next part numbers from 0 again. A
            // vertex that faces in two parts share is written in both.
            for (int32_t v : used) local[size_t(v)] = -1;
            start = end;
        }
    }
    out.text("ENDSEC\n0\nEOF\n");
}

// The file header depends on the caller's use: this one always writes its own, then one Transform
// per object that has a mesh.
void write_vrml(ExportText& out, const SceneObject* objects, int count, const char* producer) {
    out.text("#VRML V2.0 utf8\n\n# Produced by ").text(producer).text(" exporter.\n\n");
    const auto colour = [&](const char* key, const Point5& c) {
        out.text("         ").text(key).ch(' ').number(c.x, 4).ch(' ').number(c.y, 4).ch(' ').number(c.z, 4).ch('\n');
    };
    for (int i = 0; i < count; ++i) {
        const SceneObject& o = objects[i];
        if (!has_mesh(o)) continue;
        const std::string name = export_vrml_name(name_of(o));
        out.text("DEF ").text(name).text(" Transform {\n  translation 0.0 0.0 0.0\n  children [\n    Shape {\n");
        out.text("      appearance Appearance {\n        material Material {\n");
        colour("diffuseColor", o.diffuse);
        colour("specularColor", o.specular);
        colour("emissiveColor", o.emission);
        // VRML's shininess runs 0..1 over the 0..128 of OpenGL's exponent.
        out.text("         shininess ").number(std::clamp(o.shininess / 128.0, 0.0, 1.0), 4).ch('\n');
        out.text("         transparency ").number(o.transparency.x, 4).ch('\n');
        out.text("       }\n      }\n       geometry DEF ").text(name).text("-FACES IndexedFaceSet {\n");
        out.text("        ccw FALSE\n       solid TRUE\n       coord DEF ").text(name).text("-COORD Coordinate { point [\n");
        for (int32_t v = 0; v < o.vertex_count; ++v) {
            const Point5& p = o.vertices[v];
            out.text("         ").number(p.x, 4).text(", ").number(p.y, 4).text(", ").number(-p.z, 4);
            // The last point closes the list in place of a comma. has_mesh guarantees at least one
            // point and one face, so both lists do get closed.
            out.text(v + 1 < o.vertex_count ? ",\n" : "]\n");
        }
        out.text("\t\t}\n        coordIndex [\n");
        for (int32_t f = 0; f < o.face_count; ++f) {
            const ObjectFace& face = o.faces[f];
            // With z negated, the order c0, c1, c2 faces outward, as in the DXF output. Exchanging
            // two corners makes it clockwise, which is what "ccw FALSE" declares. A face 0, 1, 2
            // goes out as 0, 2, 1, -1; the sign of z, this order and the ccw line have to change
            // together.
            out.text("         ").integer(face.c0).text(", ").integer(face.c2).text(", ").integer(face.c1);
            out.text(f + 1 < o.face_count ? ", -1,\n" : ", -1]\n");
        }
        out.text("        }\n   }\n  ]\n}\n");
    }
}

// The vertex and face counts 3DS stores: faces only with vertices for them.
void counts_3ds(const SceneObject& o, uint32_t& v, uint32_t& f) {
    // Negative counts become 0, and f rests on the v just computed: an object with 12 faces but no
    // vertex array counts as 0 and 0.
    v = o.vertices ? static_cast<uint32_t>(std::max(o.vertex_count, 0)) : 0;
    f = o.faces && v > 0 ? static_cast<uint32_t>(std::max(o.face_count, 0)) : 0;
}

// The count is held within the table's capacity, and a missing table counts as empty, so callers
// can index up to the result.
int32_t table_count() { return g_scene_objects ? std::clamp(g_scene_object_count, 0, kMaxSceneObjects) : 0; }

// The character's limbs, or a message and null.
const SceneObject* body_limbs(const Character* character, int& count) {
    if (!character) {
        message_box_ok("角色的指针无效，角色存储失败 !");
        return nullptr;
    }
    // count is set only once the character is known to exist; callers start it at 0.
    count = std::clamp(character->limb_count, 0, kMaxLimbs);
    if (!character->limbs || count == 0) {
        message_box_ok("物体存储失败 !");
        return nullptr;
    }
    return character->limbs;
}

// Little-endian chunks into a file through a buffer.
class ChunkWriter {
public:
    // The file is borrowed: the caller closes it, after finish(). There is no flush on
    // destruction, so bytes still in the buffer are lost without that call.
    explicit ChunkWriter(std::FILE* f) : file_(f) { buffer_.reserve(kSize); }
    void u16(uint32_t v) {
        byte(v & 0xFF);
        byte(v >> 8 & 0xFF);
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(v >> (8 * i) & 0xFF);
    }
    void f32(double v) {
        // Narrowed to a 32-bit float and sent as its bit pattern through u32, so the byte order
        // does not depend on the machine.
        const float f = static_cast<float>(v);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        u32(u);
    }
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) byte(p[i]);
    }
    void chunk(uint32_t id, uint32_t length) {
        u16(id);
        u32(length);
    }
    bool finish() {
        flush();
        return ok_;
    }

private:
    static constexpr size_t kSize = 4096;
    void byte(uint32_t b) {
        buffer_.push_back(static_cast<uint8_t>(b));
        if (buffer_.size() == kSize) flush();
    }
    void flush() {
        // A short write is remembered in ok_, which never returns to true. The buffer is emptied
        // even so, and writing goes on; the failure shows in what finish() returns.
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) ok_ = false;
        buffer_.clear();
    }
    std::FILE* file_;
    std::vector<uint8_t> buffer_;
    bool ok_ = true;
};

}  // namespace

std::string material_name_3ds(int number) {
    char name[32];
    // Both forms give exactly 11 characters: 7 becomes "material  7", padded with blanks, and 1000
    // becomes "mat00001000". The remainder keeps the second form to eight digits, also for a
    // negative number.
    if (number >= 0 && number <= 999) {
        std::snprintf(name, sizeof name, "material%3d", number);
    } else {
        std::snprintf(name, sizeof name, "mat%08d", static_cast<unsigned>(number) % 100000000u);
    }
    name[11] = '\0';
    return name;
}


bool export_dxf_file(std::FILE* file) {
    const int32_t count = table_count();
    if (count == 0) return false;
    // The file stays open for the caller; the result covers just what the flush could hand over.
    ExportText out(file);
    write_dxf(out, g_scene_objects, count);
    return out.flush();
}

bool export_vrml_file(std::FILE* file) {
    const int32_t count = table_count();
    if (count == 0) return false;
    ExportText out(file);
    write_vrml(out, g_scene_objects, count, "QOT");
    return out.flush();
}

bool export_body_vrml(const Character* character, std::FILE* file) {
    int count = 0;
    const SceneObject* limbs = body_limbs(character, count);
    if (!limbs) return false;
    ExportText out(file);
    write_vrml(out, limbs, count, "Velmor Studio/Cravel");
    return out.flush();
}

bool export_body_dxf(const Character* character, const std::string& path) {
    int count = 0;
    const SceneObject* limbs = body_limbs(character, count);
    if (!limbs) return false;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        message_box_ok(" 不能打开文件!");
        return false;
    }
    bool ok;
    {
        // The inner block ends the writer's life before fclose takes away the file it writes to.
        ExportText out(f);
        write_dxf(out, limbs, count);
        ok = out.flush();
    }
    // Data still buffered by the C library is written at this point, so a full disk may show up
    // only here.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) message_box_ok(path + "该文件不能写.");
    return ok;
}

namespace {

// One object as 3DS holds it: one texture coordinate per vertex, so a vertex whose corners take
// different coordinates is written once per coordinate.
struct Mesh3ds {
    std::vector<uint32_t> vertex;  // scene vertex of each written vertex
    std::vector<int32_t> uv;       // its texture coordinate, -1 for none
    std::vector<uint32_t> corners;  // three written vertices per face
    bool textured = false;
};

// Builds the vertex list, the coordinate of each entry and the corners as indices into that list.
// It expects uv1_faces, when present, to have an entry for each face, and the corners of faces to
// be checked by nobody before: one outside the vertices must not be used as an index here.
Mesh3ds mesh_3ds(const SceneObject& o) {
    Mesh3ds m;
    uint32_t v, f;
    counts_3ds(o, v, f);
    const bool uvs = o.uv1 && o.uv1_faces && o.uv1_count > 0;
    m.textured = uvs;
    // Without coordinates nothing has to be split, so vertices keep their numbers and get -1.
    if (!uvs) {
        m.vertex.resize(v);
        for (uint32_t k = 0; k < v; ++k) m.vertex[k] = k;
        m.uv.assign(v, -1);
        for (uint32_t k = 0; k < f; ++k)
            for (int32_t c : {o.faces[k].c0, o.faces[k].c1, o.faces[k].c2}) m.corners.push_back(uint32_t(c));
        return m;
    }
    // The first pair met keeps the vertex's own number, so an object whose coordinates follow its
    // vertices is written as it is.
    m.vertex.resize(v);
    // -2 means that no corner has reached the vertex yet, as opposed to -1, a corner without a
    // coordinate. Mixing the two would let a later corner overwrite the first one's choice.
    m.uv.assign(v, -2);
    for (uint32_t k = 0; k < v; ++k) m.vertex[k] = k;
    // The additional copies made of each scene vertex, so that a pair already written is found
    // again without searching the whole mesh.
    std::vector<std::vector<uint32_t>> extra(v);
    for (uint32_t k = 0; k < f; ++k) {
        const int32_t c[3] = {o.faces[k].c0, o.faces[k].c1, o.faces[k].c2};
        const int32_t t[3] = {o.uv1_faces[k].c0, o.uv1_faces[k].c1, o.uv1_faces[k].c2};
        // Take vertex 5 of 8 whose corners ask for coordinates 3, 7 and 3. The first claims entry
        // 5, the second finds it taken and appends entry 8 with vertex 5 and coordinate 7, and the
        // third matches entry 5 again.
        for (int i = 0; i < 3; ++i) {
            const uint32_t vertex = uint32_t(c[i]);
            const int32_t uv = t[i] >= 0 && t[i] < o.uv1_count ? t[i] : -1;
            uint32_t written = vertex;
            if (vertex >= v) {
                // An index the record cannot hold: kept as it is, for the reader to refuse.
            } else if (m.uv[vertex] == -2) {
                m.uv[vertex] = uv;
            } else if (m.uv[vertex] != uv) {
                // Serves as "no copy found" until the search or the append below replaces it.
                written = UINT32_MAX;
                for (uint32_t e : extra[vertex])
                    if (m.uv[e] == uv) written = e;
                if (written == UINT32_MAX) {
                    written = uint32_t(m.vertex.size());
                    m.vertex.push_back(vertex);
                    m.uv.push_back(uv);
                    extra[vertex].push_back(written);
                }
            }
            m.corners.push_back(written);
        }
    }
    // Vertices that no face uses still carry the marker; they go out without a coordinate.
    for (int32_t& uv : m.uv)
        if (uv == -2) uv = -1;
    return m;
}

// Nested chunks built in memory, each length patched when the chunk closes.
class ChunkTree {
public:
    // Remembers where the chunk begins and leaves a zero length for close() to fill in. Calls must
    // pair up, since close() always ends the innermost open chunk and needs one to be open.
    void open(uint16_t id) {
        starts_.push_back(bytes_.size());
        u16(id);
        u32(0);
    }
    void close() {
        const size_t start = starts_.back();
        starts_.pop_back();
        // The length includes the chunk's own 6-byte header and its nested chunks. A chunk holding
        // one u32 gets 2 + 4 + 4 = 10, stored low byte first just after the id.
        const uint32_t length = uint32_t(bytes_.size() - start);
        for (int i = 0; i < 4; ++i) bytes_[start + 2 + i] = uint8_t(length >> (8 * i));
    }
    void u16(uint32_t v) {
        bytes_.push_back(uint8_t(v));
        bytes_.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
    }
    void f32(double v) {
        const float f = static_cast<float>(v);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        u32(u);
    }
    void text(const std::string& s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        bytes_.push_back(0);
    }
    // A fixed field of 12 bytes: 11 characters and a zero. The material and the face group that
    // refers to it both come through here, so their names agree.
    void name12(int number) {
        char name[12] = {};
        const std::string material = material_name_3ds(number);
        std::memcpy(name, material.data(), std::min<size_t>(material.size(), 11));
        bytes_.insert(bytes_.end(), name, name + 12);
    }
    void colour(uint16_t id, const Point5& c) {
        open(id);
        open(0x0010);
        f32(c.x), f32(c.y), f32(c.z);
        close();
        close();
    }
    void percent(uint16_t id, double value) {
        open(id);
        open(0x0031);
        f32(value);
        close();
        close();
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<size_t> starts_;
};

}  // namespace

bool export_3ds_file(const std::string& path) {
    const int32_t n = table_count();
    if (n == 0) return false;
    // The meshes are built and measured before any picture is copied or the file is opened, so a
    // refusal leaves the folder and an older file untouched.
    std::vector<Mesh3ds> meshes;
    meshes.reserve(size_t(n));
    uint64_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
        const SceneObject& o = g_scene_objects[i];
        meshes.push_back(mesh_3ds(o));
        const Mesh3ds& m = meshes.back();
        // Tested on the split mesh: texture seams can push an object over the limit although its
        // scene vertices alone would fit.
        if (m.vertex.size() > 0xFFFF || m.corners.size() / 3 > 0xFFFF) {
            message_box_ok("物体'" + std::string(name_of(o)) + "'的顶点或三角片数目超过65535, 不能存为3DS文件.");
            return false;
        }
        // A rough size: 20 bytes per vertex are 12 of position and 8 of coordinate. The 10 per
        // corner make 30 per face, where a face takes 8 and its entry in the material group 2
        // more.
        total += 200 + export_text_name(name_of(o)).size() + 20 * m.vertex.size() + 10 * m.corners.size();
    }
    // Chunk lengths are 32-bit and the outermost one spans the file; the 1024 leaves room for the
    // chunks outside the objects.
    if (total > UINT32_MAX - 1024) {
        message_box_ok(path + "该文件不能写.");
        return false;
    }
    // The pictures go beside the file, which names them by file name alone.
    const std::vector<std::string> pictures = copy_object_pictures(folder_of(path));
    ChunkTree w;
    w.open(0x4D4D);
    w.open(0x0002);
    w.u32(3);
    w.close();
    w.open(0x3D3D);
    w.open(0x3D3E);
    w.u32(3);
    w.close();
    // Materials come before the objects, one per object even where colours are equal, under the
    // number that the object's face group uses again below.
    for (int32_t i = 0; i < n; ++i) {
        const SceneObject& o = g_scene_objects[i];
        w.open(0xAFFF);
        w.open(0xA000);
        w.name12(i + 1);
        w.close();
        w.colour(0xA010, o.ambient);
        w.colour(0xA020, o.diffuse);
        w.colour(0xA030, o.specular);
        w.percent(0xA040, o.shininess);
        w.percent(0xA050, o.transparency.x);
        if (!pictures[size_t(i)].empty()) {
            w.open(0xA200);
            w.open(0x0030);  // map strength: 100 per cent
            w.u16(100);
            w.close();
            w.open(0xA300);
            w.text(pictures[size_t(i)]);
            w.close();
            w.close();
        }
        w.close();
    }
    w.open(0x0100);
    w.f32(1.0);
    w.close();
    // Objects without a mesh are written too, with counts of 0, so objects and materials stay one
    // to one.
    for (int32_t i = 0; i < n; ++i) {
        const SceneObject& o = g_scene_objects[i];
        const Mesh3ds& m = meshes[size_t(i)];
        const uint32_t faces = uint32_t(m.corners.size() / 3);
        w.open(0x4000);
        w.text(export_text_name(name_of(o)));
        w.open(0x4100);
        w.open(0x4110);
        w.u16(uint32_t(m.vertex.size()));
        for (uint32_t k : m.vertex) {
            // y and z change places: a vertex at (1, 2, 3) is written as 1, 3, 2.
            w.f32(o.vertices[k].x);
            w.f32(o.vertices[k].z);
            w.f32(o.vertices[k].y);
        }
        w.close();
        if (m.textured) {
            w.open(0x4140);
            // The same number as the vertices above, since mesh_3ds keeps one coordinate per
            // written vertex; entries with -1 are given as 0, 0.
            w.u16(uint32_t(m.uv.size()));
            for (int32_t uv : m.uv) {
                w.f32(uv >= 0 ? o.uv1[uv].u : 0.0);
                w.f32(uv >= 0 ? o.uv1[uv].v : 0.0);
            }
            w.close();
        }
        w.open(0x4120);
        w.u16(faces);
        for (uint32_t k = 0; k < faces; ++k) {
            w.u16(m.corners[3 * k]);
            w.u16(m.corners[3 * k + 1]);
            w.u16(m.corners[3 * k + 2]);
            w.u16(3);
        }
        // The material group belongs inside the face list, where outside readers look for it.
        w.open(0x4130);
        w.name12(i + 1);
        w.u16(faces);
        // Lists the faces 0 to faces - 1, so the object's single material covers its whole mesh.
        for (uint32_t k = 0; k < faces; ++k) w.u16(k);
        w.close();
        w.close();  // 0x4120
        w.close();  // 0x4100
        w.close();  // 0x4000
    }
    w.close();  // 0x3D3D
    w.close();  // 0x4D4D
    // Opened only when the tree is complete, since this empties an older file of that name.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        message_box_ok(path + "该文件不能写.");
        return false;
    }
    ChunkWriter out(file);
    out.bytes(w.bytes().data(), w.bytes().size());
    // finish() has to come before fclose: it hands over the last partial buffer and tells whether
    // an earlier write failed.
    bool ok = out.finish();
    if (std::fclose(file) != 0) ok = false;
    if (!ok) message_box_ok(path + "该文件不能写.");
    return ok;
}
