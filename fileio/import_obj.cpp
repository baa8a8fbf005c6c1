#include "fileio/import_obj.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "fileio/import_common.h"
#include "fileio/object_records.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "imaging/texture_store.h"

ObjEntry* g_obj_entries = nullptr;
int32_t g_obj_entry_count = 0;
MtlMaterial* g_mtl_materials = nullptr;
int32_t g_mtl_material_count = 0;
std::string g_obj_mtl_path;
size_t g_obj_parse_part_bytes = size_t(4) << 20;

namespace {

constexpr const char* kObjOpenError = "OBJ 文件打开错误 !";
constexpr const char* kMtlOpenError = "MTL 文件打开错误 !";

// A triangle as the file numbers it: 0-based indices over the whole file; texture -1 when the
// corner names none.
struct ObjTriangle {
    int32_t v[3];
    int32_t t[3];
};

struct ObjObject {
    std::string name;
    std::string material;
    int32_t v_begin = 0, v_end = 0;  // the object's own "v" lines
    int32_t t_begin = 0, t_end = 0;
    int32_t n_begin = 0, n_end = 0;
    size_t tri_begin = 0, tri_end = 0;
    int32_t group = 0;                   // the "o" it comes from: pieces of one object share it
    int32_t bad_corners = 0;             // corners naming no vertex of the file: their triangle is dropped
    std::set<int> split_corner_counts;   // polygons cut into fans, by corner count
};

struct ObjFile {
    std::vector<Point5> vertices;  // as the scene takes them: (x, y, -z)
    std::vector<UvPair> texcoords;
    std::vector<Point5> normals;   // (x, y, -z)
    std::vector<ObjTriangle> triangles;
    std::vector<ObjObject> objects;
    std::string mtllib;  // the name after "mtllib"; empty when none
    bool mtllib_named = false;
    uint64_t bad_line = 0;  // the first line that could not be read (1-based), 0 for none
    std::string bad_text;
};

std::string_view first_word(std::string_view& line) {
    line = trim_text(line);
    size_t end = 0;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    std::string_view w = line.substr(0, end);
    line = trim_text(line.substr(end));
    return w;
}

// A number as the C library's strtod reads a word: an optional sign, then the longest number the
// word begins with ("3.1+e2" is 3.1); p moves past the whole word. False when none begins it.
bool read_c_number(const char*& p, const char* end, double& out) {
    const char* q = p;
    if (q < end && *q == '+' && q + 1 < end && q[1] != '-' && q[1] != '+') ++q;
    const auto r = std::from_chars(q, end, out);
    if (r.ec != std::errc()) return false;
    p = r.ptr;
    while (p < end && *p != ' ' && *p != '\t') ++p;
    return true;
}

bool read_numbers(std::string_view rest, double* out, int n) {
    for (int i = 0; i < n; ++i) {
        std::string_view w = first_word(rest);
        const char* p = w.data();
        if (!read_c_number(p, w.data() + w.size(), out[i])) return false;
    }
    return true;
}


// A cursor over one line (its comment cut off): numbers straight from the text.
struct LineCursor {
    const char* p;
    const char* end;
    void skipBlanks() {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
    }
    bool atEnd() {
        skipBlanks();
        return p >= end;
    }
    bool number(double& out) {
        skipBlanks();
        return read_c_number(p, end, out);
    }
    // An index of a corner field: digits up to a slash, blank or the end; false when none.
    bool index(int64_t& out) {
        bool negative = false;
        if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
        const char* digits = p;
        int64_t value = 0;
        // Eighteen digits cannot overflow; more name no line of any file.
        while (p < end && static_cast<unsigned char>(*p - '0') < 10 && p - digits < 18) value = value * 10 + (*p++ - '0');
        const bool ok = p > digits && (p >= end || *p == '/' || *p == ' ' || *p == '\t');
        while (p < end && *p != '/' && *p != ' ' && *p != '\t') ++p;
        out = negative ? -value : value;
        return ok;
    }
    std::string_view rest() const { return trim_text(std::string_view(p, static_cast<size_t>(end - p))); }
};


// What one thread makes of its part of the file: the numbers, the corners of each face with the
// counts of lines before it (relative indices count back from there), and the object, material and
// library lines in their places among the faces.
struct ObjChunk {
    static constexpr int32_t kNone = INT32_MIN;  // an index that is absent or not a number
    struct Corner {
        int32_t v, t;  // as written (1-based or negative)
    };
    struct Face {
        uint32_t first_corner, corner_count;
        uint32_t v_before, t_before;  // "v" and "vt" lines of the part before the face
    };
    enum class Kind { Object, Material, Library };
    struct Event {
        Kind kind;
        std::string text;
        uint32_t v_before, t_before, n_before, faces_before;
    };
    std::vector<Point5> vertices, normals;
    std::vector<UvPair> texcoords;
    std::vector<Corner> corners;
    std::vector<Face> faces;
    std::vector<Event> events;
    bool damaged = false;
    uint32_t newlines = 0;   // line breaks in the part
    uint32_t bad_line = 0;   // 1-based within the part: the line that could not be read
    std::string bad_text;
};

int32_t raw_index(LineCursor& line) {
    int64_t value = 0;
    if (!line.index(value) || value < INT32_MIN + 1 || value > INT32_MAX) return ObjChunk::kNone;
    return static_cast<int32_t>(value);
}

// The parts of one file: the first part found damaged (count when none), so that the parts after
// it, whose work no longer counts, stop at once.
struct ObjParts {
    std::atomic<size_t> first_damaged;
    bool stopped(size_t part) const { return first_damaged.load(std::memory_order_relaxed) < part; }
    void damaged(size_t part) {
        size_t seen = first_damaged.load(std::memory_order_relaxed);
        while (part < seen && !first_damaged.compare_exchange_weak(seen, part, std::memory_order_relaxed)) {
        }
    }
};

// The first line break at or after p (end when none), looked for a stretch at a time: a part
// stopped meanwhile gets null, not a run through gigabytes without a line break.
const char* find_line_end(const char* p, const char* end, const ObjParts& parts, size_t part) {
    constexpr size_t kStretch = size_t(1) << 20;
    while (end - p > 0) {
        const size_t n = std::min(kStretch, static_cast<size_t>(end - p));
        if (const void* nl = std::memchr(p, '\n', n)) return static_cast<const char*>(nl);
        p += n;
        if (parts.stopped(part)) return nullptr;
    }
    return end;
}

// Part `part` of the text: the lines that begin after the first line break at or after `from`
// (the text's start for part 0) and at or before `upto`. Comments ("#" to the line end) are no
// data; a keyword is the first word of its line.
void parse_obj_part(const char* from, const char* upto, const char* const text_end, ObjParts& parts, size_t part,
                    ObjChunk& out) {
    auto stop = [&] {
        out.damaged = true;
        parts.damaged(part);
    };
    const char* p = from;
    if (part > 0) {
        const char* nl = parts.stopped(part) ? nullptr : find_line_end(from, text_end, parts, part);
        if (!nl) return stop();
        p = nl < text_end ? nl + 1 : nl;
    }
    uint32_t line_number = 0;
    auto event = [&](ObjChunk::Kind kind, std::string_view text) {
        out.events.push_back(ObjChunk::Event{kind, std::string(text), static_cast<uint32_t>(out.vertices.size()),
                                             static_cast<uint32_t>(out.texcoords.size()),
                                             static_cast<uint32_t>(out.normals.size()), static_cast<uint32_t>(out.faces.size())});
    };
    while (p < text_end && p <= upto) {
        if (parts.stopped(part)) return stop();
        const char* eol = find_line_end(p, text_end, parts, part);
        if (!eol) return stop();
        if (eol < text_end) ++out.newlines;
        const char* hash = static_cast<const char*>(std::memchr(p, '#', static_cast<size_t>(eol - p)));
        LineCursor line{p, hash ? hash : eol};
        const char* const line_start = p;
        ++line_number;
        auto unreadable = [&] {
            out.damaged = true;
            out.bad_line = line_number;
            out.bad_text.assign(line_start, std::min<size_t>(static_cast<size_t>(eol - line_start), 200));
            if (!out.bad_text.empty() && out.bad_text.back() == '\r') out.bad_text.pop_back();
            parts.damaged(part);
        };
        p = eol < text_end ? eol + 1 : eol;
        if (line.end > line.p && line.end[-1] == '\r') --line.end;
        line.skipBlanks();
        const char* key_start = line.p;
        while (line.p < line.end && *line.p != ' ' && *line.p != '\t' && *line.p != '\r') ++line.p;
        const std::string_view key(key_start, static_cast<size_t>(line.p - key_start));
        if (key.empty()) continue;
        if (key == "v") {
            double x, y, z;
            if (!line.number(x) || !line.number(y) || !line.number(z)) {
                unreadable();
                return;
            }
            out.vertices.push_back(Point5{x, y, -z, 0, 0});
        } else if (key == "vt") {
            double u, v = 0;  // "vt u" alone gives v 0, as the format allows
            if (!line.number(u) || (!line.atEnd() && !line.number(v))) {
                unreadable();
                return;
            }
            out.texcoords.push_back(UvPair{u, v});
        } else if (key == "vn") {
            double x, y, z;
            if (!line.number(x) || !line.number(y) || !line.number(z)) {
                unreadable();
                return;
            }
            out.normals.push_back(Point5{x, y, -z, 0, 0});
        } else if (key == "f") {
            const size_t first = out.corners.size();
            while (!line.atEnd()) {
                const int32_t v = raw_index(line);
                int32_t t = ObjChunk::kNone;
                if (line.p < line.end && *line.p == '/') {
                    ++line.p;
                    if (line.p < line.end && *line.p != '/') t = raw_index(line);
                    while (line.p < line.end && *line.p != ' ' && *line.p != '\t') ++line.p;  // the normal
                }
                out.corners.push_back(ObjChunk::Corner{v, t});
            }
            if (out.corners.size() > static_cast<size_t>(3 * kMaxImportedElements)) return stop();
            out.faces.push_back(ObjChunk::Face{static_cast<uint32_t>(first), static_cast<uint32_t>(out.corners.size() - first),
                                               static_cast<uint32_t>(out.vertices.size()),
                                               static_cast<uint32_t>(out.texcoords.size())});
        } else if (key == "o") {
            event(ObjChunk::Kind::Object, line.rest());
        } else if (key == "usemtl") {
            event(ObjChunk::Kind::Material, line.rest());
        } else if (key == "mtllib") {
            event(ObjChunk::Kind::Library, line.rest());
        }
    }
}

// A corner's index in file numbering (1-based, or negative: relative to the lines read so far) as
// a 0-based index; -1 when it names nothing.
int32_t resolve_index(int32_t raw, int64_t so_far) {
    if (raw == ObjChunk::kNone) return -1;
    const int64_t i = raw < 0 ? so_far + raw : int64_t(raw) - 1;
    return (i >= 0 && i < so_far) ? static_cast<int32_t>(i) : -1;
}

// The parts in file order become the file's objects, triangles and arrays, as one pass over the
// whole text would have made them.
bool merge_obj_parts(std::vector<ObjChunk>& parts, ObjFile& file) {
    size_t nv = 0, nt = 0, nn = 0;
    uint64_t lines_before = 0;
    for (const ObjChunk& c : parts) {
        if (c.damaged) {
            if (c.bad_line > 0) {
                file.bad_line = lines_before + c.bad_line;
                file.bad_text = c.bad_text;
            }
            return false;
        }
        lines_before += c.newlines;
        nv += c.vertices.size();
        nt += c.texcoords.size();
        nn += c.normals.size();
    }
    if (nv > static_cast<size_t>(INT32_MAX) || nt > static_cast<size_t>(INT32_MAX) || nn > static_cast<size_t>(INT32_MAX))
        return false;
    file.vertices.reserve(nv);
    file.texcoords.reserve(nt);
    file.normals.reserve(nn);
    ObjObject leading;
    leading.name = "obj-01";
    file.objects.push_back(leading);
    bool named_seen = false;
    int32_t groups = 0;
    std::string current_material;
    int64_t V = 0, T = 0, N = 0;  // lines of the parts before the current one
    auto close_object = [&](int64_t v, int64_t t, int64_t n) {
        ObjObject& o = file.objects.back();
        o.v_end = static_cast<int32_t>(v);
        o.t_end = static_cast<int32_t>(t);
        o.n_end = static_cast<int32_t>(n);
        o.tri_end = file.triangles.size();
    };
    auto apply = [&](const ObjChunk::Event& e) {
        const std::string_view text = trim_text(e.text);
        if (e.kind == ObjChunk::Kind::Object) {
            close_object(V + e.v_before, T + e.t_before, N + e.n_before);
            if (!named_seen && file.objects.size() == 1 && file.objects[0].tri_end == 0) {
                // Leading vertices without faces stay the file's; only a leading object with
                // triangles of its own is kept as an object.
                file.objects.clear();
            }
            named_seen = true;
            ObjObject next;
            next.name = text.empty() ? std::string("obj-01") : text_from_model(text);
            next.group = ++groups;
            next.material = current_material;
            next.v_begin = static_cast<int32_t>(V + e.v_before);
            next.t_begin = static_cast<int32_t>(T + e.t_before);
            next.n_begin = static_cast<int32_t>(N + e.n_before);
            next.tri_begin = file.triangles.size();
            file.objects.push_back(std::move(next));
        } else if (e.kind == ObjChunk::Kind::Material) {
            current_material = std::string(text);
            ObjObject& o = file.objects.back();
            if (o.material != current_material && file.triangles.size() > o.tri_begin) {
                // Another material after faces of the first: its faces are an object of their own.
                close_object(V + e.v_before, T + e.t_before, N + e.n_before);
                ObjObject next;
                next.name = file.objects.back().name;
                next.group = file.objects.back().group;
                next.v_begin = next.v_end = static_cast<int32_t>(V + e.v_before);
                next.t_begin = next.t_end = static_cast<int32_t>(T + e.t_before);
                next.n_begin = next.n_end = static_cast<int32_t>(N + e.n_before);
                next.tri_begin = file.triangles.size();
                file.objects.push_back(std::move(next));
            }
            file.objects.back().material = current_material;
        } else {
            file.mtllib_named = true;
            // A name with blanks is one file when ".mtl" occurs once; several libraries: none read.
            size_t at = 0, hits = 0;
            while ((at = text.find(".mtl", at)) != std::string_view::npos) {
                ++hits;
                at += 4;
            }
            file.mtllib = hits == 1 ? std::string(text) : std::string();
        }
    };
    std::vector<std::pair<int32_t, int32_t>> corners;
    std::vector<Point5> points;
    std::vector<std::array<int32_t, 3>> triangles;
    for (ObjChunk& c : parts) {
        size_t ev = 0;
        for (size_t f = 0; f < c.faces.size(); ++f) {
            while (ev < c.events.size() && c.events[ev].faces_before <= f) apply(c.events[ev++]);
            const ObjChunk::Face& face = c.faces[f];
            ObjObject& o = file.objects.back();
            corners.clear();
            const int64_t vs = V + face.v_before;
            const int64_t ts = T + face.t_before;
            for (uint32_t k = 0; k < face.corner_count; ++k) {
                const ObjChunk::Corner& corner = c.corners[face.first_corner + k];
                corners.emplace_back(resolve_index(corner.v, vs), resolve_index(corner.t, ts));
            }
            if (corners.size() < 3) continue;
            triangles.clear();
            if (corners.size() > 3) {
                o.split_corner_counts.insert(static_cast<int>(corners.size()));
                // A polygon is cut so that its triangles cover it once, concave ones too.
                points.clear();
                bool placed = true;
                for (const auto& k : corners) {
                    if (k.first < 0) {
                        placed = false;
                        break;
                    }
                    points.push_back(k.first < V ? file.vertices[size_t(k.first)] : c.vertices[size_t(k.first - V)]);
                }
                if (!placed || !triangulate_polygon(points, triangles)) triangles.clear();
            }
            if (triangles.empty())
                for (size_t q = 2; q < corners.size(); ++q) triangles.push_back({0, int32_t(q - 1), int32_t(q)});
            for (const std::array<int32_t, 3>& tri : triangles) {
                const std::pair<int32_t, int32_t> k[3] = {corners[size_t(tri[0])], corners[size_t(tri[1])], corners[size_t(tri[2])]};
                if (k[0].first < 0 || k[1].first < 0 || k[2].first < 0) {
                    ++o.bad_corners;
                    continue;
                }
                file.triangles.push_back(ObjTriangle{{k[0].first, k[1].first, k[2].first},
                                                     {k[0].second, k[1].second, k[2].second}});
            }
            if (file.triangles.size() > static_cast<size_t>(kMaxImportedElements)) return false;
        }
        while (ev < c.events.size()) apply(c.events[ev++]);
        file.vertices.insert(file.vertices.end(), c.vertices.begin(), c.vertices.end());
        file.texcoords.insert(file.texcoords.end(), c.texcoords.begin(), c.texcoords.end());
        file.normals.insert(file.normals.end(), c.normals.begin(), c.normals.end());
        V += static_cast<int64_t>(c.vertices.size());
        T += static_cast<int64_t>(c.texcoords.size());
        N += static_cast<int64_t>(c.normals.size());
        c = ObjChunk();
    }
    close_object(V, T, N);
    // An object cut by its materials: each piece holds the vertices its faces use, and is named
    // after the object and its material.
    for (size_t i = 0; i < file.objects.size();) {
        size_t j = i + 1;
        while (j < file.objects.size() && file.objects[j].group == file.objects[i].group) ++j;
        if (j - i > 1) {
            for (size_t k = i; k < j; ++k) {
                ObjObject& o = file.objects[k];
                o.v_begin = o.v_end = o.t_begin = o.t_end = o.n_begin = o.n_end = 0;
                if (!o.material.empty()) o.name += "_" + text_from_model(o.material);
            }
        }
        i = j;
    }
    return true;
}

bool parse_obj(std::string_view text, ObjFile& file) {
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") p += 3;
    // Large files are read by several threads, each a run of whole lines; the threads touch
    // nothing but their own part and its arrays.
    const size_t chunk = std::max<size_t>(g_obj_parse_part_bytes, 1);
    const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t count = std::clamp<size_t>(static_cast<size_t>(end - p) / chunk, 1, std::min<size_t>(hardware, 8));
    // Each part finds its own first line, so that no thread runs ahead through the whole text.
    std::vector<const char*> marks;
    for (size_t i = 0; i <= count; ++i) marks.push_back(p + static_cast<size_t>(end - p) * i / count);
    std::vector<ObjChunk> parts(count);
    ObjParts shared{{count}};
    auto work = [&](size_t i) {
        try {
            parse_obj_part(marks[i], i + 1 < count ? marks[i + 1] : end, end, shared, i, parts[i]);
        } catch (const std::bad_alloc&) {
            parts[i].damaged = true;
            shared.damaged(i);
        }
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < count; ++i) {
        try {
            threads.emplace_back(work, i);
        } catch (const std::system_error&) {
            work(i);  // no thread to be had: this one reads the part
        }
    }
    work(0);
    for (std::thread& t : threads) t.join();
    return merge_obj_parts(parts, file);
}

// False when memory runs out (a file of millions of "o" lines): no entries then.
bool fill_entries(const ObjFile& file) {
    delete[] g_obj_entries;
    g_obj_entry_count = 0;
    g_obj_entries = new (std::nothrow) ObjEntry[file.objects.size()]();
    if (!g_obj_entries) return false;
    g_obj_entry_count = static_cast<int32_t>(file.objects.size());
    for (size_t i = 0; i < file.objects.size(); ++i) {
        const ObjObject& o = file.objects[i];
        ObjEntry& e = g_obj_entries[i];
        e.vertex_count = o.v_end - o.v_begin;
        e.normal_count = o.n_end - o.n_begin;
        e.texcoord_count = o.t_end - o.t_begin;
        e.triangle_count = static_cast<int32_t>(o.tri_end - o.tri_begin);
        copy_to_field(e.name, o.name);
        copy_to_field(e.material, o.material);
    }
    return true;
}

// refused says why the file was not read (NotRefused once it was).
bool load_obj(const std::string& path, ObjFile& file, FileRefusal& refused) {
    MappedBytes text;
    const bool opened = text.read(path, text_mesh_file_limit);
    refused = text.refusal();
    if (!opened) return false;
    try {
        const bool parsed = parse_obj(text.view(), file);
        if (!text.readWhole()) {
            refused = text.refusal();
            return false;
        }
        return parsed;
    } catch (const std::bad_alloc&) {
        return false;  // the joined arrays of a hostile file do not fit in memory
    }
}

void set_library_path(const std::string& obj_path, const ObjFile& file) {
    g_obj_mtl_path.clear();
    if (!file.mtllib.empty()) g_obj_mtl_path = find_model_texture(folder_of(obj_path), file.mtllib);
}

// Builds the object's record: its own vertices and texture coordinates, then copies of those
// of the file that its faces borrow from elsewhere (faces that name earlier objects' vertices,
// or vertices listed before the first "o").
bool build_record(SceneObject& r, const ObjFile& file, const ObjObject& o) {
    const int32_t own_v = o.v_end - o.v_begin;
    const int32_t own_t = o.t_end - o.t_begin;
    std::unordered_map<int32_t, int32_t> borrowed_v, borrowed_t;
    std::vector<int32_t> extra_v, extra_t;
    bool any_texture = false;
    for (size_t i = o.tri_begin; i < o.tri_end; ++i) {
        const ObjTriangle& t = file.triangles[i];
        for (int c = 0; c < 3; ++c) {
            if (t.v[c] < o.v_begin || t.v[c] >= o.v_end) {
                if (borrowed_v.emplace(t.v[c], own_v + static_cast<int32_t>(extra_v.size())).second)
                    extra_v.push_back(t.v[c]);
            }
            if (t.t[c] >= 0) {
                any_texture = true;
                if (t.t[c] < o.t_begin || t.t[c] >= o.t_end) {
                    if (borrowed_t.emplace(t.t[c], own_t + static_cast<int32_t>(extra_t.size())).second)
                        extra_t.push_back(t.t[c]);
                }
            }
        }
    }
    const int64_t nv = own_v + static_cast<int64_t>(extra_v.size());
    const int64_t nt = own_t + static_cast<int64_t>(extra_t.size());
    const int64_t nf = static_cast<int64_t>(o.tri_end - o.tri_begin);
    if (nv > kMaxImportedElements || nt > kMaxImportedElements) return false;
    // Every array below is written whole here, so none is cleared first.
    if (!allocate_vertex_arrays(r, static_cast<int32_t>(nv), false, true)) return false;
    if (!allocate_face_arrays(r, static_cast<int32_t>(nf), true)) return false;
    for (int32_t i = 0; i < own_v; ++i) r.vertices[i] = file.vertices[static_cast<size_t>(o.v_begin + i)];
    for (size_t k = 0; k < extra_v.size(); ++k) r.vertices[own_v + k] = file.vertices[static_cast<size_t>(extra_v[k])];
    std::memcpy(r.initial_vertices, r.vertices, static_cast<size_t>(nv) * sizeof(Point5));
    const int32_t own_n = std::min(o.n_end - o.n_begin, static_cast<int32_t>(nv));
    for (int32_t i = 0; i < own_n; ++i) r.vertex_normals[i] = file.normals[static_cast<size_t>(o.n_begin + i)];
    for (int64_t i = own_n; i < nv; ++i) r.vertex_normals[i] = Point5{0, 0, 0, 0, 0};

    const bool textured = nt > 0 && any_texture;
    if (textured) {
        r.uv1 = new (std::nothrow) UvPair[static_cast<size_t>(nt)];
        r.uv1_faces = new (std::nothrow) ObjectFace[static_cast<size_t>(nf)];  // written whole below
        if (!r.uv1 || !r.uv1_faces) return false;
        r.uv1_count = static_cast<int32_t>(nt);
        for (int32_t i = 0; i < own_t; ++i) r.uv1[i] = file.texcoords[static_cast<size_t>(o.t_begin + i)];
        for (size_t k = 0; k < extra_t.size(); ++k) r.uv1[own_t + k] = file.texcoords[static_cast<size_t>(extra_t[k])];
    }
    auto local_v = [&](int32_t v) { return (v >= o.v_begin && v < o.v_end) ? v - o.v_begin : borrowed_v[v]; };
    auto local_t = [&](int32_t t) {
        if (t < 0) return 0;  // a corner without texture index takes the first coordinate
        return (t >= o.t_begin && t < o.t_end) ? t - o.t_begin : borrowed_t[t];
    };
    for (int64_t f = 0; f < nf; ++f) {
        const ObjTriangle& t = file.triangles[o.tri_begin + static_cast<size_t>(f)];
        r.faces[f] = ObjectFace{local_v(t.v[0]), local_v(t.v[1]), local_v(t.v[2]), {}};
        if (textured) r.uv1_faces[f] = ObjectFace{local_t(t.t[0]), local_t(t.t[1]), local_t(t.t[2]), {}};
    }
    return true;
}

}  // namespace

void scan_obj_file(const std::string& path) {
    delete[] g_obj_entries;
    g_obj_entries = nullptr;
    g_obj_entry_count = 0;
    g_obj_mtl_path.clear();
    ObjFile file;
    FileRefusal refused;
    if (!load_obj(path, file, refused)) {
        if (refused) message_box_ok(kObjOpenError);
        return;
    }
    if (!fill_entries(file)) return;
    set_library_path(path, file);
}

void read_mtl_file(const std::string& path) {
    delete[] g_mtl_materials;
    g_mtl_materials = nullptr;
    g_mtl_material_count = 0;
    MappedBytes text;
    if (path.empty() || !text.read(path, text_mesh_file_limit)) {
        message_box_ok(kMtlOpenError);
        return;
    }
    std::vector<MtlMaterial> materials;
    TextScanner s(text.view());
    while (!s.atEnd()) {
        std::string_view line = s.restOfLine();
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        const std::string_view key = first_word(line);
        if (key == "newmtl") {
            MtlMaterial m{};
            m.opacity = 1.0f;
            m.illumination = 3;
            copy_to_field(m.name, line);
            materials.push_back(m);
            continue;
        }
        if (materials.empty() || key.empty()) continue;
        MtlMaterial& m = materials.back();
        double* colour = key == "Ka" ? m.ambient : key == "Kd" ? m.diffuse : key == "Ks" ? m.specular
                        : key == "Ke" ? m.emission : nullptr;
        if (colour) {
            double rgb[3];
            if (read_numbers(line, rgb, 3)) {
                std::copy(rgb, rgb + 3, colour);
                colour[3] = 1;  // the slot's fourth value: the library gives this colour
            }
        } else if (key == "Ns" || key == "Ni") {
            double value;
            if (parse_double(first_word(line), value)) (key == "Ns" ? m.shininess : m.refraction_index) = static_cast<float>(value);
        } else if (key == "illum") {
            int64_t value;
            if (parse_int(first_word(line), value)) m.illumination = static_cast<int32_t>(value);
        } else if (key == "map_Kd" || key == "map_d") {
            // Options ("-s 1 1 1 file") come before the file name, which is then the last word.
            std::string_view name = line;
            if (!name.empty() && name[0] == '-') {
                const size_t blank = name.find_last_of(" \t");
                name = blank == std::string_view::npos ? name : name.substr(blank + 1);
            }
            copy_to_field(key == "map_Kd" ? m.diffuse_map : m.opacity_map, text_from_model(name));
        }
    }
    if (!text.readWhole()) {
        message_box_ok(kMtlOpenError);
        return;
    }
    g_mtl_material_count = static_cast<int32_t>(materials.size());
    g_mtl_materials = new MtlMaterial[materials.size()];
    std::copy(materials.begin(), materials.end(), g_mtl_materials);
}

int32_t find_obj_material(const std::string& name) {
    for (int32_t i = 0; i < g_mtl_material_count; ++i)
        if (name == g_mtl_materials[i].name) return i;
    return g_mtl_material_count;
}

void import_obj_file(const std::string& path) {
    ObjFile file;
    FileRefusal refused;
    const bool parsed = load_obj(path, file, refused);
    if (refused) {
        message_unread_text_mesh_file(path, refused, format_message(kCannotOpenMessage, path));
        return;
    }
    if (!parsed) {
        if (file.bad_line > 0)
            ui_services().infoAddLine("出错: OBJ文件第" + std::to_string(file.bad_line) + "行不能读: " +
                                      text_from_model(file.bad_text));
        show_damaged_file_message(path);
        return;
    }
    if (file.triangles.empty()) {
        // Points, lines or text of another coding: nothing to make an object of.
        message_box_ok(format_message(kNoFacesMessage, path));
        return;
    }
    if (!fill_entries(file)) {
        show_damaged_file_message(path);
        return;
    }
    set_library_path(path, file);
    if (file.mtllib_named) {
        read_mtl_file(g_obj_mtl_path);
    } else {
        delete[] g_mtl_materials;
        g_mtl_materials = nullptr;
        g_mtl_material_count = 0;
    }
    if (g_obj_entry_count == 0) return;
    const ReplaceAnswer answer = ask_replace_objects(true);
    if (answer == ReplaceAnswer::Cancel) return;

    const std::string folder = folder_of(path);
    int32_t count = g_obj_entry_count;
    if (count > kMaxSceneObjects) {
        message_box_ok(format_message(kTooManyObjectsMessage, count));
        count = kMaxSceneObjects;
    }
    UiServices& ui = ui_services();
    ui.waitSetCaption(format_message("载入文件'%s', 请等候...", file_name_of(path)));
    ui.waitSetLowerText(" ");
    ui.waitSetText(" ");
    ui.waitSetProgress(0);
    ui.waitShow(true);

    // Without objects in the table there is nothing to replace: an existing empty table is kept.
    ImportBatch batch(answer == ReplaceAnswer::Replace);
    for (int32_t i = 0; i < count; ++i) {
        const ObjObject& o = file.objects[static_cast<size_t>(i)];
        ui.waitSetProgress(static_cast<int>(static_cast<double>(i) / count * 100));
        ui.waitSetText(format_message("载入物体'%s'...", o.name));
        SceneObject& r = batch.add();
        r.solid = r.visible = r.texture1_shown = r.texture2_shown = r.texture_animation_on = 1;
        r.cyclic = 0;
        r.frame_switch_time = r.frame_interval = 0;
        set_imported_material(r, 0.5, 0.5, 0.5);
        copy_to_field(r.name, o.name);
        for (int corners : o.split_corner_counts) report_polygon_split(corners);
        if (o.bad_corners > 0)
            ui.infoAddLine(format_message("警示: 物体'%s'中有面片的顶点序号超出范围,已略去。", o.name));
    }
    // The records are built and finished aside from the table, by several threads for files of
    // many objects; each thread works on records of its own, and nothing else is touched.
    std::atomic<int32_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (int32_t i; (i = next.fetch_add(1)) < count && !failed;) {
            SceneObject& r = batch.at(i);
            bool built = false;
            try {
                built = build_record(r, file, file.objects[static_cast<size_t>(i)]);
            } catch (const std::bad_alloc&) {
            }
            if (!built) {
                failed = true;
                return;
            }
            finish_imported_record(r);
        }
    };
    std::vector<std::thread> threads;
    // Threads pay for themselves only on large files.
    const int32_t helpers = file.triangles.size() < 100000
                                ? 0
                                : std::min<int32_t>(count - 1, static_cast<int32_t>(std::min(7u, std::thread::hardware_concurrency())));
    for (int32_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& t : threads) t.join();
    if (failed) {
        ui.waitShow(false);
        message_box_ok(kNoRoomMessage);
        return;
    }
    file = ObjFile();  // the text's arrays are not needed any more

    // The textures stay loaded: walls, characters and garments keep pointers to their entries,
    // which dropping every texture would leave dangling. Entries are shared by file name.
    int32_t first = 0;
    if (!batch.commit(&first)) {
        ui.waitShow(false);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        SceneObject& r = g_scene_objects[first - 1 + i];
        g_current_object = &r;
        const int32_t k = find_obj_material(g_obj_entries[i].material);
        if (k < g_mtl_material_count && g_mtl_materials[k].diffuse[3] != 0) {
            // The material's colour, as other programs show the object.
            r.diffuse.x = g_mtl_materials[k].diffuse[0];
            r.diffuse.y = g_mtl_materials[k].diffuse[1];
            r.diffuse.z = g_mtl_materials[k].diffuse[2];
        }
        if (k < g_mtl_material_count && g_mtl_materials[k].diffuse_map[0] != '\0') {
            const MtlMaterial& m = g_mtl_materials[k];
            ui.waitSetLowerText(format_message("载入贴图'%s'...", m.diffuse_map));
            bool found = false;
            const std::string local = find_model_texture(folder, m.diffuse_map, &found);
            copy_to_field(r.texture1_file, to_stored_path(local));
            if (!found) ui.infoAddLine("出错: 文件'" + local + "'不存在!");
            TextureImage* t = found && g_texture_manager ? g_texture_manager->getTexture(r.texture1_file) : nullptr;
            take_imported_texture(r, t, 1);
        }
    }
    compute_scene_bounds();
    make_imported_names_unique(2, g_scene_object_count);
    add_import_group(path, 1, g_scene_object_count);
    ui.waitShow(false);
}
