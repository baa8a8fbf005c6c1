/*
 * Saves the character table into the scene archive, loads a stored section back behind the
 * characters already there, and copies the limbs' texture files to a folder. Reading runs on three
 * levels: the section loop, one character block, one limb record. Characters stay in local copies
 * until that loop ends, and only then are the table's slots filled in one pass; links, normals and
 * bounds follow once the limbs sit in their final slots. g_file_version must hold the scene's
 * version beforehand, because the limb reader picks its fields by it. The cursors g_current_object
 * and g_current_character move along as a side effect.
 */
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
#include "platform/regular_file.h"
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

// A character without a limb block counts as having no limbs, whatever limb_count says, and the
// clamp keeps loops over limbs[k] inside the block.
int used_limbs(const Character& c) { return c.limbs ? std::clamp(c.limb_count, 0, kMaxLimbs) : 0; }

bool read_limb_body(SceneObject& o, Archive& ar) {
    const int32_t version = g_file_version;
    if (!read_field(ar, o.name)) return false;
    ui_services().waitSetText(std::string("载入物体'") + o.name + "'...");
    if (!read_record_arrays(o, ar)) return false;
    const int32_t vc = o.vertex_count;
    const size_t nv = static_cast<size_t>(vc);

    o.visible = 1;
    o.name_visible = 0;
    o.back_faces_visible = 1;
    o.frame_interval = 0.04;
    o.cyclic = 0;
    o.frame_switch_time = 0;
    o.texture_animation_on = 1;
    o.texture1_shown = o.texture2_shown = 1;

    read_record_appearance(o, ar, 20051027);

    // Files up to version 20030407 hold no first layer here. Reading it for them would consume
    // bytes of the next field and shift the rest of the record.
    if (version > 20030407) {
        if (!read_field(ar, o.texture1_file)) return false;
        if (ar.readInt32() == 1) {
            const int32_t across = ar.readInt32();
            const int32_t down = ar.readInt32();
            // Tested before the load, so that no texture is fetched with tiling numbers from a
            // failed read.
            if (!ar.ok()) return false;
            load_limb_texture_layer1(o, across, down, true, true);
        }
    }
    // These versions store no second layer, so uv1 is made here with one zeroed pair per vertex.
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

    read_record_placement(o, ar, 20041223);
    o.scale.x = o.scale.y = o.scale.z = 1.0;

    if (!read_scene_record_geometry(o, ar)) return false;
    if (version > 20030506) {
        const int32_t flag = ar.readInt32();
        if (!ar.ok()) return false;
        if (flag == 1 && !read_object_keyframes(o, ar)) return false;
    }
    return ar.ok();
}

// Fails the archive even when the body was rejected by a check and not by a short read: the loop
// in read_character_block looks at ar.ok(), not at this result.
bool read_limb(SceneObject& o, Archive& ar) {
    if (read_limb_body(o, ar)) return true;
    ar.fail();
    discard_object_record(o);
    return false;
}

// Damaged means the archive has failed and the block's limbs are freed. NoMemory leaves the
// archive good but standing in the middle of a block, so no further character can be read from it.
enum class BlockResult { Read, Damaged, NoMemory };

// One character block into `c` (its own limb block): the first kMaxLimbs limbs are kept, any
// further ones read and dropped. `keep` false reads the whole block past.
BlockResult read_character_block(Character& c, Archive& ar, bool keep, bool& limbs_dropped) {
    c.limbs = nullptr;
    c.limb_count = 0;
    const int32_t n = read_object_count_header(ar);
    // A limb record takes at least 4 + 20 + 144 = 168 bytes, so a count of 10 needs 1680 bytes
    // still unread. The 64-bit product cannot overflow for any int32 count.
    if (n < 0 || static_cast<uint64_t>(n) * kMinLimbRecordBytes > ar.remaining()) {
        ar.fail();
        return BlockResult::Damaged;
    }
    const int32_t kept = keep ? std::min(n, kMaxLimbs) : 0;
    if (kept > 0 && !allocate_limb_block(&c)) return BlockResult::NoMemory;
    c.name_visible = 0;
    if (!read_body_fields(c, ar)) {
        discard_limb_block(c);
        return BlockResult::Damaged;
    }
    c.limb_count = kept;
    for (int32_t k = 0; k < n && ar.ok(); ++k) {
        SceneObject dropped = blank_object_record(nullptr);
        // Limbs past the kept ones go through the same reader into a local record, because their
        // length is known only by reading them.
        SceneObject& limb = k < kept ? c.limbs[k] : dropped;
        g_current_object = &limb;
        read_limb(limb, ar);
        if (k >= kept) discard_object_record(dropped);
    }
    // The cursor may still point at the local `dropped` of the last round, which no longer exists.
    g_current_object = nullptr;
    if (!ar.ok()) {
        discard_limb_block(c);
        return BlockResult::Damaged;
    }
    // Only ever set, never cleared, so one flag gathers the news from all characters. Blocks that
    // are read past do not report their limbs.
    if (keep && n > kMaxLimbs) limbs_dropped = true;
    return BlockResult::Read;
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
        // Source and target can be the very same file when the texture already lies in the folder;
        // that counts as copied.
        if (fs::equivalent(*source, target, ec)) return true;
        if (same_file_bytes(*source, target)) return true;
        ui_services().infoAddLine("出错: 贴图文件'" + *source + "'与已有的文件'" + target + "'同名，未复制!");
        return false;
    }
    if (!fs::copy_file(*source, target, fs::copy_options::none, ec)) {
        // The target did not exist when tested above, so this clears away what a broken copy left
        // behind.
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
            // The copy stands left of && so that it still runs after an earlier failure; the other
            // way round the first failure would skip the remaining files.
            all = copy_texture_file(file, folder, layer) && all;
            continue;
        }
        // Each frame from where the limb's name puts it, as the reader fetched it.
        const std::string extension = file.substr(file.size() >= 4 ? file.size() - 4 : 0);
        // For "skirt_00.bmp" the extension is ".bmp" and the base "skirt", so frame 1 gives
        // "skirt_01.bmp" and frame 12 "skirt_12.bmp".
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
        // The order of these six values is the file's order, and differs from x, y, z: the z axis
        // comes first.
        const double waist[6] = {c.waist_axis_z,  c.waist_axis_x,  c.waist_height,
                                 c.waist_angle_x, c.waist_angle_y, c.waist_angle_z};
        write_body_fields(ar, c.stored_flag, c.visible, c.name, c.centre, waist);
        for (int32_t k = 0; k < n; ++k) {
            g_current_object = &c.limbs[k];
            write_limb_record(*g_current_object, ar);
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
        // Multiplied in 64 bits: from k = 21474837 on, k * 100 no longer fits an int32.
        ui_services().waitSetProgress(static_cast<int>(static_cast<int64_t>(k) * 100 / n));
        Character c;
        if (k < keep) {
            // Starts from the slot's present values, so fields the block does not set keep them.
            // read_character_block clears the limbs pointer first, so the slot's own block is not
            // shared.
            c = g_characters[first + k];
        } else {
            std::memset(&c, 0, sizeof c);  // read past: it never enters the table
        }
        const BlockResult result = read_character_block(c, ar, k < keep, limbs_dropped);
        if (result == BlockResult::Damaged) {
            // The character being read has already freed its own limbs; only those gathered
            // earlier are left to free.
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
        // The copy carries the limbs pointer, so the vector's element now answers for the block
        // until it enters the table or is discarded.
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
    // Counts every slot meant to be filled, also after running out of memory: with 5 characters
    // wanted and 2 read, the last 3 are counted as empty characters.
    g_character_count = first + keep;

    // Goes over the whole table, the earlier characters included. Parents are relinked only now,
    // because the limbs had to reach their final places first.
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
    // Unlike damage, running out of memory returns false with the table changed: the characters
    // read before it stay.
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
