// A two-panel skirt around a standing cylinder, set up as the program sets up a garment: two
// 100 x 100 panels (26 x 26 particles, grid 4) laid out flat, built into their particle grids and
// seam and attachment particles, then stood upright in front of and behind the cylinder. Their two
// side edges are sewn together, and each waist edge is attached to half of the waist ring of a
// character whose centre is the cylinder's axis. Shared by the garment tests and the cloth
// benchmark.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "cloth/sutrel/sutrel.h"
#include "cloth/tarnet/tarnet.h"
#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "garment/simulation_setup.h"
#include "scene/character.h"
#include "scene/scene_object.h"

namespace sewn_skirt {

inline constexpr double kWaistY = 150.0;   // height of the waist ring and the panels' top edges
inline constexpr double kPanelSide = 100.0;
// Half of the ring is as long as a waist edge, so the waist closes without gathering.
inline constexpr double kRingRadius = kPanelSide / std::numbers::pi;
inline constexpr double kBodyRadius = 26.0;  // the cylinder, its axis the y axis
inline constexpr double kBodyBottom = 0.0, kBodyTop = kWaistY + 10.0;
inline constexpr double kPanelDistance = 36.0;  // of each flat panel from the axis, before sewing

// Appends a closed cylinder about the y axis (radius, y from bottom to top) of `slices` sides to
// the object table: 4 slices of triangles per side and cap fans, faces outwards.
inline SceneObject* add_cylinder(double radius, double bottom, double top, int slices) {
    if (!allocate_object_table() || g_scene_object_count >= kMaxSceneObjects) return nullptr;
    SceneObject* o = &g_scene_objects[g_scene_object_count++];
    std::vector<Point5> v;
    std::vector<ObjectFace> f;
    for (int k = 0; k < slices; ++k) {
        const double t = 2 * std::numbers::pi * k / slices;
        v.push_back(Point5{radius * std::cos(t), bottom, radius * std::sin(t), 0, 0});
        v.push_back(Point5{radius * std::cos(t), top, radius * std::sin(t), 0, 0});
    }
    const int lo = static_cast<int>(v.size()), hi = lo + 1;
    v.push_back(Point5{0, bottom, 0, 0, 0});
    v.push_back(Point5{0, top, 0, 0, 0});
    // The program's face normal is (c2 - c1) x (c1 - c0).
    const auto outward = [&](int a, int b, int c, Point5 out) {
        const Point5 &A = v[a], &B = v[b], &C = v[c];
        const double ux = C.x - B.x, uy = C.y - B.y, uz = C.z - B.z;
        const double wx = B.x - A.x, wy = B.y - A.y, wz = B.z - A.z;
        const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
        if (nx * out.x + ny * out.y + nz * out.z < 0) std::swap(b, c);
        f.push_back(ObjectFace{a, b, c, Point5{}});
    };
    for (int k = 0; k < slices; ++k) {
        const int a = 2 * k, b = 2 * ((k + 1) % slices);
        const Point5 side{v[a].x + v[b].x, 0, v[a].z + v[b].z, 0, 0};
        outward(a, b, b + 1, side);
        outward(a, b + 1, a + 1, side);
        outward(lo, b, a, Point5{0, -1, 0, 0, 0});
        outward(hi, a + 1, b + 1, Point5{0, 1, 0, 0, 0});
    }
    o->vertex_count = static_cast<int32_t>(v.size());
    o->face_count = static_cast<int32_t>(f.size());
    o->vertices = new Point5[v.size()];
    o->initial_vertices = new Point5[v.size()];
    o->vertex_normals = new Point5[v.size()]{};
    o->vertex_work[0] = new Point5[v.size()]{};
    o->vertex_work[1] = new Point5[v.size()]{};
    o->vertex_order = new int32_t[v.size()];
    o->faces = new ObjectFace[f.size()];
    o->face_order = new int32_t[f.size()];
    for (size_t i = 0; i < v.size(); ++i) {
        o->vertices[i] = o->initial_vertices[i] = v[i];
        o->vertex_order[i] = static_cast<int32_t>(i);
    }
    for (size_t i = 0; i < f.size(); ++i) {
        o->faces[i] = f[i];
        o->face_order[i] = static_cast<int32_t>(i);
    }
    o->solid = 1;
    o->visible = 1;
    return o;
}

inline bool inside_body(const Point5& x) {
    return x.y > kBodyBottom && x.y < kBodyTop && x.x * x.x + x.z * x.z < kBodyRadius * kBodyRadius * 0.999;
}

inline void set_line(PatternLine& line, int panel, Point2 a, Point2 b) {
    line.panel_number = panel;
    line.point_count = 2;
    line.layout_points[0] = a;
    line.layout_points[1] = b;
}

// The skirt as garment 1 of a new cloth set, the cylinder as a scene object and the character
// whose waist ring holds it; the program's environment defaults with `object_distance`.
// False when something did not build.
inline bool build(double object_distance = 0.5) {
    set_default_environment_data(&g_air_viscosity, &g_air_viscosity_scaled, &g_gravity, &g_cloth_self_distance,
                                 &g_cloth_self_friction, &g_object_collision_distance, &g_object_collision_friction,
                                 &g_object_collision_on, &g_cloth_collision_on);
    g_object_collision_distance = object_distance;
    g_collision_interval = 0;
    g_sim_current_time = 0.0;
    if (!add_cylinder(kBodyRadius, kBodyBottom, kBodyTop, 48)) return false;
    if (!allocate_character_table()) return false;
    g_character_count = 1;
    Character& body = g_characters[0];
    if (!allocate_limb_block(&body)) return false;
    body.limb_count = 1;  // an empty limb: the slot is in use, the cylinder is the obstacle
    body.centre = Point5{0, kWaistY, 0, 0, 0};
    body.waist_axis_x = body.waist_axis_z = kRingRadius;
    body.waist_height = 0.0;
    g_current_character = &body;

    create_cloth_set();
    if (!g_current_cloth_set) return false;
    g_current_cloth_set->garment_count = 1;
    Garment& g = g_current_cloth_set->garments[0];
    g.panel_count = 2;
    const double s = kPanelSide;
    for (int k = 0; k < 2; ++k) {
        ClothPanel& p = g.panels[k];
        const Point2 corners[] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
        for (int c = 0; c < 4; ++c) p.layout_outline[c] = corners[c];
        p.outline_count = 4;
        p.shape = 'p';
        p.rebuild = 1;
    }
    // Layout (x, y) stands at (s/2 - x, waist - y, +d) for the front panel 1 and at
    // (x - s/2, waist - y, -d) for the back panel 2: layout x = 0 of the front meets layout
    // x = s of the back at world x = s/2, and the other sides at -s/2.
    g.seam_count = 2;
    set_line(g.seams[0].line1, 1, {0, 0}, {0, s});
    set_line(g.seams[0].line2, 2, {s, 0}, {s, s});
    set_line(g.seams[1].line1, 1, {s, 0}, {s, s});
    set_line(g.seams[1].line2, 2, {0, 0}, {0, s});
    g.seams[0].active = g.seams[1].active = 1;
    // The ring runs from +x at 0 degrees through +z at 90: the front's waist from x = s/2 to
    // -s/2 is 0..180, the back's from -s/2 to s/2 is 180..360.
    g.attachment_count = 2;
    set_line(g.attachments[0].line, 1, {0, 0}, {s, 0});
    set_line(g.attachments[1].line, 2, {0, 0}, {s, 0});
    g.attachments[0].start_angle = 0;
    g.attachments[0].end_angle = 180;
    g.attachments[1].start_angle = 180;
    g.attachments[1].end_angle = 360;
    g.attachments[0].active = g.attachments[1].active = 1;
    // Built flat, not stood round the ring as a dressed character's new panels are: the skirt's
    // own placement follows.
    body.limb_count = 0;
    setup_garment_simulation(1);
    body.limb_count = 1;
    for (int k = 0; k < 2; ++k) {
        ClothPanel& p = g.panels[k];
        if (p.particle_count != 26 * 26) return false;
        const double side = k == 0 ? 1.0 : -1.0;
        // Built flat, layout (x, y) lies at (x, 0, y).
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < p.columns; ++c) {
                if (p.node_states[r][c] < 0) continue;
                Point5& x = p.positions[r][c];
                const double lx = x.x, ly = x.z;
                x.x = side * (s / 2 - lx);
                x.y = kWaistY - ly;
                x.z = side * kPanelDistance;
            }
        g_current_panel = &p;
        bind_tarnet_data();
        calcul_normal_dnormal();
    }
    for (int i = 0; i < 2; ++i)
        if (g.seams[i].particles1.particle_count != 26 || g.seams[i].particles2.particle_count != 26 ||
            g.attachments[i].particles.particle_count != 26)
            return false;
    g_current_garment = &g;
    bind_tarnet_data();
    return true;
}

inline ClothPanel& panel(int k) { return g_cloth_sets[0].garments[0].panels[k]; }

template <typename F>
void each_particle(F f) {
    for (int k = 0; k < 2; ++k) {
        ClothPanel& p = panel(k);
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < p.columns; ++c)
                if (is_particle_kind(p.node_states[r][c])) f(p, r, c);
    }
}

inline double distance(const Point5& a, const Point5& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The widest gap between the paired particles of the two seams.
inline double widest_seam_gap() {
    const Garment& g = g_cloth_sets[0].garments[0];
    double gap = 0;
    for (int i = 0; i < 2; ++i) {
        const Seam& s = g.seams[i];
        const ClothPanel& a = g.panels[s.particles1.panel_number - 1];
        const ClothPanel& b = g.panels[s.particles2.panel_number - 1];
        for (int k = 0; k < s.particles1.particle_count; ++k) {
            const GridNode n1 = s.particles1.nodes[k], n2 = s.particles2.nodes[k];
            gap = std::fmax(gap, distance(a.positions[n1.row][n1.column], b.positions[n2.row][n2.column]));
        }
    }
    return gap;
}

// The largest relative stretch of a row or column edge of either panel against its rest length.
inline double largest_stretch() {
    double most = 0;
    each_particle([&](ClothPanel& p, int r, int c) {
        for (const auto& [dr, dc] : {std::pair{1, 0}, std::pair{0, 1}}) {
            if (r + dr >= p.rows || c + dc >= p.columns || !is_particle_kind(p.node_states[r + dr][c + dc])) continue;
            const double now = distance(p.positions[r][c], p.positions[r + dr][c + dc]);
            const double rest = distance(p.initial_positions[r][c], p.initial_positions[r + dr][c + dc]);
            most = std::fmax(most, now / rest - 1);
        }
    });
    return most;
}

inline double fastest() {
    double v = 0;
    each_particle([&](ClothPanel& p, int r, int c) {
        const Point5& w = p.velocities[r][c];
        v = std::fmax(v, std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z));
    });
    return v;
}

// The widest distance of a waist particle from its ring point.
inline double widest_waist_gap() {
    const Garment& g = g_cloth_sets[0].garments[0];
    double gap = 0;
    for (int i = 0; i < 2; ++i) {
        const Attachment& a = g.attachments[i];
        const ClothPanel& p = g.panels[a.particles.panel_number - 1];
        const int n = a.particles.particle_count;
        for (int k = 0; k < n; ++k) {
            const double t = (a.start_angle + k * (a.end_angle - a.start_angle) / (n - 1)) * std::numbers::pi / 180;
            const Point5 ring{kRingRadius * std::cos(t), kWaistY, kRingRadius * std::sin(t), 0, 0};
            const GridNode node = a.particles.nodes[k];
            gap = std::fmax(gap, distance(p.positions[node.row][node.column], ring));
        }
    }
    return gap;
}

}  // namespace sewn_skirt
