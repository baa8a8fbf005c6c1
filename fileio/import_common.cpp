/*
 * Supplies the steps a model import is built from: getting a file's bytes, scanning its text,
 * allocating mesh arrays, splitting polygons into triangles and moving finished records into the
 * scene. Text is handed around as views into the loaded bytes, so those bytes must outlive each
 * word or line taken from them. New records gather in an ImportBatch, outside the global object
 * table and its count, until commit() hands them over; a batch dropped before that discards them.
 * Naming and grouping work on one-based numbers in the global table, so they come after commit(),
 * names before groups.
 */
#include "fileio/import_common.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <new>

#include <GL/glu.h>

#include "fileio/object_records.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "records/texture_image.h"
#include "scene/object_group.h"

// Fills a single marker: %s is looked for through the whole text first, %d only when there is no
// %s. A format with neither comes back unchanged.
std::string format_message(std::string_view format, std::string_view value) {
    std::string out(format);
    for (const char* marker : {"%s", "%d"}) {
        const size_t at = out.find(marker);
        if (at != std::string::npos) {
            out.replace(at, 2, value);
            // Stopping here keeps a value that itself contains "%d" from being searched and
            // altered in the second round.
            break;
        }
    }
    return out;
}

std::string format_message(std::string_view format, int64_t value) {
    return format_message(format, std::to_string(value));
}

// With no objects in the scene nothing is asked and the answer is Append, even with yes_only.
// Otherwise yes_only turns No into Cancel, so the caller then gets only Replace or Cancel.
ReplaceAnswer ask_replace_objects(bool yes_only) {
    if (!g_scene_objects || g_scene_object_count < 1) return ReplaceAnswer::Append;
    switch (ui_services().messageBox(kReplaceObjectsQuestion, MessageButtons::YesNoCancel, "")) {
    case MessageAnswer::Yes:
    case MessageAnswer::Ok:
        return ReplaceAnswer::Replace;
    case MessageAnswer::No:
        return yes_only ? ReplaceAnswer::Cancel : ReplaceAnswer::Append;
    default:
        return ReplaceAnswer::Cancel;
    }
}

// Only the last dot cuts the name: a file called ship.v2.3ds gives "ship.v2", and a name without a
// dot stays whole.
std::string import_group_name(std::string_view path) {
    std::string name = file_name_of(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

ImportBatch::ImportBatch(bool replace)
    : replace_(replace), existing_(g_scene_objects ? g_scene_object_count : 0) {}

// Whatever is still listed here was not handed to the scene, so its arrays still belong to the
// batch. After a successful commit() the list is empty.
ImportBatch::~ImportBatch() {
    for (SceneObject& o : records_) discard_object_record(o);
}

SceneObject& ImportBatch::add() {
    const int32_t place = existingCount() + size();
    // When appending, the record is prepared from the table slot it is due to land in. There is no
    // such slot when the table is to be replaced, does not exist yet or has no room left.
    const SceneObject* slot =
        (!replace_ && g_scene_objects && place < kMaxSceneObjects) ? &g_scene_objects[place] : nullptr;
    records_.push_back(blank_object_record(slot));
    return records_.back();
}

// Moves the records to the end of the table. On false they remain in the batch, and the destructor
// discards them.
bool ImportBatch::commit(int32_t* first_number) {
    if (replace_) free_object_table();
    if (!allocate_object_table()) {
        message_box_ok(kNoRoomMessage);
        return false;
    }
    // Read only after the table was freed or allocated, because the records go behind whatever
    // count holds now.
    const int32_t first = g_scene_object_count;
    // Records beyond the table's capacity are dropped from the end: with room for 3 and 5
    // collected, the first 3 go in and the last 2 are discarded below.
    const int32_t n = std::min<int32_t>(size(), kMaxSceneObjects - first);
    for (int32_t i = 0; i < n; ++i) g_scene_objects[first + i] = records_[static_cast<size_t>(i)];
    for (size_t i = static_cast<size_t>(n); i < records_.size(); ++i) discard_object_record(records_[i]);
    // The table now owns the arrays these records point to. Without emptying the list, the
    // destructor would discard them a second time.
    records_.clear();
    g_scene_object_count = first + n;
    if (n > 0) g_current_object = &g_scene_objects[g_scene_object_count - 1];
    // The caller gets a one-based number: with 4 objects already present, the first new one is
    // number 5. It is set even when no record was added.
    if (first_number) *first_number = first + 1;
    return true;
}

namespace {

// A new array of trivial records, cleared when asked; null when memory runs out.
template <typename T>
T* make_array(size_t count, bool clear) {
    // An array of length zero still yields a non-null pointer, so an empty mesh is not mistaken
    // for lack of memory.
    T* array = new (std::nothrow) T[count];
    if (array && clear && count) std::memset(static_cast<void*>(array), 0, count * sizeof(T));
    return array;
}

}  // namespace

// The record is touched only after each allocation succeeded, so false leaves it as it was. Its
// old pointers are overwritten without being freed, so it must not own arrays yet. With
// fill_positions the position, normal and work arrays are not cleared, and the caller must write
// them before they are read.
bool allocate_vertex_arrays(SceneObject& o, int32_t vertices, bool work, bool fill_positions) {
    if (vertices < 0 || vertices > kMaxImportedElements) return false;
    const size_t nv = static_cast<size_t>(vertices);
    Point5* v = make_array<Point5>(nv, !fill_positions);
    Point5* iv = make_array<Point5>(nv, !fill_positions);
    Point5* vn = make_array<Point5>(nv, !fill_positions);
    Point5* w0 = work ? make_array<Point5>(nv, !fill_positions) : nullptr;
    Point5* w1 = work ? make_array<Point5>(nv, !fill_positions) : nullptr;
    int32_t* vo = make_array<int32_t>(nv, false);
    // Deleting a null pointer does nothing, so one cleanup serves whichever of the allocations
    // failed.
    if (!v || !iv || !vn || (work && (!w0 || !w1)) || !vo) {
        delete[] v;
        delete[] iv;
        delete[] vn;
        delete[] w0;
        delete[] w1;
        delete[] vo;
        return false;
    }
    // The order starts as the identity: entry i names vertex i.
    for (size_t i = 0; i < nv; ++i) vo[i] = static_cast<int32_t>(i);
    o.vertices = v;
    o.initial_vertices = iv;
    o.vertex_normals = vn;
    o.vertex_work[0] = w0;
    o.vertex_work[1] = w1;
    o.vertex_order = vo;
    o.vertex_count = vertices;
    return true;
}

// Follows the same rule as the vertex arrays: both allocations succeed or the record stays
// unchanged. With fill the faces are left uncleared for the caller to write.
bool allocate_face_arrays(SceneObject& o, int32_t faces, bool fill) {
    if (faces < 0 || faces > kMaxImportedElements) return false;
    const size_t nf = static_cast<size_t>(faces);
    ObjectFace* f = make_array<ObjectFace>(nf, !fill);
    int32_t* fo = make_array<int32_t>(nf, false);
    if (!f || !fo) {
        delete[] f;
        delete[] fo;
        return false;
    }
    for (size_t i = 0; i < nf; ++i) fo[i] = static_cast<int32_t>(i);
    o.faces = f;
    o.face_order = fo;
    o.face_count = faces;
    return true;
}

// Leaves out the order and work arrays, which are set to null, and clears nothing. The caller has
// to write vertices, normals and faces before anything reads them.
bool allocate_filled_mesh_arrays(SceneObject& o, int32_t vertices, int32_t faces) {
    if (vertices < 0 || vertices > kMaxImportedElements || faces < 0 || faces > kMaxImportedElements) return false;
    const size_t nv = static_cast<size_t>(vertices), nf = static_cast<size_t>(faces);
    Point5* v = make_array<Point5>(nv, false);
    Point5* iv = make_array<Point5>(nv, false);
    Point5* vn = make_array<Point5>(nv, false);
    ObjectFace* f = make_array<ObjectFace>(nf, false);
    if (!v || !iv || !vn || !f) {
        delete[] v;
        delete[] iv;
        delete[] vn;
        delete[] f;
        return false;
    }
    o.vertices = v;
    o.initial_vertices = iv;
    o.vertex_normals = vn;
    o.vertex_work[0] = o.vertex_work[1] = nullptr;
    o.vertex_order = o.face_order = nullptr;
    o.faces = f;
    o.vertex_count = vertices;
    o.face_count = faces;
    return true;
}

bool allocate_mesh_arrays(SceneObject& o, int32_t vertices, int32_t faces, bool work) {
    if (!allocate_vertex_arrays(o, vertices, work)) return false;
    if (allocate_face_arrays(o, faces)) return true;
    // The vertex arrays are already in the record at this point, so the whole record is given up
    // rather than left with vertices and no faces. A failure in the vertex step, by contrast,
    // leaves it untouched.
    discard_object_record(o);
    return false;
}

// Texture pointers, frame counts and keyframes are reset without freeing anything. Call this
// before take_imported_texture(), or the texture just attached is lost from the record.
void set_imported_material(SceneObject& o, double red, double green, double blue) {
    o.ambient = o.specular = o.emission = o.transparency = Point5{0, 0, 0, 0, 0};
    o.diffuse = Point5{red, green, blue, 0, 0};
    o.shininess = 0;
    o.material_weight = 1.0;
    o.fuzziness = 0;
    o.texture1_file[0] = o.texture2_file[0] = '\0';
    o.texture1 = o.texture2 = o.texture1_frames = nullptr;
    o.texture1_frame_count = o.texture2_frame_count = 0;
    o.link_path[0] = '\0';
    o.keyframes = nullptr;
}

// Layer 1 sets both the texture and the head of its frame list to the same image; any other value
// means the second layer. A null image clears the pointers but leaves the frame count as it is.
void take_imported_texture(SceneObject& o, TextureImage* t, int layer) {
    if (layer == 1) {
        o.texture1 = o.texture1_frames = t;
        if (t) o.texture1_frame_count = 1;
    } else {
        o.texture2 = t;
        if (t) o.texture2_frame_count = 1;
    }
    if (t) {
        // The image is made a one-frame list, in keeping with the frame count of 1 set above.
        t->nextFrame = nullptr;
        t->tilesAcross = t->tilesDown = 1;
    }
}

// Needs the vertices and faces in place, since shape, normals and bounds are worked out from them.
void finish_imported_record(SceneObject& o, bool centre) {
    store_initial_shape(&o);
    compute_face_normals(&o);
    compute_object_bounds(&o);
    if (centre) {
        // Each extreme is a whole point, of which only the matching coordinate counts. With x
        // running from 2 to 6 the centre's x is 4. The bounds must therefore be computed first.
        const Point5* e = o.extremes;
        o.centre.x = (e[kMaxX].x + e[kMinX].x) * 0.5;
        o.centre.y = (e[kMaxY].y + e[kMinY].y) * 0.5;
        o.centre.z = (e[kMaxZ].z + e[kMinZ].z) * 0.5;
    }
    o.parent = 0;
    for (int32_t& child : o.children) child = 0;
}

void make_imported_names_unique(int32_t first, int32_t last) {
    // Object numbers start at 1, so a smaller first is raised to it; a last below first does
    // nothing.
    for (int32_t i = std::max(first, 1); i <= last; ++i) make_object_names_unique(i);
}

// Both ends of the range are one-based and included, so number 5 is table entry 4. Members are
// recorded by name, so the names must be made unique before this call, not after.
void add_import_group(std::string_view path, int32_t first, int32_t last) {
    CObjectGroup group;
    group.setName(import_group_name(path));
    for (int32_t i = first; g_scene_objects && i <= last; ++i) group.addMember(g_scene_objects[i - 1].name);
    g_object_groups.addGroup(group);
}

void report_polygon_split(int corners) {
    ui_services().infoAddLine(format_message(
        "警示: OBJ文件中物体含有%d角面片,自动转成多个3角面片。最好原始就划分成3角面片,以避免转换出现怪面!",
        corners));
}

// Packs the faces in place, keeping their order, and returns how many were dropped. The limit is
// the vertex count: with 8, corners 0 to 7 pass. The array is not shrunk, and an identity face
// order stays usable because its first count entries still name the kept faces.
int32_t drop_bad_faces(ObjectFace* faces, int32_t& count, int32_t limit) {
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const ObjectFace& f = faces[i];
        if (f.c0 < 0 || f.c1 < 0 || f.c2 < 0 || f.c0 >= limit || f.c1 >= limit || f.c2 >= limit) continue;
        // The write position never passes the read position, so no face is overwritten before it
        // was examined.
        faces[kept++] = f;
    }
    const int32_t dropped = count - kept;
    count = kept;
    return dropped;
}

namespace {

bool is_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence; 0 marks a byte that cannot start one.
        // The GBK pair C4 E3 shows the test at work: C4 announces two bytes, but E3 is no
        // continuation byte, so the text is not UTF-8.
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 2 && b < 0xC2)) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

std::string text_from_model(std::string_view text) {
    return is_utf8(text) ? std::string(text) : gbk_to_utf8(text);
}

std::string_view trim_text(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kBlanks);
    // An empty result still points into the text: copies of it must not see a null pointer.
    if (first == std::string_view::npos) return text.substr(text.size());
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A group is two lines, a code and its value. A line that is not a whole number from -1 to 1100 is
// skipped alone, so reading picks up again at the next plausible code: "abc", "0", "LINE" gives
// code 0 with value "LINE". On false neither output is changed.
bool DxfGroupReader::next(int& code, std::string_view& value) {
    while (lines_.position() < size_) {
        const std::string_view code_line = trim_text(lines_.restOfLine());
        int64_t c = 0;
        if (!parse_int(code_line, c) || c < -1 || c > 1100) continue;
        code = static_cast<int>(c);
        value = trim_text(lines_.restOfLine());
        return true;
    }
    return false;
}

// Returns a path whether or not the texture exists; found tells which.
std::string find_model_texture(const std::string& folder, std::string_view name, bool* found) {
    name = trim_text(name);
    const std::string local = to_local_path(name);
    // A texture file is only read, so a name that leads out of the model's folder is allowed.
    const bool absolute = !local.empty() && local[0] == '/';
    const std::string beside = absolute ? local : join_path(folder, local);
    std::optional<std::string> hit;
    if (!name.empty()) hit = find_local_path(beside, {folder});
    std::error_code error;
    // A directory of that name does not count as a hit. The error_code form reports a failed query
    // as false instead of throwing.
    if (hit && !std::filesystem::is_regular_file(*hit, error)) hit.reset();
    if (found) *found = hit.has_value();
    if (hit) return *hit;
    // An absolute path that leads nowhere here is reduced to its file name in the model's folder:
    // "/maps/wood.jpg" becomes wood.jpg beside the model.
    return absolute ? join_path(folder, file_name_of(local)) : beside;
}

bool FileBytes::read(const std::string& path, uint64_t max_bytes) {
    return read(path, nullptr, max_bytes);
}

bool FileBytes::read(const std::string& path, SizeLimit limit) { return read(path, limit, kLargestMeshFile); }

// Without a limit function only max_bytes applies. With one, the start of the file is shown to it
// first and the smaller of the two limits counts, so an unsuitable file is refused before memory
// for all of it is claimed.
bool FileBytes::read(const std::string& path, SizeLimit limit, uint64_t max_bytes) {
    release();
    uint64_t size = 0;
    std::FILE* file = open_regular_file(path, &refusal_, &size);
    if (!file) return false;
    char head[kHeadBytes];
    size_t got = 0;
    bool ok = false;
    if (limit) {
        got = std::fread(head, 1, static_cast<size_t>(std::min<uint64_t>(size, kHeadBytes)), file);
        max_bytes = std::min(max_bytes, limit(std::string_view(head, got)));
        if (max_bytes == 0) refusal_ = {FileRefusal::Damaged, 0};
    }
    // An earlier refusal is kept: a limit of 0 has already been marked Damaged and must not turn
    // into TooLarge.
    if (!refusal_ && size > max_bytes) refusal_ = {FileRefusal::TooLarge, 0};
    if (!refusal_) {
        data_.reset(make_array<char>(static_cast<size_t>(size) + 1, false));
        if (!data_) refusal_ = {FileRefusal::OutOfMemory, 0};
    }
    if (!refusal_) {
        // The head was already consumed from the stream, so it is copied in and reading goes on
        // behind it.
        std::memcpy(data_.get(), head, got);
        size_ = got + std::fread(data_.get() + got, 1, static_cast<size_t>(size) - got, file);
        // Fewer bytes than the size found on opening count as a failure, even without a stream
        // error; EIO then stands in for the missing errno.
        ok = size_ == static_cast<size_t>(size) && !std::ferror(file);
        if (!ok) refusal_ = {FileRefusal::Unreadable, std::ferror(file) ? errno : EIO};
    }
    std::fclose(file);
    if (!ok) release();
    return ok;
}

// Applies the same limits and refusals as FileBytes::read(), but to a view of the opened file, so
// nothing is copied.
bool MappedBytes::read(const std::string& path, FileBytes::SizeLimit limit, uint64_t max_bytes) {
    refusal_ = {};
    if (!file_.open(path, &refusal_)) return false;
    if (limit) {
        max_bytes = std::min(max_bytes, limit(view().substr(0, FileBytes::kHeadBytes)));
        if (max_bytes == 0) refusal_ = {FileRefusal::Damaged, 0};
    }
    if (!refusal_ && size() > max_bytes) refusal_ = {FileRefusal::TooLarge, 0};
    if (refusal_) release();
    return !refusal_;
}

// A file that is no longer intact gets the same refusal, Unreadable with EIO, that a short read
// gives in FileBytes::read().
bool MappedBytes::readWhole() {
    if (file_.intact()) return true;
    refusal_ = {FileRefusal::Unreadable, EIO};
    return false;
}

// Serves as a limit function: a zero byte in the head means the file is not text, and the returned
// 0 makes read() refuse it as Damaged.
uint64_t text_mesh_file_limit(std::string_view head) {
    return head.find('\0') == std::string_view::npos ? kLargestMeshFile : 0;
}

void message_unread_text_mesh_file(const std::string& path, const FileRefusal& refusal, const std::string& missing_text) {
    // For a text mesh Damaged comes from the zero-byte test, so the user is told that the file
    // holds no faces.
    if (refusal.kind == FileRefusal::Damaged) {
        message_box_ok(format_message(kNoFacesMessage, path));
        return;
    }
    message_refused_file(path, refusal, missing_text);
}

namespace {
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

TextScanner::TextScanner(std::string_view text) : text_(text) {
    // A UTF-8 byte order mark would otherwise stick to the first word and keep it from being
    // recognised.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

void TextScanner::skipBlanks() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
}

// Moves past blanks, line ends included. A restOfLine() after it may therefore return a later line
// than the one the scanner stood on.
bool TextScanner::atEnd() {
    skipBlanks();
    return pos_ >= text_.size();
}

// Line ends are blanks here, so words are read across lines. An empty word means the text is used
// up, and the number parsers refuse it.
std::string_view TextScanner::word() {
    skipBlanks();
    const size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
}

// Starts exactly at the current position, without skipping blanks: after the word "v" in "v 1\r\n"
// it returns " 1". The line end is consumed but not returned, so the next call begins on the next
// line.
std::string_view TextScanner::restOfLine() {
    const size_t start = pos_;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    pos_ = end < text_.size() ? end + 1 : end;
    size_t stop = end;
    if (stop > start && text_[stop - 1] == '\r') --stop;
    return text_.substr(start, stop - start);
}


bool parse_double(std::string_view w, double& out) {
    // from_chars accepts no leading plus sign, so one is removed here.
    if (!w.empty() && w[0] == '+') w.remove_prefix(1);
    if (w.empty()) return false;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    // The whole word must be a number: "1.5x" fails although out may already hold 1.5. Use out
    // only when the result is true.
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

bool parse_int(std::string_view w, int64_t& out) {
    if (!w.empty() && w[0] == '+') w.remove_prefix(1);
    if (w.empty()) return false;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    // "3.0" is refused because parsing stops at the dot, and a value too large for 64 bits is
    // refused as well.
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

// The word is consumed even when it is not a number, so a failed read cannot be retried as text.
bool TextScanner::readDouble(double& out) { return parse_double(word(), out); }

bool TextScanner::readInt(int64_t& out) { return parse_int(word(), out); }

// Leading blanks are skipped and do not count towards n. Near the end of the text the result is
// shorter than n.
std::string_view TextScanner::bytes(size_t n) {
    skipBlanks();
    const size_t start = pos_;
    const size_t take = std::min(n, text_.size() - pos_);
    pos_ += take;
    return text_.substr(start, take);
}

namespace {

// Collects what the tessellator callbacks deliver: corner indices, three for each triangle, and
// whether an error was reported.
struct PolygonTessellation {
    const std::vector<Point5>* corners;
    std::vector<int32_t> indices;
    bool failed = false;
};

void polygon_begin(GLenum, void*) {}
void polygon_end(void*) {}
void polygon_edge_flag(GLboolean, void*) {}  // present, so that only separate triangles come
void polygon_vertex(void* vertex, void* user) {
    // The pointer is not an address but the corner's index, packed that way in
    // triangulate_polygon().
    static_cast<PolygonTessellation*>(user)->indices.push_back(int32_t(reinterpret_cast<intptr_t>(vertex)));
}
// Crossing edges: the corner with the largest weight stands for the new point.
void polygon_combine(GLdouble[3], void* data[4], GLfloat weight[4], void** out, void*) {
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (data[i] && weight[i] > weight[best]) best = i;
    *out = data[best];
}
void polygon_error(GLenum, void* user) { static_cast<PolygonTessellation*>(user)->failed = true; }

}  // namespace

// Appends triangles of corner indices to out, which is not cleared. False comes only with fewer
// than three corners or when no tessellator can be made; other trouble falls back to a fan.
bool triangulate_polygon(const std::vector<Point5>& corners, std::vector<std::array<int32_t, 3>>& out) {
    const size_t n = corners.size();
    if (n < 3) return false;
    // Newell's normal: the polygon's plane and the side its order winds about.
    double nx = 0, ny = 0, nz = 0;
    // The sum's length is twice the polygon's area: a unit square run counter-clockwise in the x-y
    // plane gives (0, 0, 2).
    for (size_t i = 0; i < n; ++i) {
        const Point5& a = corners[i];
        const Point5& b = corners[(i + 1) % n];
        nx += (a.y - b.y) * (a.z + b.z);
        ny += (a.z - b.z) * (a.x + b.x);
        nz += (a.x - b.x) * (a.y + b.y);
    }
    bool convex = true;
    for (size_t i = 0; i < n && convex; ++i) {
        const Point5& a = corners[i];
        const Point5& b = corners[(i + 1) % n];
        const Point5& c = corners[(i + 2) % n];
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
        const double turn = (u[1] * v[2] - u[2] * v[1]) * nx + (u[2] * v[0] - u[0] * v[2]) * ny + (u[0] * v[1] - u[1] * v[0]) * nz;
        // A turn of zero passes, so corners along a straight edge do not force tessellation. A NaN
        // fails the comparison and is caught by the finite test below.
        convex = turn >= 0;
    }
    bool finite = std::isfinite(nx) && std::isfinite(ny) && std::isfinite(nz);
    for (const Point5& c : corners) finite = finite && std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z);
    // Corners off every finite place give the tessellator nothing to work on: a fan, as before.
    if (convex || n == 3 || !finite || nx * nx + ny * ny + nz * nz == 0) {
        // The fan shares corner 0 and has n - 2 triangles: five corners give (0,1,2), (0,2,3) and
        // (0,3,4).
        for (size_t q = 2; q < n; ++q) out.push_back({0, int32_t(q - 1), int32_t(q)});
        return true;
    }
    GLUtesselator* tess = gluNewTess();
    if (!tess) return false;
    PolygonTessellation t{&corners, {}, false};
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(polygon_begin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(polygon_end));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(polygon_edge_flag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(polygon_vertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(polygon_combine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(polygon_error));
    // Under this rule a region the outline winds round twice in the same direction is still
    // filled; the default odd rule would leave it as a hole.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // Triangles come counter-clockwise about the normal given: the polygon's own turn.
    gluTessNormal(tess, nx, ny, nz);
    // GLU needs the coordinates to stay unchanged until the polygon ends, so the array gets its
    // full size beforehand and does not move while vertices are passed in.
    std::vector<std::array<GLdouble, 3>> coords(n);
    gluTessBeginPolygon(tess, &t);
    gluTessBeginContour(tess);
    for (size_t i = 0; i < n; ++i) {
        coords[i] = {corners[i].x, corners[i].y, corners[i].z};
        gluTessVertex(tess, coords[i].data(), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    }
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    // The callbacks have all run by now. After an error, or with an incomplete last triangle,
    // everything collected is dropped and the plain fan is used.
    if (t.failed || t.indices.size() % 3 != 0) {
        for (size_t q = 2; q < n; ++q) out.push_back({0, int32_t(q - 1), int32_t(q)});
        return true;
    }
    // Slivers between corners on one line cover nothing and would have no normal.
    const double plane = std::sqrt(nx * nx + ny * ny + nz * nz);
    for (size_t k = 0; k + 2 < t.indices.size(); k += 3) {
        const std::array<int32_t, 3> tri = {t.indices[k], t.indices[k + 1], t.indices[k + 2]};
        const Point5& a = corners[size_t(tri[0])];
        const Point5& b = corners[size_t(tri[1])];
        const Point5& c = corners[size_t(tri[2])];
        const double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // Both lengths are twice an area, so the test is relative to the polygon's size and works
        // at any scale: for a unit square the bound is 2e-12.
        if (std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) > 1e-12 * plane) out.push_back(tri);
    }
    return true;
}
