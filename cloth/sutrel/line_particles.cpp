#include <algorithm>
#include <cmath>

#include "cloth/sutrel/sutrel_state.h"

namespace sutrel {
namespace {

constexpr const char* kSegmentOutside =
    "Seaming/Attaching line is out of 2D cloth panel.\nPlease check your 2D design.";
constexpr const char* kVertexOutside =
    "Seaming or Attaching line is out of 2D cloth panel.\nPlease check your 2D design.";

// Kind of node (r, c); nodes beyond the matrices count as outside, so a line drawn to the edge
// of the grid frame ends its conversion instead of reading past the rows.
int32_t node_kind(const ClothPanel& p, int r, int c) {
    if (!p.node_states || r < 0 || c < 0 || r >= p.rows || c >= p.columns) return kNodeOutside;
    return p.node_states[r][c];
}

// The node of the previous snapped point of a line, for the tie rule; a line's first point has
// none.
struct PreviousNode {
    GridNode node{0, 0};
    bool known = false;
};

// Snaps a grid-frame point to its nearest node; exact half-way ties take the lower index when
// node (r0, c0) is inside, else the upper one when (r0 + 1, c0 + 1) is inside, else the index
// of the previous snapped point (kept in previous), or the lower index for a line's first point:
// node 0 could lie anywhere on the grid, far from the line.
GridNode snap_to_node(const ClothPanel& p, double x, double y, PreviousNode& previous) {
    const double u = x / p.grid_size, v = y / p.grid_size;
    const double fu = std::floor(u), fv = std::floor(v);
    const int r0 = static_cast<int>(fu), c0 = static_cast<int>(fv);
    const bool lower_inside = node_kind(p, r0, c0) >= 0;
    const bool upper_inside = node_kind(p, r0 + 1, c0 + 1) >= 0;
    auto pick = [&](double t, int i0, int prev) {
        const double frac = t - std::floor(t);
        if (frac < 0.5) return i0;
        if (frac > 0.5) return i0 + 1;
        if (lower_inside) return i0;
        if (upper_inside) return i0 + 1;
        return prev;
    };
    GridNode n{pick(u, r0, previous.known ? previous.node.row : r0),
               pick(v, c0, previous.known ? previous.node.column : c0)};
    previous = {n, true};
    return n;
}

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
    list.particle_count = 0;
    // A line on no panel of the garment keeps an empty list; the seam check before a run
    // reports it.
    ClothPanel* panel = garment_panel(line.panel_number);
    if (!panel) return;
    g_state.panel = panel;
    const ClothPanel& p = *panel;
    const double a = p.grid_size;
    NodeList nodes(list);
    PreviousNode previous;

    for (int k = 0; k + 1 < line.point_count; ++k) {
        const Point2 p0 = line.grid_points[k], p1 = line.grid_points[k + 1];
        const double dx = p1.x - p0.x, dy = p1.y - p0.y;

        const GridNode start = snap_to_node(p, p0.x, p0.y, previous);
        if (node_kind(p, start.row, start.column) < 0) {
            report("%s", kVertexOutside);
            return;
        }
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
                    const GridNode n = snap_to_node(p, s.x, s.y, previous);
                    if (node_kind(p, n.row, n.column) < 0) {
                        report("%s", kSegmentOutside);
                        return false;
                    }
                    if (!nodes.append_new(n)) return false;
                }
                if (i == last) break;
            }
            return true;
        };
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

        const GridNode end = snap_to_node(p, p1.x, p1.y, previous);
        if (node_kind(p, end.row, end.column) < 0) {
            report("%s", kVertexOutside);
            return;
        }
        if (!nodes.append_new(end)) return;
    }
}

// Converting a garment's lines again forgets which of its seams were reported.
static void forget_reported_seams(const Garment* g) {
    auto& r = g_state.reported_seams;
    r.erase(std::remove_if(r.begin(), r.end(), [g](const auto& e) { return e.garment == g; }),
            r.end());
}

}  // namespace sutrel

extern "C" {

void info_seaming_garment() {
    Garment* g = sutrel::g_state.garment;
    if (!g || !g->seams) return;
    sutrel::forget_reported_seams(g);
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
