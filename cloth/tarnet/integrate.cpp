// The adaptive time step with its instability test, and the integration: semi-implicit in the
// stiff damping and bending terms, explicit in the rest.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "cloth/tarnet/tarnet_state.h"

namespace tarnet {
namespace {

constexpr double kTimeStepFloor = 0.00001;

inline double force_difference(const ClothPanel& p, int r, int c, int qr, int qc) {
    const Point5& fi = p.internal_forces[r][c];
    const Point5& fe = p.external_forces[r][c];
    const Point5& gi = p.internal_forces[qr][qc];
    const Point5& ge = p.external_forces[qr][qc];
    const double dx = (fi.x + fe.x) - (gi.x + ge.x);
    const double dy = (fi.y + fe.y) - (gi.y + ge.y);
    const double dz = (fi.z + fe.z) - (gi.z + ge.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

inline double velocity_difference(const ClothPanel& p, int r, int c, int qr, int qc) {
    const Point5& a = p.velocities[r][c];
    const Point5& b = p.velocities[qr][qc];
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Lowers dt for the pairs of one panel; false when even the floor is too large.
bool adapt_panel(const ClothPanel& p, double& dt) {
    const double cell = p.width / p.rows;
    const double m = p.particle_mass;
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            if (!is_movable_kind(p.node_states[r][c])) continue;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    const int qr = r + dr, qc = c + dc;
                    // The grid margin keeps particles off the border; a pair across it is skipped.
                    if (qr < 0 || qc < 0 || qr >= p.rows || qc >= p.columns) continue;
                    if (!is_movable_kind(p.node_states[qr][qc])) continue;
                    const double H = 0.5 * force_difference(p, r, c, qr, qc) / m +
                                     velocity_difference(p, r, c, qr, qc);
                    if (H != 0.0 && 1.5 * cell / H < dt) {
                        dt = 1.5 * cell / H;
                        if (dt < kTimeStepFloor) dt = kTimeStepFloor;
                        if (dt * H > 500.0 * cell) return false;
                    }
                }
        }
    return true;
}

// The semi-implicit (linearly implicit Euler) acceleration of every movable particle:
//   (m I + dt C + dt^2 K) a = F - dt K v
// with C the velocity Jacobian of the stretch and shear damping and K the frozen bending
// stiffness (StepJacobian), held and fixed nodes kept where they are (their rows and columns
// dropped). The explicit a = F / m is the first guess: where C and K vanish it already solves
// the system and is taken as it stands. Otherwise preconditioned conjugate gradients (3 x 3
// block Jacobi), started from the better of that guess and the previous step's solution
// extrapolated along its last change.
inline double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

constexpr double kRelativeResidual = 1e-3;
constexpr int kMaxIterations = 200;

struct SolverWork {
    StepJacobian J;
    std::vector<double> a, b, r, z, d, q, blocks, scratch;
    std::vector<uint8_t> movable;
    std::vector<double> mask;  // 1 on the movable nodes' coordinates, 0 elsewhere
};
SolverWork g_work;

// The previous step's accelerations of each panel, by its grid arrays.
struct WarmStart {
    int rows = 0, columns = 0;
    std::vector<double> a, before;  // the last two steps' solutions
    bool explicit_last = true;       // the last step took the explicit guess as it stood
};
std::unordered_map<const void*, WarmStart> g_warm;

void remember(WarmStart& warm, const ClothPanel& p, const std::vector<double>& a, bool explicit_step) {
    warm.rows = p.rows;
    warm.columns = p.columns;
    warm.before.swap(warm.a);
    warm.a = a;
    warm.explicit_last = explicit_step;
}


// out = (m I + dt C + dt^2 K) y on the movable nodes, 0 elsewhere; y is 0 off the movable nodes.
void apply_matrix(const SolverWork& w, double m, double dt, const std::vector<double>& y,
                  std::vector<double>& out) {
    const size_t n3 = out.size();
    if (w.J.interior) {
        for (size_t k = 0; k < n3; ++k) out[k] = m * y[k];
        add_step_operator(w.J, y.data(), out.data());
    } else {
        for (size_t k = 0; k < n3; ++k) out[k] = m * y[k];
        add_damping_jacobian(w.J, y.data(), dt, out.data());
        add_bending_stiffness(w.J, y.data(), dt * dt, out.data());
    }
    for (size_t k = 0; k < n3; ++k) out[k] *= w.mask[k];
}

// As apply_matrix, and returns y . out.
double apply_matrix_dot(const SolverWork& w, double m, double dt, const std::vector<double>& y,
                        std::vector<double>& out) {
    const size_t n3 = out.size();
    for (size_t k = 0; k < n3; ++k) out[k] = m * y[k];
    if (w.J.interior) {
        add_step_operator(w.J, y.data(), out.data());
    } else {
        add_damping_jacobian(w.J, y.data(), dt, out.data());
        add_bending_stiffness(w.J, y.data(), dt * dt, out.data());
    }
    double s = 0.0;
    for (size_t k = 0; k < n3; ++k) {
        out[k] *= w.mask[k];
        s += y[k] * out[k];
    }
    return s;
}

// Residual r = b - A x; returns |r|^2.
double residual(SolverWork& w, double m, double dt, const std::vector<double>& x, std::vector<double>& r) {
    apply_matrix(w, m, dt, x, w.scratch);
    double s = 0.0;
    for (size_t i = 0; i < r.size(); ++i) {
        r[i] = w.b[i] - w.scratch[i];
        s += r[i] * r[i];
    }
    return s;
}

// Inverts each movable node's 3 x 3 block in place (symmetric positive definite).
void invert_blocks(SolverWork& w) {
    for (size_t i = 0; i < w.movable.size(); ++i) {
        double* B = &w.blocks[9 * i];
        if (!w.movable[i]) {
            std::fill(B, B + 9, 0.0);
            continue;
        }
        const double c00 = B[4] * B[8] - B[5] * B[7], c01 = B[5] * B[6] - B[3] * B[8],
                     c02 = B[3] * B[7] - B[4] * B[6];
        const double det = B[0] * c00 + B[1] * c01 + B[2] * c02;
        const double id = 1.0 / det;
        const double inv[9] = {c00 * id, (B[2] * B[7] - B[1] * B[8]) * id, (B[1] * B[5] - B[2] * B[4]) * id,
                               c01 * id, (B[0] * B[8] - B[2] * B[6]) * id, (B[2] * B[3] - B[0] * B[5]) * id,
                               c02 * id, (B[1] * B[6] - B[0] * B[7]) * id, (B[0] * B[4] - B[1] * B[3]) * id};
        std::copy(inv, inv + 9, B);
    }
}

// z = M^-1 r with the inverted blocks (0 on the nodes that do not move); returns r . z.
double precondition(const SolverWork& w, const std::vector<double>& r, std::vector<double>& z) {
    double s = 0.0;
    const size_t n = w.movable.size();
    for (size_t i = 0; i < n; ++i) {
        double* zi = &z[3 * i];
        const double* B = &w.blocks[9 * i];
        const double* ri = &r[3 * i];
        zi[0] = B[0] * ri[0] + B[1] * ri[1] + B[2] * ri[2];
        zi[1] = B[3] * ri[0] + B[4] * ri[1] + B[5] * ri[2];
        zi[2] = B[6] * ri[0] + B[7] * ri[1] + B[8] * ri[2];
        s += zi[0] * ri[0] + zi[1] * ri[1] + zi[2] * ri[2];
    }
    return s;
}

bool all_finite(const std::vector<double>& v) {
    for (double x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// The accelerations of the panel's nodes (3 per node, row-major), valid until the next call.
const double* solve_accelerations(const ClothPanel& p, double dt) {
    SolverWork& w = g_work;
    const size_t n = static_cast<size_t>(p.rows) * p.columns;
    const double m = p.particle_mass;
    w.a.assign(3 * n, 0.0);
    w.movable.assign(n, 0);
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            if (!is_movable_kind(p.node_states[r][c])) continue;
            const size_t i = static_cast<size_t>(r) * p.columns + c;
            w.movable[i] = 1;
            if (m == 0.0) continue;
            const Point5& fi = p.internal_forces[r][c];
            const Point5& fe = p.external_forces[r][c];
            w.a[3 * i] = (fi.x + fe.x) / m;
            w.a[3 * i + 1] = (fi.y + fe.y) / m;
            w.a[3 * i + 2] = (fi.z + fe.z) / m;
        }
    if (m == 0.0 || !(dt > 0.0) || !linearise_panel(p, w.J) || w.J.empty) return w.a.data();
    prepare_step_operator(w.J, dt);
    w.mask.assign(3 * n, 0.0);
    for (size_t i = 0; i < n; ++i)
        if (w.movable[i]) w.mask[3 * i] = w.mask[3 * i + 1] = w.mask[3 * i + 2] = 1.0;

    // b = F - dt K v, with v of the movable nodes only (the others do not move).
    w.b.assign(3 * n, 0.0);
    w.scratch.assign(3 * n, 0.0);
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            const size_t i = static_cast<size_t>(r) * p.columns + c;
            if (!w.movable[i]) continue;
            const Point5& v = p.velocities[r][c];
            w.scratch[3 * i] = v.x;
            w.scratch[3 * i + 1] = v.y;
            w.scratch[3 * i + 2] = v.z;
        }
    w.q.assign(3 * n, 0.0);
    add_bending_stiffness(w.J, w.scratch.data(), dt, w.q.data());
    double bb = 0.0, weight = 0.0;
    const double g = g_state.gravity ? std::fabs(*g_state.gravity) : 0.0;
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            const size_t i = static_cast<size_t>(r) * p.columns + c;
            if (!w.movable[i]) continue;
            const Point5& fi = p.internal_forces[r][c];
            const Point5& fe = p.external_forces[r][c];
            w.b[3 * i] = fi.x + fe.x - w.q[3 * i];
            w.b[3 * i + 1] = fi.y + fe.y - w.q[3 * i + 1];
            w.b[3 * i + 2] = fi.z + fe.z - w.q[3 * i + 2];
            bb += dot3(&w.b[3 * i], &w.b[3 * i]);
            weight += m * g * m * g;
        }
    // Relative to the right-hand side, but never finer than a part in 10^5 of the weights: a
    // cloth at rest has a right-hand side near 0.
    const double target = kRelativeResidual * kRelativeResidual * std::max(bb, 1e-4 * weight);
    w.r.assign(3 * n, 0.0);
    w.z.assign(3 * n, 0.0);
    w.d.assign(3 * n, 0.0);
    // Rebuilt panels get new arrays: forget the old ones now and then.
    if (g_warm.size() > 4 * static_cast<size_t>(kMaxPanels) && !g_warm.count(p.positions)) g_warm.clear();
    WarmStart& warm = g_warm[p.positions];
    const bool has_warm = warm.rows == p.rows && warm.columns == p.columns && warm.a.size() == 3 * n;
    // The explicit guess is tried first unless the last step already needed the solve (a
    // shape that needs it rarely stops needing it from one step to the next).
    double rr = HUGE_VAL;
    if (!has_warm || warm.explicit_last) {
        rr = residual(w, m, dt, w.a, w.r);
        if (!(rr > target)) {
            remember(warm, p, w.a, true);
            return w.a.data();
        }
    }
    if (has_warm) {
        // The previous solution, extrapolated along its last change when there is one.
        std::vector<double>& guess = w.d;
        guess = warm.a;
        if (warm.before.size() == guess.size())
            for (size_t k = 0; k < guess.size(); ++k) guess[k] += warm.a[k] - warm.before[k];
        double wr = residual(w, m, dt, guess, w.z);
        if (!(wr >= rr)) {
            w.a = guess;
            w.r.swap(w.z);
            rr = wr;
        }
    }
    w.blocks.assign(9 * n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        double* B = &w.blocks[9 * i];
        B[0] = B[4] = B[8] = m;
    }
    add_diagonal_blocks(w.J, dt, dt * dt, w.blocks.data());
    invert_blocks(w);
    double rz = precondition(w, w.r, w.z);
    w.d = w.z;
    for (int it = 0; it < kMaxIterations && rr > target; ++it) {
        const double dq = apply_matrix_dot(w, m, dt, w.d, w.q);
        if (!(dq > 0.0)) break;
        const double alpha = rz / dq;
        rr = 0.0;
        for (size_t k = 0; k < w.a.size(); ++k) {
            w.a[k] += alpha * w.d[k];
            w.r[k] -= alpha * w.q[k];
            rr += w.r[k] * w.r[k];
        }
        const double rz_next = precondition(w, w.r, w.z);
        const double beta = rz_next / rz;
        rz = rz_next;
        for (size_t k = 0; k < w.d.size(); ++k) w.d[k] = w.z[k] + beta * w.d[k];
    }
    if (!all_finite(w.a)) {
        // A broken shape (non-finite forces or positions): keep the explicit step.
        warm = WarmStart{};
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < p.columns; ++c) {
                const size_t i = static_cast<size_t>(r) * p.columns + c;
                if (!w.movable[i]) continue;
                w.a[3 * i] = (p.internal_forces[r][c].x + p.external_forces[r][c].x) / m;
                w.a[3 * i + 1] = (p.internal_forces[r][c].y + p.external_forces[r][c].y) / m;
                w.a[3 * i + 2] = (p.internal_forces[r][c].z + p.external_forces[r][c].z) / m;
            }
        return w.a.data();
    }
    remember(warm, p, w.a, false);
    return w.a.data();
}

}  // namespace
}  // namespace tarnet

using namespace tarnet;

extern "C" {

void adapte_delta_flexible(int32_t* stable) {
    int32_t result = 1;
    if (g_state.base_time_step && g_state.time_step && g_state.cloth_set) {
        double dt = *g_state.base_time_step;
        ClothSet& set = *g_state.cloth_set;
        const int garments = !set.garments ? 0
                             : set.garment_count < kMaxGarments ? set.garment_count
                                                                : kMaxGarments;
        for (int g = 0; g < garments && result; ++g) {
            Garment& garment = set.garments[g];
            g_state.garment = &garment;
            if (!garment.panels) continue;
            const int panels = garment.panel_count < kMaxPanels ? garment.panel_count : kMaxPanels;
            for (int i = 0; i < panels; ++i) {
                ClothPanel& p = garment.panels[i];
                g_state.panel = &p;
                if (!p.simulate || !panel_has_grid(p) || p.rows < 1) continue;
                if (!adapt_panel(p, dt)) {
                    result = 0;
                    break;
                }
            }
        }
        *g_state.time_step = dt;
    }
    if (stable) *stable = result;
}

void calculat_new_position_velocity() {
    if (!g_state.panel || !g_state.time_step) return;
    ClothPanel& p = *g_state.panel;
    if (!panel_has_grid(p)) return;
    const double dt = *g_state.time_step;
    const double half_dt2 = 0.5 * dt * dt;
    const double* a = solve_accelerations(p, dt);
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            if (!is_movable_kind(p.node_states[r][c])) continue;
            const double* ai = a + 3 * (static_cast<size_t>(r) * p.columns + c);
            const double ax = ai[0], ay = ai[1], az = ai[2];
            Point5& x = p.positions[r][c];
            Point5& v = p.velocities[r][c];
            x.x += dt * v.x;
            x.y += dt * v.y;
            x.z += dt * v.z;
            x.x += half_dt2 * ax;
            x.y += half_dt2 * ay;
            x.z += half_dt2 * az;
            p.previous_velocities[r][c] = v;
            v.x += dt * ax;
            v.y += dt * ay;
            v.z += dt * az;
        }
}

}  // extern "C"
