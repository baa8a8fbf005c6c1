#include "fileio/object_files.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "fileio/archive.h"
#include "fileio/object_records.h"
#include "platform/paths.h"
#include "imaging/texture_store.h"
#include "platform/ui_services.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/selection.h"

namespace {

// Opens a file for reading and takes its version header; reports a file that cannot be opened.
std::optional<Archive> open_for_reading(const std::string& path) {
    g_file_version = 0;
    Archive ar = Archive::openRead(path);
    if (!ar.ok()) {
        message_refused_file(path, ar.refusal(), path + "该文件不存在.");
        return std::nullopt;
    }
    ar.readHeader();
    return ar;
}

// The group of a loaded file is named after it: the file name up to its last '.'.
std::string group_name_of(const std::string& path) {
    const std::string name = file_name_of(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

// The selected objects' records in selection order; nullopt without a selection or object list.
// Numbers outside the table are passed over.
std::optional<std::vector<SceneObject*>> selected_objects() {
    if (!g_object_selection || !g_object_selection->objects) return std::nullopt;
    std::vector<SceneObject*> objects;
    for (int32_t i = 0; i < g_object_selection->object_count; ++i) {
        const int32_t number = g_object_selection->objects[i];
        if (g_scene_objects && number >= 1 && number <= g_scene_object_count)
            objects.push_back(&g_scene_objects[number - 1]);
    }
    return objects;
}

bool write_objects_file(const std::string& path, const std::string& shown_name,
                        const std::vector<SceneObject*>& objects) {
    Archive ar = Archive::openWrite(path);
    ar.writeHeader(kObjectFileVersion);
    write_object_count_header(ar, static_cast<int32_t>(objects.size()));
    for (SceneObject* object : objects) {
        g_current_object = object;
        write_object_record(*object, ar);
    }
    if (!ar.close()) {
        message_box_ok(shown_name + "该文件不能写." + ar.failureReason());
        return false;
    }
    return true;
}

// The records of an object file read without their textures, to see that the whole file reads
// before any texture is loaded (a damaged file shows no texture message before it is refused).
// The count of records with vertices; -1 when the file is damaged (or, with `to_end`, holds more
// after them). The archive is put back.
int32_t count_whole_records(Archive& ar, int32_t n, bool to_end) {
    const size_t start = ar.position();
    CTextureManager* const textures = g_texture_manager;
    SceneObject* const current = g_current_object;
    g_texture_manager = nullptr;  // no texture is fetched
    int32_t with_vertices = 0;
    bool whole = true;
    for (int32_t k = 0; whole && k < n; ++k) {
        SceneObject record = blank_object_record(nullptr);
        g_current_object = &record;
        whole = read_object_record_unfinished(record, ar);
        if (whole && record.vertex_count > 0) ++with_vertices;
        discard_object_record(record);
    }
    whole = whole && (!to_end || ar.remaining() == 0);
    g_texture_manager = textures;
    g_current_object = current;
    if (!whole) return -1;
    ar.rewindTo(start);
    return with_vertices;
}

}  // namespace

bool open_object_file(const std::string& path) {
    std::optional<Archive> opened = open_for_reading(path);
    if (!opened) return false;
    Archive& ar = *opened;
    const int32_t n = read_object_count_header(ar);
    if (n < 0) {
        show_damaged_file_message(path);
        return false;
    }
    // Too many objects is said only of a file that reads whole, counting the objects it adds.
    const int32_t adding = count_whole_records(ar, n, true);
    if (adding < 0) {
        show_damaged_file_message(path);
        return false;
    }
    const int32_t old_count = g_scene_objects ? g_scene_object_count : 0;
    if (static_cast<int64_t>(old_count) + adding > kMaxSceneObjects) {
        message_box_ok("载入的物体数量太多，请删除一些以前的物体.");
        return false;
    }
    if (!allocate_object_table()) {
        message_box_ok("没有足够的空间创建新的物体.");
        return false;
    }
    // Records are read into the free slots; they enter the table (the count) only when the whole
    // file has read.
    TableSlots slots(old_count);
    int32_t read_count = 0;
    // The records are the whole file: bytes after the last one mean the file is damaged.
    if (!read_object_records(ar, n, slots, old_count, read_count) || ar.remaining() != 0) {
        slots.undo();
        g_current_object = nullptr;
        show_damaged_file_message(path);
        return false;
    }
    g_scene_object_count = old_count + read_count;
    // The records read have their extremes (read_object_records); the others are taken again.
    for (int32_t i = 0; i < old_count; ++i) compute_object_bounds(&g_scene_objects[i]);
    merge_scene_bounds();

    // make_object_names_unique compares an object with every other one: it is asked only for
    // the objects whose name another object with triangles holds at that moment.
    std::unordered_map<std::string, int32_t> holders;
    for (int32_t i = 0; i < g_scene_object_count; ++i) {
        if (g_scene_objects[i].face_count > 0) ++holders[g_scene_objects[i].name];
    }
    for (int32_t number = old_count + 1; number <= g_scene_object_count; ++number) {
        SceneObject& object = g_scene_objects[number - 1];
        if (object.face_count <= 0) continue;
        const auto held = holders.find(object.name);
        if (held == holders.end() || held->second <= 1) continue;
        --held->second;
        make_object_names_unique(number);
        ++holders[object.name];
    }
    for (int32_t i = old_count; i < g_scene_object_count; ++i) {
        g_current_object = &g_scene_objects[i];
        centre_from_extremes(g_current_object);  // as recentre_object, the bounds being current
    }
    CObjectGroup group;
    group.setName(group_name_of(path));
    for (int32_t i = old_count; i < g_scene_object_count; ++i) group.addMember(g_scene_objects[i].name);
    g_object_groups.addGroup(group);
    select_loaded_group(group);
    return true;
}

bool load_object_file_into(SceneObject* object, const std::string& path) {
    if (!object) return false;
    std::optional<Archive> opened = open_for_reading(path);
    if (!opened) return false;
    Archive& ar = *opened;
    SceneObject record = blank_object_record(object);
    record.visible = 1;
    record.name_visible = 0;
    record.back_faces_visible = 0;
    g_current_object = &record;
    const int32_t n = read_object_count_header(ar);
    // Only the first record is read; a file of one record must end after it. It is read whole
    // before its textures load.
    const bool read = n >= 0 && count_whole_records(ar, std::min(n, 1), n <= 1) >= 0 &&
                      read_object_record(record, ar) && (n > 1 || ar.remaining() == 0);
    if (!read) {
        discard_object_record(record);
        g_current_object = object;
        show_damaged_file_message(path);
        return false;
    }
    *object = record;
    g_current_object = object;
    return true;
}

bool write_object_file(SceneObject* object) {
    if (!object) return false;
    // The name comes from a file: it names a file in the current directory and nothing beyond.
    std::string file = object->name;
    for (char& c : file)
        if (c == '/' || c == '\\') c = '_';
    return write_objects_file(file + ".ojt", object->name, {object});
}

bool save_selected_objects_file(const std::string& path) {
    std::optional<std::vector<SceneObject*>> objects = selected_objects();
    if (!objects) return false;
    return write_objects_file(path, path, *objects);
}

bool save_objects_file(const std::string& path) {
    std::vector<SceneObject*> objects;
    for (int32_t i = 0; g_scene_objects && i < g_scene_object_count; ++i) objects.push_back(&g_scene_objects[i]);
    return write_objects_file(path, path, objects);
}

bool save_object_animation_file(const std::string& path) {
    std::optional<std::vector<SceneObject*>> objects = selected_objects();
    if (!objects || objects->empty() || !objects->front()->keyframes) return false;
    SceneObject* object = objects->front();
    g_current_object = object;
    Archive ar = Archive::openWrite(path);
    ar.writeHeader(kObjectMotionFileVersion);
    write_object_keyframes(*object, ar);
    if (!ar.close()) {
        message_box_ok(path + "该文件不能写." + ar.failureReason());
        return false;
    }
    return true;
}
