/*
 * Loads a character with its limbs from a body file and stores one again, or stores its limbs as a
 * plain object file. open_body_file chooses between two limb layouts by the header's version, and
 * read_body gives both the same frame, taking the limb reader as a parameter. The readers depend
 * on g_file_version, which the header must set before any field is read. Loading fills a copy of a
 * character and hands it over after the last check, so a damaged file leaves the table's entry as
 * it was. Storing builds the file through an Archive, whose close() decides whether it succeeded.
 */
#include "fileio/body_files.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fileio/object_records.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/drawing_switch.h"
#include "imaging/texture_store.h"
#include "scene/limbs.h"
#include "scene/selection.h"
#include "scene/texture_apply.h"

namespace {

const char* const kNoMemoryForCharacter = "没有足够的内存空间来创建新的角色.";
const char* const kNoCharacter = "角色的指针无效，角色存储失败 !";

// The second character of a name is 'a' or 'A' (a multibyte first character counts as one).
bool second_character_is_a(const char* name) {
    const auto* p = reinterpret_cast<const unsigned char*>(name);
    // An empty name must return here, or the step below would pass its terminator. After that
    // step, UTF-8 continuation bytes (10xxxxxx) are skipped: in "头A" two of them follow the lead
    // byte, and then 'A' matches. The terminator is no continuation byte, so the loop ends there
    // at the latest.
    if (!*p) return false;
    ++p;
    while ((*p & 0xC0) == 0x80) ++p;
    return *p == 'a' || *p == 'A';
}

TextureImage* fetch_texture(const std::string& file) {
    return g_texture_manager ? g_texture_manager->getTexture(file) : nullptr;
}

// Gives a limb count that is fit for indexing: 0 when there is no block, whatever limb_count says,
// and never more than kMaxLimbs.
int used_limbs(const Character& c) { return c.limbs ? std::clamp(c.limb_count, 0, kMaxLimbs) : 0; }

// One limb in the older layout; on damage the limb's arrays are freed and false returned.
bool read_old_limb_body(SceneObject& o, Archive& ar) {
    const int32_t version = g_file_version;
    o.solid = ar.readInt32() == 1 ? 1 : 0;
    // The field exists from versions after 20030601. For an older file nothing may be read here,
    // or every later value would shift by four bytes; the limb then counts as visible.
    o.visible = version > 20030601 ? (ar.readInt32() == 1 ? 1 : 0) : 1;
    o.texture1_shown = o.texture2_shown = 1;
    o.name_visible = 0;
    if (!read_field(ar, o.name)) return false;
    // This has to precede the per-vertex and per-face data: the counts taken next and the arrays
    // filled further down are in place after it.
    if (!read_record_arrays(o, ar)) return false;
    const int32_t vc = o.vertex_count;
    const int32_t fc = o.face_count;

    for (Point5* c : {&o.ambient, &o.diffuse, &o.specular, &o.emission, &o.transparency}) read_xyz(ar, *c);
    o.shininess = ar.readDouble();
    o.fuzziness = ar.readDouble();
    o.material_weight = ar.readDouble();

    // Names are resolved as they are read; loading uses the resolved name as it stands.
    int32_t flag1 = 0;
    // A version between the two texture limits, such as 20050101, stores a name and flag for the
    // first layer but nothing for the second, so flag2 stays 0.
    if (version > 20030407) {
        if (!read_field(ar, o.texture1_file)) return false;
        copy_to_field(o.texture1_file, resolve_texture_path(o.texture1_file));
        flag1 = ar.readInt32();
        if (flag1 == 1) {
            const int32_t across = ar.readInt32();
            const int32_t down = ar.readInt32();
            // A short read yields zeros, so the tiling numbers are checked before a texture is
            // built from them.
            if (!ar.ok()) return false;
            load_limb_texture_layer1(o, across, down, false, false);
        }
    }
    int32_t flag2 = 0;
    if (version > 20061109) {
        if (!read_field(ar, o.texture2_file)) return false;
        copy_to_field(o.texture2_file, resolve_texture_path(o.texture2_file));
        flag2 = ar.readInt32();
        if (flag2 == 1) {
            const int32_t across = ar.readInt32();
            const int32_t down = ar.readInt32();
            if (!ar.ok()) return false;
            load_limb_texture_layer2(o, across, down, false, false);
        }
    }

    read_record_placement(o, ar, 20041223);
    o.scale.x = o.scale.y = o.scale.z = 1.0;

    // Per-vertex u and v live in the vertices themselves; uv1 holds a copy, so that the UV faces
    // made from the faces below index coordinates that exist.
    const bool vertex_uvs = version > 20030506 && version <= 20061109;
    if (vertex_uvs) {
        o.uv1_count = vc;
        o.uv1 = new UvPair[static_cast<size_t>(vc)]();
    }
    for (int32_t i = 0; i < vc; ++i) {
        o.vertex_order[i] = i;
        read_xyz(ar, o.vertices[i]);
        if (version > 20041221) read_xyz(ar, o.initial_vertices[i]);
        if (vertex_uvs) {
            o.vertices[i].u = o.uv1[i].u = ar.readDouble();
            o.vertices[i].v = o.uv1[i].v = ar.readDouble();
        }
    }
    // The loop runs on with zeros after a short read, so one check behind it covers all the
    // vertices.
    if (!ar.ok()) return false;
    if (version > 20061109) {
        if (!read_uv_pairs(ar, o.uv1, o.uv1_count)) return false;
        if (!read_uv_pairs(ar, o.uv2, o.uv2_count)) return false;
    }
    ar.skip(3 * 8);
    // vc is passed as the bound for the indices, as the UV counts are for the UV faces below.
    if (!read_index_triples(ar, o.faces, fc, vc)) return false;
    for (int32_t j = 0; j < fc; ++j) o.face_order[j] = j;

    const size_t nf = static_cast<size_t>(fc);
    if (vertex_uvs) {
        // uv1[i] mirrors vertex i here, so the corner indices of the faces serve unchanged as UV
        // indices. Without a loaded first texture no UV faces are made.
        if (o.texture1) {
            o.uv1_faces = new ObjectFace[nf]();
            for (int32_t j = 0; j < fc; ++j) {
                o.uv1_faces[j].c0 = o.faces[j].c0;
                o.uv1_faces[j].c1 = o.faces[j].c1;
                o.uv1_faces[j].c2 = o.faces[j].c2;
            }
        }
    } else if (version > 20061109) {
        // The stored flag decides, not whether the texture was found: the triples are in the file
        // either way and must be read to keep the position right.
        if (flag1 == 1) {
            o.uv1_faces = new ObjectFace[nf]();
            if (!read_index_triples(ar, o.uv1_faces, fc, o.uv1_count)) return false;
        }
        if (flag2 == 1) {
            o.uv2_faces = new ObjectFace[nf]();
            if (!read_index_triples(ar, o.uv2_faces, fc, o.uv2_count)) return false;
        }
    }
    // The limb ends with g_object_file_pad_count groups of three 4-byte values. A count of 2 skips
    // 24 bytes; were they left unread, the next limb would start too early.
    ar.skip(static_cast<size_t>(g_object_file_pad_count) * 3 * 4);
    return ar.ok();
}

bool read_old_limb(SceneObject& o, Archive& ar) {
    // The early returns of read_old_limb_body leave their arrays in the record; they are released
    // here, in one place, and the archive is marked failed for the caller's message.
    if (read_old_limb_body(o, ar)) return true;
    ar.fail();
    discard_object_record(o);
    return false;
}

// The common frame of both layouts: header, body fields, then n limbs through `read_limb`, the
// first kMaxLimbs into the block and any further ones read and dropped.
template <typename ReadLimb>
bool read_body(Character& character, Archive& ar, ReadLimb read_limb) {
    // Drawing stays off when this returns false, and also when it returns true; the calling
    // functions switch it on again.
    g_drawing_enabled = false;
    // The header is taken as it stands: a file read as version 0 carries on after it.
    ar.readHeader(false);
    const int32_t n = read_object_count_header(ar);
    // The product is taken in 64 bits so that a large count cannot wrap round and pass. The test
    // comes before the limb block is allocated.
    if (n < 0 || static_cast<uint64_t>(n) * kMinLimbRecordBytes > ar.remaining()) {
        ar.fail();
        return false;
    }
    // The copy starts without a block, so discard_limb_block(c) on a failure frees what was read
    // here and not the limbs the caller's character still holds.
    Character c = character;
    c.limbs = nullptr;
    c.limb_count = 0;
    if (!read_body_fields(c, ar)) return false;
    const int32_t kept = std::min(n, kMaxLimbs);
    if (kept > 0 && !allocate_limb_block(&c)) {
        message_box_ok(kNoMemoryForCharacter);
        return false;
    }
    c.limb_count = kept;
    for (int32_t k = 0; k < n; ++k) {
        // A limb beyond kMaxLimbs is read into this temporary record, because the records have no
        // markers to skip by and the check for leftover bytes needs the position at the end of the
        // file. With kMaxLimbs + 2 limbs, the last two are dropped.
        SceneObject dropped = blank_object_record(nullptr);
        SceneObject& limb = k < kept ? c.limbs[k] : dropped;
        g_current_object = &limb;
        const bool read = read_limb(limb, ar);
        if (k >= kept) discard_object_record(dropped);
        if (!read) {
            // Cleared before the block is freed, so that g_current_object does not point into
            // freed memory.
            g_current_object = nullptr;
            discard_limb_block(c);
            return false;
        }
    }
    g_current_object = nullptr;
    // The body is the whole file: bytes after its last limb mean the file is damaged.
    if (ar.remaining() != 0) {
        ar.fail();
        discard_limb_block(c);
        return false;
    }
    relink_limb_parents(&c);
    for (int32_t k = 0; k < kept; ++k) {
        g_current_object = &c.limbs[k];
        store_initial_shape(g_current_object);
        compute_face_normals(g_current_object);
        compute_object_bounds(g_current_object);
    }
    // Too many limbs are not a failure: the user is told, and the body loads with the first
    // kMaxLimbs.
    if (n > kMaxLimbs) {
        char text[kCharacterNameSize + 96];
        std::snprintf(text, sizeof text, "角色'%s'的肢体数量超过%d个，多余的肢体不能载入 !", c.name, kMaxLimbs);
        message_box_ok(text);
    }
    // Ownership of the new block passes to the caller here. A block the character held before is
    // not freed by this assignment; open_body_file does that for its slot.
    character = c;
    return true;
}

// A storing archive with the body header and fields.
Archive start_body_file(const std::string& path, int32_t n, int32_t stored_flag, int32_t visible, const char* name,
                        const Point5& centre, const double (&waist)[6]) {
    // A failed open is not tested here. The writes go ahead, and finish_file reports the failure
    // when close() returns false.
    Archive ar = Archive::openWrite(path);
    ar.writeHeader(kBodyFileVersion);
    write_object_count_header(ar, n);
    write_body_fields(ar, stored_flag, visible, name, centre, waist);
    return ar;
}

bool finish_file(Archive& ar, const std::string& path) {
    if (ar.close()) return true;
    message_box_ok(path + "该文件不能写." + ar.failureReason());
    return false;
}

}  // namespace

void load_limb_texture_layer1(SceneObject& o, int32_t across, int32_t down, bool resolve, bool show_progress) {
    // The name is copied first because resolving overwrites o.texture1_file.
    const std::string file = o.texture1_file;
    o.texture1 = o.texture1_frames = nullptr;
    // Both conditions are needed: a limb named "1a" with file "coat_00.bmp" loads as a frame
    // sequence, while "1b" with the same file gets a single texture.
    const bool animated = second_character_is_a(o.name) && file.find("_00") != std::string::npos;
    if (!animated) {
        if (show_progress) show_loading_texture(file);
        if (resolve) copy_to_field(o.texture1_file, resolve_texture_path(file));
        o.texture1 = o.texture1_frames = single_texture(fetch_texture(o.texture1_file), across, down);
        if (o.texture1) o.texture1_frame_count = 1;
        return;
    }
    // Frames are fetched as named and tiled once.
    const auto fetch = [&](const std::string& frame) {
        if (show_progress) show_loading_texture(frame);
        return fetch_texture(frame);
    };
    // For a frame sequence, across, down and resolve have no effect: tiling is 1 by 1 and the
    // stored file name is left alone.
    o.texture1 = o.texture1_frames = load_texture_frames(file, fetch, 1, 1, o.texture1_frame_count);
}

void load_limb_texture_layer2(SceneObject& o, int32_t across, int32_t down, bool resolve, bool show_progress) {
    if (show_progress) show_loading_texture(o.texture2_file);
    if (resolve) copy_to_field(o.texture2_file, resolve_texture_path(o.texture2_file));
    o.texture2 = single_texture(fetch_texture(o.texture2_file), across, down);
    // The frame count is changed when a texture was obtained and otherwise keeps its earlier
    // value.
    if (o.texture2) o.texture2_frame_count = 1;
}

bool read_body_fields(Character& c, Archive& ar) {
    c.stored_flag = ar.readInt32() == 1 ? 1 : 0;
    c.visible = g_file_version > 20030601 ? (ar.readInt32() == 1 ? 1 : 0) : 1;
    if (!read_field(ar, c.name)) return false;
    read_xyz(ar, c.centre);
    // The z axis comes before the x axis in the file. The order here must match the waist arrays
    // that the save functions fill, as write_body_fields stores those by position.
    c.waist_axis_z = ar.readDouble();
    c.waist_axis_x = ar.readDouble();
    c.waist_height = ar.readDouble();
    c.waist_angle_x = ar.readDouble();
    c.waist_angle_y = ar.readDouble();
    c.waist_angle_z = ar.readDouble();
    return ar.ok();
}

void write_body_fields(Archive& ar, int32_t stored_flag, int32_t visible, const char* name, const Point5& centre,
                       const double (&waist)[6]) {
    // The two flags are normalised differently: any nonzero stored_flag becomes 1, but visible
    // must equal 1, so a value of 2 is stored as 0.
    ar.writeInt32(stored_flag != 0 ? 1 : 0);
    ar.writeInt32(visible == 1 ? 1 : 0);
    ar.writeText(name);
    write_xyz(ar, centre);
    for (double w : waist) ar.writeDouble(w);
}

void discard_limb_block(Character& character) {
    if (character.limbs) {
        // All kMaxLimbs records are visited, not limb_count of them, so every record in the block
        // must be initialised, used or not. Their arrays go first, since std::free releases just
        // the block itself.
        for (int k = 0; k < kMaxLimbs; ++k) discard_object_record(character.limbs[k]);
        std::free(character.limbs);
    }
    character.limbs = nullptr;
    character.limb_count = 0;
}

bool read_character(Character& character, Archive& ar) {
    if (!read_body(character, ar, [](SceneObject& limb, Archive& a) { return read_object_record(limb, a); }))
        return false;
    // This pass covers the characters already in the table. A body read into a copy outside it, as
    // open_body_file does, is not among them, so that function repeats the pass after storing it.
    if (g_characters)
        for (int number = 2; number <= g_character_count; ++number) make_character_names_unique(number);
    g_drawing_enabled = true;
    return true;
}

bool read_character_old(Character& character, Archive& ar) {
    if (!read_body(character, ar, read_old_limb)) return false;
    g_drawing_enabled = true;
    return true;
}

bool open_body_file(const std::string& path) {
    g_file_version = 0;
    Archive ar = Archive::openRead(path);
    if (!ar.ok()) {
        message_refused_file(path, ar.refusal(), path + ".该文件不存在");
        return false;
    }
    if (!g_characters && !allocate_character_table()) return false;
    // Switched off after the checks that return early, so those need not restore it; each later
    // exit does.
    g_drawing_enabled = false;

    // The first character without limbs is reused, otherwise the body goes behind the last. Limb
    // counts 15, 0, 12 give slot 1 and the table stays at three; 15, 9, 12 give slot 3 and it
    // grows to four.
    int32_t slot = g_character_count;  // 0-based
    for (int32_t i = 0; i < g_character_count; ++i) {
        if (g_characters[i].limb_count == 0) {
            slot = i;
            break;
        }
    }
    if (slot >= kMaxCharacters) {
        char text[96];
        std::snprintf(text, sizeof text, "角色数量已达%d个，不能再载入新的角色 !", kMaxCharacters);
        message_box_ok(text);
        g_drawing_enabled = true;
        return false;
    }

    // The layout follows the header as found; the reader takes the header again from byte 0.
    uint8_t head[7];
    int32_t version = 0;
    // peek leaves the read position alone, so readHeader still finds "ver" at byte 0. The date is
    // little-endian: bytes 11 1C 32 01 (hex) make 0x01321C11, which is 20061201. A file without
    // the header keeps version 0 and goes to the older layout.
    if (ar.peek(head, 7) == 7 && std::memcmp(head, "ver", 3) == 0)
        version = static_cast<int32_t>(uint32_t(head[3]) | uint32_t(head[4]) << 8 | uint32_t(head[5]) << 16 |
                                       uint32_t(head[6]) << 24);
    g_file_version = version;

    Character body = g_characters[slot];
    const bool read = version >= kBodyFileVersion ? read_character(body, ar) : read_character_old(body, ar);
    if (!read) {
        // A sound archive means the read stopped for another reason, such as lack of memory, which
        // read_body has already reported.
        if (!ar.ok()) show_damaged_file_message(path);
        g_drawing_enabled = true;
        return false;
    }
    Character& target = g_characters[slot];
    // An empty slot may still hold a block (a character of no limbs read from a scene).
    if (target.limbs && target.limbs != body.limbs) discard_limb_block(target);
    target = body;
    // A reused slot already lies within the count, so only an appended body raises it.
    if (slot == g_character_count) ++g_character_count;

    for (int number = 2; number <= g_character_count; ++number) make_character_names_unique(number);
    // With no character to work on, the body becomes it: the waist window and a garment's
    // attachment work on the current character, and nothing else would name the first one.
    if (!g_current_character || g_current_character->limb_count == 0) g_current_character = &target;
    clear_character_selection();
    Character& last = g_characters[g_character_count - 1];
    compute_character_bounds(&last);
    set_character_selection(g_character_count, 0, last.centre);
    g_drawing_enabled = true;
    return true;
}

bool save_body_file(const Character* character, const std::string& path) {
    if (!character) {
        message_box_ok(kNoCharacter);
        return false;
    }
    const int32_t n = used_limbs(*character);
    // The order is the one read_body_fields expects: axis z, axis x, height, then the angles x, y
    // and z.
    const double waist[6] = {character->waist_axis_z,  character->waist_axis_x,  character->waist_height,
                             character->waist_angle_x, character->waist_angle_y, character->waist_angle_z};
    Archive ar = start_body_file(path, n, character->stored_flag, character->visible, character->name,
                                 character->centre, waist);
    for (int32_t k = 0; k < n; ++k) {
        g_current_object = &character->limbs[k];
        write_object_record(*g_current_object, ar);
    }
    return finish_file(ar, path);
}

bool save_objects_as_body(const std::string& path) {
    // Without a scene the count is 0, and a body with no limbs is still written.
    const int32_t n = g_scene_objects ? g_scene_object_count : 0;
    const double waist[6] = {0, 0, 0, 0, 0, 0};
    Archive ar = start_body_file(path, n, 1, 1, "新角色", Point5{0, 0, 0, 0, 0}, waist);
    for (int32_t k = 0; k < n; ++k) {
        g_current_object = &g_scene_objects[k];
        write_object_record(*g_current_object, ar);
    }
    return finish_file(ar, path);
}

bool save_body_as_object_file(const Character* character, const std::string& path) {
    if (!character) {
        message_box_ok(kNoCharacter);
        return false;
    }
    // An object file takes the same limb records but has no body fields, so name, flags, centre
    // and waist are not stored.
    const int32_t n = used_limbs(*character);
    Archive ar = Archive::openWrite(path);
    ar.writeHeader(kObjectFileVersion);
    write_object_count_header(ar, n);
    for (int32_t k = 0; k < n; ++k) {
        g_current_object = &character->limbs[k];
        write_object_record(*g_current_object, ar);
    }
    return finish_file(ar, path);
}
