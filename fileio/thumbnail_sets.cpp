/*
 * Loads object, 3DS, DXF and body files into sets that stand apart from the scene's own table.
 * load_thumbnail_set picks the object loader by the path's ending. Object file and DXF records
 * join the objects list as soon as they are filled, while a 3DS mesh grows in pending_ and joins
 * when its face list arrives. Records in the list hold arrays that must be freed before the record
 * is dropped. Loading also touches global state: the file version, the current object pointer, the
 * drawing switch and the scene bounds; the pointer and the switch are put back afterwards.
 */
#include "fileio/thumbnail_sets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "fileio/archive.h"
#include "fileio/body_files.h"
#include "fileio/import_3ds.h"
#include "fileio/import_common.h"
#include "fileio/import_dxf.h"
#include "fileio/object_records.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "imaging/image_file.h"
#include "scene/drawing_switch.h"

namespace {

// Diffuse colours of DXF polylines by object number mod 6; 0.8, 0.18 and 0.4 in single precision.
constexpr double kDxfDiffuse[6][3] = {
    {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, double(0.8f), double(0.18f)}, {1, double(0.4f), 0}};

// Main, editor, material block and texture map chunks hold nothing but sub-chunks here; a named
// object has its name first, and a face list has its faces first.
constexpr uint16_t k3dsMain = 0x4D4D, k3dsEditor = 0x3D3D, k3dsNamedObject = 0x4000, k3dsTriangleMesh = 0x4100,
                   k3dsVertexList = 0x4110, k3dsFaceList = 0x4120, k3dsFaceMaterial = 0x4130,
                   k3dsTexCoords = 0x4140, k3dsMaterialBlock = 0xAFFF, k3dsMaterialName = 0xA000,
                   k3dsAmbient = 0xA010, k3dsDiffuse = 0xA020, k3dsSpecular = 0xA030, k3dsShininess = 0xA040,
                   k3dsTextureMap = 0xA200, k3dsMapFileName = 0xA300;
// Chunks nest only a few levels deep; a file nesting deeper is damaged, not a reason to recurse.
constexpr int kMax3dsDepth = 32;

// A record as the set's loaders start it: a fresh record of the scene table.
SceneObject fresh_record() { return blank_object_record(nullptr); }

void set_thumbnail_material(SceneObject& o, double red, double green, double blue) {
    set_imported_material(o, red, green, blue);
    // Set after the call, so this faint specular stands whatever the import default is.
    o.specular = Point5{0.02, 0.02, 0.02, 0, 0};
}

// Little-endian reads inside [pos, end); a read past end fails the cursor.
struct ChunkCursor {
    const uint8_t* data;
    // A reference: every read moves the caller's own position, which is how a nested walk starts
    // where the cursor stopped.
    size_t& pos;
    size_t end;
    bool ok = true;
    bool need(size_t n) {
        // pos is compared with end first, so the unsigned subtraction cannot wrap. Once ok is
        // false it stays false, and later reads give zero without moving.
        if (ok && pos <= end && end - pos >= n) return true;
        ok = false;
        return false;
    }
    uint16_t word() {
        if (!need(2)) return 0;
        // Low byte first: the bytes 34 12 (hex) give 0x1234.
        const uint16_t v = static_cast<uint16_t>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return v;
    }
    uint32_t dword() {
        if (!need(4)) return 0;
        uint32_t v;
        // Copied rather than cast, because pos can fall on any address and a direct 32-bit access
        // may need alignment.
        std::memcpy(&v, data + pos, 4);
        pos += 4;
        return v;
    }
    float single() {
        const uint32_t bits = dword();
        float f;
        std::memcpy(&f, &bits, 4);
        return f == f ? f : 0.0f;  // NaN
    }
    // A zero-terminated string, at most 256 bytes.
    std::string text() {
        std::string s;
        // Characters past the limit are still consumed, so pos ends just behind the terminator. A
        // string that reaches end without one returns what it has and leaves ok false, which
        // callers can test.
        while (need(1)) {
            const char c = static_cast<char>(data[pos++]);
            if (c == '\0') return s;
            if (s.size() < 256) s.push_back(c);
        }
        return s;
    }
};

// The first colour sub-chunk of a colour chunk: 24-bit or float, gamma-corrected or linear.
bool read_3ds_colour(ChunkCursor& in, Point5& colour) {
    while (in.ok && in.end - in.pos >= 6) {
        const size_t start = in.pos;
        const uint16_t id = in.word();
        const uint32_t length = in.dword();
        // The length counts its own six header bytes, so anything smaller would not move the loop
        // forward, and anything larger than the rest would leave the chunk.
        if (length < 6 || length > in.end - start) return false;
        if (id == 0x0011 || id == 0x0012) {
            if (!in.need(3)) return false;
            // Bytes scale to 0..1, so 255 gives 1.0 and 51 gives 0.2. The position is left inside
            // the sub-chunk; the chunk walk jumps to the end of the whole colour chunk anyway.
            colour = Point5{in.data[in.pos] / 255.0, in.data[in.pos + 1] / 255.0, in.data[in.pos + 2] / 255.0, 0, 0};
            return true;
        }
        if (id == 0x0010 || id == 0x0013) {
            const double r = in.single(), g = in.single(), b = in.single();
            if (!in.ok) return false;
            colour = Point5{std::clamp(r, 0.0, 1.0), std::clamp(g, 0.0, 1.0), std::clamp(b, 0.0, 1.0), 0, 0};
            return true;
        }
        in.pos = start + length;
    }
    return false;
}

// The name the k-th try gives: the first appends four digits, later ones replace them. A name too
// long for the field gives up its tail on a character boundary.
void rename_with_counter(char (&name)[kObjectNameSize], int counter, bool replace_digits) {
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%04d", counter);
    std::string base = name;
    // With counter 3 and replacement on, "Box0002" loses its last four characters and becomes
    // "Box0003".
    if (replace_digits) base.resize(base.size() < 4 ? 0 : base.size() - 4);
    // Room for the digits and the terminating zero is taken off first, so a long name is shortened
    // and the counter is kept whole.
    size_t room = kObjectNameSize - 1 - static_cast<size_t>(n);
    if (base.size() > room) {
        while (room > 0 && (static_cast<unsigned char>(base[room]) & 0xC0) == 0x80) --room;
        base.resize(room);
    }
    copy_to_field(name, base + std::string(digits, static_cast<size_t>(n)));
}

}  // namespace

CThumbnailObjectSet::CThumbnailObjectSet() : imageReader(new CImageFile) {}

CThumbnailObjectSet::~CThumbnailObjectSet() {
    delete imageReader;
    imageReader = nullptr;
    clear();
    // A mesh still being built is not in the list, so clear does not reach it.
    if (pendingLive_) discard_object_record(pending_);
}

// Frees what the current record holds but leaves the record itself in place. The counts and
// texture pointers are reset so that nothing later follows them into freed memory; removing the
// entry is left to the caller.
void CThumbnailObjectSet::freeCurrent() {
    if (!current) return;
    discard_object_record(*current);
    current->face_count = 0;
    current->vertex_count = 0;
    current->texture1 = current->texture2 = current->texture1_frames = nullptr;
}

void CThumbnailObjectSet::clear() {
    // Each record is freed through current before the list is emptied; emptying it first would
    // lose the pointers to the arrays.
    for (SceneObject& o : objects) {
        current = &o;
        freeCurrent();
    }
    objects.clear();
    current = nullptr;
}

// Replaces the set without asking, and the old content is gone even when the file then cannot be
// opened. The result is all or nothing: one bad record empties the set again.
void CThumbnailObjectSet::loadObjectFile(const std::string& path) {
    g_file_version = 0;
    if (!objects.empty()) clear();
    Archive ar = Archive::openRead(path);
    if (!ar.ok()) {
        message_refused_file(path, ar.refusal(), format_message(kNoSuchFileMessage, path));
        return;
    }
    ar.readHeader();
    const int32_t n = read_object_count_header(ar);
    // The object readers take old keyframes' colours from the cursor: it points at the record
    // being read and is put back afterwards.
    SceneObject* const cursor = g_current_object;
    // A negative count means the header could not be taken as valid. A count of zero is accepted
    // and gives an empty set, provided nothing follows it.
    bool damaged = n < 0;
    for (int32_t k = 0; k < n && !damaged; ++k) {
        SceneObject record = fresh_record();
        current = &record;
        g_current_object = &record;
        if (!read_object_record(record, ar)) {
            damaged = true;
        } else if (record.vertex_count > 0) {
            // The copy in the list takes over the arrays, so the local record is not discarded
            // here. A record without vertices is read to keep the file position right, then
            // dropped.
            objects.push_back(record);
        } else {
            discard_object_record(record);
        }
    }
    // Restored before the damage check, so both ways out leave the global pointer off the local
    // record, whose lifetime has ended.
    g_current_object = cursor;
    current = nullptr;
    // The records are the whole file: bytes after the last one mean it is damaged.
    if (damaged || ar.remaining() != 0) {
        clear();
        show_damaged_file_message(path);
        return;
    }
    computeBoundingBox();
    makeNamesUnique();
}

void CThumbnailObjectSet::makeNamesUnique() {
    // makeNameUnique for every object in turn, over a count of the names held: an object is
    // renamed only while another object with triangles holds its name, and a run of objects of
    // one name continues from the last number the run reached instead of trying every one again.
    std::unordered_map<std::string, int32_t> held;
    // Objects without triangles neither reserve a name nor get renamed.
    for (const SceneObject& o : objects)
        if (o.face_count > 0) ++held[o.name];
    std::unordered_map<std::string, int> next_counter;
    for (SceneObject& o : objects) {
        // The last holder of a name keeps it. Three objects called "Box" become "Box0002",
        // "Box0003" and "Box": by the third, the count for "Box" has fallen to 1.
        if (o.face_count <= 0 || held[o.name] < 2) continue;
        // A copy, because the tries below overwrite o.name while the base is still needed.
        const std::string base = o.name;
        --held[base];
        // Try k gives the base with k in four digits.
        int counter = std::max(2, next_counter[base]);
        for (;; ++counter) {
            // Every try starts again from the base, so the digits are appended and never replace
            // part of the original name.
            copy_to_field(o.name, base);
            rename_with_counter(o.name, counter, false);
            if (held[o.name] == 0) break;
        }
        ++held[o.name];
        // The next object with this base starts behind the number just used.
        next_counter[base] = counter + 1;
    }
}

// Takes a number counted from 1 and ignores one outside the list. After each rename the search
// starts over from the first object, since the new name may match one already passed. With "Box"
// and "Box0002" both taken, a second "Box" tries "Box0002" and settles on "Box0003".
void CThumbnailObjectSet::makeNameUnique(int number) {
    if (number < 1 || static_cast<size_t>(number) > objects.size()) return;
    SceneObject& object = objects[static_cast<size_t>(number - 1)];
    if (object.face_count <= 0) return;
    int counter = 2;
    for (bool clash = true; clash;) {
        clash = false;
        for (size_t i = 0; i < objects.size(); ++i) {
            const SceneObject& other = objects[i];
            if (&other == &object || other.face_count <= 0 || std::strcmp(other.name, object.name) != 0) continue;
            // The first try, counter 2, appends digits to the original name; from 3 on, the digits
            // of the previous try are replaced.
            rename_with_counter(object.name, counter, counter > 2);
            ++counter;
            clash = true;
            break;
        }
    }
}

// False means the import must stop. Yes empties the set; No keeps it, so the import adds to the
// existing records.
bool CThumbnailObjectSet::askReplace() {
    if (objects.empty()) return true;
    switch (ui_services().messageBox(kReplaceObjectsQuestion, MessageButtons::YesNoCancel, "")) {
    case MessageAnswer::Yes: clear(); return true;
    case MessageAnswer::No: return true;
    default: return false;
    }
}

// The file is read before the question is asked, so an unreadable file leaves the set untouched.
void CThumbnailObjectSet::importDxf(const std::string& path) {
    FileBytes file;
    if (!file.read(path, text_mesh_file_limit)) {
        message_refused_file(path, file.refusal(), format_message(kNoSuchFileMessage, path));
        return;
    }
    if (!askReplace()) return;

    DxfFile dxf;
    parse_dxf(file.view(), dxf);
    file.release();
    std::vector<DxfMesh>& meshes = dxf.meshes;
    // Loose face entities form one extra mesh. It goes to the end of the list, so it takes its
    // colour after the polylines.
    if (dxf.face_entities > 0) {
        dxf.body.name = "object";
        meshes.push_back(std::move(dxf.body));
    }

    for (size_t j = 0; j < meshes.size(); ++j) {
        DxfMesh& m = meshes[j];
        // Both counts are capped before the narrowing to 32 bits. Faces are checked against the
        // capped vertex count, so a face that uses a cut-off vertex goes too.
        const int32_t nv = static_cast<int32_t>(std::min<size_t>(m.vertices.size(), kMaxImportedElements));
        int32_t nf = static_cast<int32_t>(std::min<size_t>(m.faces.size(), kMaxImportedElements));
        // A face naming a vertex the polyline does not have is left out.
        drop_bad_faces(m.faces.data(), nf, nv);
        if (nv == 0) continue;
        SceneObject o = fresh_record();
        copy_to_field(o.name, text_from_model(m.name));
        // The index starts at 1: the first mesh is green, the sixth wraps to red. A mesh skipped
        // for having no vertices still uses up its colour.
        const double* rgb = kDxfDiffuse[(j + 1) % 6];
        set_thumbnail_material(o, rgb[0], rgb[1], rgb[2]);
        if (!allocate_mesh_arrays(o, nv, nf, true)) {
            message_box_ok(kNoRoomMessage);
            // Meshes already added stay, and they are still finished below.
            break;
        }
        std::copy(m.vertices.begin(), m.vertices.begin() + nv, o.vertices);
        std::copy(m.faces.begin(), m.faces.begin() + nf, o.faces);
        o.centre = o.vertices[0];
        objects.push_back(o);
        // Drops the parsed copy at once, so the geometry is not held twice for the whole run.
        m = DxfMesh();
    }
    for (SceneObject& o : objects) {
        current = &o;
        finish_imported_record(o);
    }
    computeBoundingBox();
}

void CThumbnailObjectSet::import3ds(const std::string& path) {
    if (!askReplace()) return;
    FileBytes file;
    if (!file.read(path, largest_3ds_file())) {
        message_refused_file(path, file.refusal(), format_message(kNoSuchFileMessage, path));
        return;
    }
    // Marks where this file's records begin. If three were kept and a damaged file added two,
    // entries 3 and 4 are freed and the first three survive.
    const size_t before = objects.size();
    size_t pos = 0;
    const bool whole = read3dsChunks(reinterpret_cast<const uint8_t*>(file.data()), pos, file.size(), 0);
    // A mesh that had no face list never reached the list and is still pending, so it is freed
    // here.
    if (pendingLive_) {
        discard_object_record(pending_);
        pendingLive_ = false;
    }
    if (!whole) {
        // A damaged file adds nothing.
        for (size_t i = before; i < objects.size(); ++i) {
            current = &objects[i];
            freeCurrent();
        }
        objects.resize(before);
    }
    // Growing or shrinking the list may leave current pointing at a removed or moved record, so it
    // is set again.
    current = objects.empty() ? nullptr : &objects.back();
}

// Ends the building of a mesh and hands its arrays to the list. It runs when the face list has
// been read, so the vertices must have come before. A mesh without vertices is discarded instead.
void CThumbnailObjectSet::finish3dsMesh() {
    SceneObject& o = pending_;
    store_initial_shape(&o);
    compute_face_normals(&o);
    recentre_object(&o);
    o.parent = 0;
    for (int32_t& child : o.children) child = 0;
    pendingLive_ = false;
    if (o.vertex_count > 0) {
        objects.push_back(o);
        current = &objects.back();
    } else {
        discard_object_record(o);
        current = nullptr;
    }
    // The arrays now belong to the list or are freed, so the pending record must not keep pointers
    // to them.
    pending_ = SceneObject{};
}

// Walks the chunks between pos and end, calling itself for those that hold others. False means
// damage and travels up through every level to import3ds. Fewer than six bytes left over cannot
// hold a header and are ignored.
bool CThumbnailObjectSet::read3dsChunks(const uint8_t* data, size_t& pos, size_t end, int depth) {
    if (depth > kMax3dsDepth) return false;
    while (end - pos >= 6) {
        const size_t start = pos;
        ChunkCursor header{data, pos, end};
        // chunkId and chunkLength are members that a nested call overwrites, so the length and the
        // end of this chunk are kept in locals.
        chunkId = header.word();
        chunkLength = static_cast<int32_t>(header.dword());
        const uint32_t length = static_cast<uint32_t>(chunkLength);
        if (length < 6 || length > end - start) return false;
        const size_t chunk_end = start + length;
        ChunkCursor in{data, pos, chunk_end};
        switch (chunkId) {
        case k3dsMain:
        case k3dsEditor:
        case k3dsMaterialBlock:
        case k3dsTextureMap:
            if (!read3dsChunks(data, pos, chunk_end, depth + 1)) return false;
            break;
        case k3dsNamedObject:
            // Kept in a member because the mesh that takes this name is found one level deeper.
            objectName = in.text();
            if (!in.ok || !read3dsChunks(data, pos, chunk_end, depth + 1)) return false;
            break;
        case k3dsTriangleMesh: {
            // An earlier mesh that never got faces gives way to the new one.
            if (pendingLive_) discard_object_record(pending_);
            pending_ = fresh_record();
            pendingLive_ = true;
            SceneObject& o = pending_;
            copy_to_field(o.name, text_from_model(objectName));
            o.name_visible = 0;
            o.back_faces_visible = 1;
            o.cyclic = 0;
            o.texture1_shown = o.texture2_shown = 1;
            o.texture_animation_on = 1;
            o.frame_switch_time = o.frame_interval = 0;
            // Mid grey until a face material chunk supplies a diffuse colour.
            set_thumbnail_material(o, 0.5, 0.5, 0.5);
            current = &o;
            if (!read3dsChunks(data, pos, chunk_end, depth + 1)) return false;
            break;
        }
        case k3dsVertexList: {
            if (!pendingLive_) break;
            const uint16_t n = in.word();
            // Three floats for each vertex, checked once for the whole list. A count that could
            // not be read fails here too, because need stays false after a failed read.
            if (!in.need(size_t(n) * 12)) return false;
            // A second vertex list replaces the first.
            discard_object_record(pending_);
            if (!allocate_vertex_arrays(pending_, n, true)) return false;
            for (uint16_t i = 0; i < n; ++i) {
                const float x = in.single(), y = in.single(), z = in.single();
                pending_.vertices[i] = Point5{x, z, y, 0, 0};  // the file's y is the scene's z
            }
            break;
        }
        case k3dsTexCoords: {
            SceneObject* o = pendingLive_ ? &pending_ : nullptr;
            const uint16_t n = in.word();
            if (!in.need(size_t(n) * 8)) return false;
            for (uint16_t i = 0; i < n; ++i) {
                const float u = in.single(), v = in.single();
                // Coordinates are stored while a mesh is pending, and those beyond its vertices
                // are dropped. Otherwise they are read past, so a truncated list still fails the
                // file.
                if (o && i < o->vertex_count) o->vertices[i].u = u, o->vertices[i].v = v;
            }
            break;
        }
        case k3dsFaceList: {
            if (!pendingLive_) break;
            SceneObject& o = pending_;
            const uint16_t n = in.word();
            if (!in.need(size_t(n) * 8)) return false;
            delete[] o.faces;
            delete[] o.face_order;
            // Cleared before the new allocation, so that if it fails the record can be discarded
            // without freeing the old arrays twice.
            o.faces = nullptr;
            o.face_order = nullptr;
            o.face_count = 0;
            if (!allocate_face_arrays(o, n)) return false;
            int32_t kept = 0;
            for (uint16_t i = 0; i < n; ++i) {
                const int32_t c0 = in.word(), c1 = in.word(), c2 = in.word();
                in.word();  // edge flags
                // A corner the mesh does not have drops the face.
                if (c0 < o.vertex_count && c1 < o.vertex_count && c2 < o.vertex_count)
                    o.faces[kept++] = ObjectFace{c0, c1, c2, {}};
            }
            o.face_count = kept;
            // The mesh must be in the list before the nested walk, because face materials are
            // applied to the last object there.
            finish3dsMesh();
            // The face material chunks inside follow.
            if (!read3dsChunks(data, pos, chunk_end, depth + 1)) return false;
            break;
        }
        case k3dsFaceMaterial: {
            const std::string name = in.text();
            const uint16_t n = in.word();
            // The face numbers are checked for presence but not used: the material colours the
            // whole object, so the last matching one wins.
            if (!in.need(size_t(n) * 2)) return false;
            if (objects.empty()) break;
            SceneObject& last = objects.back();
            for (size_t i = 0; i < materialNames.size(); ++i) {
                // Names and diffuse colours are paired by position in their lists. The search goes
                // on after a match, so a later material of the same name overrides an earlier one.
                if (materialNames[i] != name || i >= materialDiffuse.size()) continue;
                last.diffuse.x = materialDiffuse[i].x;
                last.diffuse.y = materialDiffuse[i].y;
                last.diffuse.z = materialDiffuse[i].z;
            }
            break;
        }
        case k3dsMaterialName:
            materialNames.push_back(in.text());
            break;
        case k3dsAmbient:
        case k3dsDiffuse:
        case k3dsSpecular: {
            Point5 colour{};
            if (!read_3ds_colour(in, colour)) break;
            (chunkId == k3dsAmbient ? materialAmbient : chunkId == k3dsDiffuse ? materialDiffuse : materialSpecular)
                .push_back(colour);
            break;
        }
        case k3dsShininess: {
            const uint16_t id = in.word();
            in.dword();
            // The sub-chunk id decides how the value is stored, as a 16-bit integer or as a float;
            // its length is read only to step over it.
            if (id == 0x0030) materialShininess.push_back(in.word());
            else if (id == 0x0031) materialShininess.push_back(in.single());
            break;
        }
        case k3dsMapFileName:
            in.text();  // read and dropped: thumbnails are untextured
            break;
        default:
            break;
        }
        // Whatever a case left unread is skipped here, as are unknown chunks, so each pass starts
        // on a chunk boundary.
        pos = chunk_end;
    }
    return true;
}

bool CThumbnailObjectSet::bounds(double box[6], double centre[3]) const {
    // Pairs of minimum and maximum for x, y and z, starting at -10 and 10. For an empty set the
    // box keeps these values and centre is not written.
    for (int k = 0; k < 6; ++k) box[k] = k % 2 ? 10.0 : -10.0;
    if (objects.empty()) return false;
    for (const SceneObject& o : objects) {
        const double e[6] = {o.extremes[kMinX].x, o.extremes[kMaxX].x, o.extremes[kMinY].y,
                             o.extremes[kMaxY].y, o.extremes[kMinZ].z, o.extremes[kMaxZ].z};
        bool untouched = true;
        for (int k = 0; k < 6; ++k) untouched = untouched && box[k] == (k % 2 ? 10.0 : -10.0);
        // The starting box is replaced, not widened: one object spanning 2 to 3 gives 2 to 3,
        // where widening would keep -10 to 10.
        if (untouched) {
            std::copy(e, e + 6, box);
            continue;
        }
        for (int k = 0; k < 6; k += 2) {
            if (e[k] <= box[k]) box[k] = e[k];
            if (e[k + 1] >= box[k + 1]) box[k + 1] = e[k + 1];
        }
    }
    for (int a = 0; a < 3; ++a) centre[a] = (box[2 * a + 1] + box[2 * a]) * 0.5;
    return true;
}

// Refreshes each object's extremes first, since bounds reads them and does not compute them. The
// result goes to the global scene bounds; an empty set stores the default box there and leaves the
// centre alone.
void CThumbnailObjectSet::computeBoundingBox() {
    for (SceneObject& o : objects) {
        current = &o;
        compute_object_bounds(&o);
    }
    double centre[3];
    if (bounds(g_scene_bounds, centre)) std::copy(centre, centre + 3, g_scene_centre);
}

CThumbnailBodySet::CThumbnailBodySet() : imageReader(new CImageFile) {}

CThumbnailBodySet::~CThumbnailBodySet() {
    delete imageReader;
    imageReader = nullptr;
    freeCharacter();
}

// Frees the limbs before the character that refers to them, and clears currentLimb so that it
// cannot outlive them. A second call does nothing.
void CThumbnailBodySet::freeCharacter() {
    if (!character) return;
    discard_limb_block(*character);
    delete character;
    character = nullptr;
    currentLimb = nullptr;
}

void CThumbnailBodySet::loadBodyFile(const std::string& path) {
    g_file_version = 0;
    Archive ar = Archive::openRead(path);
    if (!ar.ok()) {
        message_refused_file(path, ar.refusal(), path + ".该文件不存在");
        return;
    }
    ar.readHeader();
    // This first archive serves to learn the version, which decides between the two body readers.
    const int32_t version = g_file_version;
    // The body readers take the file from its start, header included.
    Archive body = Archive::openRead(path);
    // The old character goes once the file has opened, so a refused path leaves it in place.
    freeCharacter();
    character = new Character{};
    SceneObject* const cursor = g_current_object;
    // A version equal to the limit still goes to the old reader.
    if (version > 20111124) read_character(*character, body);
    else read_character_old(*character, body);
    g_current_object = cursor;
}

// Returns a set in every case, empty when the ending is unknown or the load failed. The new set
// holds nothing yet, so the imports do not ask about replacing.
std::unique_ptr<CThumbnailObjectSet> load_thumbnail_set(const std::string& path) {
    auto set = std::make_unique<CThumbnailObjectSet>();
    std::string ending = path.size() >= 3 ? path.substr(path.size() - 3) : std::string();
    // Changes ASCII capitals alone, so "OJT" matches "ojt" and other bytes of the path stay as
    // they are.
    for (char& c : ending) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const bool was_enabled = g_drawing_enabled;
    g_drawing_enabled = false;
    if (ending == "ojt") set->loadObjectFile(path);
    else if (ending == "3ds") set->import3ds(path);
    else if (ending == "dxf") set->importDxf(path);
    // The earlier state comes back rather than plain true, so a caller that had drawing switched
    // off keeps it off.
    g_drawing_enabled = was_enabled;
    return set;
}
