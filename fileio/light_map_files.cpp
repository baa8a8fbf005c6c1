/*
 * Saving streams each object's record straight from the scene table, while loading runs in two
 * stages. First read_entry parses and checks each record into a LightMapEntry, touching no object;
 * once the reading loop ends without damage, apply_entry moves the finished arrays into the
 * objects in file order. The two directions must agree on the field order, as the records carry no
 * tags or sizes to resynchronise on. Both leave g_current_object at the last object they handled.
 */
#include "fileio/light_map_files.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "fileio/archive.h"
#include "fileio/object_records.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "imaging/texture_store.h"
#include "scene/scene_object.h"

namespace {

// Least bytes of one entry: name length, two counts, texture name length, coordinate count.
constexpr size_t kMinEntryBytes = 5 * 4;
constexpr size_t kUvPairBytes = 2 * 8;

// An entry read and checked, waiting to be applied to its object.
struct LightMapEntry {
    // Points into the scene table and is not owned; the arrays below belong to the entry until
    // apply_entry releases them, so a refused load frees them by itself.
    SceneObject* object = nullptr;
    std::string texture;
    int32_t uv_count = 0;
    std::unique_ptr<UvPair[]> uv;
    std::unique_ptr<ObjectFace[]> corners;  // null when uv_count is 0
};

// The first object whose whole name is exactly `name` (a name longer than the field never matches).
SceneObject* object_named(const std::string& name) {
    for (int32_t i = 0; i < g_scene_object_count && i < kMaxSceneObjects; ++i) {
        SceneObject& o = g_scene_objects[i];
        // strnlen stops at the field's width, so a name that fills the field without a terminator
        // is still compared correctly.
        if (std::string_view(o.name, strnlen(o.name, kObjectNameSize)) == name) return &o;
    }
    return nullptr;
}

// Damaged refuses the whole file; Missing and Mismatch only end the reading, and the entries
// collected before them are still applied.
enum class ReadResult { Entry, Damaged, Missing, Mismatch };

// Fills `name` before any check so the caller can quote it in its message. After Missing or
// Mismatch the archive stands in the middle of the record, so no further entry can be read from
// it.
ReadResult read_entry(Archive& ar, LightMapEntry& entry, std::string& name) {
    name = ar.readText();
    const int32_t vertex_count = ar.readInt32();
    const int32_t face_count = ar.readInt32();
    if (!ar.ok()) return ReadResult::Damaged;
    entry.object = object_named(name);
    if (!entry.object) return ReadResult::Missing;
    if (vertex_count != entry.object->vertex_count || face_count != entry.object->face_count)
        return ReadResult::Mismatch;
    entry.texture = ar.readText();
    // A name the field cannot hold would be cut into another file's name.
    if (!ar.ok() || entry.texture.size() >= static_cast<size_t>(kObjectTextureFileSize)) return ReadResult::Damaged;
    const int32_t n = ar.readCount(INT32_MAX, kUvPairBytes);
    if (n < 0) return ReadResult::Damaged;
    entry.uv_count = n;
    // With no coordinates the record ends here: the writer stores no corners either.
    if (n == 0) return ReadResult::Entry;
    entry.uv.reset(new UvPair[n]);
    // Reads the pairs as one run of doubles, which needs UvPair to be exactly u followed by v: 3
    // pairs are 6 doubles.
    if (!ar.readDoubles(&entry.uv[0].u, 2 * static_cast<size_t>(n))) return ReadResult::Damaged;
    // A face takes three 4-byte indices. Checking before the allocation keeps a short file from
    // causing a huge one, and dividing avoids an overflowing product: 100 bytes left allow at most
    // 8 faces.
    if (face_count < 0 || static_cast<size_t>(face_count) > ar.remaining() / 12) return ReadResult::Damaged;
    entry.corners.reset(new ObjectFace[face_count > 0 ? face_count : 1]());
    if (!read_index_triples(ar, entry.corners.get(), face_count, n)) return ReadResult::Damaged;
    return ar.ok() ? ReadResult::Entry : ReadResult::Damaged;
}

// The object stays hidden while messages are pumped and its second layer is exchanged. It ends up
// visible, with back faces and name off, whatever these flags were before.
void apply_entry(LightMapEntry& entry) {
    SceneObject& o = *entry.object;
    o.visible = 0;
    o.back_faces_visible = 0;
    o.name_visible = 0;
    ui_services().waitSetText("载入物体'" + std::string(o.name) + "'的第二个贴图" + file_name_of(entry.texture) + "...");
    ui_services().pumpMessages();
    const std::string stored = entry.texture.empty() ? entry.texture : resolve_texture_path(entry.texture);
    copy_to_field(o.texture2_file, stored);
    // Stays null without a texture manager or a file name; the object then loses its second
    // texture but keeps its frame count.
    TextureImage* texture = nullptr;
    if (g_texture_manager && o.texture2_file[0]) texture = g_texture_manager->getTexture(o.texture2_file);
    o.texture2 = texture;
    if (texture) {
        o.texture2_frame_count = 1;
        texture->nextFrame = nullptr;
        texture->tilesAcross = texture->tilesDown = 1;
    }
    // Frees what the object held, including the arrays of an earlier entry for the same object,
    // before taking over the new ones. The new arrays come from new[], which this delete[] relies
    // on at the next load.
    delete[] o.uv2;
    delete[] o.uv2_faces;
    o.uv2 = entry.uv.release();
    o.uv2_count = entry.uv_count;
    o.uv2_faces = entry.uv_count > 0 ? entry.corners.release() : nullptr;
    o.visible = 1;
    o.back_faces_visible = 0;
    o.name_visible = 0;
}

}  // namespace

void save_lightmap_file(const std::string& path) {
    if (!g_scene_objects) return;
    Archive ar = Archive::openWrite(path);
    const int32_t count = std::max(0, std::min(g_scene_object_count, kMaxSceneObjects));
    ar.writeInt32(count);
    for (int32_t i = 0; i < count; ++i) {
        g_current_object = &g_scene_objects[i];
        const SceneObject& o = *g_current_object;
        ar.writeText(std::string_view(o.name, strnlen(o.name, kObjectNameSize)));
        ar.writeInt32(o.vertex_count);
        ar.writeInt32(o.face_count);
        ar.writeText(std::string_view(o.texture1_file, strnlen(o.texture1_file, kObjectTextureFileSize)));
        // Coordinates without their face corners could not be read back: none are written then.
        const int32_t n = o.uv1 && o.uv1_faces && o.uv1_count > 0 ? o.uv1_count : 0;
        ar.writeInt32(n);
        for (int32_t k = 0; k < n; ++k) {
            ar.writeDouble(o.uv1[k].u);
            ar.writeDouble(o.uv1[k].v);
        }
        // The number of corner triples is not stored again: the reader takes it from the face
        // count at the head of the record.
        if (n > 0)
            for (int32_t f = 0; f < o.face_count; ++f) {
                ar.writeInt32(o.uv1_faces[f].c0);
                ar.writeInt32(o.uv1_faces[f].c1);
                ar.writeInt32(o.uv1_faces[f].c2);
            }
    }
    // close() is reached only when every write succeeded.
    if (!ar.ok() || !ar.close()) message_box_ok("文件'" + path + "'不能写." + ar.failureReason());
}

void open_lightmap_file(const std::string& path) {
    Archive ar = Archive::openRead(path);
    if (!ar.ok()) {
        message_refused_file(path, ar.refusal(), path + "该文件不存在.");
        return;
    }
    if (!g_scene_objects) {
        message_box_ok("请先载入固有色场景 !");
        return;
    }
    UiServices& ui = ui_services();
    // A negative result means an unusable count; it is reported below through `damaged`, after the
    // wait window has been shown.
    const int32_t count = ar.readCount(INT32_MAX, kMinEntryBytes);
    ui.waitSetCaption("载入文件'" + file_name_of(path) + "', 请等候...");
    ui.waitSetText("");
    ui.waitSetLowerText("");
    ui.waitSetProgress(0);
    ui.waitShow(true);
    ui.infoClear();

    std::vector<LightMapEntry> entries;
    std::string stop_line;
    bool damaged = count < 0;
    for (int32_t k = 0; !damaged && k < count; ++k) {
        // Widened to 64 bits because k * 100 would overflow an int32 from k = 21474837 on. The
        // count cannot be zero inside the loop.
        ui.waitSetProgress(static_cast<int>(static_cast<int64_t>(k) * 100 / count));
        LightMapEntry entry;
        std::string name;
        const ReadResult result = read_entry(ar, entry, name);
        if (result == ReadResult::Damaged) {
            damaged = true;
        } else if (result == ReadResult::Missing) {
            stop_line = "出错:光影文件中物体'" + name + "'在场景中不存在! \n 中断文件载入 !";
            break;
        } else if (result == ReadResult::Mismatch) {
            stop_line = "出错:光影文件中物体'" + name + "'的顶点和三角片数目与固有色场景里相应物体不一致! \n 中断文件载入 !";
            break;
        } else {
            entries.push_back(std::move(entry));
        }
    }
    if (damaged) {
        ui.waitShow(false);
        show_damaged_file_message(path);
        return;
    }
    // Reached also after a missing or mismatched object, with the entries read before it.
    for (LightMapEntry& entry : entries) {
        g_current_object = entry.object;
        apply_entry(entry);
    }
    if (!stop_line.empty()) ui.infoAddLine(stop_line);
    ui.waitShow(false);
}
