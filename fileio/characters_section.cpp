#include "fileio/characters_section.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <cstring>
#include <vector>

#include "fileio/body_files.h"
#include "fileio/object_records.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/character.h"
#include "scene/limbs.h"

namespace fs = std::filesystem;

namespace {

const char* const kNoCharacterTable = "角色的指针无效，角色存储失败 !";
const char* const kNoMemoryForLimbs = "没有足够的内存空间来创建新的角色肢体.";
const char* const kTooManyCharacters = "载入的角色数量太多，某些角色不能载入 !";

// Least bytes of a character block: the count header, the flag, the name length, centre, waist.
constexpr size_t kMinCharacterBytes = 7 * 4 + 4 + 4 + 9 * 8;

void read_xyz(Archive& ar, Point5& p) {
    p.x = ar.readDouble();
    p.y = ar.readDouble();
    p.z = ar.readDouble();
}

void write_xyz(Archive& ar, const Point5& p) {
    ar.writeDouble(p.x);
    ar.writeDouble(p.y);
    ar.writeDouble(p.z);
}

template <size_t N>
bool read_field(Archive& ar, char (&field)[N]) {
    const std::string text = ar.readText(N - 1);
    if (!ar.ok()) return false;
    copy_to_field(field, text);
    return true;
}

// Filler that only disguises a count; readers never use it (modular arithmetic, no overflow).
int32_t filler(int64_t n, uint32_t mul, uint32_t add) {
    return static_cast<int32_t>(static_cast<uint32_t>(n) * mul + add);
}

int used_limbs(const Character& c) { return c.limbs ? std::clamp(c.limb_count, 0, kMaxLimbs) : 0; }

void write_triples(Archive& ar, const ObjectFace* faces, int32_t count) {
    for (int32_t j = 0; j < count; ++j) {
        ar.writeInt32(faces[j].c0);
        ar.writeInt32(faces[j].c1);
        ar.writeInt32(faces[j].c2);
    }
}

// The scene record without the frame counts. A layer is present when its texture is loaded and
// it has UV faces; the name of one that is not is emptied first.
void write_limb(SceneObject& o, Archive& ar) {
    const bool layer1 = o.texture1 && o.uv1_faces;
    const bool layer2 = o.texture2 && o.uv2_faces;
    if (!layer1) o.texture1_file[0] = '\0';
    if (!layer2) o.texture2_file[0] = '\0';
    // A count without its array is written as empty, so the file stays in step.
    const int32_t vertices = o.vertices && o.vertex_count > 0 ? o.vertex_count : 0;
    const int32_t faces = o.faces && o.face_count > 0 ? o.face_count : 0;
    const int32_t uv1 = o.uv1 && o.uv1_count > 0 ? o.uv1_count : 0;
    const int32_t uv2 = o.uv2 && o.uv2_count > 0 ? o.uv2_count : 0;

    ar.writeText(o.name);
    ar.writeInt32(filler(vertices, 3, 0x2F1));
    ar.writeInt32(filler(vertices, 7, 0x65));
    ar.writeInt32(filler(vertices, 1, g_object_file_count_offset));
    ar.writeInt32(filler(faces, 5, 0x1B3));
    ar.writeInt32(filler(faces, 1, static_cast<uint32_t>(-g_object_file_count_offset)));
    ar.writeInt32(o.solid);
    ar.writeInt32(o.visible);
    ar.writeInt32(o.back_faces_visible);
    ar.writeDouble(o.frame_interval);
    for (const Point5* c : {&o.ambient, &o.diffuse, &o.specular, &o.emission, &o.transparency}) write_xyz(ar, *c);
    ar.writeDouble(o.shininess);
    ar.writeDouble(o.fuzziness);
    ar.writeDouble(o.material_weight);
    for (int layer = 1; layer <= 2; ++layer) {
        const bool present = layer == 1 ? layer1 : layer2;
        const TextureImage* texture = layer == 1 ? o.texture1 : o.texture2;
        ar.writeText(layer == 1 ? o.texture1_file : o.texture2_file);
        ar.writeInt32(present ? 1 : 0);
        if (present) {
            ar.writeInt32(texture->tilesAcross);
            ar.writeInt32(texture->tilesDown);
        }
    }
    ar.writeInt32(o.parent);
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        ar.writeInt32(o.children[s]);
        write_xyz(ar, o.initial_child_attach[s]);
    }
    write_xyz(ar, o.centre);
    write_xyz(ar, o.initial_centre);
    write_xyz(ar, o.scale);
    ar.writeDouble(o.orientation.w);
    ar.writeDouble(o.orientation.x);
    ar.writeDouble(o.orientation.y);
    ar.writeDouble(o.orientation.z);
    write_xyz(ar, o.position);
    for (const Point5& a : o.axis_points) write_xyz(ar, a);
    for (int32_t i = 0; i < vertices; ++i) {
        write_xyz(ar, o.vertices[i]);
        write_xyz(ar, o.initial_vertices ? o.initial_vertices[i] : o.vertices[i]);
    }
    ar.writeInt32(uv1);
    for (int32_t i = 0; i < uv1; ++i) {
        ar.writeDouble(o.uv1[i].u);
        ar.writeDouble(o.uv1[i].v);
    }
    ar.writeInt32(uv2);
    for (int32_t i = 0; i < uv2; ++i) {
        ar.writeDouble(o.uv2[i].u);
        ar.writeDouble(o.uv2[i].v);
    }
    // Filler from the last initial vertex (the z axis point without vertices).
    Point5 last = o.axis_points[2];
    if (vertices > 0) last = o.initial_vertices ? o.initial_vertices[vertices - 1] : o.vertices[vertices - 1];
    ar.writeDouble(last.x + 0.25);
    ar.writeDouble(last.y - 0.5);
    ar.writeDouble(last.z + 0.75);
    write_triples(ar, o.faces, faces);
    if (layer1) write_triples(ar, o.uv1_faces, faces);
    if (layer2) write_triples(ar, o.uv2_faces, faces);
    // Filler from the face corners (the last face repeated, the index pattern without faces).
    for (int32_t k = 0; k < g_object_file_pad_count; ++k) {
        if (faces > 0) {
            const ObjectFace& f = o.faces[std::min(k, faces - 1)];
            ar.writeInt32(filler(f.c0, 1, 3));
            ar.writeInt32(filler(f.c1, 1, 3));
            ar.writeInt32(filler(f.c2, 1, 3));
        } else {
            ar.writeInt32(3 * k + 11);
            ar.writeInt32(3 * k + 12);
            ar.writeInt32(3 * k + 13);
        }
    }
    if (o.keyframes) {
        ar.writeInt32(1);
        write_object_keyframes(o, ar);
    } else {
        ar.writeInt32(0);
    }
}

bool read_uv_pairs(Archive& ar, UvPair*& uv, int32_t& count) {
    const int32_t n = ar.readCount(INT32_MAX, 2 * 8);
    if (n < 0) return false;
    count = n;
    if (n > 0) uv = new UvPair[static_cast<size_t>(n)]();
    for (int32_t i = 0; i < n; ++i) {
        uv[i].u = ar.readDouble();
        uv[i].v = ar.readDouble();
    }
    return ar.ok();
}

bool read_limb_body(SceneObject& o, Archive& ar) {
    const int32_t version = g_file_version;
    if (!read_field(ar, o.name)) return false;
    ui_services().waitSetText(std::string("载入物体'") + o.name + "'...");
    ar.readInt32();
    ar.readInt32();
    const int64_t vertex_count = static_cast<int64_t>(ar.readInt32()) - g_object_file_count_offset;
    ar.readInt32();
    const int64_t face_count = static_cast<int64_t>(ar.readInt32()) + g_object_file_count_offset;
    if (!ar.ok()) return false;
    if (vertex_count < 0 || face_count < 0 ||
        static_cast<uint64_t>(vertex_count) * (3 * 8) + static_cast<uint64_t>(face_count) * (3 * 4) > ar.remaining())
        return false;
    const int32_t vc = static_cast<int32_t>(vertex_count);
    const int32_t fc = static_cast<int32_t>(face_count);
    const size_t nv = static_cast<size_t>(vc);
    const size_t nf = static_cast<size_t>(fc);
    o.vertex_count = vc;
    o.face_count = fc;
    o.vertex_order = new int32_t[nv]();
    o.face_order = new int32_t[nf]();
    o.initial_vertices = new Point5[nv]();
    o.vertices = new Point5[nv]();
    o.vertex_normals = new Point5[nv]();
    o.vertex_work[0] = new Point5[nv]();
    o.vertex_work[1] = new Point5[nv]();
    o.faces = new ObjectFace[nf]();
    o.texture1 = o.texture2 = o.texture1_frames = nullptr;
    o.uv1 = o.uv2 = nullptr;
    o.uv1_faces = o.uv2_faces = nullptr;
    o.uv1_count = o.uv2_count = 0;
    o.keyframes = nullptr;

    o.visible = 1;
    o.name_visible = 0;
    o.back_faces_visible = 1;
    o.frame_interval = 0.04;
    o.cyclic = 0;
    o.frame_switch_time = 0;
    o.texture_animation_on = 1;
    o.texture1_shown = o.texture2_shown = 1;

    if (version > 20051027) {
        o.solid = ar.readInt32();
        o.visible = ar.readInt32();
    }
    if (version > 20111124) o.back_faces_visible = ar.readInt32();
    if (version > 20100201) o.frame_interval = ar.readDouble();
    for (Point5* c : {&o.ambient, &o.diffuse, &o.specular, &o.emission, &o.transparency}) read_xyz(ar, *c);
    o.shininess = ar.readDouble();
    o.fuzziness = ar.readDouble();
    o.material_weight = ar.readDouble();

    if (version > 20030407) {
        if (!read_field(ar, o.texture1_file)) return false;
        if (ar.readInt32() == 1) {
            const int32_t across = ar.readInt32();
            const int32_t down = ar.readInt32();
            if (!ar.ok()) return false;
            load_limb_texture_layer1(o, across, down, true, true);
        }
    }
    if (version <= 20061109) {
        o.uv1_count = vc;
        o.uv1 = new UvPair[nv]();
    } else {
        if (!read_field(ar, o.texture2_file)) return false;
        if (ar.readInt32() == 1) {
            const int32_t across = ar.readInt32();
            const int32_t down = ar.readInt32();
            if (!ar.ok()) return false;
            load_limb_texture_layer2(o, across, down, true, true);
        }
    }

    o.parent = ar.readInt32();
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        o.children[s] = ar.readInt32();
        if (version > 20041223) read_xyz(ar, o.initial_child_attach[s]);
    }
    read_xyz(ar, o.centre);
    if (version > 20041224) read_xyz(ar, o.initial_centre);
    if (version > 20041223) {
        read_xyz(ar, o.scale);
        o.orientation.w = ar.readDouble();
        o.orientation.x = ar.readDouble();
        o.orientation.y = ar.readDouble();
        o.orientation.z = ar.readDouble();
        read_xyz(ar, o.position);
    }
    if (version >= 20030422) {
        for (Point5& a : o.axis_points) read_xyz(ar, a);
    } else {
        for (Point5& a : o.axis_points) a = o.centre;
        o.axis_points[0].x += 10;
        o.axis_points[1].y += 10;
        o.axis_points[2].z -= 10;
    }
    o.scale.x = o.scale.y = o.scale.z = 1.0;

    const bool vertex_uvs = version > 20030506 && version <= 20061109;
    for (int32_t i = 0; i < vc; ++i) {
        o.vertex_order[i] = i;
        read_xyz(ar, o.vertices[i]);
        if (vertex_uvs) {
            o.uv1[i].u = ar.readDouble();
            o.uv1[i].v = ar.readDouble();
        }
        if (version > 20041221) read_xyz(ar, o.initial_vertices[i]);
    }
    if (!ar.ok()) return false;
    if (version > 20061109) {
        if (!read_uv_pairs(ar, o.uv1, o.uv1_count)) return false;
        if (!read_uv_pairs(ar, o.uv2, o.uv2_count)) return false;
    }
    ar.skip(3 * 8);
    if (!read_index_triples(ar, o.faces, fc, vc)) return false;
    for (int32_t j = 0; j < fc; ++j) o.face_order[j] = j;

    // A layer with a real file name stores UV faces even when its texture is missing.
    const bool named1 = utf8_to_gbk(o.texture1_file).size() > 4;
    const bool named2 = utf8_to_gbk(o.texture2_file).size() > 4;
    if (version <= 20061109) {
        if (vertex_uvs && (o.texture1 || named1)) {
            o.uv1_faces = new ObjectFace[nf]();
            for (int32_t j = 0; j < fc; ++j) {
                o.uv1_faces[j].c0 = o.faces[j].c0;
                o.uv1_faces[j].c1 = o.faces[j].c1;
                o.uv1_faces[j].c2 = o.faces[j].c2;
            }
        }
    } else {
        if (o.texture1 || named1) {
            o.uv1_faces = new ObjectFace[nf]();
            if (!read_index_triples(ar, o.uv1_faces, fc, o.uv1_count)) return false;
        }
        if (o.texture2 || named2) {
            o.uv2_faces = new ObjectFace[nf]();
            if (!read_index_triples(ar, o.uv2_faces, fc, o.uv2_count)) return false;
        }
    }
    ar.skip(static_cast<size_t>(g_object_file_pad_count) * 3 * 4);
    if (version > 20030506) {
        const int32_t flag = ar.readInt32();
        if (!ar.ok()) return false;
        if (flag == 1 && !read_object_keyframes(o, ar)) return false;
    }
    return ar.ok();
}

bool read_limb(SceneObject& o, Archive& ar) {
    if (read_limb_body(o, ar)) return true;
    ar.fail();
    discard_object_record(o);
    return false;
}

enum class BlockResult { Read, Damaged, NoMemory };

// One character block into `c` (its own limb block): the first kMaxLimbs limbs are kept, any
// further ones read and dropped. `keep` false reads the whole block past.
BlockResult read_character_block(Character& c, Archive& ar, bool keep, bool& limbs_dropped) {
    c.limbs = nullptr;
    c.limb_count = 0;
    const int32_t n = read_object_count_header(ar);
    if (n < 0 || static_cast<uint64_t>(n) * kMinLimbRecordBytes > ar.remaining()) {
        ar.fail();
        return BlockResult::Damaged;
    }
    const int32_t kept = keep ? std::min(n, kMaxLimbs) : 0;
    if (kept > 0 && !allocate_limb_block(&c)) return BlockResult::NoMemory;
    c.stored_flag = ar.readInt32() == 1 ? 1 : 0;
    c.visible = 1;
    c.name_visible = 0;
    if (g_file_version > 20030601) c.visible = ar.readInt32() == 1 ? 1 : 0;
    if (!read_field(ar, c.name)) {
        discard_limb_block(c);
        return BlockResult::Damaged;
    }
    read_xyz(ar, c.centre);
    c.waist_axis_z = ar.readDouble();
    c.waist_axis_x = ar.readDouble();
    c.waist_height = ar.readDouble();
    c.waist_angle_x = ar.readDouble();
    c.waist_angle_y = ar.readDouble();
    c.waist_angle_z = ar.readDouble();
    c.limb_count = kept;
    for (int32_t k = 0; k < n && ar.ok(); ++k) {
        SceneObject dropped = blank_object_record(nullptr);
        SceneObject& limb = k < kept ? c.limbs[k] : dropped;
        g_current_object = &limb;
        read_limb(limb, ar);
        if (k >= kept) discard_object_record(dropped);
    }
    g_current_object = nullptr;
    if (!ar.ok()) {
        discard_limb_block(c);
        return BlockResult::Damaged;
    }
    if (keep && n > kMaxLimbs) limbs_dropped = true;
    return BlockResult::Read;
}

bool read_whole_file(const fs::path& path, std::vector<char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void show_copy_failure(const std::string& source, const std::string& target, int layer) {
    message_box_ok(source);
    message_box_ok(target);
    message_box_ok(layer == 1 ? "copy texture file failed !" : "copy texture file failed");
}

// Copies the file a stored path names into `folder` under its file name. A target already
// holding the same bytes counts as copied; one holding others is left and reported.
bool copy_texture_file(const std::string& stored, const std::string& folder, int layer) {
    const std::string name = file_name_of(stored);
    const std::string target = join_path(folder, name);
    const std::optional<std::string> source = find_local_path(stored);
    std::error_code ec;
    // The name comes from a file: it must name a file inside the folder, nothing above it.
    if (name.empty() || name == "." || name == ".." || !source || !fs::is_regular_file(*source, ec)) {
        show_copy_failure(source ? *source : to_local_path(stored), target, layer);
        return false;
    }
    if (fs::exists(target, ec)) {
        if (fs::equivalent(*source, target, ec)) return true;
        std::vector<char> a, b;
        if (read_whole_file(*source, a) && read_whole_file(target, b) && a == b) return true;
        ui_services().infoAddLine("出错: 贴图文件'" + *source + "'与已有的文件'" + target + "'同名，未复制!");
        return false;
    }
    if (!fs::copy_file(*source, target, fs::copy_options::none, ec)) {
        fs::remove(target, ec);
        show_copy_failure(*source, target, layer);
        return false;
    }
    return true;
}

bool copy_limb_textures(const SceneObject& limb, const std::string& folder) {
    bool all = true;
    for (int layer = 1; layer <= 2; ++layer) {
        const std::string file = layer == 1 ? limb.texture1_file : limb.texture2_file;
        const int32_t frames = layer == 1 ? limb.texture1_frame_count : limb.texture2_frame_count;
        if (file.empty()) continue;
        if (file.find("_00") == std::string::npos || frames < 2) {
            all = copy_texture_file(file, folder, layer) && all;
            continue;
        }
        // Each frame from where the limb's name puts it, as the reader fetched it.
        const std::string extension = file.substr(file.size() >= 4 ? file.size() - 4 : 0);
        const std::string base = file.substr(0, file.rfind('_'));
        for (int32_t i = 0; i < frames; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "_%.2d", i);
            all = copy_texture_file(base + number + extension, folder, layer) && all;
        }
    }
    return all;
}

}  // namespace

void write_characters_section(Archive& ar) {
    ar.writeInt32(g_character_count);
    if (!g_characters) {
        if (g_character_count != 0) message_box_ok(kNoCharacterTable);
        return;
    }
    const int32_t count = std::clamp(g_character_count, 0, kMaxCharacters);
    for (int32_t i = 0; i < count; ++i) {
        Character& c = g_characters[i];
        const int32_t n = used_limbs(c);
        write_object_count_header(ar, n);
        ar.writeInt32(c.stored_flag != 0 ? 1 : 0);
        ar.writeInt32(c.visible == 1 ? 1 : 0);
        ar.writeText(c.name);
        write_xyz(ar, c.centre);
        for (double w : {c.waist_axis_z, c.waist_axis_x, c.waist_height, c.waist_angle_x, c.waist_angle_y,
                         c.waist_angle_z})
            ar.writeDouble(w);
        for (int32_t k = 0; k < n; ++k) {
            g_current_object = &c.limbs[k];
            write_limb(*g_current_object, ar);
        }
    }
}

bool read_characters_section(Archive& ar) {
    if (!g_characters && !allocate_character_table()) return false;
    const int32_t first = std::clamp(g_character_count, 0, kMaxCharacters);
    const int32_t n = ar.readCount(INT32_MAX, kMinCharacterBytes);
    if (n < 0) {
        show_damaged_file_message(ar.path());
        return false;
    }
    const int32_t keep = std::min(n, kMaxCharacters - first);
    // Characters are read aside and enter the table only when the whole section has read.
    std::vector<Character> read;
    bool limbs_dropped = false;
    bool out_of_memory = false;
    for (int32_t k = 0; k < n; ++k) {
        ui_services().waitSetProgress(static_cast<int>(static_cast<int64_t>(k) * 100 / n));
        Character c;
        if (k < keep) {
            c = g_characters[first + k];
        } else {
            std::memset(&c, 0, sizeof c);  // read past: it never enters the table
        }
        const BlockResult result = read_character_block(c, ar, k < keep, limbs_dropped);
        if (result == BlockResult::Damaged) {
            for (Character& r : read) discard_limb_block(r);
            show_damaged_file_message(ar.path());
            return false;
        }
        if (result == BlockResult::NoMemory) {
            // The rest of the section is not read; its slots stay empty.
            message_box_ok(kNoMemoryForLimbs);
            out_of_memory = true;
            break;
        }
        if (k < keep) read.push_back(c);
    }

    for (size_t i = 0; i < read.size(); ++i) {
        // Slots past the count hold no limbs; a stale block there is given back, not leaked.
        Character& slot = g_characters[first + static_cast<int32_t>(i)];
        discard_limb_block(slot);
        slot = read[i];
    }
    if (out_of_memory) {
        for (int32_t i = first + static_cast<int32_t>(read.size()); i < first + keep; ++i)
            discard_limb_block(g_characters[i]);
    }
    g_character_count = first + keep;

    for (int32_t i = 0; i < g_character_count; ++i) {
        g_current_character = &g_characters[i];
        relink_limb_parents(g_current_character);
        for (int32_t k = 0; k < used_limbs(*g_current_character); ++k) {
            g_current_object = &g_current_character->limbs[k];
            if (g_file_version < 20041224) store_initial_shape(g_current_object);
            compute_face_normals(g_current_object);
            compute_object_bounds(g_current_object);
        }
    }
    if (n > keep && !out_of_memory) message_box_ok(kTooManyCharacters);
    if (limbs_dropped) {
        char text[96];
        std::snprintf(text, sizeof text, "角色的肢体数量超过%d个，多余的肢体不能载入 !", kMaxLimbs);
        message_box_ok(text);
    }
    return !out_of_memory;
}

bool copy_character_textures(const std::string& folder) {
    if (!g_characters) {
        if (g_character_count == 0) return true;
        message_box_ok(kNoCharacterTable);
        return false;
    }
    bool all = true;
    const int32_t count = std::clamp(g_character_count, 0, kMaxCharacters);
    for (int32_t i = 0; i < count; ++i) {
        const Character& c = g_characters[i];
        for (int32_t k = 0; k < used_limbs(c); ++k) {
            g_current_object = &c.limbs[k];
            all = copy_limb_textures(*g_current_object, folder) && all;
        }
    }
    return all;
}
