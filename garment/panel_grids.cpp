#include "garment/panel_grids.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "cloth/sutrel/sutrel.h"
#include "cloth/tarnet/tarnet.h"
#include "scene/cloth_store.h"
#include "garment/simulation_setup.h"
#include "records/grid_snap.h"
#include "scene/drawing_switch.h"
#include "scene/character.h"
#include "scene/selection.h"

namespace {

// Translation of the current panel with the selection transforms' code 0: every particle and
// the centre move; like those transforms it acts only while a cloth selection with mode 0
// exists.
void translate_current_panel(const Point5& by) {
    ClothPanel* p = g_current_panel;
    if (!p || !g_cloth_selection || g_cloth_selection->active != 0) return;
    p->centre.x += by.x;
    p->centre.y += by.y;
    p->centre.z += by.z;
    for (int i = 0; i < p->rows; ++i)
        for (int j = 0; j < p->columns; ++j) {
            if (p->node_states[i][j] < 0) continue;
            p->positions[i][j].x += by.x;
            p->positions[i][j].y += by.y;
            p->positions[i][j].z += by.z;
        }
}

// Makes garment n (and panel p when given) of the current cloth set current; false when the
// numbers name no slot.
bool make_current(int n, int p = 0) {
    ClothSet* set = g_current_cloth_set;
    if (!set || !set->garments || n < 1 || n > kMaxGarments) return false;
    Garment* g = &set->garments[n - 1];
    g_current_garment = g;
    if (p == 0) return true;
    if (!g->panels || p < 1 || p > kMaxPanels) return false;
    g_current_panel = &g->panels[p - 1];
    return true;
}

// A row array of `rows` rows of `columns` elements; a failed allocation leaves a null table or
// null rows, which the freeing code skips.
template <typename T>
T** allocate_rows(int rows, int columns) {
    T** table = new (std::nothrow) T*[rows]();
    if (!table) return nullptr;
    for (int r = 0; r < rows; ++r) table[r] = new (std::nothrow) T[columns]();
    return table;
}

// Initial 3D point of a grid-frame point for a flat panel or a cone.
struct ShapeMap {
    bool cone = false;
    double R = 0.0, s = 0.0, c = 1.0;
    Point5 at(double x, double y) const {
        Point5 q{};
        if (!cone) {
            q.x = x;
            q.y = y;
            return q;
        }
        const double t = x / R + std::numbers::pi;
        q.x = (R + y * s) * std::cos(t);
        q.y = y * c;
        q.z = (R + y * s) * std::sin(t);
        return q;
    }
};

ShapeMap shape_map(const ClothPanel& p) {
    ShapeMap m;
    if (p.shape != 'c') return m;
    m.cone = true;
    double lo = 0.0, hi = 0.0;
    for (int k = 0; k < p.outline_count; ++k) {
        const double x = p.grid_outline[k].x;
        if (k == 0 || x < lo) lo = x;
        if (k == 0 || x > hi) hi = x;
    }
    const double L = hi - lo;
    m.R = p.round_angle >= 360.0 ? L / (2.0 * std::numbers::pi)
                                 : L * 180.0 / p.round_angle / std::numbers::pi;
    const double up = p.upright_angle * std::numbers::pi / 180.0;
    m.s = std::sin(up);
    m.c = std::cos(up);
    return m;
}

// Puts the nodes nearest the outline onto it: each vertex and each crossing of an edge with the
// grid lines of its longer direction becomes an outline particle (kind 0) at the exact point.
void walk_outline(ClothPanel& p, const ShapeMap& map) {
    const double a = p.grid_size;
    CNodeSnapper snapper(p);
    auto place = [&](double x, double y, bool only_new) {
        const GridNode n = snapper.snap(x, y);
        if (n.row < 0 || n.column < 0 || n.row >= p.rows || n.column >= p.columns) return;
        if (only_new && p.node_states[n.row][n.column] == kNodeKey) return;
        p.node_states[n.row][n.column] = kNodeKey;
        p.initial_positions[n.row][n.column] = map.at(x, y);
    };
    const int count = p.outline_count;
    for (int k = 0; k < count; ++k) {
        const Point2 v1 = p.grid_outline[k], v2 = p.grid_outline[(k + 1) % count];
        place(v1.x, v1.y, false);
        place(v2.x, v2.y, false);
        const double dx = v2.x - v1.x, dy = v2.y - v1.y;
        const bool along_x = dx != 0.0 && std::abs(dx) >= std::abs(dy);
        if (!along_x && dy == 0.0) continue;
        const double from = along_x ? v1.x : v1.y, to = along_x ? v2.x : v2.y;
        const double delta = along_x ? dx : dy;
        const bool grows = to > from;
        const int first = static_cast<int>(grows ? std::floor(from / a) : std::ceil(from / a));
        const int last = static_cast<int>(grows ? std::ceil(to / a) : std::floor(to / a));
        for (int m = first;; m += grows ? 1 : -1) {
            const double w = (m * a - from) / delta;
            if (w >= 0.0 && w <= 1.0) {
                if (along_x) place(m * a, v1.y + w * dy, true);
                else place(v1.x + w * dx, m * a, true);
            }
            if (m == last) break;
        }
    }
}

void clear_xyz(Point5& p) { p.x = p.y = p.z = 0.0; }

// The character a new garment is put on: the current one, when it has a body.
const Character* waist_character() {
    const Character* c = g_current_character;
    return c && c->limbs && c->limb_count > 0 ? c : nullptr;
}

// Where a panel goes round the waist ring: the point of its grid frame (xm, ym) that is laid at
// the ring angle theta (degrees) and the ring's height, and the direction (+1 or -1) in which
// its grid x runs round the ring. A panel with a waist line takes the line's middle and the
// middle of the line's stretch of the ring, running as the line runs from its start angle to
// its end angle; any other panel takes its outline's middle, garment panel pn of count at its
// share of the ring from the front.
struct WaistPlace {
    double xm = 0.0, ym = 0.0, theta = 270.0, sense = 1.0;
};

WaistPlace waist_place(const Garment& g, const ClothPanel& p, int pn) {
    WaistPlace w;
    for (int i = 0; g.attachments && i < std::min(g.attachment_count, kMaxAttachments); ++i) {
        const Attachment& a = g.attachments[i];
        const int n = std::min(a.line.point_count, kMaxLinePoints);
        if (a.line.panel_number != pn || n < 1) continue;
        double lo = a.line.grid_points[0].x, hi = lo, ys = 0.0;
        for (int k = 0; k < n; ++k) {
            lo = std::min(lo, a.line.grid_points[k].x);
            hi = std::max(hi, a.line.grid_points[k].x);
            ys += a.line.grid_points[k].y;
        }
        w.xm = (lo + hi) / 2.0;
        w.ym = ys / n;
        w.theta = (a.start_angle + a.end_angle) / 2.0;
        const double run = (a.line.grid_points[n - 1].x - a.line.grid_points[0].x) * (a.end_angle - a.start_angle);
        w.sense = run < 0.0 ? -1.0 : 1.0;
        return w;
    }
    const int count = std::clamp(p.outline_count, 0, kMaxOutlinePoints);
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    for (int k = 0; k < count; ++k) {
        const Point2 q = p.grid_outline[k];
        if (k == 0 || q.x < x0) x0 = q.x;
        if (k == 0 || q.x > x1) x1 = q.x;
        if (k == 0 || q.y < y0) y0 = q.y;
        if (k == 0 || q.y > y1) y1 = q.y;
    }
    w.xm = (x0 + x1) / 2.0;
    w.ym = (y0 + y1) / 2.0;
    w.theta = 270.0 + 360.0 * (pn - 1) / std::max(g.panel_count, 1);
    return w;
}

// Stands the panel's initial shape round the character's waist ring, upright, outside the ring
// by a margin, as the ring is turned: a flat panel tangent to the ring at its angle, a cone
// turned about its axis, which stands on the ring's centre. The rest shape stays as built.
void place_round_waist(ClothPanel& p, int pn, const Character& body, const ShapeMap& map) {
    const WaistPlace w = waist_place(*g_current_garment, p, pn);
    const double theta = w.theta * std::numbers::pi / 180.0;
    const double margin = 2.0 * p.grid_size;
    const double ax = std::abs(body.waist_axis_x) + margin, az = std::abs(body.waist_axis_z) + margin;
    const double px = ax * std::cos(theta), pz = az * std::sin(theta);
    double tx = -ax * std::sin(theta), tz = az * std::cos(theta);
    const double tl = std::hypot(tx, tz);
    tx /= tl;
    tz /= tl;
    // The cone turns so that the place's middle comes to the ring angle.
    const double turn = map.cone && map.R > 0.0 ? theta - (w.xm / map.R + std::numbers::pi) : 0.0;
    const double ct = std::cos(turn), st = std::sin(turn);
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.columns; ++j) {
            if (p.node_states[i][j] < 0) continue;
            const Point5& q = p.initial_positions[i][j];
            double x = 0.0, y = 0.0, z = 0.0;
            if (map.cone) {
                x = q.x * ct - q.z * st;
                z = q.x * st + q.z * ct;
                y = q.y - w.ym * map.c;
            } else {
                const double along = w.sense * (q.x - w.xm);
                x = px + along * tx;
                z = pz + along * tz;
                y = q.y - w.ym;
            }
            const Point5 at = turn_by_waist_angles(body, x, body.waist_height + y, z);
            Point5& pos = p.positions[i][j];
            pos.x = at.x;
            pos.y = at.y;
            pos.z = at.z;
        }
}

}  // namespace

void build_garment_grids(int n) {
    if (!make_current(n)) return;
    Garment* g = g_current_garment;
    if (!g->panels) return;
    for (int pn = 1; pn <= g->panel_count && pn <= kMaxPanels; ++pn) {
        ClothPanel& p = g->panels[pn - 1];
        const int count = std::clamp(p.outline_count, 0, kMaxOutlinePoints);
        double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
        for (int k = 0; k < count; ++k) {
            const Point2 q = p.layout_outline[k];
            p.grid_outline[k] = q;
            if (k == 0 || q.x < x0) x0 = q.x;
            if (k == 0 || q.x > x1) x1 = q.x;
            if (k == 0 || q.y < y0) y0 = q.y;
            if (k == 0 || q.y > y1) y1 = q.y;
        }
        const double a = p.grid_size;
        p.width = (x1 - x0) + 6.0 * a;
        p.height = (y1 - y0) + 6.0 * a;
        p.rows = static_cast<int32_t>(p.width / a);
        p.columns = static_cast<int32_t>(p.height / a);
        const double sx = 3.0 * a - x0, sy = 3.0 * a - y0;
        for (int k = 0; k < count; ++k) {
            p.grid_outline[k].x += sx;
            p.grid_outline[k].y += sy;
        }

        if (!p.node_states) {
            p.node_states = allocate_rows<int32_t>(p.rows, p.columns);
            p.node_index = allocate_rows<int32_t>(p.rows, p.columns);
            Point5*** arrays[] = {&p.initial_positions, &p.previous_positions, &p.positions,
                                  &p.previous_velocities, &p.velocities, &p.initial_normals,
                                  &p.normals, &p.normal_derivatives, &p.internal_forces,
                                  &p.external_forces, &p.cloth_collision_forces,
                                  &p.object_collision_forces};
            for (Point5*** m : arrays) *m = allocate_rows<Point5>(p.rows, p.columns);
        }

        auto shift_line = [&](PatternLine& line) {
            if (line.panel_number != pn) return;
            for (int k = 0; k < line.point_count && k < kMaxLinePoints; ++k) {
                line.grid_points[k].x = line.layout_points[k].x + sx;
                line.grid_points[k].y = line.layout_points[k].y + sy;
            }
        };
        for (int i = 0; g->seams && i < g->seam_count && i < kMaxSeams; ++i) {
            shift_line(g->seams[i].line1);
            shift_line(g->seams[i].line2);
        }
        for (int i = 0; g->attachments && i < g->attachment_count && i < kMaxAttachments; ++i)
            shift_line(g->attachments[i].line);
    }
}

void init_panel_physics(int n, int pn) {
    if (!make_current(n, pn)) return;
    ClothPanel& p = *g_current_panel;
    p.simulate = 1;
    p.thickness = 1.5;
    p.density = 1.0;
    p.elasticity = 20000.0;
    p.stretch_divisor = 0.08;
    bind_tarnet_data();
    calcul_parameter();
    for (Point5* c : {&p.ambient, &p.specular, &p.emission, &p.transparency}) clear_xyz(*c);
    p.diffuse.x = p.diffuse.y = p.diffuse.z = 0.8;
    p.shininess = 0.0;
    p.material_factor = 1.0;
    p.fuzziness = 0.0;
    p.texture = nullptr;
    p.fabric_kind = 0;
    p.rebuild = 1;
    build_panel_mesh(n, pn);
}

void build_panel_mesh(int n, int pn) {
    if (!g_current_panel || !g_current_panel->rebuild) return;
    if (!make_current(n, pn)) return;
    ClothPanel& p = *g_current_panel;
    if (!p.node_states || !p.initial_positions || !p.positions) return;
    bind_tarnet_data();
    calcul_key_matrix();
    cal_plg_index();

    const double a = p.grid_size;
    const bool shaped = p.shape == 'c' || p.shape == 'p';
    if (shaped) {
        const ShapeMap map = shape_map(p);
        for (int i = 0; i < p.rows; ++i)
            for (int j = 0; j < p.columns; ++j)
                if (p.node_states[i][j] >= 0) p.initial_positions[i][j] = map.at(i * a, j * a);
        walk_outline(p, map);
    }

    // Placement: the first outline vertex's node goes to that vertex's layout point; with a
    // character to dress, the panel stands round its waist ring instead.
    const Character* body = shaped ? waist_character() : nullptr;
    const ShapeMap placed = shape_map(p);
    const GridNode first = p.outline_nodes[0];
    double dx = 0.0, dy = 0.0;
    if (first.row >= 0 && first.row < p.rows && first.column >= 0 && first.column < p.columns) {
        dx = p.layout_outline[0].x - p.initial_positions[first.row][first.column].x;
        dy = p.layout_outline[0].y - p.initial_positions[first.row][first.column].y;
    }
    Point5** zeroed[] = {p.velocities, p.previous_velocities, p.external_forces,
                         p.internal_forces, p.cloth_collision_forces, p.object_collision_forces};
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.columns; ++j) {
            if (p.node_states[i][j] < 0) continue;
            Point5& x = p.positions[i][j];
            x = p.initial_positions[i][j];
            x.x += dx;
            x.y += dy;
            for (Point5** m : zeroed)
                if (m) clear_xyz(m[i][j]);
            if (p.shape == 'p') std::swap(x.y, x.z);
        }
    if (body) place_round_waist(p, pn, *body, placed);

    build_panel_triangles();
    bind_tarnet_data();
    get_panel_center_minmax();
    // A cone stands around the origin.
    if (p.shape == 'c' && !body) translate_current_panel(Point5{-p.centre.x, -p.centre.y, -p.centre.z, 0.0, 0.0});
    calcul_normal_o();
    calcul_normal_dnormal();
    get_panel_center_minmax();
    if (g_cloth_selection) {
        g_cloth_selection->reference_point.x = p.centre.x;
        g_cloth_selection->reference_point.y = p.centre.y;
        g_cloth_selection->reference_point.z = p.centre.z;
    }
    p.rebuild = 0;
    ++g_cloth_generation;
}

void build_panel_triangles() {
    ClothPanel* cp = g_current_panel;
    if (!cp || !cp->node_states || !cp->node_index) return;
    ClothPanel& p = *cp;
    p.particle_count = 0;
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.columns; ++j)
            p.node_index[i][j] = p.node_states[i][j] >= 0 ? p.particle_count++ : -1;

    auto valid = [&](int i, int j) { return is_particle_kind(p.node_states[i][j]); };
    // Pass 1 counts into `count`; pass 2 fills `out`.
    auto walk = [&](GridTriangle* out) {
        int count = 0;
        auto emit = [&](int r0, int c0, int r1, int c1, int r2, int c2) {
            if (out) out[count] = GridTriangle{r0, c0, r1, c1, r2, c2};
            ++count;
        };
        for (int i = 0; i < p.rows; ++i)
            for (int j = 0; j < p.columns; ++j) {
                if (p.node_states[i][j] < 0) continue;
                const int ip = (i + 1) % p.rows, im = (i - 1 + p.rows) % p.rows;
                const int jp = (j + 1) % p.columns;
                if (!valid(im, j) && valid(im, jp)) emit(i, j, im, jp, i, jp);
                if (!valid(i, jp) && valid(im, jp)) emit(i, j, im, j, im, jp);
                if (valid(i, jp) && valid(ip, jp)) emit(i, j, i, jp, ip, jp);
                if (valid(ip, j) && valid(ip, jp)) emit(i, j, ip, jp, ip, j);
            }
        return count;
    };
    const int count = walk(nullptr);
    delete[] p.triangles;
    p.triangles = count > 0 ? new (std::nothrow) GridTriangle[count] : nullptr;
    p.triangle_count = p.triangles ? count : 0;
    if (p.triangles) walk(p.triangles);
}

void setup_garment_simulation(int n) {
    build_garment_grids(n);
    if (!make_current(n)) return;
    Garment* g = g_current_garment;
    for (int pn = 1; g->panels && pn <= g->panel_count && pn <= kMaxPanels; ++pn) {
        if (g->panels[pn - 1].rebuild) init_panel_physics(n, pn);
    }
    make_current(n);
    bind_sutrel_data();
    info_seaming_garment();
    info_attach_garment();
    bind_tarnet_data();
    get_garment_center_minmax();
}

void rebuild_edited_garments() {
    g_drawing_enabled = false;
    if (g_cloth_sets && g_cloth_set_count > 0) {
        g_current_cloth_set = &g_cloth_sets[0];
        bind_tarnet_data();
        const int count = g_current_cloth_set->garment_count;
        for (int n = 1; n <= count && n <= kMaxGarments; ++n) {
            free_flagged_panels(n);
            setup_garment_simulation(n);
        }
    }
    g_drawing_enabled = true;
}

void edit_initial_panel_shape(const InitialShapeQuestion& ask) {
    ClothSelection* s = g_cloth_selection;
    if (!s || s->active != 0 || !g_cloth_sets) return;
    // Asks for one panel and rebuilds it; false when the user cancelled.
    auto reshape = [&](int set, int n, int pn) {
        if (set < 1 || set > g_cloth_set_count) return true;
        g_current_cloth_set = &g_cloth_sets[set - 1];
        if (!make_current(n, pn)) return true;
        InitialShape answer;
        if (!ask(answer)) return false;
        ClothPanel& p = *g_current_panel;
        p.shape = answer.shape == 1 ? 'c' : 'p';
        p.round_angle = answer.round_angle;
        p.upright_angle = answer.upright_angle;
        p.rebuild = 1;
        bind_tarnet_data();
        build_panel_mesh(n, pn);
        return true;
    };
    if (s->garment_count > 0 && s->garments) {
        for (int i = 0; i < s->garment_count; ++i) {
            const GarmentRef r = s->garments[i];
            if (r.cloth_set < 1 || r.cloth_set > g_cloth_set_count) continue;
            g_current_cloth_set = &g_cloth_sets[r.cloth_set - 1];
            if (!make_current(r.garment)) continue;
            const int panels = g_current_garment->panel_count;
            for (int pn = 1; pn <= panels; ++pn)
                if (!reshape(r.cloth_set, r.garment, pn)) return;
        }
    } else {
        for (int i = 0; s->panels && i < s->panel_count; ++i) {
            const ClothPanelRef r = s->panels[i];
            if (!reshape(r.cloth_set, r.garment, r.panel)) return;
        }
    }
    bind_tarnet_data();
    get_cloth_center_minmax();
}

namespace {

int point_in(const Point2* v, int count, double x, double y) {
    int crossings = 0;
    for (int i = 0; i < count; ++i) {
        const Point2 a = v[i], b = v[(i + 1) % count];
        if ((x == a.x && y == a.y) || (x == b.x && y == b.y)) return 1;
        // On the edge: collinear and within its extent.
        if ((b.x - a.x) * (y - a.y) == (b.y - a.y) * (x - a.x) && x >= std::min(a.x, b.x) &&
            x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y))
            return 1;
        if (a.y == b.y) continue;
        // An end at the point's height counts when it lies right of the point and the edge rises.
        if (y == a.y) {
            if (a.x > x && b.y > y) ++crossings;
            continue;
        }
        if (y == b.y) {
            if (b.x > x && a.y > y) ++crossings;
            continue;
        }
        if ((a.y < y) != (b.y < y)) {
            const double xc = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
            if (xc > x) ++crossings;
        }
    }
    return crossings % 2 ? 1 : -1;
}

}  // namespace

int point_in_panel_outline(const ClothPanel& panel, double x, double y) {
    return point_in(panel.layout_outline, std::clamp(panel.outline_count, 0, kMaxOutlinePoints), x, y);
}

int point_in_panel_grid_outline(const ClothPanel& panel, double x, double y) {
    return point_in(panel.grid_outline, std::clamp(panel.outline_count, 0, kMaxOutlinePoints), x, y);
}
