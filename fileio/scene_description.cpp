/*
 * Saves a scene with the files it depends on into one folder, and reads a scene description back.
 * The description's sections are written in the fixed order that read_scene_once expects, with a
 * short entry for an object and its mesh in a separate object file. Writer and reader agree on the
 * object file names because both run a fresh DescriptionFileNames over the same names in the same
 * order. Loading object files changes g_file_version, so entries are gated by
 * g_description_version. Texture copies go through copy_texture_file, which settles name clashes
 * in one place.
 */
#include "fileio/scene_description.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "animation/sound_keyframes.h"
#include "fileio/characters_section.h"
#include "fileio/object_files.h"
#include "fileio/object_records.h"
#include "fileio/scene_files.h"
#include "fileio/view_state.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "platform/regular_file.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/drawing_switch.h"
#include "imaging/texture_store.h"
#include "scene/areas.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/wall.h"

// Set by open_scene_description straight after the header is read; read_description_objects takes
// its own copy before the first object file is loaded.
int32_t g_description_version = 0;

namespace fs = std::filesystem;

namespace {

// Least bytes of one entry: name length, counts and flags, centre.
constexpr size_t kMinEntryBytes = 4 + 4 * 4 + 3 * 8;
// Room for ".ojt" and a "_n" suffix within the 255 bytes a file name may take.
constexpr size_t kMaxFileStemBytes = 240;

// With the error_code overload a failing current_path does not throw but yields an empty path, so
// the result can still be empty.
std::string folder_or_current(const std::string& folder) {
    if (!folder.empty()) return folder;
    std::error_code ec;
    return fs::current_path(ec).string();
}

// A folder path without trailing separators, so that its last component is its name.
std::string trimmed_folder(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    // "out/show//" has become "out/show" here, whose last component is "show". A lone "/"
    // survives, because the loop stops at one character.
    return folder;
}

// Three boxes in a row: source, target, then the message, whose wording differs slightly between
// layer 1 and layer 2.
void show_copy_failure(const std::string& source, const std::string& target, int layer) {
    message_box_ok(source);
    message_box_ok(target);
    message_box_ok(layer == 1 ? "copy texture file failed !" : "copy texture file failed");
}

// Copies the file a stored path names into `folder` under its file name. A target holding the
// same bytes counts as copied; one holding other bytes (another texture of the same name) is
// left as it is and reported.
bool copy_texture_file(const std::string& stored, const std::string& folder, int layer, bool report) {
    const std::string name = file_name_of(stored);
    const std::string target = join_path(folder, name);
    const std::optional<std::string> source = find_local_path(stored);
    std::error_code ec;
    // The name comes from a file: it must name a file inside the folder, nothing above it.
    if (name.empty() || name == "." || name == ".." || !source || !fs::is_regular_file(*source, ec)) {
        // With no local file found, the box shows the local form of the stored path instead, so
        // the user still sees which texture was meant.
        if (report) show_copy_failure(source.value_or(to_local_path(stored)), target, layer);
        return false;
    }
    if (fs::exists(target, ec)) {
        // equivalent() catches a source that already lies in the target folder without reading it;
        // otherwise the contents are compared. This is what makes saving twice into one folder
        // succeed.
        if (fs::equivalent(*source, target, ec) || same_file_bytes(*source, target)) return true;
        ui_services().infoAddLine("出错: 贴图文件'" + *source + "'与已有的文件'" + target + "'同名，未复制!");
        return false;
    }
    // The option none makes an existing target an error, so even a file that appeared since the
    // test above is not overwritten.
    if (!fs::copy_file(*source, target, fs::copy_options::none, ec)) {
        // A copy that breaks off can leave a partial target. Left there, the next save would meet
        // it as a different file of the same name and refuse to copy.
        fs::remove(target, ec);
        if (report) show_copy_failure(*source, target, layer);
        return false;
    }
    return true;
}

// The panel textures of the garments, copied as every other texture is: the cloth code's own
// copy overwrites a file of the same name, which would replace a texture already copied here.
void copy_garment_textures_into(const std::string& folder) {
    // Only the garments of the first cloth set are visited.
    if (!g_cloth_sets || g_cloth_set_count < 1 || !g_cloth_sets[0].garments) return;
    const ClothSet& set = g_cloth_sets[0];
    for (int n = 0; n < std::clamp(set.garment_count, 0, kMaxGarments); ++n) {
        const Garment& garment = set.garments[n];
        for (int k = 0; garment.panels && k < std::clamp(garment.panel_count, 0, kMaxPanels); ++k) {
            const ClothPanel& panel = garment.panels[k];
            // A panel needs both a loaded texture and a stored path to have something to copy.
            if (!panel.texture || panel.texture_path[0] == '\0') continue;
            // The length is bounded because the path field may be filled to its end without a
            // terminator. The last argument suppresses the failure boxes, but a name clash still
            // adds its line to the info window.
            copy_texture_file(std::string(panel.texture_path, strnlen(panel.texture_path, kClothTextSize)), folder, 1,
                              false);
        }
    }
}

// Stores the bare file name, without its folder. A single zero stands for no name, which
// read_file_name takes as a length below 1 and turns into an empty field.
void write_file_name(Archive& ar, const char* stored) {
    const std::string name = file_name_of(stored);
    if (name.empty()) {
        ar.writeInt32(0);
    } else {
        ar.writeText(name);
    }
}

// A name whose length below 1 means none.
template <size_t N>
bool read_file_name(Archive& ar, char (&field)[N]) {
    const int32_t length = ar.readInt32();
    // Emptied before any exit, so a failed or absent name leaves no earlier text in the field.
    field[0] = '\0';
    if (!ar.ok()) return false;
    if (length < 1) return true;
    // The length is tested before the string is sized by it, so a damaged value cannot ask for a
    // huge allocation. The negative values went with the test above, which makes the casts
    // lossless.
    if (static_cast<size_t>(length) > Archive::kMaxText || static_cast<size_t>(length) > ar.remaining()) {
        ar.fail();
        return false;
    }
    // Names are GBK in the file and UTF-8 in memory, so the length counts GBK bytes and the text
    // is converted after reading.
    std::string gbk(static_cast<size_t>(length), '\0');
    if (!ar.readBytes(gbk.data(), gbk.size())) return false;
    copy_to_field(field, gbk_to_utf8(gbk));
    return true;
}

// Writes a complete file of its own, a header, an object count of 1 and the record, while the
// description's archive is still open in the caller.
bool write_object_file_at(SceneObject& object, const std::string& path) {
    Archive ar = Archive::openWrite(path);
    ar.writeHeader(kObjectFileVersion);
    write_object_count_header(ar, 1);
    g_current_object = &object;
    write_object_record(object, ar);
    // The caller goes on with the description after this, so the version is put back to the
    // scene's.
    g_file_version = kSceneFileVersion;
    // The writes above are not checked one by one; the result of close() stands for the whole
    // file.
    if (!ar.close()) {
        message_box_ok(std::string(object.name) + "该文件不能写." + ar.failureReason());
        return false;
    }
    return true;
}

// Caption, texts and progress are set before the window is shown, so it does not come up with
// those of an earlier load.
void show_wait_window(const std::string& path) {
    UiServices& ui = ui_services();
    ui.waitSetCaption("载入文件'" + file_name_of(path) + "', 请等候...");
    ui.waitSetText(" ");
    ui.waitSetLowerText(" ");
    ui.waitSetProgress(0);
    ui.waitShow(true);
}

}  // namespace

// Given "Chair", "chair", "Chair" in turn, it returns "Chair.ojt", "chair_2.ojt", "Chair_3.ojt":
// the third finds both "chair" and "chair_2" taken. The result depends on the earlier calls, so
// one instance must serve one pass over the objects. A null name counts as an empty one.
std::string DescriptionFileNames::next(const char* object_name) {
    std::string stem = object_name ? object_name : "";
    for (char& c : stem)
        if (c == '/' || c == '\\') c = '_';
    stem.resize(utf8_prefix_length(stem, kMaxFileStemBytes));
    std::string candidate = stem;
    // Suffixes are added to the stem, not to the last candidate, so the numbers do not pile up as
    // "_2_3".
    for (int n = 2; std::binary_search(used_.begin(), used_.end(), lower_ascii(candidate)); ++n)
        candidate = stem + "_" + std::to_string(n);
    const std::string key = lower_ascii(candidate);
    // Inserting at the lower bound keeps the list sorted, which binary_search above relies on.
    used_.insert(std::lower_bound(used_.begin(), used_.end(), key), key);
    return candidate + ".ojt";
}

// The order, name then frame count for layer 1 and then layer 2, must stay in step with
// read_object_texture_names.
void write_object_texture_names(const SceneObject& object, Archive& ar) {
    write_file_name(ar, object.texture1_file);
    ar.writeInt32(object.texture1_frame_count);
    write_file_name(ar, object.texture2_file);
    ar.writeInt32(object.texture2_frame_count);
}

bool read_object_texture_names(SceneObject& object, Archive& ar) {
    if (!read_file_name(ar, object.texture1_file)) return false;
    object.texture1_frame_count = ar.readInt32();
    if (!read_file_name(ar, object.texture2_file)) return false;
    object.texture2_frame_count = ar.readInt32();
    return ar.ok();
}

// Writes the object count, the entries and then the groups. Object files and texture copies are
// made between the entries but do not touch `ar`, so the field order here is exactly what
// read_description_objects must follow.
bool write_description_objects(Archive& ar, const std::string& folder) {
    const std::string target = folder_or_current(folder);
    // Without an object table the count is 0 and the loop is skipped; the groups are still
    // written.
    const int32_t n = g_scene_objects ? std::clamp(g_scene_object_count, 0, kMaxSceneObjects) : 0;
    ar.writeInt32(n);
    DescriptionFileNames names;
    bool all_written = true;
    for (int32_t i = 0; i < n; ++i) {
        SceneObject& o = g_scene_objects[i];
        g_current_object = &o;
        ar.writeText(o.name);
        // A count is given only when its array exists. The reader skips both numbers and takes the
        // mesh from the object file.
        ar.writeInt32(o.vertices && o.vertex_count > 0 ? o.vertex_count : 0);
        ar.writeInt32(o.faces && o.face_count > 0 ? o.face_count : 0);
        ar.writeInt32(o.solid);
        ar.writeInt32(o.visible);
        ar.writeInt32(o.back_faces_visible);
        ar.writeDouble(o.frame_interval);
        ar.writeDouble(o.centre.x);
        ar.writeDouble(o.centre.y);
        ar.writeDouble(o.centre.z);
        write_object_texture_names(o, ar);
        // The result is dropped: a texture that could not be copied does not make this function
        // return false.
        copy_object_textures(&o, target);
        // Named from the entry's name as the reader gets it back, so that a character GBK lacks
        // (stored as '?') does not make it look for another file.
        char stored_name[kObjectNameSize];
        copy_to_field(stored_name, gbk_to_utf8(utf8_to_gbk(o.name)));
        // The call stands left of &&, so an object file is still written after an earlier one has
        // failed.
        all_written = write_object_file_at(o, join_path(target, names.next(stored_name))) && all_written;
    }
    // Groups refer to their members by name, not by index: name, member count, member names.
    ar.writeInt32(static_cast<int32_t>(g_object_groups.groups.size()));
    for (const CObjectGroup& group : g_object_groups.groups) {
        ar.writeText(group.getName());
        ar.writeInt32(static_cast<int32_t>(group.members.size()));
        for (const std::string& member : group.members) ar.writeText(member);
    }
    return all_written;
}

bool read_description_objects(Archive& ar, bool load_object_files) {
    // Kept in a local because the object files loaded in the loop bring versions of their own.
    const int32_t version = g_description_version;
    const int32_t count = ar.readCount(INT32_MAX, kMinEntryBytes);
    // A negative count means it was refused; this happens before the object table is allocated.
    if (count < 0) return false;
    int32_t keep = count;
    if (count > kMaxSceneObjects) {
        message_box_ok("载入的物体数量太多，某些物体不能载入 !");
        keep = kMaxSceneObjects;
    }
    if (!allocate_object_table()) {
        message_box_ok("没有足够的内存空间来创建新的对象.");
        return false;
    }
    const int32_t step = std::max(count / 20, 1);
    int32_t redraws = 1;
    DescriptionFileNames names;
    UiServices& ui = ui_services();
    for (int32_t k = 0; k < count; ++k) {
        // Entries past the table are read into a scratch record and dropped.
        const bool kept = k < keep;
        SceneObject scratch{};
        // The slot is noted as used before anything is written into it.
        if (kept) note_object_slots_used(k + 1);
        SceneObject& o = kept ? g_scene_objects[k] : scratch;
        const std::string name = ar.readText();
        if (!ar.ok()) return false;
        copy_to_field(o.name, name);
        if (kept) {
            g_current_object = &o;
            // Widened to 64 bits before multiplying, since k * 100 could overflow 32 bits with a
            // large count.
            ui.waitSetProgress(static_cast<int>(int64_t(k) * 100 / count));
            ui.waitSetText("载入物体'" + std::string(o.name) + "'...");
            ui.waitShow(true);
            ui.pumpMessages();
        }
        // The mesh comes from the object file: until it has, the record has none, whatever
        // counts the entry gives.
        ar.readInt32();
        // The vertex and face counts are read just to move past them.
        ar.readInt32();
        o.solid = ar.readInt32();
        o.visible = ar.readInt32();
        if (version > kEntryBackFacesAfter) o.back_faces_visible = ar.readInt32();
        o.keyframes = nullptr;
        o.texture_animation_on = 1;
        o.cyclic = 0;
        o.texture1_shown = o.texture2_shown = 1;
        // Set before the gated reads below, so a description too old to hold frame counts or an
        // interval ends up with zeros.
        o.texture1_frame_count = o.texture2_frame_count = 0;
        o.frame_interval = 0;
        o.frame_switch_time = 0;
        if (version > kEntryFrameIntervalAfter) o.frame_interval = ar.readDouble();
        o.centre.x = ar.readDouble();
        o.centre.y = ar.readDouble();
        o.centre.z = ar.readDouble();
        if (version > kEntryTextureNamesAfter && !read_object_texture_names(o, ar)) return false;
        if (!ar.ok()) return false;
        // A surplus entry had to be read to its end all the same, because the next entry starts
        // where it stops.
        if (!kept) continue;
        // The count grows entry by entry and covers this slot before its object file is loaded.
        g_scene_object_count = k + 1;
        // Names are drawn for kept entries alone, which matches the writer, whose count is clamped
        // to the same limit. A failed load does not end the read.
        if (load_object_files) load_object_file_into(&o, join_path(g_current_folder, names.next(o.name)));
        g_current_object = &o;
        // With 100 entries step is 5, and the first redraw comes at k = 10 (10 / 5 = 2 > 1), then
        // at 15, 20 and so on up to 95. With fewer than 40 entries step is 1 and the first comes
        // at k = 2.
        if (k / step > redraws) {
            // Drawing is enabled just for this redraw and its messages, then switched off again
            // while the next entries are read.
            g_drawing_enabled = true;
            ui.requestRedraw();
            ui.pumpMessages();
            g_drawing_enabled = false;
            ++redraws;
        }
    }
    compute_scene_bounds();

    // Cleared outside the version test, so a description without groups does not keep earlier
    // ones.
    g_object_groups.clear();
    if (version > kDescriptionGroupsAfter) {
        // A group takes at least 8 bytes, its name length and its member count; a member takes at
        // least 4, its name length.
        const int32_t groups = ar.readCount(INT32_MAX, 8);
        if (groups < 0) return false;
        for (int32_t g = 0; g < groups; ++g) {
            CObjectGroup group;
            group.setName(ar.readText());
            const int32_t members = ar.readCount(INT32_MAX, 4);
            if (members < 0) return false;
            for (int32_t m = 0; m < members; ++m) group.addMember(ar.readText());
            if (!ar.ok()) return false;
            // Added after its members have been read whole, so a damaged group does not enter the
            // list.
            g_object_groups.addGroup(group);
        }
    }
    return ar.ok();
}

// A null object counts as success, and so does a layer without a file. A failure does not stop the
// remaining layers or frames; it just turns the result false.
bool copy_object_textures(const SceneObject* object, const std::string& folder) {
    if (!object) return true;
    const std::string target = folder_or_current(folder);
    bool all = true;
    for (int layer = 1; layer <= 2; ++layer) {
        const std::string file = layer == 1 ? object->texture1_file : object->texture2_file;
        const int32_t frames = layer == 1 ? object->texture1_frame_count : object->texture2_frame_count;
        if (file.empty()) continue;
        if (file.find("_00") == std::string::npos || frames < 2) {
            all = copy_texture_file(file, target, layer, true) && all;
            continue;
        }
        // An animated layer: base_00.ext, base_01.ext, ... each from where the stored name puts it.
        const std::string extension = file.substr(file.size() >= 4 ? file.size() - 4 : 0);
        // For "flag_00.bmp" with 3 frames the extension is ".bmp" and the base "flag", giving
        // "flag_00.bmp", "flag_01.bmp" and "flag_02.bmp". The extension is taken as the last four
        // characters, dot included.
        const std::string base = file.substr(0, file.rfind('_'));
        for (int32_t i = 0; i < frames; ++i) {
            char number[16];
            // The precision pads to two digits but does not cut: frame 100 becomes "_100".
            std::snprintf(number, sizeof number, "_%.2d", i);
            // Missing frames of layer 1 bring up no box, though they still turn the result false;
            // those of layer 2 are shown.
            all = copy_texture_file(base + number + extension, target, layer, layer == 2) && all;
        }
    }
    return all;
}

bool copy_all_object_textures(const std::string& folder) {
    bool all = true;
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) {
        g_current_object = &g_scene_objects[i];
        all = copy_object_textures(g_current_object, folder) && all;
    }
    return all;
}

bool copy_wall_textures(const std::string& folder) {
    bool all = true;
    for (CWall& wall : g_walls.walls) all = copy_object_textures(&wall.object, folder) && all;
    return all;
}

// The section order must match read_sections_to_cloth. No sound or narration tracks are written,
// which is why the opening side asks for none.
bool save_scene_description(const std::string& folder_path) {
    const std::string folder = trimmed_folder(folder_path);
    // The folder "out/show" gives the file "out/show/show", so the trailing separators have to be
    // gone first.
    const std::string file = join_path(folder, file_name_of(folder));
    Archive ar = Archive::openWrite(file);
    ar.writeHeader(kSceneFileVersion);
    write_view_state(ar);
    write_lights_section(ar);
    g_walls.writeSection(ar);
    copy_wall_textures(folder);
    g_roaming_areas.writeSection(ar);
    g_jump_areas.writeSection(ar);
    // A missing object file has had its own box; the save is then not whole.
    const bool objects_written = write_description_objects(ar, folder);
    g_file_version = kSceneFileVersion;
    write_characters_section(ar);
    copy_character_textures(folder);
    write_cloth_set(ar);
    copy_garment_textures_into(folder);
    // A failed openWrite or write shows up here, after the textures and object files have been
    // handled.
    if (!ar.close()) {
        message_box_ok("文件'" + file + "'不能写." + ar.failureReason());
        return false;
    }
    return objects_written;
}

// Replaces the scene rather than merging into it. The wall and area sections are read whatever the
// version says, and the archive must end with the cloth section.
bool open_scene_description(const std::string& path) {
    g_file_version = 0;
    Archive ar = Archive::openRead(path);
    if (!ar.ok()) {
        message_refused_file(path, ar.refusal(), path + "该文件不存在.");
        return false;
    }
    // The question comes before anything is changed, so answering other than Yes leaves the scene
    // untouched.
    if (scene_has_content() && message_box_yes_no("载入场景文件, 替换现有场景吗 ?") != MessageAnswer::Yes)
        return false;
    show_wait_window(path);

    ar.readHeader();
    // Taken after the header has set g_file_version and before the first object file can change
    // it.
    g_description_version = g_file_version;
    // The object files of the entries do not decide whether the description reads whole.
    const bool read = read_scene_once(ar, true, false, false, [](Archive& a) { return read_description_objects(a, true); });
    ui_services().waitShow(false);
    return read;
}

bool save_scene_to_folder(const std::string& folder_path) {
    const std::string folder = trimmed_folder(folder_path);
    // The scene file comes first: if it cannot be written, nothing is copied. The copies after it
    // do not affect the result.
    if (!save_scene_file(join_path(folder, file_name_of(folder) + ".scn"))) return false;
    copy_wall_textures(folder);
    copy_all_object_textures(folder);
    copy_character_textures(folder);
    copy_garment_textures_into(folder);
    g_sound_keyframes.copySoundFiles(folder);
    if (g_texture_manager) g_texture_manager->writeTextureReport(join_path(folder, "texture_list.txt"));
    report_sound_files(join_path(folder, "sound_list.txt"));
    return true;
}
