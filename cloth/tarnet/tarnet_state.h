// Tarnet's module state: the caller's addresses from the binding exports, one instance per
// process, used from the caller's user-interface thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "cloth/tarnet/tarnet.h"
#include "cloth/workers/worker_pool.h"

namespace tarnet {

struct ModuleState {
    ClothSet* cloth_sets = nullptr;
    int32_t* cloth_set_count = nullptr;
    ClothSet* cloth_set = nullptr;
    Garment* garment = nullptr;
    ClothPanel* panel = nullptr;
    double* base_time_step = nullptr;
    double* time_step = nullptr;
    double* cloth_self_distance = nullptr;
    double* cloth_self_friction = nullptr;
    double* object_distance = nullptr;
    double* object_friction = nullptr;
    Character* characters = nullptr;
    Character* character = nullptr;
    int32_t* character_count = nullptr;
    double* step_count = nullptr;
    int32_t* collision_interval = nullptr;
    double* sim_time = nullptr;
    double* air_viscosity = nullptr;
    double* force_limit_factor = nullptr;
    double* gravity = nullptr;
    WindSource* winds = nullptr;
    WindSource* wind = nullptr;
    double* max_speed = nullptr;
    int32_t* in_step = nullptr;
    int32_t* object_collision_on = nullptr;
    int32_t* cloth_collision_on = nullptr;
    double* current_time = nullptr;
    int32_t* contact_count = nullptr;
    // Cell sizes of the panel last prepared by calculate_panel.
    double du = 0.0;
    double dv = 0.0;
    TarnetMessageCallback message = nullptr;
};

extern ModuleState g_state;

// Sends a printf-style message to the installed callback, if any.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// True when the panel's rows and columns fit the work grids (1..500 each); otherwise reports
// the refusal and returns false.
bool panel_fits_work_grids(const ClothPanel& p);

// True when all matrices and row arrays that the physics reads exist.
bool panel_has_grid(const ClothPanel& p);

// Wind count: the int32 directly after the 20 bound wind records.
int32_t bound_wind_count();

// Vector routines on x, y, z of Point5 values; u and v of a result come from the first operand.
inline Point5 add_vectors(Point5 a, const Point5& b) {
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
    return a;
}
inline Point5 subtract_vectors(Point5 a, const Point5& b) {
    a.x -= b.x;
    a.y -= b.y;
    a.z -= b.z;
    return a;
}
inline Point5 cross_product(const Point5& a, const Point5& b) {
    Point5 out = a;
    out.x = a.y * b.z - a.z * b.y;
    out.y = a.z * b.x - a.x * b.z;
    out.z = a.x * b.y - a.y * b.x;
    return out;
}
inline double dot_product(const Point5& a, const Point5& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Point5 scale_vector(Point5 a, double s) {
    a.x *= s;
    a.y *= s;
    a.z *= s;
    return a;
}
inline double vector_length(const Point5& a) { return std::sqrt(dot_product(a, a)); }
// A zero-length vector comes back unchanged.
inline Point5 normalize_vector(Point5 a) {
    const double len = vector_length(a);
    if (len == 0.0) return a;
    a.x /= len;
    a.y /= len;
    a.z /= len;
    return a;
}
// Divides x, y, z by s into out; with s = 0 out is left as it was.
inline void divide_vector(const Point5& a, double s, Point5& out) {
    if (s == 0.0) return;
    out.x = a.x / s;
    out.y = a.y / s;
    out.z = a.z / s;
}

// A large panel's loops go to the worker threads in fixed bands of rows (cloth_workers).
inline bool is_large_panel(int rows, int columns) { return cloth_workers::is_large_grid(rows, columns); }
using cloth_workers::band_count;
using cloth_workers::band_height;

// f(r0, r1) over the rows of the grid: in one call for a small grid, per band for a large one.
template <typename F>
void for_row_bands(int rows, int columns, F&& f) {
    if (!is_large_panel(rows, columns)) {
        f(0, rows);
        return;
    }
    const int h = band_height(rows);
    cloth_workers::for_tasks(band_count(rows), [&](int b) { f(b * h, std::min(rows, (b + 1) * h)); });
}

// f(b) for bands 0 .. bands - 1 of which each writes its neighbours' edges as well: the even
// bands together, then the odd ones, then the last band on its own (the grid's wrap joins it to
// the first).
template <typename F>
void for_bands_apart(int bands, F&& f) {
    for (int phase = 0; phase < 2; ++phase)
        cloth_workers::for_tasks((bands - phase) / 2, [&](int k) { f(2 * k + phase); });
    if (bands > 0) f(bands - 1);
}

// for_row_bands for work whose band [r0, r1) also writes rows r0 - 1 and r1.
template <typename F>
void for_row_bands_apart(int rows, int columns, F&& f) {
    if (!is_large_panel(rows, columns)) {
        f(0, rows);
        return;
    }
    const int h = band_height(rows);
    for_bands_apart(band_count(rows), [&](int b) { f(b * h, std::min(rows, (b + 1) * h)); });
}

// Node normals of a panel from the positions X into out (row-major, one per grid node, written
// only where there is a particle): each the unit sum of the unit normals of the triangles between
// consecutive particle neighbours of its ring of eight (with the grid's wrap); zero when there is
// none. u and v come from the node's position.
void panel_normals(const ClothPanel& p, Point5* const* X, Point5* out);

// The stiff parts of a panel's forces linearised at its current shape for one step, for the
// semi-implicit integration: the velocity Jacobian C of the stretch and shear damping and the
// stiffness K of the bending terms with their coefficients frozen. Both are sums of symmetric
// positive semidefinite per-term blocks, with the force code's neighbour conditions.
struct StepJacobian {
    int rows = 0, columns = 0;
    double idu = 0.0, idv = 0.0;
    bool empty = true;      // no term at all: the step is the explicit one
    bool interior = false;  // no term reaches across the grid's wrap, as the coarse patches need
    // The terms per particle with any term, scaled by dt (C) and dt^2 (K) for the solve.
    struct Cell {
        // The vector slots of P and of its below, right, above, left and below-right
        // neighbours (with the grid's wrap): grid nodes as prepared, renumbered by the solve
        // to its own numbering.
        int32_t at[6];
        double cu, cv, cs, bu, bv, bm;
        double suu, suv, svv;  // cs / du^2, cs / (du dv), cs / dv^2: the shear term's products
        double gu[3], gv[3];   // xu and xv; the shear term's h_Q = xv / du and h_R = xu / dv
    };
    std::vector<Cell> cells;
    // A large panel's cells by row band (for_row_bands_apart's bands): band b's cells are
    // cells[bands[b]] .. cells[bands[b + 1]]; empty for a small panel.
    std::vector<size_t> bands;
    std::vector<std::vector<Cell>> band_cells;  // the bands' cells as made, before they join
};

// Fills J from the panel's positions and normals for the time step dt; false when the panel has
// no usable grid.
bool linearise_panel(const ClothPanel& p, StepJacobian& J, double dt);
// out += (dt C + dt^2 K) y, 3 doubles per slot of the cells' numbering. With `banded` (a large
// interior panel whose bands write no slot of another band but their neighbours' and their own
// sinks) the bands run on the worker threads.
void add_step_operator(const StepJacobian& J, const double* y, double* out, bool banded = false);
// out += dt^2 K y, likewise.
void add_step_bending(const StepJacobian& J, const double* y, double* out, bool banded = false);

// A particle that its obstacle's support presses onto it: grid node (row-major) and the contact
// normal. The response has taken its approaching speed, so the solve keeps its acceleration along
// the normal at zero: a held particle gains no speed into the obstacle.
struct PressedContact {
    int32_t node;
    double n[3];
};
// Per panel, set by each simulation step from the contact table (which stays until the next
// detection); a panel stepped outside the simulation step has none.
extern std::unordered_map<const ClothPanel*, std::vector<PressedContact>> g_pressed;

// The movable kinds: every particle kind but the fixed one.
inline bool is_movable_kind(int32_t kind) { return is_particle_kind(kind) && kind != kNodeFixed; }

}  // namespace tarnet
