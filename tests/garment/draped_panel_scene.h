// A garment of one flat panel just above a box, set up as the 3D views set up a scene: the cloth
// library bound to the program's environment defaults, the panel built into its particle grid.
// The panel lies at height 0; the box top is at kBoxTop, below it, and narrower than the panel
// along x, so the middle comes to rest on the box and both sides hang over.
#pragma once

#include "cloth/tarnet/tarnet.h"
#include "scene/cloth_store.h"
#include "garment/panel_grids.h"
#include "garment/simulation_setup.h"
#include "scene/scene_object.h"
#include "support/garment_frames.h"
#include "support/scene_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace draped_panel {

inline constexpr double kBoxTop = -0.3;
inline constexpr double kPanelWidth = 40.0, kPanelDepth = 40.0;
// The box: x 10..30 under the 40-wide panel, z beyond the panel on both sides, 40 deep.
inline constexpr Point5 kBoxCentre{20.0, kBoxTop - 20.0, 20.0, 0, 0};
inline constexpr Point5 kBoxHalf{10.0, 20.0, 40.0, 0, 0};

inline bool inside_box(const Point5& x) {
    return std::fabs(x.x - kBoxCentre.x) < kBoxHalf.x && std::fabs(x.y - kBoxCentre.y) < kBoxHalf.y &&
           std::fabs(x.z - kBoxCentre.z) < kBoxHalf.z;
}

// The environment defaults, the panel of garment 1 of a new cloth set, and the box when asked.
inline void build(bool withBox) {
    set_default_environment_data(&g_air_viscosity, &g_air_viscosity_scaled, &g_gravity, &g_cloth_self_distance,
                                 &g_cloth_self_friction, &g_object_collision_distance, &g_object_collision_friction,
                                 &g_object_collision_on, &g_cloth_collision_on);
    g_object_collision_distance = 0.1;
    g_collision_interval = 0;
    g_sim_current_time = 0.0;
    create_cloth_set();
    ASSERT_NE(g_current_cloth_set, nullptr);
    g_current_cloth_set->garment_count = 1;
    Garment& garment = g_current_cloth_set->garments[0];
    garment.panel_count = 1;
    ClothPanel& p = garment.panels[0];
    set_layout_rectangle(p, 0, 0, kPanelWidth, kPanelDepth);
    p.shape = 'p';
    p.rebuild = 1;
    setup_garment_simulation(1);
    ASSERT_GT(p.particle_count, 0);
    if (withBox) {
        ASSERT_NE(add_box_object("box", kBoxCentre, kBoxHalf, {0.5, 0.5, 0.5, 0, 0}), nullptr);
    }
}

inline ClothPanel& panel() { return g_cloth_sets[0].garments[0].panels[0]; }

inline void each_particle(const std::function<void(const Point5&)>& f) {
    ClothPanel& p = panel();
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c)
            if (is_particle_kind(p.node_states[r][c])) f(p.positions[r][c]);
}

inline double mean_height() {
    double sum = 0.0;
    int n = 0;
    each_particle([&](const Point5& x) {
        sum += x.y;
        ++n;
    });
    return n ? sum / n : 0.0;
}

}  // namespace draped_panel
