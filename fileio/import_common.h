// What every mesh importer shares: the replace question, the staging of new records aside from the
// table (a damaged file leaves the scene as it was), the exact-size record arrays, the finishing
// of records, unique names, the one group per imported file, and the small text scanner the text
// formats read with (locale-independent numbers, CR LF or LF, a UTF-8 byte-order mark).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mapped_file.h"
#include "platform/regular_file.h"
#include "scene/scene_object.h"

struct TextureImage;

inline constexpr const char* kReplaceObjectsQuestion = " 替换所有已经存在的物体 ?";
inline constexpr const char* kTooManyObjectsMessage = "物体的数目太多，最多只能装载%d个!";
inline constexpr const char* kCannotOpenMessage = "文件 %s 不能打开.";
inline constexpr const char* kNoSuchFileMessage = "%s该文件不存在.";
inline constexpr const char* kNoRoomMessage = "没有足够的空间创建新的物体.";
// A mesh file with points or lines only (or text the reader cannot take): nothing is imported.
inline constexpr const char* kNoFacesMessage = "文件 %s 中没有面片, 没有载入物体.";
// Most triangles, vertices or texture coordinates one imported object may hold: far beyond any
// mesh the views can draw, and small enough that every array size fits an int32 multiplication.
inline constexpr int64_t kMaxImportedElements = 50'000'000;

// The message with its one %d or %s replaced.
std::string format_message(std::string_view format, std::string_view value);
std::string format_message(std::string_view format, int64_t value);

enum class ReplaceAnswer { Replace, Append, Cancel };
// Asked only when the table holds at least one object (otherwise Append). With yes_only, No
// and Cancel both answer Cancel.
ReplaceAnswer ask_replace_objects(bool yes_only = false);

// The group's name: the file name without its folder and extension.
std::string import_group_name(std::string_view path);

// Records made aside from the table, entering it in one step. Records not committed are freed.
class ImportBatch {
public:
    // replace: the records start at the first slot of a new table; else after the objects present.
    explicit ImportBatch(bool replace);
    ~ImportBatch();
    ImportBatch(const ImportBatch&) = delete;
    ImportBatch& operator=(const ImportBatch&) = delete;

    // Objects that would be in the table before the first new one.
    int32_t existingCount() const { return replace_ ? 0 : existing_; }
    int32_t size() const { return static_cast<int32_t>(records_.size()); }
    // Room left for new records under the limit of 10,000.
    int32_t room() const { return kMaxSceneObjects - existingCount() - size(); }
    // A new record, blank as the slot it will take; references stay valid until the next add.
    SceneObject& add();
    SceneObject& back() { return records_.back(); }
    SceneObject& at(int32_t i) { return records_[static_cast<size_t>(i)]; }
    // Frees the table when replacing, allocates it when absent, moves the records in and raises
    // the count. First new record's number (1-based) in first_number. False (the box shown) when
    // the table cannot be allocated: the records are freed.
    bool commit(int32_t* first_number = nullptr);

private:
    bool replace_;
    int32_t existing_;
    std::vector<SceneObject> records_;
};

// Exact-size arrays of a record: vertices, initial vertices, normals, the vertex order and (with
// work) both work arrays by the vertex count; faces and the face order by the face count. Orders
// hold the identity. False when memory runs out (the record then owns nothing new).
bool allocate_mesh_arrays(SceneObject& o, int32_t vertices, int32_t faces, bool work);
// The two halves of it, for readers that meet the vertices and the faces apart.
// With fill_positions the caller writes every entry of every array itself (vertices, initial
// vertices, normals and work arrays), so none is cleared first.
bool allocate_vertex_arrays(SceneObject& o, int32_t vertices, bool work, bool fill_positions = false);
// With fill the caller writes every face whole (corners and normal), so the array is not cleared.
bool allocate_face_arrays(SceneObject& o, int32_t faces, bool fill = false);
// Only what a record needs at once, none of it cleared, for a reader that writes every entry
// itself: vertices, initial vertices, normals and faces. The orders and work arrays are made on
// first use (object_vertex_order ...).
bool allocate_filled_mesh_arrays(SceneObject& o, int32_t vertices, int32_t faces);

// The material every importer starts a record with: the given diffuse colour, every other colour
// and value 0 but the material weight 1; no textures, no keyframes, no link.
void set_imported_material(SceneObject& o, double red, double green, double blue);

// A loaded texture as the record's only frame of layer 1 or 2 (null: the layer's pointers cleared,
// its frame count kept).
void take_imported_texture(SceneObject& o, TextureImage* t, int layer);

// Initial shape, face normals, extremes; with centre the middle of the extremes; no limb links.
void finish_imported_record(SceneObject& o, bool centre = true);
// make_object_names_unique for the numbers first..last (1-based, inclusive).
void make_imported_names_unique(int32_t first, int32_t last);
// One group named after the file, members the names of records first..last (1-based inclusive;
// none when last < first).
void add_import_group(std::string_view path, int32_t first, int32_t last);
// The information-window line for a polygon of `corners` corners cut into triangles.
void report_polygon_split(int corners);

// Triangles covering the polygon of `corners` (in order, n >= 3), as indices into it, wound as
// the polygon is: a fan for a convex polygon, the GLU tessellator's triangles for any other, so
// that they cover the polygon once. Where edges cross, the nearest corner stands in for the
// crossing point. Appends to `out`; false when nothing could be made.
bool triangulate_polygon(const std::vector<Point5>& corners, std::vector<std::array<int32_t, 3>>& out);

// Drops the faces with a corner outside 0..limit-1 (the later faces move up); returns how many.
int32_t drop_bad_faces(ObjectFace* faces, int32_t& count, int32_t limit);

// The local path of a texture that a model file names (relative to the model's folder, or an
// absolute Windows or local path), matched as Windows would (letter case, then by file name in the
// model's folder). found says whether it exists; when not, the path it would have beside the model.
std::string find_model_texture(const std::string& folder, std::string_view name, bool* found = nullptr);

// A name or file name as a model file gives it: kept when it is UTF-8, else read as GBK (the
// Chinese tools that write these files use it) and converted.
std::string text_from_model(std::string_view text);

// Leading and trailing blanks, tabs, CR and LF removed.
std::string_view trim_text(std::string_view text);

// Most bytes a mesh file is read whole with: counts and chunk lengths of these formats are 32-bit,
// and a text file at the element cap takes more than this in any common way of writing numbers.
inline constexpr uint64_t kLargestMeshFile = 4ull << 30;

// A whole file in memory, read without first clearing the buffer (the file fills it).
class FileBytes {
public:
    // What a format tells from a file's first bytes (kHeadBytes, or all of a shorter file): the
    // most bytes a file of it beginning so can usefully hold; 0 when it is none of the format.
    using SizeLimit = uint64_t (*)(std::string_view head);
    static constexpr size_t kHeadBytes = 4096;
    // False when the file cannot be opened or read whole; files above max_bytes are refused
    // before anything is read, and a failed allocation is refused as OutOfMemory.
    bool read(const std::string& path, uint64_t max_bytes = kLargestMeshFile);
    // The same with the limit the head gives; a head that is none of the format is Damaged.
    bool read(const std::string& path, SizeLimit limit);
    // Why the last read failed, as the shared open tells it.
    const FileRefusal& refusal() const { return refusal_; }
    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }
    std::string_view view() const { return size_ ? std::string_view(data_.get(), size_) : std::string_view("", 0); }
    void release() {
        data_.reset();
        size_ = 0;
    }

private:
    bool read(const std::string& path, SizeLimit limit, uint64_t max_bytes);
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    FileRefusal refusal_;
};

// A mesh file read in place as its reader goes through it (see CMappedFile), with the checks
// FileBytes makes before reading: a file whose first bad line is early is refused there, never
// read on, and the text costs no memory of its own.
class MappedBytes {
public:
    // False when the file cannot be opened or mapped; above max_bytes, or a head the limit
    // finds none of the format (Damaged), refused before anything more is read.
    bool read(const std::string& path, FileBytes::SizeLimit limit, uint64_t max_bytes = kLargestMeshFile);
    // After the reader: false (refusal Unreadable) when the file was cut short while read.
    bool readWhole();
    const FileRefusal& refusal() const { return refusal_; }
    const char* data() const { return view().data(); }
    size_t size() const { return view().size(); }
    std::string_view view() const { return file_.view(); }
    void release() { file_.close(); }

private:
    CMappedFile file_;
    FileRefusal refusal_;
};

// The limit of a text format: any size up to kLargestMeshFile, but none with a zero byte in its
// head (no text holds one: a binary or sparse file).
uint64_t text_mesh_file_limit(std::string_view head);
// The box for a text mesh file that was not read: one whose head is no text holds no faces, as
// the file of another coding does that is read whole (kNoFacesMessage); else message_refused_file.
void message_unread_text_mesh_file(const std::string& path, const FileRefusal& refusal, const std::string& missing_text);

// A cursor over text: words separated by blanks, tabs, CR and LF; numbers parsed with from_chars.
class TextScanner {
public:
    explicit TextScanner(std::string_view text);
    bool atEnd();
    // The next word (empty at the end).
    std::string_view word();
    // The rest of the current line, without its line end (CR LF or LF); moves past the line end.
    std::string_view restOfLine();
    // Numbers: false (the cursor after the word) when the next word is not one.
    bool readDouble(double& out);
    bool readInt(int64_t& out);
    // n bytes as they are (after skipping leading white space); fewer at the end.
    std::string_view bytes(size_t n);
    size_t position() const { return pos_; }

private:
    void skipBlanks();
    std::string_view text_;
    size_t pos_ = 0;
};

// The group pairs of a DXF file: a code line, then a value line, both trimmed.
class DxfGroupReader {
public:
    explicit DxfGroupReader(std::string_view text) : lines_(text), size_(text.size()) {}
    // False at the end of the text. A code line that is no group code is passed over by itself,
    // so the reader falls back into step with the pairs.
    bool next(int& code, std::string_view& value);

private:
    TextScanner lines_;
    size_t size_;
};

// Number parsing of one word: the whole word must be the number ("1e3", "-0.5", "+2" allowed;
// trailing text such as "1,5" refused).
bool parse_double(std::string_view word, double& out);
bool parse_int(std::string_view word, int64_t& out);
