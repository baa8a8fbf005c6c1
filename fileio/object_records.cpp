#include "fileio/object_records.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/regular_file.h"
#include "animation/keyframes.h"
#include "platform/parallel_runs.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "imaging/texture_store.h"
#include "scene/object_group.h"
#include "scene/texture_apply.h"

namespace {

enum class Variant { ObjectFile, Scene };

constexpr int32_t kMaxFieldText = kObjectNameSize - 1;  // name and texture fields alike
static_assert(kObjectTextureFileSize == kObjectNameSize);
// Bytes each item takes at least in the file: bounds what a count may ask to allocate.
constexpr size_t kMinVertexBytes = 3 * 8;
constexpr size_t kMinFaceBytes = 3 * 4;
constexpr size_t kMinUvBytes = 2 * 8;
constexpr size_t kMinKeyframeBytes = 14 * 8;

const char* const kDefaultGroupName = "缺省组";

// Filler that only disguises a count; readers never use it (modular arithmetic, no overflow).
int32_t filler(int64_t n, uint32_t mul, uint32_t add) {
    return static_cast<int32_t>(static_cast<uint32_t>(n) * mul + add);
}

// Lengths as the program measures its texts: GBK bytes.
size_t gbk_length(std::string_view utf8) { return utf8_to_gbk(utf8).size(); }

void free_keyframe_chain(ObjectKeyframe* key) {
    while (key) {
        ObjectKeyframe* next = key->next;
        delete key;
        key = next;
    }
}

// The second character of a name is one of `letters` (ASCII).
bool second_character_is(const char* name, std::string_view letters) {
    const auto* p = reinterpret_cast<const unsigned char*>(name);
    if (!*p) return false;
    ++p;
    while ((*p & 0xC0) == 0x80) ++p;  // rest of a multibyte first character
    return *p && letters.find(static_cast<char>(*p)) != std::string_view::npos;
}

void load_texture_layer1(SceneObject& o, int32_t across, int32_t down, Variant variant) {
    const std::string file = o.texture1_file;
    const bool animated = second_character_is(o.name, variant == Variant::Scene ? "aAdD" : "aA") &&
                          file.find("_00") != std::string::npos;
    o.texture1 = o.texture1_frames = nullptr;
    if (!animated) {
        const std::string resolved = resolve_texture_path(file);
        copy_to_field(o.texture1_file, resolved);
        show_loading_texture(resolved);
        o.texture1 = o.texture1_frames = single_texture(fetch_layer1_texture(o.name, o.texture1_file), across, down);
        if (o.texture1) o.texture1_frame_count = 1;
        return;
    }
    // Frames are fetched as named; the stored name stays. Object files tile frames once.
    const auto fetch = [&](const std::string& frame) {
        show_loading_texture(frame);
        return fetch_layer1_texture(o.name, frame);
    };
    const bool tiled = variant == Variant::Scene;
    o.texture1 = o.texture1_frames =
        load_texture_frames(file, fetch, tiled ? across : 1, tiled ? down : 1, o.texture1_frame_count);
}

void load_texture_layer2(SceneObject& o, int32_t across, int32_t down) {
    const std::string resolved = resolve_texture_path(o.texture2_file);
    copy_to_field(o.texture2_file, resolved);
    show_loading_texture(resolved);
    o.texture2 = single_texture(g_texture_manager ? g_texture_manager->getTexture(o.texture2_file) : nullptr, across, down);
    if (o.texture2) o.texture2_frame_count = 1;
}

void write_keyframe_block(const ObjectKeyframe* head, Archive& ar) {
    int32_t count = 0;
    for (const ObjectKeyframe* k = head; k; k = k->next) ++count;
    ar.writeInt32(count);
    for (const ObjectKeyframe* k = head; k; k = k->next) {
        ar.writeDouble(k->time);
        write_xyz(ar, k->aux_point);
        write_xyz(ar, k->position);
        write_xyz(ar, k->scale);
        ar.writeDouble(k->orientation.x);
        ar.writeDouble(k->orientation.y);
        ar.writeDouble(k->orientation.z);
        ar.writeDouble(k->orientation.w);
        ar.writeInt32(k->texture_animation_on);
        ar.writeInt32(k->visible);
        for (const Point5* c : {&k->ambient, &k->diffuse, &k->specular, &k->emission, &k->transparency})
            write_xyz(ar, *c);
    }
}

// Values laid out straight into the archive's buffer; the buffer has no alignment, so each goes
// in by memcpy (a plain store).
template <typename T>
uint8_t* put_value(uint8_t* out, T value) {
    std::memcpy(out, &value, sizeof value);
    return out + sizeof value;
}

constexpr int32_t kRunItems = 4096;  // items laid out per piece of the archive's buffer

void write_uv_faces(Archive& ar, const ObjectFace* faces, int32_t count) {
    for (int32_t j = 0; j < count;) {
        const int32_t n = std::min(kRunItems, count - j);
        uint8_t* out = ar.appendSpace(sizeof(int32_t) * 3 * static_cast<size_t>(n));
        for (const int32_t end = j + n; j < end; ++j) {
            out = put_value(out, faces[j].c0);
            out = put_value(out, faces[j].c1);
            out = put_value(out, faces[j].c2);
        }
    }
}

// Each vertex with its initial vertex (the vertex itself without initial vertices): six doubles.
void write_vertex_pairs(Archive& ar, const Point5* vertices, const Point5* initial_vertices, int32_t count) {
    for (int32_t i = 0; i < count;) {
        const int32_t n = std::min(kRunItems, count - i);
        uint8_t* out = ar.appendSpace(sizeof(double) * 6 * static_cast<size_t>(n));
        for (const int32_t end = i + n; i < end; ++i) {
            const Point5& v = vertices[i];
            const Point5& initial = initial_vertices ? initial_vertices[i] : v;
            out = put_value(out, v.x);
            out = put_value(out, v.y);
            out = put_value(out, v.z);
            out = put_value(out, initial.x);
            out = put_value(out, initial.y);
            out = put_value(out, initial.z);
        }
    }
}

// The record in either variant; `layer1` / `layer2` say whether a layer is stored as present.
// Limbs in scene files store no frame counts.
void write_record(const SceneObject& o, Archive& ar, Variant variant, bool layer1, bool layer2,
                  bool frame_counts = true) {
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
    if (frame_counts) {
        ar.writeInt32(o.texture1_frame_count);
        ar.writeInt32(o.texture2_frame_count);
    }
    for (int layer = 1; layer <= 2; ++layer) {
        const char* file = layer == 1 ? o.texture1_file : o.texture2_file;
        const TextureImage* texture = layer == 1 ? o.texture1 : o.texture2;
        ar.writeText(file);
        if (layer == 1 ? layer1 : layer2) {
            ar.writeInt32(1);
            ar.writeInt32(texture->tilesAcross);
            ar.writeInt32(texture->tilesDown);
        } else {
            ar.writeInt32(0);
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
    write_vertex_pairs(ar, o.vertices, o.initial_vertices, vertices);
    // The pairs go out as they lie in the arrays: u, v, u, v...
    ar.writeInt32(uv1);
    if (uv1 > 0) ar.writeBytes(o.uv1, sizeof(UvPair) * static_cast<size_t>(uv1));
    ar.writeInt32(uv2);
    if (uv2 > 0) ar.writeBytes(o.uv2, sizeof(UvPair) * static_cast<size_t>(uv2));
    // Three filler doubles from the last initial vertex (the z axis point without vertices).
    Point5 last = o.axis_points[2];
    if (vertices > 0) last = o.initial_vertices ? o.initial_vertices[vertices - 1] : o.vertices[vertices - 1];
    ar.writeDouble(last.x + 0.25);
    ar.writeDouble(last.y - 0.5);
    ar.writeDouble(last.z + 0.75);
    write_uv_faces(ar, o.faces, faces);
    // A stored layer without UV faces (an object of the older layouts, one UV per vertex) takes
    // the faces' own corners.
    if (layer1) write_uv_faces(ar, o.uv1_faces ? o.uv1_faces : o.faces, faces);
    if (layer2) write_uv_faces(ar, o.uv2_faces ? o.uv2_faces : o.faces, faces);
    for (int32_t k = 0; k < g_object_file_pad_count; ++k) {
        if (variant == Variant::Scene && faces > 0) {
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
        write_keyframe_block(o.keyframes, ar);
    } else {
        ar.writeInt32(0);
    }
}

bool allocate_record_arrays(SceneObject& o, Archive& ar, bool zeroed);

// The geometry of a record whose bytes the reader has passed over: its vertex pairs (six doubles
// each), faces and UV faces (three int32 each) as they lie in the file, decoded and checked
// elsewhere into the record's arrays.
struct GeometryJob {
    SceneObject* object = nullptr;
    const uint8_t* vertex_pairs = nullptr;
    const uint8_t* faces = nullptr;
    const uint8_t* uv1_faces = nullptr;  // null when the record has none
    const uint8_t* uv2_faces = nullptr;
    bool initial_shape = false;  // object files: the initial shape is made from the centre
    size_t from = 0, to = 0;     // where the record's geometry lies in the archive
};

// Index triples as they lie in the file into whole face records (so the array need not be
// cleared first); false when an index is not below `limit` (an unsigned compare refuses
// negative ones too).
bool decode_index_triples(const uint8_t* in, ObjectFace* out, int32_t n, int32_t limit) {
    int32_t run[3 * 256];
    for (int32_t j = 0; j < n;) {
        const int32_t count = std::min<int32_t>(256, n - j);
        std::memcpy(run, in, sizeof(int32_t) * 3 * static_cast<size_t>(count));
        in += sizeof(int32_t) * 3 * static_cast<size_t>(count);
        for (int32_t k = 0; k < count; ++k, ++j) {
            const int32_t c0 = run[3 * k], c1 = run[3 * k + 1], c2 = run[3 * k + 2];
            if (static_cast<uint32_t>(c0) >= static_cast<uint32_t>(limit) ||
                static_cast<uint32_t>(c1) >= static_cast<uint32_t>(limit) ||
                static_cast<uint32_t>(c2) >= static_cast<uint32_t>(limit))
                return false;
            out[j] = ObjectFace{c0, c1, c2, Point5{0.0, 0.0, 0.0, 0.0, 0.0}};
        }
    }
    return true;
}

// Vertex and initial vertex side by side as they lie in the file (six doubles a vertex), with
// the normals cleared: every entry written, so the arrays need not be cleared first.
void decode_vertex_pairs(const uint8_t* in, SceneObject& o) {
    const int32_t vc = o.vertex_count;
    double run[6 * 128];
    for (int32_t i = 0; i < vc;) {
        const int32_t count = std::min<int32_t>(128, vc - i);
        std::memcpy(run, in, sizeof(double) * 6 * static_cast<size_t>(count));
        in += sizeof(double) * 6 * static_cast<size_t>(count);
        for (int32_t k = 0; k < count; ++k, ++i) {
            const double* both = run + 6 * k;
            o.vertices[i] = Point5{both[0], both[1], both[2], 0.0, 0.0};
            o.initial_vertices[i] = Point5{both[3], both[4], both[5], 0.0, 0.0};
            o.vertex_normals[i] = Point5{0.0, 0.0, 0.0, 0.0, 0.0};
        }
    }
}

// What read_geometry and the section's finish do for a record of the current layout: every
// per-vertex entry written, the faces checked, then normals and extremes.
bool run_geometry_job(const GeometryJob& job) {
    SceneObject& o = *job.object;
    const int32_t vc = o.vertex_count;
    const size_t nv = static_cast<size_t>(vc);
    o.initial_vertices = new Point5[nv];
    o.vertices = new Point5[nv];
    o.vertex_normals = new Point5[nv];
    o.faces = new ObjectFace[static_cast<size_t>(o.face_count)];
    decode_vertex_pairs(job.vertex_pairs, o);
    if (!decode_index_triples(job.faces, o.faces, o.face_count, vc)) return false;
    if (job.uv1_faces && !decode_index_triples(job.uv1_faces, o.uv1_faces, o.face_count, o.uv1_count)) return false;
    if (job.uv2_faces && !decode_index_triples(job.uv2_faces, o.uv2_faces, o.face_count, o.uv2_count)) return false;
    if (job.initial_shape) store_initial_shape(&o);
    compute_face_normals(&o);
    compute_object_bounds(&o);
    return true;
}

// Worker threads that take the geometry of a large objects section record by record while the
// reader goes on through the file: the bulk of an open is writing those arrays. Records are
// published in order; finish() waits for all and says whether every one decoded. The archive is
// told what lies before the first record not yet decoded, so that it need not hold the file whole.
class GeometryPipeline {
public:
    GeometryPipeline(Archive& ar, size_t capacity) : ar_(ar), jobs_(capacity), done_(capacity) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const unsigned helpers = std::min(7u, cores > 1 ? cores - 1 : 1u);
        for (unsigned t = 0; t < helpers; ++t) {
            try {
                threads_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~GeometryPipeline() { finish(); }
    GeometryPipeline(const GeometryPipeline&) = delete;
    GeometryPipeline& operator=(const GeometryPipeline&) = delete;

    bool full() const { return published_ >= jobs_.size(); }

    void publish(const GeometryJob& job) {
        jobs_[published_++] = job;
        if (threads_.empty()) {
            if (!run_geometry_job(job)) failed_ = true;
            done_[published_ - 1].store(1, std::memory_order_relaxed);
        } else {
            state_.store(published_, std::memory_order_release);
            // Waking costs a system call: sleepers are woken in batches, and all at the end.
            if (published_ % 16 == 0) state_.notify_all();
        }
        releaseDecoded();
    }

    bool finish() {
        if (!finished_) {
            finished_ = true;
            state_.store(published_ | kClosed, std::memory_order_release);
            state_.notify_all();
            for (std::thread& t : threads_) t.join();
            if (published_ > 0) ar_.releaseBefore(jobs_[published_ - 1].to);
        }
        return !failed_;
    }

private:
    static constexpr uint64_t kClosed = uint64_t(1) << 63;
    static constexpr size_t kReleaseStep = size_t(8) << 20;

    void work() {
        for (;;) {
            const uint64_t i = next_.fetch_add(1, std::memory_order_relaxed);
            uint64_t state = state_.load(std::memory_order_acquire);
            while (i >= (state & ~kClosed)) {
                if (state & kClosed) return;
                state_.wait(state, std::memory_order_acquire);
                state = state_.load(std::memory_order_acquire);
            }
            if (!run_geometry_job(jobs_[i])) failed_ = true;
            done_[i].store(1, std::memory_order_release);
        }
    }

    // Tells the archive, in large steps, that it may let go of everything before the first job
    // not yet decoded. Only the reader calls this, between records, so no record's bytes are
    // still to be taken.
    void releaseDecoded() {
        while (low_ < published_ && done_[low_].load(std::memory_order_acquire)) ++low_;
        const size_t before = low_ < published_ ? jobs_[low_].from : jobs_[published_ - 1].to;
        // Each release holds up the threads' page faults and allocations for a while.
        if (before < released_ + kReleaseStep) return;
        released_ = before;
        ar_.releaseBefore(before);
    }

    Archive& ar_;
    std::vector<GeometryJob> jobs_;
    std::vector<std::atomic<uint8_t>> done_;  // set by the worker that decoded the job
    size_t published_ = 0;  // the reader's own count, as are the two below
    size_t low_ = 0;        // jobs before it are all decoded
    size_t released_ = 0;   // what the archive was last told
    std::atomic<uint64_t> state_{0};  // jobs published, with kClosed once no more come
    std::atomic<uint64_t> next_{0};
    std::atomic<bool> failed_{false};
    bool finished_ = false;
    std::vector<std::thread> threads_;
};

// Set while the records of a large objects section are read into the table: read_geometry then
// passes the geometry of a current-layout record over and leaves it in `g_pending_geometry` for
// the section to publish once the whole record has read.
GeometryPipeline* g_geometry_pipeline = nullptr;
std::optional<GeometryJob> g_pending_geometry;

// Whether a record read now, with its counts known and its arrays not yet made, has its
// geometry decoded by the pipeline (the arrays are then made there too).
bool geometry_goes_to_pipeline(const SceneObject& o) {
    return g_geometry_pipeline && g_file_version > 20061109 && o.vertex_count > 0;
}

// read_geometry's part for a record of the current layout that goes to the pipeline.
bool pass_geometry_over(SceneObject& o, Archive& ar, bool read1, bool read2, bool object_file) {
    const size_t nv = static_cast<size_t>(o.vertex_count);
    const size_t nf = static_cast<size_t>(o.face_count);
    GeometryJob job;
    job.object = &o;
    job.initial_shape = object_file;
    job.from = ar.position();
    job.vertex_pairs = ar.takeSpan(nv * 6 * sizeof(double));
    if (!job.vertex_pairs) return false;
    if (!read_uv_pairs(ar, o.uv1, o.uv1_count, object_file)) return false;
    if (!read_uv_pairs(ar, o.uv2, o.uv2_count, object_file)) return false;
    ar.skip(3 * 8);
    job.faces = ar.takeSpan(nf * 3 * sizeof(int32_t));
    if (!job.faces) return false;
    if (read1) {
        o.uv1_faces = new ObjectFace[nf];  // the job writes each whole
        job.uv1_faces = ar.takeSpan(nf * 3 * sizeof(int32_t));
        if (!job.uv1_faces) return false;
    }
    if (read2) {
        o.uv2_faces = new ObjectFace[nf];
        job.uv2_faces = ar.takeSpan(nf * 3 * sizeof(int32_t));
        if (!job.uv2_faces) return false;
    }
    ar.skip(static_cast<size_t>(g_object_file_pad_count) * 12);
    if (!ar.ok()) return false;
    job.to = ar.position();
    g_pending_geometry = job;
    return true;
}

// From the vertices to the filler after the UV faces; `flag1` / `flag2` are the layer flags as
// read, which decide the object-file variant's UV faces.
bool read_geometry(SceneObject& o, Archive& ar, Variant variant, int32_t flag1, int32_t flag2) {
    const int32_t version = g_file_version;
    const bool scene = variant == Variant::Scene;
    const int32_t vc = o.vertex_count;
    const int32_t fc = o.face_count;
    const size_t nf = static_cast<size_t>(fc);
    const bool vertex_uvs = version > 20030506 && version <= 20061109;
    const bool initial = version > 20041221;
    // Every entry of the per-vertex arrays is written here, in one pass: the arrays may come
    // unfilled from allocate_record_arrays, or not at all (the orders and work arrays).
    constexpr Point5 kZero{0.0, 0.0, 0.0, 0.0, 0.0};
    int32_t* const order = o.vertex_order;
    Point5* const vertices = o.vertices;
    Point5* const initial_vertices = o.initial_vertices;
    Point5* const normals = o.vertex_normals;
    Point5* const work0 = o.vertex_work[0];
    Point5* const work1 = o.vertex_work[1];
    if (geometry_goes_to_pipeline(o) && !order && !work0 && !work1) {
        // The layers' UV faces as the end of this function decides them.
        const bool read1 = scene ? o.texture1 || gbk_length(o.texture1_file) > 4 : flag1 == 1;
        const bool read2 = scene ? o.texture2 || gbk_length(o.texture2_file) > 4 : flag2 == 1;
        return pass_geometry_over(o, ar, read1, read2, !scene);
    }
    if (initial && !vertex_uvs) {
        const uint8_t* pairs = ar.takeSpan(static_cast<size_t>(vc) * 6 * sizeof(double));
        if (!pairs) return false;
        decode_vertex_pairs(pairs, o);
        for (int32_t i = 0; order && i < vc; ++i) order[i] = i;
        for (Point5* work : {work0, work1})
            for (int32_t i = 0; work && i < vc; ++i) work[i] = kZero;
    } else {
        for (int32_t i = 0; i < vc && ar.ok(); ++i) {
            if (order) order[i] = i;
            vertices[i] = kZero;
            read_xyz(ar, vertices[i]);
            if (vertex_uvs) {
                o.uv1[i].u = ar.readDouble();
                o.uv1[i].v = ar.readDouble();
            }
            initial_vertices[i] = kZero;
            if (initial) read_xyz(ar, initial_vertices[i]);
            normals[i] = kZero;
            if (work0) work0[i] = kZero;
            if (work1) work1[i] = kZero;
        }
    }
    if (!ar.ok()) return false;

    if (version > 20061109) {
        if (!read_uv_pairs(ar, o.uv1, o.uv1_count, !scene)) return false;
        if (!read_uv_pairs(ar, o.uv2, o.uv2_count, !scene)) return false;
    }
    ar.skip(3 * 8);
    if (!read_index_triples(ar, o.faces, fc, vc)) return false;
    for (int32_t j = 0; o.face_order && j < fc; ++j) o.face_order[j] = j;

    // Both conditions use the record as read: a layer whose name survived stores UV faces.
    const bool named1 = gbk_length(o.texture1_file) > 4;
    const bool named2 = gbk_length(o.texture2_file) > 4;
    if (version <= 20061109) {
        if (vertex_uvs && (o.texture1 || (scene && named1))) {
            o.uv1_faces = new ObjectFace[nf]();
            for (int32_t j = 0; j < fc; ++j) {
                o.uv1_faces[j].c0 = o.faces[j].c0;
                o.uv1_faces[j].c1 = o.faces[j].c1;
                o.uv1_faces[j].c2 = o.faces[j].c2;
            }
        }
    } else {
        const bool read1 = scene ? (o.texture1 || named1) : flag1 == 1;
        const bool read2 = scene ? (o.texture2 || named2) : flag2 == 1;
        if (read1) {
            o.uv1_faces = new ObjectFace[nf];  // read_index_triples writes each whole
            if (!read_index_triples(ar, o.uv1_faces, fc, o.uv1_count)) return false;
        }
        if (read2) {
            o.uv2_faces = new ObjectFace[nf];  // read_index_triples writes each whole
            if (!read_index_triples(ar, o.uv2_faces, fc, o.uv2_count)) return false;
        }
    }
    ar.skip(static_cast<size_t>(g_object_file_pad_count) * 12);
    return ar.ok();
}

bool read_record_body(SceneObject& o, Archive& ar, Variant variant, int32_t first, int32_t index, int32_t end) {
    const int32_t version = g_file_version;
    const bool scene = variant == Variant::Scene;

    if (!read_field(ar, o.name)) return false;
    if (scene) {
        const int64_t span = static_cast<int64_t>(end) - first;
        const int64_t percent = span > 0 ? (static_cast<int64_t>(index) - first) * 100 / span : 0;
        ui_services().waitSetProgress(static_cast<int>(std::clamp<int64_t>(percent, INT_MIN, INT_MAX)));
        ui_services().waitSetText(std::string("载入物体'") + o.name + "'...");
    }
    if (!allocate_record_arrays(o, ar, false)) return false;
    const int32_t vc = o.vertex_count;
    const size_t nv = static_cast<size_t>(vc);

    o.cyclic = 0;
    o.frame_switch_time = 0;
    o.frame_interval = 0;
    o.texture_animation_on = 1;
    o.texture1_shown = o.texture2_shown = 1;
    if (scene) {
        o.visible = 1;
        o.name_visible = 0;
        o.back_faces_visible = 1;
        o.link_path[0] = '\0';
    }

    read_record_appearance(o, ar, scene ? 20051027 : 20030601);
    if (version > 20100623) {
        o.texture1_frame_count = ar.readInt32();
        o.texture2_frame_count = ar.readInt32();
    }

    int32_t flag1 = 0;
    if (version > 20030407) {
        if (!read_field(ar, o.texture1_file)) return false;
        flag1 = ar.readInt32();
        if (flag1 == 1) {
            const int32_t across = ar.readInt32();
            const int32_t down = ar.readInt32();
            if (!ar.ok()) return false;
            load_texture_layer1(o, across, down, variant);
        }
    }
    int32_t flag2 = 0;
    if (version > 20061109) {
        if (!read_field(ar, o.texture2_file)) return false;
        flag2 = ar.readInt32();
        if (flag2 == 1) {
            const int32_t across = ar.readInt32();
            const int32_t down = ar.readInt32();
            if (!ar.ok()) return false;
            load_texture_layer2(o, across, down);
        }
    } else {
        o.uv1_count = vc;
        o.uv1 = new UvPair[nv]();
    }

    read_record_placement(o, ar, 20041221);
    if (variant == Variant::ObjectFile) o.scale.x = o.scale.y = o.scale.z = 1.0;

    if (!read_geometry(o, ar, variant, flag1, flag2)) return false;
    if (version > (scene ? 20030506 : 20090518)) {
        const int32_t flag = ar.readInt32();
        if (!ar.ok()) return false;
        if (scene ? flag > 0 : flag == 1) {
            if (!read_object_keyframes(o, ar)) return false;
        }
    }
    return ar.ok();
}

bool read_record(SceneObject& o, Archive& ar, Variant variant, int32_t first, int32_t index, int32_t end) {
    if (!read_record_body(o, ar, variant, first, index, end)) {
        ar.fail();
        discard_object_record(o);
        return false;
    }
    return true;
}

// A layer is stored as present when its texture is loaded and its UV faces can be written: its
// own, or for an object without them the faces' corners, when its UV array has one UV per vertex.
bool layer_storable(const TextureImage* texture, const ObjectFace* uv_faces, const UvPair* uv, int32_t uv_count,
                    const SceneObject& o) {
    if (!texture) return false;
    if (uv_faces || !o.faces || o.face_count <= 0) return true;
    return uv && uv_count >= o.vertex_count;
}

}  // namespace

void write_xyz(Archive& ar, const Point5& p) {
    const double xyz[3] = {p.x, p.y, p.z};
    ar.writeDoubles(xyz, 3);
}

void read_xyz(Archive& ar, Point5& p) {
    double xyz[3];
    ar.readDoubles(xyz, 3);
    p.x = xyz[0];
    p.y = xyz[1];
    p.z = xyz[2];
}

namespace {

// The four disguised counts and the record's arrays for them. With `zeroed` false the per-vertex
// arrays and the faces are left unfilled for read_geometry, which writes every entry in one pass,
// and the orders and work arrays are not made.
bool allocate_record_arrays(SceneObject& o, Archive& ar, bool zeroed) {
    ar.readInt32();
    ar.readInt32();
    const int64_t vertex_count = static_cast<int64_t>(ar.readInt32()) - g_object_file_count_offset;
    ar.readInt32();
    const int64_t face_count = static_cast<int64_t>(ar.readInt32()) + g_object_file_count_offset;
    if (!ar.ok()) return false;
    // Vertices and faces must at least fit in what is left of the file.
    if (vertex_count < 0 || face_count < 0 ||
        static_cast<uint64_t>(vertex_count) * kMinVertexBytes + static_cast<uint64_t>(face_count) * kMinFaceBytes >
            ar.remaining()) {
        ar.fail();
        return false;
    }
    const size_t nv = static_cast<size_t>(vertex_count);
    const size_t nf = static_cast<size_t>(face_count);
    o.vertex_count = static_cast<int32_t>(vertex_count);
    o.face_count = static_cast<int32_t>(face_count);
    if (zeroed) {
        o.vertex_order = new int32_t[nv]();
        o.face_order = new int32_t[nf]();
        o.initial_vertices = new Point5[nv]();
        o.vertices = new Point5[nv]();
        o.vertex_normals = new Point5[nv]();
        o.vertex_work[0] = new Point5[nv]();
        o.vertex_work[1] = new Point5[nv]();
        o.faces = new ObjectFace[nf]();
    } else {
        // The orders and work arrays are made on first use (object_vertex_order...): nothing
        // reads them, and left out they save 84 of the 204 bytes a vertex took in memory.
        o.vertex_order = o.face_order = nullptr;
        o.vertex_work[0] = o.vertex_work[1] = nullptr;
        if (geometry_goes_to_pipeline(o)) {
            // The pipeline's worker makes them: new memory is slow to touch first, and there
            // the touching is spread over the cores.
            o.initial_vertices = o.vertices = o.vertex_normals = nullptr;
            o.faces = nullptr;
        } else {
            o.initial_vertices = new Point5[nv];
            o.vertices = new Point5[nv];
            o.vertex_normals = new Point5[nv];
            o.faces = new ObjectFace[nf];
        }
    }
    o.texture1 = o.texture2 = o.texture1_frames = nullptr;
    o.uv1 = o.uv2 = nullptr;
    o.uv1_faces = o.uv2_faces = nullptr;
    o.uv1_count = o.uv2_count = 0;
    o.keyframes = nullptr;
    return true;
}

}  // namespace

bool read_record_arrays(SceneObject& o, Archive& ar) { return allocate_record_arrays(o, ar, true); }

void read_record_appearance(SceneObject& o, Archive& ar, int32_t solid_after) {
    const int32_t version = g_file_version;
    if (version > solid_after) {
        o.solid = ar.readInt32();
        o.visible = ar.readInt32();
    }
    if (version > 20111124) o.back_faces_visible = ar.readInt32();
    if (version > 20100201) o.frame_interval = ar.readDouble();
    for (Point5* c : {&o.ambient, &o.diffuse, &o.specular, &o.emission, &o.transparency}) read_xyz(ar, *c);
    o.shininess = ar.readDouble();
    o.fuzziness = ar.readDouble();
    o.material_weight = ar.readDouble();
}

void read_record_placement(SceneObject& o, Archive& ar, int32_t pose_after) {
    const int32_t version = g_file_version;
    o.parent = ar.readInt32();
    for (int s = 0; s < kMaxChildLimbs; ++s) {
        o.children[s] = ar.readInt32();
        if (version > 20041223) read_xyz(ar, o.initial_child_attach[s]);
    }
    read_xyz(ar, o.centre);
    if (version > 20041224) read_xyz(ar, o.initial_centre);
    if (version > pose_after) {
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
}

bool read_scene_record_geometry(SceneObject& o, Archive& ar) { return read_geometry(o, ar, Variant::Scene, 0, 0); }

bool read_uv_pairs(Archive& ar, UvPair*& uv, int32_t& count, bool array_when_empty) {
    const int32_t n = ar.readCount(INT32_MAX, kMinUvBytes);
    if (n < 0) return false;
    count = n;
    // Every pair is read over, so the array is not cleared first.
    if (array_when_empty || n > 0) uv = new UvPair[static_cast<size_t>(n)];
    // The pairs lie in the file as in the array: u, v, u, v...
    static_assert(sizeof(UvPair) == 2 * sizeof(double));
    if (n > 0) ar.readBytes(uv, sizeof(UvPair) * static_cast<size_t>(n));
    return ar.ok();
}

bool read_index_triples(Archive& ar, ObjectFace* out, int32_t n, int32_t limit) {
    if (n <= 0) return true;
    const uint8_t* triples = ar.takeSpan(static_cast<size_t>(n) * 3 * sizeof(int32_t));
    if (!triples) return false;
    if (decode_index_triples(triples, out, n, limit)) return true;
    ar.fail();
    return false;
}

void show_damaged_file_message(const std::string& path) { message_box_ok(path + "该文件已损坏，不能载入."); }

namespace {

const SceneObject& fresh_record() {
    static const SceneObject fresh = blank_object_record(nullptr);
    return fresh;
}

}  // namespace

SceneObject& TableSlots::take(int32_t place) {
    SceneObject& slot = g_scene_objects[place];
    if (place >= end_) {
        end_ = place + 1;
        note_object_slots_used(end_);
        if (std::memcmp(&slot, &fresh_record(), sizeof slot) != 0) kept_.emplace_back(place, slot);
    }
    clear_record_pointers(slot);  // blank_object_record(&slot), without copying the record twice
    g_current_object = &slot;
    return slot;
}

void TableSlots::restore(int32_t place) {
    SceneObject& slot = g_scene_objects[place];
    if (!kept_.empty() && kept_.back().first == place) {
        slot = kept_.back().second;
    } else {
        slot = fresh_record();
    }
}

void TableSlots::giveBack() {
    if (end_ <= first_) return;
    const int32_t place = end_ - 1;
    discard_object_record(g_scene_objects[place]);
    restore(place);
    if (!kept_.empty() && kept_.back().first == place) kept_.pop_back();
    --end_;
}

void TableSlots::undo() {
    while (end_ > first_) giveBack();
}

void write_object_count_header(Archive& ar, int32_t n) {
    ar.writeInt32(filler(n, 5, 17));
    ar.writeInt32(filler(n, 3, 0x1234));
    ar.writeInt32(filler(n, 1, g_object_file_count_offset));
    ar.writeInt32(filler(n, 11, 7));
    ar.writeInt32(filler(n, 13, 0x5A5A));
    ar.writeInt32(filler(n, 2, 1));
    ar.writeInt32(g_object_file_check_write);
}

int32_t read_object_count_header(Archive& ar) {
    ar.readInt32();
    ar.readInt32();
    const int64_t n = static_cast<int64_t>(ar.readInt32()) - g_object_file_count_offset;
    ar.readInt32();
    ar.readInt32();
    ar.readInt32();
    ar.readInt32();
    if (!ar.ok() || n < 0 || n > INT32_MAX) {
        ar.fail();
        return -1;
    }
    return static_cast<int32_t>(n);
}

void write_object_record(const SceneObject& object, Archive& ar) {
    write_record(object, ar, Variant::ObjectFile,
                 layer_storable(object.texture1, object.uv1_faces, object.uv1, object.uv1_count, object),
                 layer_storable(object.texture2, object.uv2_faces, object.uv2, object.uv2_count, object));
}

bool read_object_record_unfinished(SceneObject& object, Archive& ar) {
    return read_record(object, ar, Variant::ObjectFile, 0, 0, 0);
}

void finish_object_records(SceneObject* first, int32_t count) {
    // Each record's shape, normals and extremes are its own: many records take all cores.
    run_in_parallel(count, 64, [first](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) {
            store_initial_shape(&first[i]);
            compute_face_normals(&first[i]);
            compute_object_bounds(&first[i]);
        }
    });
}

bool read_object_records(Archive& ar, int32_t n, TableSlots& slots, int32_t first, int32_t& read_count) {
    read_count = 0;
    // Files this large have their records' geometry decoded and finished by the workers while
    // the records are read on; below, threads do not pay.
    std::optional<GeometryPipeline> pipeline;
    if (n > 0 && ar.remaining() >= (size_t(1) << 20)) pipeline.emplace(ar, static_cast<size_t>(n));
    std::vector<uint8_t> finished;
    bool ok = true;
    for (int32_t k = 0; k < n && ok; ++k) {
        SceneObject& record = slots.take(first + read_count);
        g_geometry_pipeline = pipeline && !pipeline->full() ? &*pipeline : nullptr;
        ok = read_object_record_unfinished(record, ar);
        g_geometry_pipeline = nullptr;
        if (!ok) break;
        const bool published = g_pending_geometry.has_value();
        if (published) {
            pipeline->publish(*g_pending_geometry);
            g_pending_geometry.reset();
        }
        if (record.vertex_count == 0) {
            slots.giveBack();
            continue;
        }
        finished.push_back(published ? 1 : 0);
        ++read_count;
    }
    g_pending_geometry.reset();
    // The workers are done before the caller frees or keeps what they fill.
    if (pipeline && !pipeline->finish()) ok = false;
    if (!ok) {
        ar.fail();
        return false;
    }
    SceneObject* records = g_scene_objects + first;
    run_in_parallel(read_count, 64, [records, &finished](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i)
            if (!finished[static_cast<size_t>(i)]) finish_object_records(&records[i], 1);
    });
    return true;
}

bool read_object_record(SceneObject& object, Archive& ar) {
    if (!read_object_record_unfinished(object, ar)) return false;
    finish_object_records(&object, 1);
    return true;
}

namespace {

// A layer is present when its texture is loaded and it has UV faces; the name of one that is not
// is emptied first.
void write_scene_variant(SceneObject& object, Archive& ar, bool frame_counts) {
    const bool layer1 = object.texture1 && object.uv1_faces;
    const bool layer2 = object.texture2 && object.uv2_faces;
    if (!layer1) object.texture1_file[0] = '\0';
    if (!layer2) object.texture2_file[0] = '\0';
    write_record(object, ar, Variant::Scene, layer1, layer2, frame_counts);
}

}  // namespace

void write_scene_object(SceneObject& object, Archive& ar) { write_scene_variant(object, ar, true); }

void write_limb_record(SceneObject& limb, Archive& ar) { write_scene_variant(limb, ar, false); }

bool read_scene_object(int32_t first, int32_t index, int32_t end, SceneObject& object, Archive& ar) {
    return read_record(object, ar, Variant::Scene, first, index, end);
}

void write_object_keyframes(const SceneObject& object, Archive& ar) {
    if (object.keyframes) write_keyframe_block(object.keyframes, ar);
}

bool read_object_keyframes(SceneObject& object, Archive& ar) {
    const int32_t count = ar.readCount(INT32_MAX, kMinKeyframeBytes);
    if (count < 0) return false;
    if (count == 0) return true;
    // Keys of an old file take the colours of the record being filled (the cursor).
    const SceneObject& defaults = g_current_object ? *g_current_object : object;
    ObjectKeyframe* head = nullptr;
    ObjectKeyframe* tail = nullptr;
    for (int32_t i = 0; i < count && ar.ok(); ++i) {
        auto* key = new ObjectKeyframe{};
        key->time = ar.readDouble();
        read_xyz(ar, key->aux_point);
        read_xyz(ar, key->position);
        read_xyz(ar, key->scale);
        key->orientation.x = ar.readDouble();
        key->orientation.y = ar.readDouble();
        key->orientation.z = ar.readDouble();
        key->orientation.w = ar.readDouble();
        if (g_file_version >= 20100202) {
            key->texture_animation_on = ar.readInt32();
            key->visible = ar.readInt32();
        } else {
            key->texture_animation_on = 1;
            key->visible = 1;
        }
        if (g_file_version >= 20101215) {
            for (Point5* c : {&key->ambient, &key->diffuse, &key->specular, &key->emission, &key->transparency})
                read_xyz(ar, *c);
        } else {
            key->ambient = defaults.ambient;
            key->diffuse = defaults.diffuse;
            key->specular = defaults.specular;
            key->emission = defaults.emission;
            key->transparency = defaults.transparency;
        }
        key->previous = tail;
        if (tail) {
            tail->next = key;
        } else {
            head = key;
        }
        tail = key;
    }
    if (!ar.ok()) {
        free_keyframe_chain(head);
        return false;
    }
    free_keyframe_chain(object.keyframes);
    object.keyframes = head;
    return true;
}

namespace {

// The local file a probe opens, if any.
std::optional<std::string> openable(std::string_view stored) {
    std::optional<std::string> found = find_local_path(stored);
    if (!found) return std::nullopt;
    const int fd = open_regular_file_descriptor(*found);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return found;
}

}  // namespace

std::string resolve_texture_path(std::string path) {
    if (gbk_length(path) <= 3) return path;
    if (openable(path)) return path;
    std::string tried;
    const size_t folder = path.find("贴图");
    if (folder != std::string::npos) {
        tried = join_path(g_current_folder, path.substr(folder));
        if (auto found = openable(tried)) return to_stored_path(*found);
    }
    tried = join_path(g_current_folder, file_name_of(path));
    if (auto found = openable(tried)) return to_stored_path(*found);
    ui_services().infoAddLine("出错: 文件'" + to_local_path(tried) + "'不存在!");
    // The last path tried, in the stored form, is what the record keeps.
    return to_stored_path(tried);
}

void write_objects_section(Archive& ar) {
    const int32_t n = g_scene_objects ? g_scene_object_count : 0;
    write_object_count_header(ar, n);
    for (int32_t i = 0; i < n; ++i) {
        g_current_object = &g_scene_objects[i];
        write_scene_object(*g_current_object, ar);
    }
    ar.writeInt32(static_cast<int32_t>(g_object_groups.groups.size()));
    for (const CObjectGroup& group : g_object_groups.groups) {
        ar.writeText(group.getName());
        ar.writeInt32(static_cast<int32_t>(group.members.size()));
        for (const std::string& member : group.members) ar.writeText(member);
    }
}

namespace {

// Sections this large have their geometry decoded by the pipeline; below, threads do not pay.
constexpr int32_t kPipelineFromRecords = 256;
constexpr size_t kPipelineFromBytes = size_t(1) << 20;

}  // namespace

bool read_objects_section(Archive& ar) {
    std::optional<TableSlots> slots;
    std::optional<GeometryPipeline> pipeline;
    auto abandon = [&] {
        g_geometry_pipeline = nullptr;
        g_pending_geometry.reset();
        if (pipeline) pipeline->finish();  // before the records it fills are freed
        if (slots) slots->undo();
        show_damaged_file_message(ar.path());
        return false;
    };
    const int32_t n = read_object_count_header(ar);
    if (n < 0 || n > kMaxSceneObjects) return abandon();
    const int32_t old_count = g_scene_objects ? g_scene_object_count : 0;
    int32_t keep = n;
    if (old_count + n > kMaxSceneObjects) {
        message_box_ok("载入的物体数量太多，某些物体不能载入 !");
        keep = kMaxSceneObjects - old_count;
    }
    if (!allocate_object_table()) {
        message_box_ok("没有足够的内存空间来创建新的对象.");
        return false;
    }
    // Records are read into the free slots; they enter the table (the count) only when the whole
    // section has read.
    slots.emplace(old_count);
    if (keep >= kPipelineFromRecords && ar.remaining() >= kPipelineFromBytes) pipeline.emplace(ar, static_cast<size_t>(keep));
    // Records whose normals and extremes the pipeline made.
    std::vector<uint8_t> finished(static_cast<size_t>(keep), 0);
    int32_t read_count = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t place = old_count + read_count;
        if (k >= keep) {
            // Passed over so that the groups and the following sections stay in step.
            SceneObject record = blank_object_record(nullptr);
            g_current_object = &record;
            if (!read_scene_object(old_count, place, old_count + n, record, ar)) return abandon();
            discard_object_record(record);
            continue;
        }
        SceneObject& record = slots->take(place);
        g_geometry_pipeline = pipeline && !pipeline->full() ? &*pipeline : nullptr;
        const bool record_read = read_scene_object(old_count, place, old_count + n, record, ar);
        g_geometry_pipeline = nullptr;
        if (!record_read) return abandon();
        if (g_pending_geometry) {
            pipeline->publish(*g_pending_geometry);
            g_pending_geometry.reset();
            finished[static_cast<size_t>(read_count)] = 1;
        }
        if (g_file_version < 20041224) store_initial_shape(&record);
        if (record.vertex_count == 0) {
            slots->giveBack();
            continue;
        }
        ++read_count;
    }
    std::vector<CObjectGroup> groups;
    if (g_file_version > 20040904) {
        const int32_t group_count = ar.readCount(INT32_MAX, 8);
        if (group_count < 0) return abandon();
        for (int32_t g = 0; g < group_count; ++g) {
            CObjectGroup group;
            group.setName(ar.readText(kMaxFieldText));
            const int32_t members = ar.readCount(INT32_MAX, 4);
            if (members < 0) return abandon();
            for (int32_t m = 0; m < members; ++m) group.addMember(ar.readText(kMaxFieldText));
            if (!ar.ok()) return abandon();
            groups.push_back(std::move(group));
        }
    }

    if (pipeline && !pipeline->finish()) {
        ar.fail();  // an index out of range, found by the pipeline
        return abandon();
    }

    // Normals and bounds of each new record are its own: large sections finish them on all cores.
    SceneObject* fresh = g_scene_objects + old_count;
    run_in_parallel(read_count, 256, [fresh, &finished](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            if (finished[static_cast<size_t>(i)]) continue;
            compute_face_normals(&fresh[i]);
            compute_object_bounds(&fresh[i]);  // the scene's bounds take it below
        }
    });
    g_scene_object_count = old_count + read_count;
    if (g_scene_object_count > 0) g_current_object = &g_scene_objects[g_scene_object_count - 1];

    g_object_groups.clear();
    for (CObjectGroup& group : groups) g_object_groups.addGroup(group);
    // Every member name once, so that each object asks once and not once per member.
    std::unordered_set<std::string_view> members;
    for (const CObjectGroup& group : g_object_groups.groups)
        for (const std::string& member : group.members) members.insert(member);
    std::optional<CObjectGroup> ungrouped;
    for (int32_t i = 0; i < g_scene_object_count; ++i) {
        const SceneObject& o = g_scene_objects[i];
        if (o.face_count < 1 || o.vertex_count < 1) continue;
        if (members.count(std::string_view(o.name))) continue;
        if (!ungrouped) {
            ungrouped.emplace();
            ungrouped->setName(kDefaultGroupName);
        }
        ungrouped->addMember(o.name);
    }
    if (ungrouped) g_object_groups.addGroup(*ungrouped);
    for (int32_t i = 0; i < old_count; ++i) compute_object_bounds(&g_scene_objects[i]);
    merge_scene_bounds();
    ui_services().waitShow(false);
    return true;
}
