/*
 * Measures how a garment sits on a character and turns the measurements into test expectations.
 * measure_drape walks the panels of the first cloth set for particle position, speed and limb
 * penetration, then the attachment lines for the waist heights. The two expect functions compare
 * that result with the waist ring, one before a run and one after it. The scene is read from the
 * global cloth sets, so it must be dressed before either is called.
 */
#include "support/dressed_character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

const std::filesystem::path& shipped_data_dir() {
    // Goes two levels up from the fixtures folder: /src/tests/fixtures gives /src/data. A trailing
    // slash on the macro would use up one of the two steps.
    static const std::filesystem::path data = std::filesystem::path(ZELVIK_FIXTURES).parent_path().parent_path() / "data";
    return data;
}

// A point is inside a convex mesh when it lies behind every face plane, so one face with the point
// in front of it, or less than depth behind it, settles the answer as false.
bool inside_limb(const SceneObject& limb, const Point5& p, double depth) {
    // Fewer than four faces cannot enclose a volume.
    if (!limb.vertices || !limb.faces || limb.face_count < 4) return false;
    for (int f = 0; f < limb.face_count; ++f) {
        const ObjectFace& face = limb.faces[f];
        const Point5 &a = limb.vertices[face.c0], &b = limb.vertices[face.c1], &c = limb.vertices[face.c2];
        // The outward normal as the program orients faces: (c - b) x (b - a).
        const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const double vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
        // For a = (0,0,0), b = (1,0,0), c = (0,1,0) this gives (0,0,-1), opposite to the usual (b
        // - a) x (c - a). Swapping the operands would turn inside into outside.
        const double nx = vy * uz - vz * uy, ny = vz * ux - vx * uz, nz = vx * uy - vy * ux;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // A face without area has no plane, and dividing by its length would spoil the distance.
        if (length == 0.0) continue;
        const double out = (nx * (p.x - a.x) + ny * (p.y - a.y) + nz * (p.z - a.z)) / length;
        // With a depth of 0.5, a point 0.3 behind the face is rejected here and one 0.7 behind
        // goes on to the next face.
        if (out > -depth) return false;
    }
    return true;
}

double waist_ring_height(const Character& c) { return c.centre.y + c.waist_height; }

DrapeMeasure measure_drape(const Character& c, double depth) {
    DrapeMeasure m;
    // When no waist particle is found these extremes remain, and they fail the comparison with the
    // ring height where a default of 0 might pass.
    m.waistLow = 1e300;
    m.waistHigh = -1e300;
    m.lowest = 1e300;
    if (!g_cloth_sets || g_cloth_set_count < 1) return m;
    const ClothSet& set = g_cloth_sets[0];
    for (int n = 0; set.garments && n < set.garment_count; ++n) {
        const Garment& g = set.garments[n];
        for (int k = 0; g.panels && k < g.panel_count; ++k) {
            const ClothPanel& p = g.panels[k];
            if (!p.node_states || !p.positions) continue;
            for (int r = 0; r < p.rows; ++r)
                for (int col = 0; col < p.columns; ++col) {
                    if (!is_particle_kind(p.node_states[r][col])) continue;
                    const Point5& x = p.positions[r][col];
                    ++m.particles;
                    m.lowest = std::min(m.lowest, x.y);
                    if (p.velocities)
                        m.fastest = std::max(m.fastest, std::sqrt(p.velocities[r][col].x * p.velocities[r][col].x +
                                                                  p.velocities[r][col].y * p.velocities[r][col].y +
                                                                  p.velocities[r][col].z * p.velocities[r][col].z));
                    for (int l = 0; c.limbs && l < c.limb_count; ++l)
                        if (inside_limb(c.limbs[l], x, depth)) {
                            ++m.insideLimbs;
                            // A particle in two overlapping limbs counts once.
                            break;
                        }
                }
        }
        for (int a = 0; g.attachments && a < g.attachment_count; ++a) {
            const LineParticles& line = g.attachments[a].particles;
            const int pn = line.panel_number;
            // Panel numbers start at 1, so 0 or a number past the last panel is skipped.
            if (pn < 1 || pn > g.panel_count) continue;
            const ClothPanel& p = g.panels[pn - 1];
            for (int i = 0; i < std::min(line.particle_count, kMaxLineParticles); ++i) {
                const GridNode node = line.nodes[i];
                if (node.row < 0 || node.row >= p.rows || node.column < 0 || node.column >= p.columns) continue;
                const double y = p.positions[node.row][node.column].y;
                ++m.waistParticles;
                m.waistLow = std::min(m.waistLow, y);
                m.waistHigh = std::max(m.waistHigh, y);
            }
        }
    }
    return m;
}

void expect_round_the_waist(const Character& c) {
    const double ring = waist_ring_height(c);
    const DrapeMeasure m = measure_drape(c);
    EXPECT_GT(m.particles, 0);
    EXPECT_EQ(m.insideLimbs, 0);
    // Lowest and highest both near the ring bound all the waist particles between them.
    EXPECT_NEAR(m.waistLow, ring, 1.0);
    EXPECT_NEAR(m.waistHigh, ring, 1.0);
    EXPECT_GT(m.lowest, c.centre.y);
}

void expect_draped_at_the_waist(const Character& c) {
    const double ring = waist_ring_height(c);
    const DrapeMeasure m = measure_drape(c);
    EXPECT_GT(m.waistParticles, 10);
    EXPECT_NEAR(m.waistLow, ring, 3.0);
    EXPECT_NEAR(m.waistHigh, ring, 3.0);
    EXPECT_EQ(m.insideLimbs, 0);
    // The hem must hang more than 40 below the ring: with the ring at 100, the lowest particle has
    // to be under 60.
    EXPECT_LT(m.lowest, ring - 40.0);
    EXPECT_LT(m.fastest, 10.0);
}
