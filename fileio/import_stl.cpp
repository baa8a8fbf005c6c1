#include "fileio/import_stl.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <system_error>
#include <vector>

#include "fileio/import_common.h"
#include "fileio/object_records.h"
#include "platform/parallel_runs.h"
#include "platform/ui_services.h"

namespace {

constexpr size_t kHeaderSize = 80;
constexpr size_t kTriangleSize = 50;

float float_at(const char* p) {
    float f;
    std::memcpy(&f, p, 4);  // little-endian hosts only, as the rest of the file readers
    return f;
}

uint32_t u32_at(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A binary file holds its count's triangles; a file that does not, and whose text begins with
// "solid", is an ASCII one (some tools write "solid" into binary headers too).
bool is_binary(const MappedBytes& data) {
    if (data.size() < kHeaderSize + 4) return false;
    const uint64_t n = u32_at(data.data() + kHeaderSize);
    return kHeaderSize + 4 + n * kTriangleSize <= data.size();
}

bool looks_ascii(std::string_view text) {
    TextScanner s(text);
    return s.word() == "solid";
}

// An ASCII file may be as long as text at the element cap; a binary one holds at most the
// triangles one record takes (a third of the cap, as each triangle has its own three corners).
uint64_t stl_file_limit(std::string_view head) {
    if (looks_ascii(head)) return kLargestMeshFile;
    return kHeaderSize + 4 + uint64_t(kMaxImportedElements / 3) * kTriangleSize;
}

// Triangles first..last of the file into the record's arrays, each entry written once where it
// is made: corners, initial corners (less the centre), faces with their normals, and each
// corner's normal (its one face's). Done in blocks that stay in the cache between the passes.
void fill_triangles(SceneObject& o, const char* triangles, uint32_t first, uint32_t last) {
    constexpr uint32_t kBlock = 512;
    const Point5 centre = o.centre;
    for (uint32_t begin = first; begin < last; begin += kBlock) {
        const uint32_t end = std::min(last, begin + kBlock);
        for (uint32_t i = begin; i < end; ++i) {
            const char* p = triangles + size_t(i) * kTriangleSize;
            for (uint32_t c = 0; c < 3; ++c) {
                const char* q = p + 12 + 12 * c;
                const size_t v = 3 * size_t(i) + c;
                // z negated, as every other mesh format comes in: one handedness for all of them.
                const Point5 corner{float_at(q), float_at(q + 4), -float_at(q + 8), 0, 0};
                o.vertices[v] = corner;
                o.initial_vertices[v] = Point5{corner.x - centre.x, corner.y - centre.y, corner.z - centre.z, 0, 0};
            }
            const int32_t corner = static_cast<int32_t>(3 * i);
            o.faces[i].c0 = corner;
            o.faces[i].c1 = corner + 1;
            o.faces[i].c2 = corner + 2;
        }
        compute_face_normal_run(&o, static_cast<int>(begin), static_cast<int>(end));
        for (uint32_t i = begin; i < end; ++i)
            for (uint32_t c = 0; c < 3; ++c) o.vertex_normals[3 * size_t(i) + c] = o.faces[i].normal;
    }
}

bool fill_binary(SceneObject& o, const MappedBytes& data) {
    const uint32_t n = u32_at(data.data() + kHeaderSize);
    if (n > kMaxImportedElements / 3) return false;
    if (!allocate_filled_mesh_arrays(o, static_cast<int32_t>(3 * n), static_cast<int32_t>(n))) return false;
    const char* triangles = data.data() + kHeaderSize + 4;
    // A large mesh is filled by several threads, each a run of triangles of the record, which is
    // not in the table yet: most of the time goes into the first writes to new memory.
    run_in_parallel(n, int64_t{1} << 16, [&](int64_t first, int64_t last) {
        fill_triangles(o, triangles, static_cast<uint32_t>(first), static_cast<uint32_t>(last));
    });
    return true;
}

// "vertex x y z" lines, three to a facet; everything else is passed over.
bool fill_ascii(SceneObject& o, const MappedBytes& data) {
    std::vector<Point5> corners;
    TextScanner s(data.view());
    while (!s.atEnd()) {
        if (s.word() != "vertex") continue;
        Point5 p{0, 0, 0, 0, 0};
        if (!s.readDouble(p.x) || !s.readDouble(p.y) || !s.readDouble(p.z)) return false;
        p.z = -p.z;
        corners.push_back(p);
        if (corners.size() > static_cast<size_t>(kMaxImportedElements)) return false;
    }
    if (corners.size() % 3 != 0) return false;
    const int32_t n = static_cast<int32_t>(corners.size() / 3);
    if (!allocate_mesh_arrays(o, 3 * n, n, true)) return false;
    if (!corners.empty()) {
        std::memcpy(o.vertices, corners.data(), corners.size() * sizeof(Point5));
        std::memcpy(o.initial_vertices, corners.data(), corners.size() * sizeof(Point5));
    }
    for (int32_t i = 0; i < n; ++i) o.faces[i] = ObjectFace{3 * i, 3 * i + 1, 3 * i + 2, {}};
    return true;
}

}  // namespace

void import_stl_file(const std::string& path) {
    const ReplaceAnswer answer = ask_replace_objects();
    if (answer == ReplaceAnswer::Cancel) return;
    MappedBytes data;
    if (!data.read(path, stl_file_limit)) {
        message_refused_file(path, data.refusal(), format_message(kNoSuchFileMessage, path));
        return;
    }
    ImportBatch batch(answer == ReplaceAnswer::Replace);
    if (batch.room() < 1) {
        message_box_ok("载入的物体数量太多，请删除一些以前的物体.");
        return;
    }
    SceneObject& o = batch.add();
    const int32_t number = batch.existingCount() + 1;
    copy_to_field(o.name, "STL Triangle Mesh " + std::to_string(number));
    set_imported_material(o, 0.8, 0.8, 0.8);
    o.scale = Point5{1.0, 1.0, 1.0, 0, 0};
    o.parent = 0;
    for (int32_t& child : o.children) child = 0;

    bool filled = false;
    const bool binary = is_binary(data);
    if (binary) {
        filled = fill_binary(o, data);
    } else if (looks_ascii(data.view())) {
        filled = fill_ascii(o, data);
    }
    if (!data.readWhole()) {
        message_refused_file(path, data.refusal(), format_message(kNoSuchFileMessage, path));
        return;
    }
    if (!filled) {
        show_damaged_file_message(path);
        return;
    }
    data.release();  // the file is not needed while the record is finished

    int32_t first = 0;
    if (!batch.commit(&first)) return;
    SceneObject& made = g_scene_objects[first - 1];
    g_current_object = &made;
    // The centre stays the slot's: only the extremes are computed.
    if (binary) {
        // The corners, initial corners and normals were written by the fill.
        store_initial_placement(&made);
        compute_object_bounds(&made);
        made.parent = 0;
    } else {
        finish_imported_record(made, false);
    }
    compute_scene_bounds();
    make_imported_names_unique(first, first);
    add_import_group(path, first, first);
}
