/*
 * Moves a garment's 2D pattern between the cloth store, a PatternLayout held in memory and a text
 * of words parted by white space. Reading runs in one direction: Tokens splits the text,
 * parse_pattern fills a layout, check_pattern_layout tests it, and put_pattern_layout is the first
 * step to touch the garment. Writing walks the garment's tables in the order parse_pattern reads
 * them, so a change to one side needs the same change to the other. Garment numbers are 1-based
 * and refer to the first cloth set. The functions that open by path also keep the current set,
 * garment and garment count in step.
 */
#include "fileio/pattern_file.h"

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>

#include "platform/part_files.h"
#include "platform/regular_file.h"
#include "cloth/tarnet/tarnet.h"
#include "fileio/export_text.h"
#include "fileio/object_records.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "fileio/dxf_pattern_import.h"
#include "garment/panel_grids.h"
#include "garment/panel_operations.h"
#include "garment/pattern_layout.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "scene/drawing_switch.h"
#include "scene/grid_snap.h"

namespace {

// Whole files are read into memory; no pattern comes near this.
constexpr long kMaxPatternFileBytes = 64L << 20;

// Keeps a stored count within its fixed table, so the writer's loops stay inside the array: -1
// gives 0, and a count above slots gives slots.
int32_t used(int32_t count, int32_t slots) { return std::clamp(count, 0, slots); }

// Tests n against the size of the table, not garment_count, so it also finds a slot that is not
// yet counted. Null means no store or a number out of range.
Garment* first_set_garment(int n) {
    if (!g_cloth_sets || g_cloth_set_count < 1) return nullptr;
    ClothSet& set = g_cloth_sets[0];
    if (!set.garments || n < 1 || n > kMaxGarments) return nullptr;
    return &set.garments[n - 1];
}

// A name as one word: white space would end it on reading, and an empty name would shift
// every value after it.
std::string one_word(std::string_view utf8) {
    // Spaces are replaced after the conversion, because the reader splits the GBK bytes. "Left
    // arm" becomes "Left_arm", and reading it back does not restore the space.
    std::string out = utf8_to_gbk(utf8);
    for (char& c : out)
        if (std::isspace(static_cast<unsigned char>(c))) c = '_';
    if (out.empty()) out = "_";
    return out;
}

struct TextOut {
    std::string s;
    void number(double v) {
        // Fixed notation can be long: the largest double has 309 digits before the point, which
        // with sign, point and six decimals makes 317 characters.
        char buffer[400];
        s.append(buffer, format_fixed(buffer, v, 6));
    }
    void integer(int64_t v) {
        char buffer[24];
        s.append(buffer, format_integer(buffer, v));
    }
    void text(std::string_view t) { s.append(t); }
    void point(const Point2& p) {
        number(p.x);
        text(" ");
        number(p.y);
        text("\n");
    }
    void line_header(const PatternLine& line) {
        integer(line.panel_number);
        text(" ");
        integer(point_count(line));
        text("\n");
    }
    // The header and the loops that write the points both take this clamped count; if they
    // differed, the reader would take points for the wrong values.
    static int point_count(const PatternLine& line) { return used(line.point_count, kMaxLinePoints); }
};

// Whitespace-separated tokens of the file; a value that does not parse marks the file damaged.
class Tokens {
public:
    // Holds a view, not a copy: the text must outlive the Tokens object and every word taken from
    // it.
    explicit Tokens(std::string_view text) : text_(text) {}
    // Skips white space, then takes everything up to the next. At the end of the text it returns
    // false and leaves out as it was.
    bool word(std::string_view& out) {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ >= text_.size()) return false;
        const size_t start = pos_;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        out = text_.substr(start, pos_ - start);
        return true;
    }
    bool integer(int& out) {
        std::string_view w;
        if (!word(w)) return false;
        // The number must fill the whole word: "12" passes, while "12a", "7.0" and a value too
        // large for int fail.
        const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
        return r.ec == std::errc() && r.ptr == w.data() + w.size();
    }
    bool number(double& out) {
        std::string_view w;
        if (!word(w)) return false;
        const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
        // from_chars accepts "inf" and "nan" as numbers, so finiteness needs its own test.
        return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(out);
    }
    bool point(Point2& p) { return number(p.x) && number(p.y); }
    // Takes a word if one is left, so it is only fit for the last question put to the text.
    bool at_end() {
        std::string_view w;
        return !word(w);
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Both ends of 0..limit are allowed. Callers resize their arrays only after this succeeds, so a
// huge count in the file cannot cause a huge allocation.
bool read_count(Tokens& in, int& count, int limit) { return in.integer(count) && count >= 0 && count <= limit; }

// Accepts any integer as the panel number; check_pattern_layout compares it with the panels later.
bool read_line(Tokens& in, PatternLayoutLine& line) {
    int count = 0;
    if (!in.integer(line.panel_number) || !read_count(in, count, kMaxLinePoints)) return false;
    line.points.resize(static_cast<size_t>(count));
    for (Point2& p : line.points)
        if (!in.point(p)) return false;
    return true;
}

// TooManyPanels is kept apart from Damaged because read_2d_garment_text shows a different message
// for it.
enum class Parse { Ok, Damaged, TooManyPanels };

// On any result but Ok the layout may be partly filled, and the caller must drop it.
Parse parse_pattern(std::string_view text, PatternLayout& out) {
    Tokens in(text);
    std::string_view word;
    int ignored = 0, panels = 0;
    if (!in.word(word)) return Parse::Damaged;
    out.name = gbk_to_utf8(word);
    // The ignored integer is the 0 the writer puts after the grid size. It must still be present
    // and parse, or the values after it would shift by one.
    if (!in.number(out.grid_size) || !in.integer(ignored) || !in.integer(panels) || panels < 0)
        return Parse::Damaged;
    if (panels > kMaxPanels) return Parse::TooManyPanels;
    out.panels.resize(static_cast<size_t>(panels));
    for (PatternLayout::Panel& panel : out.panels) {
        int count = 0;
        if (!in.word(word) || !read_count(in, count, kMaxOutlinePoints)) return Parse::Damaged;
        panel.name = gbk_to_utf8(word);
        panel.outline.resize(static_cast<size_t>(count));
        for (Point2& p : panel.outline)
            if (!in.point(p)) return Parse::Damaged;
    }
    int seams = 0, attachments = 0;
    if (!read_count(in, seams, kMaxSeams)) return Parse::Damaged;
    out.seams.resize(static_cast<size_t>(seams));
    for (PatternLayout::Seam& seam : out.seams)
        if (!in.integer(seam.tag) || !in.integer(seam.active) || !read_line(in, seam.line1) ||
            !read_line(in, seam.line2))
            return Parse::Damaged;
    if (!read_count(in, attachments, kMaxAttachments)) return Parse::Damaged;
    out.attachments.resize(static_cast<size_t>(attachments));
    for (PatternLayout::Attachment& a : out.attachments)
        if (!in.integer(a.active) || !read_line(in, a.line) || !in.number(a.start_angle) ||
            !in.number(a.end_angle) || !in.number(a.height))
            return Parse::Damaged;
    // Words left over count as damage: a point count one too small, for example, shifts the later
    // values and can leave some unread at the end.
    return in.at_end() ? Parse::Ok : Parse::Damaged;
}

bool read_whole_file(std::FILE* file, std::string& out) {
    out.clear();
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        out.append(buffer, got);
        // Tested after each block, so memory use passes the limit by at most one buffer. A file of
        // exactly the limit is accepted.
        if (out.size() > static_cast<size_t>(kMaxPatternFileBytes)) return false;
    }
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    return !std::ferror(file);
}

// Ignores letter case, so "a.DXF" counts too. A file named just ".dxf" does not, since
// std::filesystem sees no extension in it.
bool is_dxf_path(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".dxf";
}

// Hands the second segment over as an outline of two points; only the result -1 counts as a
// crossing.
bool segments_cross(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
    const Point2 edge[2] = {c, d};
    return segment_crosses_outline(a.x, a.y, b.x, b.y, 2, edge) == -1;
}

}  // namespace

// Callable from outside with a layout that never went through parse_pattern, so it tests the table
// limits again. It stops at the first fault in the panels, shows one message and changes nothing
// but the screen.
bool check_pattern_layout(const PatternLayout& layout, const std::string& file) {
    if (layout.panels.size() > static_cast<size_t>(kMaxPanels)) {
        message_box_ok("面片数目太多，最多只能装载" + std::to_string(kMaxPanels) + "个 面片!");
        return false;
    }
    const double a = layout.grid_size;
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
    // the box is divided by this value below.
    if (!(a > 0.0) || !std::isfinite(a)) {
        show_damaged_file_message(file);
        return false;
    }
    for (const PatternLayout::Panel& panel : layout.panels) {
        if (panel.outline.size() > static_cast<size_t>(kMaxOutlinePoints)) {
            show_damaged_file_message(file);
            return false;
        }
        if (panel.outline.size() < 3) {
            message_box_ok(file + "该文件中面片" + panel.name + "的轮廓少于3个点，不能载入.");
            return false;
        }
        // The box starts from the first point, which exists because outlines of fewer than 3
        // points were refused above.
        double x0 = panel.outline[0].x, x1 = x0, y0 = panel.outline[0].y, y1 = y0;
        for (const Point2& p : panel.outline) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                show_damaged_file_message(file);
                return false;
            }
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        // The grid frame is the outline's box and three grid steps on each side.
        const double rows = (x1 - x0) / a + 6.0, columns = (y1 - y0) / a + 6.0;
        // With a grid size of 2, an outline 60 wide and 40 high needs 60/2+6 = 36 rows and 40/2+6
        // = 26 columns. The test is made in doubles, so an extent that overflowed to infinity is
        // refused before anything becomes an integer.
        if (!(rows <= kTarnetMaxGrid) || !(columns <= kTarnetMaxGrid)) {
            message_box_ok(file + "该文件中面片" + panel.name + "的网格太大(最多" + std::to_string(kTarnetMaxGrid) +
                           " x " + std::to_string(kTarnetMaxGrid) + "个网格点)，不能载入.");
            return false;
        }
    }
    // Panel numbers are 1-based: with 3 panels, 1 to 3 pass and 0 and 4 fail. A line without
    // points passes.
    auto line_ok = [&](const PatternLayoutLine& line) {
        if (line.panel_number < 1 || line.panel_number > static_cast<int>(layout.panels.size())) return false;
        if (line.points.size() > static_cast<size_t>(kMaxLinePoints)) return false;
        return std::all_of(line.points.begin(), line.points.end(),
                           [](const Point2& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    };
    bool ok = layout.seams.size() <= static_cast<size_t>(kMaxSeams) &&
              layout.attachments.size() <= static_cast<size_t>(kMaxAttachments);
    // Inactive seams are tested as well, so their lines too must name an existing panel. Once ok
    // is false the remaining tests are skipped, and a single message follows the loops.
    for (const PatternLayout::Seam& seam : layout.seams) ok = ok && line_ok(seam.line1) && line_ok(seam.line2);
    for (const PatternLayout::Attachment& at : layout.attachments)
        ok = ok && line_ok(at.line) && std::isfinite(at.start_angle) && std::isfinite(at.end_angle) &&
             std::isfinite(at.height);
    if (!ok) show_damaged_file_message(file);
    return ok;
}

// Compares each pair of edges once, with the last point joined to the first, so the time grows
// with the square of the point count. In the outline (0,0), (2,2), (2,0), (0,2), edges 0 and 2
// cross at (1,1). Returns the panel names joined by ", ", or an empty string when no panel crosses
// itself.
std::string self_crossing_panels(const PatternLayout& layout) {
    std::string names;
    for (const PatternLayout::Panel& panel : layout.panels) {
        const std::vector<Point2>& o = panel.outline;
        const size_t n = o.size();
        bool crossing = false;
        for (size_t i = 0; i < n && !crossing; ++i)
            for (size_t j = i + 1; j < n && !crossing; ++j)
                crossing = segments_cross(o[i], o[(i + 1) % n], o[j], o[(j + 1) % n]);
        if (crossing) names += (names.empty() ? "" : ", ") + panel.name;
    }
    return names;
}

// The layout must have passed check_pattern_layout: the points are copied into fixed arrays with
// no bounds test here. Every return of false comes before the garment is changed.
bool put_pattern_layout(const PatternLayout& layout, int n) {
    Garment* g = first_set_garment(n);
    if (!g || !g->panels) return false;
    // Full-size tables: the 2D view adds lines to them later. Made before anything changes.
    Seam* seams = new (std::nothrow) Seam[kMaxSeams]();
    Attachment* attachments = new (std::nothrow) Attachment[kMaxAttachments]();
    if (!seams || !attachments) {
        // One of the two may have been allocated; delete[] on the null one does nothing.
        delete[] seams;
        delete[] attachments;
        message_box_ok(" 没有足够的内存空间来创建缝合线!");
        return false;
    }
    // Set before clear_garment, which is given only a garment number and no set.
    g_current_cloth_set = &g_cloth_sets[0];
    clear_garment(n);
    g_current_garment = g;
    copy_to_field(g->name, layout.name);
    for (size_t i = 0; i < layout.panels.size(); ++i) {
        ClothPanel& p = g->panels[i];
        p = ClothPanel{};  // its grid contents were freed by clear_garment
        copy_to_field(p.name, layout.panels[i].name);
        p.shape = 'p';
        p.grid_size = layout.grid_size;
        p.rebuild = 1;
        p.outline_count = static_cast<int32_t>(layout.panels[i].outline.size());
        std::copy(layout.panels[i].outline.begin(), layout.panels[i].outline.end(), p.layout_outline);
    }
    g->panel_count = static_cast<int32_t>(layout.panels.size());
    // Copies the points into the line's own fixed array, so nothing in the garment refers to the
    // layout afterwards.
    auto put_line = [](PatternLine& line, const PatternLayoutLine& from) {
        line.panel_number = from.panel_number;
        line.point_count = static_cast<int32_t>(from.points.size());
        std::copy(from.points.begin(), from.points.end(), line.layout_points);
    };
    for (size_t s = 0; s < layout.seams.size(); ++s) {
        seams[s].tag = layout.seams[s].tag;
        seams[s].active = layout.seams[s].active;
        put_line(seams[s].line1, layout.seams[s].line1);
        put_line(seams[s].line2, layout.seams[s].line2);
    }
    for (size_t k = 0; k < layout.attachments.size(); ++k) {
        const PatternLayout::Attachment& from = layout.attachments[k];
        attachments[k].active = from.active;
        put_line(attachments[k].line, from.line);
        attachments[k].start_angle = from.start_angle;
        attachments[k].end_angle = from.end_angle;
        attachments[k].height = from.height;
    }
    // The garment owns both arrays from here on. The old ones are freed only now, so clear_garment
    // must leave these pointers null or still valid.
    delete[] g->seams;
    delete[] g->attachments;
    g->seams = seams;
    g->attachments = attachments;
    g->seam_count = static_cast<int32_t>(layout.seams.size());
    g->attachment_count = static_cast<int32_t>(layout.attachments.size());
    // Runs last, when the outlines, grid sizes and counts it may need are all in place.
    build_garment_grids(n);
    return true;
}

// Blank lines and line breaks are only for human readers, since Tokens treats any run of white
// space alike; the order of the values is what matters. Returns an empty string when there is no
// such garment.
std::string write_2d_garment_text(int n) {
    Garment* g = first_set_garment(n);
    if (!g) return std::string();
    TextOut out;
    const int panels = g->panels ? used(g->panel_count, kMaxPanels) : 0;
    out.text(one_word(g->name));
    out.text("\n");
    // The format has one grid size for the whole garment, so the first panel's is written. On
    // reading, every panel receives that same value.
    out.number(panels > 0 ? g->panels[0].grid_size : kDefaultGridSize);
    out.text(" 0\n");
    out.integer(panels);
    out.text("\n");
    for (int i = 0; i < panels; ++i) {
        const ClothPanel& p = g->panels[i];
        const int count = used(p.outline_count, kMaxOutlinePoints);
        out.text(one_word(p.name));
        out.text("\n");
        out.integer(count);
        out.text("\n");
        for (int k = 0; k < count; ++k) out.point(p.layout_outline[k]);
        out.text("\n");
    }
    const int seams = g->seams ? used(g->seam_count, kMaxSeams) : 0;
    out.integer(seams);
    out.text("\n");
    for (int s = 0; s < seams; ++s) {
        const Seam& seam = g->seams[s];
        out.text("\n");
        out.integer(seam.tag);
        out.text("\n");
        out.integer(seam.active);
        out.text("\n\n");
        // line1 must come before line2, because parse_pattern tells them apart by position alone.
        for (const PatternLine* line : {&seam.line1, &seam.line2}) {
            out.line_header(*line);
            for (int k = 0; k < TextOut::point_count(*line); ++k) out.point(line->layout_points[k]);
            out.text("\n");
        }
    }
    out.text("\n");
    const int attachments = g->attachments ? used(g->attachment_count, kMaxAttachments) : 0;
    out.integer(attachments);
    out.text("\n");
    for (int k = 0; k < attachments; ++k) {
        const Attachment& a = g->attachments[k];
        out.integer(a.active);
        out.text("\n");
        out.line_header(a.line);
        out.text("\n");
        for (int j = 0; j < TextOut::point_count(a.line); ++j) out.point(a.line.layout_points[j]);
        out.number(a.start_angle);
        out.text(" ");
        out.number(a.end_angle);
        out.text(" ");
        out.number(a.height);
        out.text("\n\n\n");
    }
    out.text("\n");
    return out.s;
}

bool write_2d_garment_file(std::FILE* file, int n) {
    if (!file || !first_set_garment(n)) return false;
    const std::string text = write_2d_garment_text(n);
    // fwrite may only have filled the buffer; the flush brings a write error, such as a full disk,
    // into the result.
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

// Parsing and checking work on a local layout, so a refused text leaves the garment as it was.
bool read_2d_garment_text(const std::string& text, int n, const std::string& name) {
    if (!first_set_garment(n)) return false;
    PatternLayout layout;
    switch (parse_pattern(text, layout)) {
        case Parse::Damaged:
            show_damaged_file_message(name);
            return false;
        case Parse::TooManyPanels:
            message_box_ok("面片数目太多，最多只能装载" + std::to_string(kMaxPanels) + "个 面片!");
            return false;
        case Parse::Ok:
            break;
    }
    if (!check_pattern_layout(layout, name) || !put_pattern_layout(layout, n)) return false;
    g_grid_size = static_cast<float>(layout.grid_size);
    // A crossing outline is only a warning: the garment is already in place and the read still
    // succeeds.
    const std::string crossing = self_crossing_panels(layout);
    if (!crossing.empty()) message_box_ok("面片" + crossing + "的轮廓自相交叉，请修改.");
    g_current_cloth_set = &g_cloth_sets[0];
    ensure_unique_garment_names(n);
    return true;
}

bool read_2d_garment_file(std::FILE* file, int n, const std::string& name) {
    if (!file || !first_set_garment(n)) return false;
    std::string text;
    if (!read_whole_file(file, text)) {
        show_damaged_file_message(name);
        return false;
    }
    return read_2d_garment_text(text, n, name);
}

bool save_2d_garment_file(const std::string& path, int n) {
    if (!first_set_garment(n)) return false;
    // Written beside the target and renamed, so a failed save keeps the old file whole.
    const std::string temporary = part_file_path(path);
    remove_stale_part_files(path);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    // errno is copied at once, before later calls can overwrite it.
    int error = file ? 0 : errno;
    bool ok = file && write_2d_garment_file(file, n);
    if (file) {
        if (!ok) error = errno;
        // Runs after a failed write too. The first error is the one reported, and an error found
        // only here still prevents the rename.
        if (const int finished = finish_part_file(file); finished && !error) error = finished;
        if (error) ok = false;
    }
    std::error_code ec;
    if (ok) std::filesystem::rename(temporary, path, ec);
    // Copied now because the remove below reuses ec and would overwrite the reason for the failed
    // rename.
    if (ec) error = ec.value();
    if (!ok || ec) {
        std::filesystem::remove(temporary, ec);
        message_box_ok(path + "该文件不能写." + system_reason(error));
        return false;
    }
    return true;
}

bool open_2d_garment_file(const std::string& path, int n) {
    if (!first_set_garment(n)) return false;
    FileRefusal refusal;
    std::FILE* file = open_regular_file(path, &refusal);
    if (!file) {
        message_refused_file(path, refusal, path + "该文件不存在");
        return false;
    }
    // The extension alone decides: anything but .dxf is read as a pattern. Both readers leave the
    // file open, and it is closed here whatever the result.
    const bool ok = is_dxf_path(path) ? import_dxf_garment(file, n, path) : read_2d_garment_file(file, n, path);
    std::fclose(file);
    return ok;
}

int open_2d_cloth_file(const std::string& path) {
    // Noted before the store is made, so a failed read can tell a store created by this call from
    // one that held garments already.
    const bool created = !g_cloth_sets;
    if (created) create_cloth_set();
    if (!g_cloth_sets || g_cloth_set_count < 1 || !g_cloth_sets[0].garments) return 0;
    ClothSet& set = g_cloth_sets[0];
    g_current_cloth_set = &set;
    if (set.garment_count >= kMaxGarments) {
        message_box_ok("打开的布料数量太多,最多打开" + std::to_string(kMaxGarments) + "个 !");
        return 0;
    }
    const int n = std::max(set.garment_count, 0) + 1;
    // The slot is counted before the read and given back if it fails. With 2 garments, n is 3 and
    // the new one lies at index 2.
    set.garment_count = n;
    if (!open_2d_garment_file(path, n)) {
        if (created) {
            // The drawing switch is saved around the call and put back, so it ends as it was
            // whatever free_all_cloth_sets does to it.
            const bool drawing = g_drawing_enabled;
            free_all_cloth_sets();
            g_drawing_enabled = drawing;
        } else {
            g_current_cloth_set = &g_cloth_sets[0];
            // Gives the slot back: the count returns to n - 1, and the earlier garments keep their
            // numbers.
            g_cloth_sets[0].garment_count = n - 1;
        }
        return 0;
    }
    g_current_cloth_set = &g_cloth_sets[0];
    g_current_garment = &g_cloth_sets[0].garments[n - 1];
    // The number is 1-based while the pointer above uses index n - 1; the two must be changed
    // together.
    g_current_garment_number = n;
    return n;
}
