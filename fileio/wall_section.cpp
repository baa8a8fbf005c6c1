// Wall records and the walls section of scene files, in the layouts of every version.
#include <unistd.h>

#include <climits>
#include <optional>
#include <string>
#include <utility>

#include "fileio/archive.h"
#include "fileio/object_records.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/text_codec.h"
#include "records/texture_image.h"
#include "scene/wall.h"

namespace {

constexpr size_t kPointBytes = 2 * 8;
// Thickness, height and a point count: the least a wall record takes in any layout.
constexpr size_t kMinWallRecordBytes = 12;

// The texture file an older record names: the stored path when it opens, else its bare name.
std::string wall_texture_file(const std::string& stored) {
    if (std::optional<std::string> local = find_local_path(stored)) {
        if (const int fd = open_regular_file_descriptor(*local); fd >= 0) {
            ::close(fd);
            return *local;
        }
    }
    const size_t slash = stored.rfind('\\');
    return slash == std::string::npos ? stored : stored.substr(slash + 1);
}

}  // namespace

bool CWall::readOutline(Archive& ar) {
    const int32_t m = ar.readCount(kMaxWallPoints, kPointBytes);
    if (m < 0) return false;
    for (int32_t i = 0; i < m; ++i) {
        const double x = ar.readDouble();
        const double y = ar.readDouble();
        appendPoint(Point2{x, y});
    }
    return ar.ok();
}

bool CWall::read(Archive& ar) {
    CWall w;
    w.object = blank_object_record(&object);
    w.rebuild = false;
    if (g_file_version >= kWallMeshVersion) {
        w.thickness = ar.readFloat();
        w.height = ar.readFloat();
        if (!w.readOutline(ar)) return false;
        SceneObject* cursor = g_current_object;
        g_current_object = &w.object;
        const bool ok = read_scene_object(1, 1, 2, w.object, ar);
        g_current_object = cursor;
        if (!ok) return false;
        store_initial_shape(&w.object);
        compute_face_normals(&w.object);
        compute_object_bounds(&w.object);
    } else {
        const std::string name = ar.readText(kObjectNameSize - 1);
        w.thickness = ar.readFloat();
        w.height = ar.readFloat();
        std::string path;
        int32_t across = 1, down = 1;
        if (g_file_version >= kWallTextureVersion) {
            path = ar.readText(kObjectTextureFileSize - 1);
            across = ar.readInt32();
            down = ar.readInt32();
        }
        if (!ar.ok() || !w.readOutline(ar)) return false;
        copy_to_field(w.object.name, name);
        w.object.texture1 = w.object.texture1_frames = nullptr;
        // The mesh these layouts do not store is built now, so the wall is whole even when no
        // view rebuilds it before it is saved again. Its texture is fetched from where the file
        // is found; the record keeps the stored name.
        const std::string local = path.empty() ? std::string() : wall_texture_file(path);
        copy_to_field(w.object.texture1_file, local);
        w.rebuild = true;
        w.rebuildMesh();
        copy_to_field(w.object.texture1_file, path);
        if (TextureImage* texture = w.object.texture1) {
            w.object.texture1_frames = texture;
            w.object.texture1_frame_count = 1;
            texture->nextFrame = nullptr;
            texture->tilesAcross = across;
            texture->tilesDown = down;
        }
    }
    *this = std::move(w);
    return true;
}

void CWall::write(Archive& ar) {
    const auto write_outline = [&] {
        ar.writeInt32(static_cast<int32_t>(outline.size()));
        for (const Point2& p : outline) {
            ar.writeDouble(p.x);
            ar.writeDouble(p.y);
        }
    };
    if (g_file_version >= kWallMeshVersion) {
        ar.writeFloat(thickness);
        ar.writeFloat(height);
        write_outline();
        write_scene_object(object, ar);
        return;
    }
    ar.writeText(object.name);
    ar.writeFloat(thickness);
    ar.writeFloat(height);
    if (g_file_version >= kWallTextureVersion) {
        ar.writeText(object.texture1_file);
        ar.writeInt32(object.texture1 ? object.texture1->tilesAcross : 1);
        ar.writeInt32(object.texture1 ? object.texture1->tilesDown : 1);
    }
    write_outline();
}

bool CWallSet::readSection(Archive& ar) {
    std::vector<CWall> read;
    const int32_t n = ar.readCount(INT32_MAX, kMinWallRecordBytes);
    bool ok = n >= 0;
    for (int32_t i = 0; ok && i < n; ++i) {
        CWall wall;
        ok = wall.read(ar);
        if (ok) read.push_back(std::move(wall));
    }
    if (!ok) {
        ar.fail();
        show_damaged_file_message(ar.path());
        return false;
    }
    for (CWall& wall : read) walls.push_back(std::move(wall));
    renameAll();
    return true;
}

void CWallSet::writeSection(Archive& ar) {
    ar.writeInt32(static_cast<int32_t>(walls.size()));
    for (CWall& wall : walls) wall.write(ar);
}
