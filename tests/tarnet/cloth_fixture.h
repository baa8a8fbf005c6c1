// A small bound cloth scene for Tarnet's tests: one cloth set of one garment whose panel slots
// get particle grids on demand, and every environment variable the binding lends.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cloth/collision/collision.h"
#include "cloth/tarnet/tarnet.h"

// The grid matrices and row arrays of one panel slot, owned here.
class PanelGrid {
public:
    // Points the panel's matrices at storage held by this object, so the grid has to outlive every
    // use of them. All nodes start outside, with index -1 and zeroed points, until fill or a test
    // marks them.
    PanelGrid(ClothPanel& p, int rows, int columns, double a = 4.0) : p_(p) {
        p.rows = rows;
        p.columns = columns;
        p.grid_size = a;
        // Rows run along the width and columns along the height.
        p.width = rows * a;
        p.height = columns * a;
        p.thickness = 1.5;
        p.density = 1.0;
        p.elasticity = 20000.0;
        p.stretch_divisor = 0.08;
        p.simulate = 1;
        // Widened before multiplying, so the product is not computed in int.
        const size_t n = static_cast<size_t>(rows) * columns;
        states_.assign(n, kNodeOutside);
        index_.assign(n, -1);
        p.node_states = rows_of(states_, state_rows_, rows, columns);
        p.node_index = rows_of(index_, index_rows_, rows, columns);
        // Addresses of the panel's matrix fields, so that one loop can allocate all twelve; entry
        // i is backed by data_[i] and point_rows_[i].
        Point5*** arrays[12] = {&p.initial_positions, &p.previous_positions, &p.positions,
                                &p.previous_velocities, &p.velocities, &p.initial_normals,
                                &p.normals, &p.normal_derivatives, &p.internal_forces,
                                &p.external_forces, &p.cloth_collision_forces,
                                &p.object_collision_forces};
        for (int i = 0; i < 12; ++i) {
            data_[i].assign(n, Point5{});
            *arrays[i] = rows_of(data_[i], point_rows_[i], rows, columns);
        }
    }
    // A copy would own new vectors while the panel still pointed into the old ones.
    PanelGrid(const PanelGrid&) = delete;
    PanelGrid& operator=(const PanelGrid&) = delete;

    // Marks nodes [r0, r1) x [c0, c1) with a kind.
    void fill(int r0, int r1, int c0, int c1, int kind = kNodeParticle) {
        // Ends are exclusive: fill(3, 9, 3, 6) marks rows 3 to 8 and columns 3 to 5. The ranges
        // must lie within the grid.
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) p_.node_states[r][c] = kind;
    }
    // Places every node, rest and current shape alike.
    void place(const std::function<Point5(int, int)>& at) {
        // Calls at twice per node, outside nodes included, so it must return the same point both
        // times or the rest and current shapes differ.
        for (int r = 0; r < p_.rows; ++r)
            for (int c = 0; c < p_.columns; ++c) {
                p_.initial_positions[r][c] = at(r, c);
                p_.positions[r][c] = at(r, c);
            }
    }
    template <typename F>
    void each_particle(F f) {
        // States are tested during the walk, so nodes marked since construction are included;
        // those at -1 are skipped.
        for (int r = 0; r < p_.rows; ++r)
            for (int c = 0; c < p_.columns; ++c)
                if (p_.node_states[r][c] >= 0) f(r, c);
    }

private:
    // Builds a row table over one contiguous block: with nc = 11, row 2 starts at element 22. The
    // result points into rows, so neither vector may be resized afterwards.
    template <typename T>
    static T** rows_of(std::vector<T>& data, std::vector<T*>& rows, int nr, int nc) {
        rows.resize(nr);
        for (int r = 0; r < nr; ++r) rows[r] = data.data() + static_cast<size_t>(r) * nc;
        return rows.data();
    }

    ClothPanel& p_;
    std::vector<int32_t> states_, index_;
    std::vector<int32_t*> state_rows_, index_rows_;
    std::array<std::vector<Point5>, 12> data_;
    std::array<std::vector<Point5*>, 12> point_rows_;
};

// Holds the variables whose addresses bind hands out. They must stay in place while the cloth
// functions run, which is why the scene cannot be copied.
struct ClothScene {
    std::array<ClothPanel, 2> panels{};
    Garment garment{};
    ClothSet set{};
    int32_t set_count = 1;
    double base_dt = 0.004, dt = 0.004;
    double self_distance = 0, self_friction = 0, object_distance = 0, object_friction = 0;
    int32_t character_count = 0;
    double step_count = 0;
    int32_t interval = 0;
    double sim_time = 0;
    double air = 0, force_limit = 0, gravity = 0;
    WindTable winds{};
    double max_speed = 0;
    int32_t in_step = 0, object_on = 0, cloth_on = 0;
    double now = 0;
    int32_t contacts = 0;
    std::vector<std::string> messages;

    ClothScene() {
        garment.panels = panels.data();
        // Only the first slot belongs to the garment at the start; the second can still be bound
        // directly.
        garment.panel_count = 1;
        set.garments = &garment;
        set.garment_count = 1;
        // The second default, the 0.05 factor, lands in force_limit.
        set_default_environment_data(&air, &force_limit, &gravity, &self_distance, &self_friction,
                                     &object_distance, &object_friction, &object_on, &cloth_on);
        bind(&panels[0]);
        // Set before the callback is installed, because the callback dereferences it.
        current() = this;
        // The callback is a plain function pointer and cannot capture this, so it finds the scene
        // through current(). The text is copied into a string.
        set_tarnet_message_callback([](const char* text) { current()->messages.push_back(text); });
    }
    ~ClothScene() {
        // Removed before current() is cleared, so no message can reach a null scene.
        set_tarnet_message_callback(nullptr);
        current() = nullptr;
    }
    ClothScene(const ClothScene&) = delete;
    ClothScene& operator=(const ClothScene&) = delete;

    // Only the panel differs between calls; everything else is this scene's own storage. Calling
    // it again with another slot makes that slot current.
    void bind(ClothPanel* panel) {
        Set_Tarnet_Data(&set, &set_count, &set, &garment, panel, &base_dt, &dt, &self_distance,
                        &self_friction, &object_distance, &object_friction, nullptr, nullptr,
                        &character_count, &step_count, &interval, &sim_time, &air, nullptr,
                        &gravity, winds.records, nullptr, &max_speed, &in_step, &object_on,
                        &cloth_on, &now, &contacts);
    }
    // Object collision on against the `count` scene objects at `objects`, `distance` off them.
    void collide_with_objects(SceneObject* objects, int32_t* count, double distance) {
        // Replaces the default distance of 0.02 before set_collision runs. The objects and their
        // count are passed on as pointers, so the caller keeps both alive.
        object_on = 1;
        object_distance = distance;
        bind_collision_data(&self_distance, &self_friction, &set, &set_count, &max_speed, &dt, objects, count,
                            nullptr, &character_count, &object_distance, &object_friction, &contacts);
        set_collision();
    }
    static ClothScene*& current() {
        // One pointer shared by all users of this header, so only the scene constructed last
        // receives messages.
        static ClothScene* scene = nullptr;
        return scene;
    }
};

// A flat, resting default-fabric panel in slot i of rows x columns particles (three-node margin)
// at height y, spacing 4, with its fabric constants and normals; the slot stays bound.
inline std::unique_ptr<PanelGrid> flat_panel(ClothScene& scene, int i, int rows, int columns, double y) {
    // The six extra nodes form the margin: 6 rows of particles give a 12-row grid with particles
    // in rows 3 to 8.
    auto grid = std::make_unique<PanelGrid>(scene.panels[i], rows + 6, columns + 6);
    grid->fill(3, rows + 3, 3, columns + 3);
    // Bound first, because calcul_parameter works on the current panel.
    scene.bind(&scene.panels[i]);
    calcul_parameter();
    // The factor 4.0 has to agree with PanelGrid's default spacing, or the panel would not be at
    // its rest size.
    grid->place([&](int r, int c) { return Point5{r * 4.0, y, c * 4.0, 0, 0}; });
    // Comes after place, so that the normals belong to the shape just set.
    calcul_normal_o();
    // The caller must keep the returned grid, since it owns the arrays the panel points to.
    return grid;
}
