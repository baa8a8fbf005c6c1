/*
 * Turns the text of a DXF drawing into a pattern layout, one panel per POLYLINE, and puts it into
 * garment n. The file entry point reads everything into a string and hands it to the text entry
 * point, which parses, checks and then stores. Parsing alternates between whole lines, which find
 * the entities, and whitespace-separated tokens, which read their values; both move one shared
 * position. A failure while reading or parsing returns before the layout is stored, so a partly
 * read drawing does not reach the garment.
 */
#include "garment/dxf_pattern_import.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "fileio/object_records.h"
#include "garment/cloth_records.h"
#include "garment/pattern_layout.h"
#include "platform/ui_services.h"

namespace {

constexpr size_t kMaxDrawingBytes = 256u << 20;

// The drawing as lines, with the token reads of the group codes and values that follow a
// POLYLINE or VERTEX line continuing from where the last line ended.
class DrawingStream {
public:
    // Keeps only a view, so the text must outlive the stream.
    explicit DrawingStream(std::string_view text) : text_(text) {}

    // The next line (without its end); false at the end of the text.
    bool line(std::string_view& out) {
        if (pos_ >= text_.size()) return false;
        const size_t end = text_.find('\n', pos_);
        const size_t stop = end == std::string_view::npos ? text_.size() : end;
        out = text_.substr(pos_, stop - pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        return true;
    }
    // Stops on the whitespace after the token, so a following line() first returns the rest of
    // that same line, often empty, which matches no keyword.
    bool token(std::string_view& out) {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ >= text_.size()) return false;
        const size_t start = pos_;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        out = text_.substr(start, pos_ - start);
        return true;
    }
    bool skip(int tokens) {
        std::string_view t;
        for (int k = 0; k < tokens; ++k)
            if (!token(t)) return false;
        return true;
    }
    bool number(double& out) {
        std::string_view t;
        if (!token(t)) return false;
        // DXF writers may put a '+' before a number; from_chars takes none.
        if (t.size() > 1 && t[0] == '+') t.remove_prefix(1);
        // The whole token must be a finite number: "+12.5" gives 12.5, while "12.5mm", "nan" or a
        // lone "+" fails.
        const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
        return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(out);
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

bool begins(std::string_view line, std::string_view word) { return line.substr(0, word.size()) == word; }

enum class Read { Ok, Damaged, TooManyPanels, TooManyPoints };

// A drawing that ends without EOF or SEQEND is still accepted. On a result other than Ok, out may
// already hold earlier panels, so the caller must drop it.
Read read_drawing(std::string_view text, int n, PatternLayout& out, int& shortPolylines) {
    DrawingStream in(text);
    out.name = "G" + std::to_string(n);
    out.grid_size = 4.0;
    std::string_view line;
    while (in.line(line) && !begins(line, "EOF")) {
        if (!begins(line, "POLYLINE")) continue;
        // Tested before the polyline is read: with kMaxPanels panels kept, one more POLYLINE ends
        // the import even if it would have been too short to keep.
        if (out.panels.size() >= static_cast<size_t>(kMaxPanels)) return Read::TooManyPanels;
        PatternLayout::Panel panel;
        panel.name = out.name + "_P" + std::to_string(out.panels.size() + 1);
        // The entity's own group codes and values.
        if (!in.skip(7)) return Read::Damaged;
        while (in.line(line) && !begins(line, "SEQEND")) {
            if (!begins(line, "VERTEX")) continue;
            double x = 0.0, y = 0.0;
            // 8, the layer, 10, x, 20, y, 30: the drawing's x and y are exchanged.
            if (!in.skip(3) || !in.number(x) || !in.skip(1) || !in.number(y) || !in.skip(1)) return Read::Damaged;
            if (panel.outline.size() >= static_cast<size_t>(kMaxOutlinePoints)) return Read::TooManyPoints;
            panel.outline.push_back(Point2{y, x});
        }
        // Fewer than three points enclose no area; such polylines are counted for the caller's
        // message and do not fail the import.
        if (panel.outline.size() < 3) {
            ++shortPolylines;
            continue;
        }
        out.panels.push_back(std::move(panel));
    }
    // Panels are numbered as they were kept.
    for (size_t k = 0; k < out.panels.size(); ++k) out.panels[k].name = out.name + "_P" + std::to_string(k + 1);
    return Read::Ok;
}

}  // namespace

bool import_dxf_garment_text(const std::string& text, int n, const std::string& name) {
    if (!g_cloth_sets || g_cloth_set_count < 1 || !g_cloth_sets[0].garments || n < 1 || n > kMaxGarments)
        return false;
    PatternLayout layout;
    int shortPolylines = 0;
    switch (read_drawing(text, n, layout, shortPolylines)) {
        case Read::Damaged:
            show_damaged_file_message(name);
            return false;
        case Read::TooManyPanels:
            message_box_ok("面片数目太多，最多只能装载" + std::to_string(kMaxPanels) + "个 面片!");
            return false;
        case Read::TooManyPoints:
            message_box_ok(name + "该文件中多段线的顶点太多，最多" + std::to_string(kMaxOutlinePoints) +
                           "个，不能载入.");
            return false;
        case Read::Ok:
            break;
    }
    // The check comes first, so a rejected layout is not put into the garment. The messages below
    // follow the storing and do not undo it: a drawing without panels still returns true.
    if (!check_pattern_layout(layout, name) || !put_pattern_layout(layout, n)) return false;
    if (shortPolylines > 0)
        message_box_ok(name + "该文件中有" + std::to_string(shortPolylines) +
                       "条多段线少于3个顶点，没有作为面片载入.");
    if (layout.panels.empty()) message_box_ok(name + "该文件中没有多段线(POLYLINE)，没有面片载入.");
    const std::string crossing = self_crossing_panels(layout);
    if (!crossing.empty()) message_box_ok("面片" + crossing + "的轮廓自相交叉，请修改.");
    return true;
}

// The caller keeps ownership of the file, which is not closed here.
bool import_dxf_garment(std::FILE* file, int n, const std::string& name) {
    if (!file) return false;
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        // Tested after each block, so the text passes the limit by at most one buffer before the
        // import is refused.
        if (text.size() > kMaxDrawingBytes) {
            show_damaged_file_message(name);
            return false;
        }
    }
    // fread returns 0 both at the end and on an error; without this test a cut-off read would be
    // imported as a complete drawing.
    if (std::ferror(file)) {
        show_damaged_file_message(name);
        return false;
    }
    return import_dxf_garment_text(text, n, name);
}
