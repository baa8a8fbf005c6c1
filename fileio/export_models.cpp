#include "fileio/export_models.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "fileio/export_text.h"
#include "platform/ui_services.h"
#include "scene/character.h"
#include "scene/scene_object.h"

namespace {

std::string_view name_of(const SceneObject& o) { return std::string_view(o.name, strnlen(o.name, kObjectNameSize)); }

// An object that DXF and VRML write: faces, and vertices for them to use.
bool has_mesh(const SceneObject& o) { return o.face_count > 0 && o.vertex_count > 0 && o.faces && o.vertices; }

// DXF colour numbers run from 1 to 255; later layers take the numbers again from 1.
int layer_colour(int number) { return (number - 1) % 255 + 1; }

void write_dxf(ExportText& out, const SceneObject* objects, int count) {
    out.text("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1008\n9\n$UCSORG\n");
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
    std::vector<std::string> names(count);
    for (int i = 0; i < count; ++i) {
        if (!has_mesh(objects[i])) continue;
        // Blanks would end the layer name for readers that take it as a word (ours among them)
        // and are not allowed in R12 layer names.
        names[i] = export_token_name(name_of(objects[i]));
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
        out.text("POLYLINE\n8\n").text(name).ch('\n');
        out.text("66\n1\n70\n64\n71\n").integer(o.vertex_count).text("\n72\n").integer(o.face_count).text("\n0\n");
        for (int32_t v = 0; v < o.vertex_count; ++v) {
            const Point5& p = o.vertices[v];
            out.text("VERTEX\n8\n").text(name).text("\n10\n").fixed(p.x).text("\n20\n").fixed(p.y);
            out.text("\n30\n").fixed(-p.z).text("\n70\n192\n0\n");
        }
        for (int32_t f = 0; f < o.face_count; ++f) {
            const ObjectFace& face = o.faces[f];
            out.text("VERTEX\n8\n").text(name).text("\n10\n0\n20\n0\n30\n0\n70\n128\n71\n").integer(face.c0 + 1);
            out.text("\n72\n").integer(face.c2 + 1).text("\n73\n").integer(face.c1 + 1).text("\n0\n");
        }
        out.text("SEQEND\n8\n").text(name).text("\n0\n");
    }
    out.text("ENDSEC\n0\nEOF\n");
}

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
        out.text("         shininess ").number(o.shininess, 4).ch('\n');
        out.text("         transparency ").number(o.transparency.x, 4).ch('\n');
        out.text("       }\n      }\n       geometry DEF ").text(name).text("-FACES IndexedFaceSet {\n");
        out.text("        ccw FALSE\n       solid TRUE\n       coord DEF ").text(name).text("-COORD Coordinate { point [\n");
        for (int32_t v = 0; v < o.vertex_count; ++v) {
            const Point5& p = o.vertices[v];
            out.text("         ").number(p.x, 4).text(", ").number(p.y, 4).text(", ").number(-p.z, 4);
            out.text(v + 1 < o.vertex_count ? ",\n" : "]\n");
        }
        out.text("\t\t}\n        coordIndex [\n");
        for (int32_t f = 0; f < o.face_count; ++f) {
            const ObjectFace& face = o.faces[f];
            out.text("         ").integer(face.c0).text(", ").integer(face.c2).text(", ").integer(face.c1);
            out.text(f + 1 < o.face_count ? ", -1,\n" : ", -1]\n");
        }
        out.text("        }\n   }\n  ]\n}\n");
    }
}

// The vertex and face counts 3DS stores: faces only with vertices for them.
void counts_3ds(const SceneObject& o, uint32_t& v, uint32_t& f) {
    v = o.vertices ? static_cast<uint32_t>(std::max(o.vertex_count, 0)) : 0;
    f = o.faces && v > 0 ? static_cast<uint32_t>(std::max(o.face_count, 0)) : 0;
}

int32_t table_count() { return g_scene_objects ? std::clamp(g_scene_object_count, 0, kMaxSceneObjects) : 0; }

// The character's limbs, or a message and null.
const SceneObject* body_limbs(const Character* character, int& count) {
    if (!character) {
        message_box_ok("角色的指针无效，角色存储失败 !");
        return nullptr;
    }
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
    explicit ChunkWriter(std::FILE* f) : file_(f) { buffer_.reserve(kSize); }
    void u16(uint32_t v) {
        byte(v & 0xFF);
        byte(v >> 8 & 0xFF);
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(v >> (8 * i) & 0xFF);
    }
    void f32(double v) {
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
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) ok_ = false;
        buffer_.clear();
    }
    std::FILE* file_;
    std::vector<uint8_t> buffer_;
    bool ok_ = true;
};

void write_colour_chunk(ChunkWriter& w, uint32_t id, const Point5& c) {
    w.chunk(id, 24);
    w.chunk(0x0010, 18);
    w.f32(c.x);
    w.f32(c.y);
    w.f32(c.z);
}

void write_percent_chunk(ChunkWriter& w, uint32_t id, double value) {
    w.chunk(id, 16);
    w.chunk(0x0031, 10);
    w.f32(value);
}

}  // namespace

std::string material_name_3ds(int number) {
    char name[32];
    if (number >= 0 && number <= 999) {
        std::snprintf(name, sizeof name, "material%3d", number);
    } else {
        std::snprintf(name, sizeof name, "mat%08d", static_cast<unsigned>(number) % 100000000u);
    }
    name[11] = '\0';
    return name;
}

namespace {

// The material name of object `number` in its fixed 12 bytes, zero-filled.
void write_material_name(ChunkWriter& w, int number) {
    char name12[12] = {};
    const std::string material = material_name_3ds(number);
    std::memcpy(name12, material.data(), std::min<size_t>(material.size(), 11));
    w.bytes(name12, 12);
}

}  // namespace

bool export_dxf_file(std::FILE* file) {
    const int32_t count = table_count();
    if (count == 0) return false;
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
        ExportText out(f);
        write_dxf(out, limbs, count);
        ok = out.flush();
    }
    if (std::fclose(f) != 0) ok = false;
    if (!ok) message_box_ok(path + "该文件不能写.");
    return ok;
}

bool export_3ds_file(const std::string& path) {
    const int32_t n = table_count();
    if (n == 0) return false;
    uint64_t s = 0;
    for (int32_t i = 0; i < n; ++i) {
        const SceneObject& o = g_scene_objects[i];
        uint32_t v, f;
        counts_3ds(o, v, f);
        if (v > 0xFFFF || f > 0xFFFF) {
            message_box_ok("物体'" + std::string(name_of(o)) + "'的顶点或三角片数目超过65535, 不能存为3DS文件.");
            return false;
        }
        s += 49 + export_text_name(name_of(o)).size() + 12 * uint64_t{v} + 10 * uint64_t{f};
    }
    const uint64_t main_length = 42 + 128 * static_cast<uint64_t>(n) + s;
    if (main_length > UINT32_MAX) {
        message_box_ok(path + "该文件不能写.");
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        message_box_ok(path + "该文件不能写.");
        return false;
    }
    ChunkWriter w(file);
    w.chunk(0x4D4D, static_cast<uint32_t>(main_length));
    w.chunk(0x0002, 10);
    w.u32(3);
    w.chunk(0x3D3D, static_cast<uint32_t>(main_length - 16));
    w.chunk(0x3D3E, 10);
    w.u32(3);
    for (int32_t i = 0; i < n; ++i) {
        const SceneObject& o = g_scene_objects[i];
        w.chunk(0xAFFF, 128);
        w.chunk(0xA000, 18);
        write_material_name(w, i + 1);
        write_colour_chunk(w, 0xA010, o.ambient);
        write_colour_chunk(w, 0xA020, o.diffuse);
        write_colour_chunk(w, 0xA030, o.specular);
        write_percent_chunk(w, 0xA040, o.shininess);
        write_percent_chunk(w, 0xA050, o.transparency.x);
    }
    w.chunk(0x0100, 10);
    w.f32(1.0);
    for (int32_t i = 0; i < n; ++i) {
        const SceneObject& o = g_scene_objects[i];
        const std::string name = export_text_name(name_of(o));
        uint32_t v, f;
        counts_3ds(o, v, f);
        const uint32_t length = 49 + static_cast<uint32_t>(name.size()) + 12 * v + 10 * f;
        w.chunk(0x4000, length);
        w.bytes(name.c_str(), name.size() + 1);
        w.chunk(0x4100, 42 + 12 * v + 10 * f);
        w.chunk(0x4110, 8 + 12 * v);
        w.u16(v);
        for (uint32_t k = 0; k < v; ++k) {
            w.f32(o.vertices[k].x);
            w.f32(o.vertices[k].z);
            w.f32(o.vertices[k].y);
        }
        w.chunk(0x4120, 8 + 8 * f);
        w.u16(f);
        for (uint32_t k = 0; k < f; ++k) {
            w.u16(static_cast<uint32_t>(o.faces[k].c0));
            w.u16(static_cast<uint32_t>(o.faces[k].c1));
            w.u16(static_cast<uint32_t>(o.faces[k].c2));
            w.u16(3);
        }
        w.chunk(0x4130, 20 + 2 * f);
        write_material_name(w, i + 1);
        w.u16(f);
        // Face numbers count from 0, as 3DS readers index the face list.
        for (uint32_t k = 0; k < f; ++k) w.u16(k);
    }
    bool ok = w.finish();
    if (std::fclose(file) != 0) ok = false;
    if (!ok) message_box_ok(path + "该文件不能写.");
    return ok;
}
