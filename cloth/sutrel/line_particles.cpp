/*
 * Turns the drawn 2D lines of the bound garment's seams and attachments into ordered lists of grid
 * nodes. For each segment the start, the crossings with grid lines and the end are snapped to
 * nodes and passed through NodeList, which limits the length and drops immediate repeats. A point
 * outside the panel or a full list ends that line's conversion, and the nodes collected so far
 * stay in the list. Both exports need a garment bound first.
 */
#include <algorithm>
#include <cmath>

#include "records/grid_snap.h"
#include "cloth/sutrel/sutrel_state.h"

namespace sutrel {
namespace {

constexpr const char* kSegmentOutside =
    "Seaming/Attaching line is out of 2D cloth panel.\nPlease check your 2D design.";
constexpr const char* kVertexOutside =
    "Seaming or Attaching line is out of 2D cloth panel.\nPlease check your 2D design.";

// Collects the nodes of one conversion; refuses the 1001st node and reports it once.
class NodeList {
public:
    explicit NodeList(LineParticles& list) : list_(list) {}
    // False when the list is full (the conversion stops there).
    bool append(GridNode n) {
        if (list_.particle_count >= kMaxLineParticles) {
            report("缝合线或吸附线超过%d个粒子, 只用前%d个.\n请检查2D设计.", kMaxLineParticles,
                   kMaxLineParticles);
            return false;
        }
        list_.nodes[list_.particle_count++] = n;
        return true;
    }
    bool append_new(GridNode n) {
        // Only the last node is compared, so a line that comes back to an earlier node lists it
        // again.
        if (list_.particle_count > 0) {
            const GridNode& last = list_.nodes[list_.particle_count - 1];
            if (last.row == n.row && last.column == n.column) return true;
        }
        return append(n);
    }

private:
    LineParticles& list_;
};

}  // namespace

void seam_line_to_particles(const PatternLine& line, LineParticles& list) {
    list.panel_number = line.panel_number;
    // Reset before the panel lookup, so a line with a bad panel number cannot keep nodes from an
    // earlier conversion.
    list.particle_count = 0;
    // A line on no panel of the garment keeps an empty list; the seam check before a run
    // reports it.
    ClothPanel* panel = garment_panel(line.panel_number);
    if (!panel) return;
    g_state.panel = panel;
    const ClothPanel& p = *panel;
    const double a = p.grid_size;
    NodeList nodes(list);
    CNodeSnapper snapper(p);

    // A line with fewer than two points has no segment and leaves the list empty.
    for (int k = 0; k + 1 < line.point_count; ++k) {
        const Point2 p0 = line.grid_points[k], p1 = line.grid_points[k + 1];
        const double dx = p1.x - p0.x, dy = p1.y - p0.y;

        const GridNode start = snapper.snap(p0.x, p0.y);
        if (grid_node_kind(p, start.row, start.column) < 0) {
            report("%s", kVertexOutside);
            return;
        }
        // Later segments start at the point where the previous one ended, and that node is already
        // in the list.
        if (k == 0 && !nodes.append(start)) return;

        // Samples where the segment crosses the grid lines of its longer direction.
        auto walk = [&](double from, double to, double delta, auto point_at) {
            const bool grows = to > from;
            const int first = static_cast<int>(grows ? std::floor(from / a) : std::ceil(from / a));
            const int last = static_cast<int>(grows ? std::ceil(to / a) : std::floor(to / a));
            const int step = grows ? 1 : -1;
            for (int i = first;; i += step) {
                const double f = (i * a - from) / delta;
                if (f >= 0.0 && f <= 1.0) {
                    const Point2 s = point_at(i * a, f);
                    const GridNode n = snapper.snap(s.x, s.y);
                    if (grid_node_kind(p, n.row, n.column) < 0) {
                        report("%s", kSegmentOutside);
                        return false;
                    }
                    if (!nodes.append_new(n)) return false;
                }
                // Tested after the body so that the last grid line is sampled too; comparing for
                // equality works whether i rises or falls.
                if (i == last) break;
            }
            return true;
        };
        // Following the longer direction keeps neighbouring samples at most one cell apart both
        // ways. With a = 1, dx = 4 and dy = 2, y moves 0.5 per sample; stepping along y instead
        // would move x by 2 and leave gaps. An exact diagonal goes along x, and a segment of zero
        // length takes neither branch.
        if (dx != 0.0 && std::abs(dy) <= std::abs(dx)) {
            if (!walk(p0.x, p1.x, dx, [&](double x, double f) {
                    return Point2{x, dy == 0.0 ? p1.y : p0.y + f * dy};
                }))
                return;
        } else if (dy != 0.0 && std::abs(dx) < std::abs(dy)) {
            if (!walk(p0.y, p1.y, dy, [&](double y, double f) {
                    return Point2{dx == 0.0 ? p1.x : p0.x + f * dx, y};
                }))
                return;
        }

        // The end point seldom lies on a grid line, so the walk may not have sampled it;
        // append_new drops it if it snaps to the node just added.
        const GridNode end = snapper.snap(p1.x, p1.y);
        if (grid_node_kind(p, end.row, end.column) < 0) {
            report("%s", kVertexOutside);
            return;
        }
        if (!nodes.append_new(end)) return;
    }
}

// Converting a garment's lines again forgets which of its seams were reported.
static void forget_reported_seams(const Garment* g) {
    auto& r = g_state.reported_seams;
    // Entries of other garments stay. A seam of this garment that is still wrong can then be
    // reported by the step again.
    r.erase(std::remove_if(r.begin(), r.end(), [g](const auto& e) { return e.garment == g; }),
            r.end());
}

}  // namespace sutrel

extern "C" {

void info_seaming_garment() {
    Garment* g = sutrel::g_state.garment;
    if (!g || !g->seams) return;
    sutrel::forget_reported_seams(g);
    // Inactive seams are converted as well, so their lists are ready if they are switched on
    // later.
    for (int i = 0; i < g->seam_count; ++i) {
        Seam& s = g->seams[i];
        sutrel::seam_line_to_particles(s.line1, s.particles1);
        sutrel::seam_line_to_particles(s.line2, s.particles2);
    }
}

void info_attach_garment() {
    Garment* g = sutrel::g_state.garment;
    if (!g || !g->attachments) return;
    for (int i = 0; i < g->attachment_count; ++i)
        sutrel::seam_line_to_particles(g->attachments[i].line, g->attachments[i].particles);
}

}  // extern "C"
