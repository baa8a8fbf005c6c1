/*
 * Turns the text of a DXF drawing into a garment: the bytes are gathered in memory, read_drawing
 * walks the group codes into a PatternLayout of its own, and that layout is checked and put into
 * the garment last. The reader shows nothing itself; import_dxf_garment_text words its result as a
 * message. The file entry ends in the text entry, which needs the first cloth set to exist
 * already.
 */
#include "fileio/dxf_pattern_import.h"

#include <cmath>
#include <string_view>

#include "fileio/import_common.h"
#include "fileio/object_records.h"
#include "scene/cloth_store.h"
#include "garment/pattern_layout.h"
#include "platform/ui_services.h"

namespace {

constexpr size_t kMaxDrawingBytes = 256u << 20;

enum class Read { Ok, Damaged, TooManyPanels, TooManyPoints };

// The drawing's POLYLINE entities, read by their group codes, so that any layer name and the
// subclass markers of newer drawings (100) pass; a VERTEX gives its 10 and 20 values. A file that
// ends inside a polyline, a vertex without both coordinates, or a coordinate that is no number is
// damaged.
Read read_drawing(std::string_view text, int n, PatternLayout& out, int& shortPolylines) {
    DxfGroupReader in(text);
    out.name = "G" + std::to_string(n);
    out.grid_size = 4.0;
    // Group 0 moves the state; other groups count only inside a vertex, so 10 and 20 values of the
    // POLYLINE itself are passed over.
    enum class At { Outside, Polyline, Vertex } at = At::Outside;
    PatternLayout::Panel panel;
    double x = 0.0, y = 0.0;
    bool haveX = false, haveY = false;
    int code = 0;
    std::string_view value;
    while (in.next(code, value)) {
        if (code != 0) {
            if (at != At::Vertex || (code != 10 && code != 20)) continue;
            if (!parse_double(value, code == 10 ? x : y)) return Read::Damaged;
            (code == 10 ? haveX : haveY) = true;
            continue;
        }
        // A vertex is complete only when the next group 0 arrives, so it is stored here, before
        // that entity's name is looked at. A vertex with 10 = 3 and 20 = 5 becomes the point (5,
        // 3).
        if (at == At::Vertex) {
            if (!haveX || !haveY) return Read::Damaged;
            if (panel.outline.size() >= static_cast<size_t>(kMaxOutlinePoints)) return Read::TooManyPoints;
            // The drawing's x and y are exchanged.
            panel.outline.push_back(Point2{y, x});
            at = At::Polyline;
        }
        // An EOF inside a polyline leaves the state there, and the check after the loop makes it
        // Damaged.
        if (value == "EOF") break;
        if (at == At::Polyline) {
            if (value == "VERTEX") {
                at = At::Vertex;
                haveX = haveY = false;
            } else if (value == "SEQEND") {
                at = At::Outside;
                if (panel.outline.size() < 3) ++shortPolylines;
                else out.panels.push_back(std::move(panel));
            }
        } else if (value == "POLYLINE") {
            if (out.panels.size() >= static_cast<size_t>(kMaxPanels)) return Read::TooManyPanels;
            // The last panel was moved away or dropped as too short; its points must not run into
            // this one.
            panel = PatternLayout::Panel{};
            at = At::Polyline;
        }
    }
    if (at != At::Outside) return Read::Damaged;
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
    const std::string shortMessage = name + "该文件中有" + std::to_string(shortPolylines) +
                                     "条多段线少于3个顶点，没有作为面片载入.";
    // A drawing that gives no panel does not empty the garment it was to replace.
    if (layout.panels.empty()) {
        message_box_ok(shortPolylines > 0 ? shortMessage : name + "该文件中没有多段线(POLYLINE)，没有面片载入.");
        return false;
    }
    // The check comes first, so a layout it refuses never reaches the garment.
    if (!check_pattern_layout(layout, name) || !put_pattern_layout(layout, n)) return false;
    if (shortPolylines > 0) message_box_ok(shortMessage);
    // A crossing outline is just a warning: the garment is already in place and the import
    // succeeds.
    const std::string crossing = self_crossing_panels(layout);
    if (!crossing.empty()) message_box_ok("面片" + crossing + "的轮廓自相交叉，请修改.");
    return true;
}

bool import_dxf_garment(std::FILE* file, int n, const std::string& name) {
    if (!file) return false;
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        // Tested after each block, so at most one buffer is held beyond the 256 MiB limit.
        if (text.size() > kMaxDrawingBytes) {
            show_damaged_file_message(name);
            return false;
        }
    }
    // fread gives 0 for the end and for an error alike; without this a half-read drawing would go
    // on to the parser.
    if (std::ferror(file)) {
        show_damaged_file_message(name);
        return false;
    }
    return import_dxf_garment_text(text, n, name);
}
