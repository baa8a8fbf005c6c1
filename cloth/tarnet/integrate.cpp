// The adaptive time step with its instability test, and the integration: semi-implicit in the
// stiff damping and bending terms, explicit in the rest.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "cloth/tarnet/tarnet_state.h"

namespace tarnet {

std::unordered_map<const ClothPanel*, std::vector<PressedContact>> g_pressed;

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

// True when no pair of neighbouring movable particles can lower dt: every pair's
// H = 0.5 |dF| / m + |dv| obeys H^2 <= 2 (0.25 |dF|^2 / m^2 + |dv|^2), and that bound stays below
// (1.5 cell / dt)^2 with a margin far wider than the rounding of either side. Each unordered
// pair is looked at once (H is the same both ways round). A non-finite value fails the test.
// The pairs of rows r_begin .. r_end - 1 with their own and the next row.
bool no_pair_lowers(const ClothPanel& p, double dt, int r_begin, int r_end) {
    const double cell = p.width / p.rows;
    const double m = p.particle_mass;
    if (!(m != 0.0) || !(dt > 0.0)) return false;
    const double T = 1.5 * cell / dt;
    const double limit = 0.5 * T * T * (1.0 - 1e-9);
    if (!(limit > 0.0) || !std::isfinite(limit)) return false;
    const double fw = 0.25 / (m * m);
    const int rows = p.rows, cols = p.columns;
    // Two rows of summed forces and velocities, 3 doubles per node, read only where it moves.
    static thread_local std::vector<double> sums;
    const size_t n3 = 3 * static_cast<size_t>(cols);
    sums.resize(4 * n3);
    double* F[2] = {sums.data(), sums.data() + n3};
    double* V[2] = {sums.data() + 2 * n3, sums.data() + 3 * n3};
    static thread_local std::vector<uint8_t> mv;
    mv.assign(2 * static_cast<size_t>(cols), 0);
    uint8_t* M[2] = {mv.data(), mv.data() + cols};
    const auto load = [&](int r, int k) {
        for (int c = 0; c < cols; ++c) {
            M[k][c] = is_movable_kind(p.node_states[r][c]);
            if (!M[k][c]) continue;
            const Point5& fi = p.internal_forces[r][c];
            const Point5& fe = p.external_forces[r][c];
            const Point5& v = p.velocities[r][c];
            F[k][3 * c] = fi.x + fe.x;
            F[k][3 * c + 1] = fi.y + fe.y;
            F[k][3 * c + 2] = fi.z + fe.z;
            V[k][3 * c] = v.x;
            V[k][3 * c + 1] = v.y;
            V[k][3 * c + 2] = v.z;
        }
    };
    bool ok = true;
    const auto pair = [&](const double* f, const double* v, const double* g, const double* w) {
        const double fx = f[0] - g[0], fy = f[1] - g[1], fz = f[2] - g[2];
        const double vx = v[0] - w[0], vy = v[1] - w[1], vz = v[2] - w[2];
        const double bound = fw * (fx * fx + fy * fy + fz * fz) + (vx * vx + vy * vy + vz * vz);
        ok &= bound <= limit;
    };
    load(r_begin, r_begin & 1);
    for (int r = r_begin; r < r_end && ok; ++r) {
        const int k = r & 1, kn = k ^ 1;
        const bool next = r + 1 < rows;
        if (next) load(r + 1, kn);
        for (int c = 0; c < cols; ++c) {
            if (!M[k][c]) continue;
            const double* f = F[k] + 3 * c;
            const double* v = V[k] + 3 * c;
            if (c + 1 < cols && M[k][c + 1]) pair(f, v, F[k] + 3 * c + 3, V[k] + 3 * c + 3);
            if (!next) continue;
            for (int dc = -1; dc <= 1; ++dc) {
                const int qc = c + dc;
                if (qc < 0 || qc >= cols || !M[kn][qc]) continue;
                pair(f, v, F[kn] + 3 * qc, V[kn] + 3 * qc);
            }
        }
    }
    return ok;
}

bool no_pair_lowers(const ClothPanel& p, double dt) {
    if (!is_large_panel(p.rows, p.columns)) return no_pair_lowers(p, dt, 0, p.rows);
    std::vector<uint8_t> ok(band_count(p.rows), 1);
    const int h = band_height(p.rows);
    for_row_bands(p.rows, p.columns, [&](int r0, int r1) { ok[r0 / h] = no_pair_lowers(p, dt, r0, r1); });
    return std::all_of(ok.begin(), ok.end(), [](uint8_t b) { return b != 0; });
}

// Lowers dt for the pairs of one panel; false when even the floor is too large.
bool adapt_panel(const ClothPanel& p, double& dt) {
    if (no_pair_lowers(p, dt)) return true;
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
// the system and is taken as it stands. Otherwise preconditioned conjugate gradients, started
// from the better of that guess and the previous step's solution extrapolated along its last
// change. The preconditioner adds to the inverted 3 x 3 diagonal blocks a coarse correction
// on square patches of the grid: block Jacobi alone leaves the smooth modes of the stiff
// damping to converge slowly.
//
// The solve numbers the movable particles 0..n-1 (slots, 3 doubles each) and keeps one more
// slot, n, for every node that does not move: it always reads 0 and what is added to it is
// never read.

// a . b over n doubles, with four running sums (one would wait on every addition).
double dot(const double* a, const double* b, size_t n) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        s0 += a[k] * b[k];
        s1 += a[k + 1] * b[k + 1];
        s2 += a[k + 2] * b[k + 2];
        s3 += a[k + 3] * b[k + 3];
    }
    for (; k < n; ++k) s0 += a[k] * b[k];
    return (s0 + s1) + (s2 + s3);
}

// Solves of at least this many particles run their loops over the slots in kSlotPieces fixed
// pieces on the worker threads, their sums made per piece and added in piece order.
constexpr size_t kParallelSlots = 2000;
constexpr int kSlotPieces = 32;

constexpr double kRelativeResidual = 1e-3;
constexpr int kMaxIterations = 200;

// One panel of a solve, its nodes numbered from `offset` on in the solve's node numbering (the
// panels' grids one after another).
struct Member {
    const ClothPanel* p = nullptr;
    size_t offset = 0;
    StepJacobian J;
};

struct SolverWork {
    std::vector<Member> members;  // the first `count` are the solve's (the rest keep their arrays)
    size_t count = 0;
    std::vector<int32_t> slot;    // per node: its slot, n for the nodes that do not move
    std::vector<int32_t> node;    // per slot below n: its first node
    std::vector<int32_t> owner;   // per slot below n: the member of that node
    std::vector<int32_t> root;    // per node: the union of the nodes that move as one
    std::vector<uint8_t> shared;  // per slot below n: the particles of a closed seam
    std::vector<double> mass;     // per slot: its particles' masses summed (0 for slot n)
    std::vector<double> a;        // the result, 3 per node
    std::vector<double> x, b, r, z, d, q, rg;  // slot-numbered
    std::vector<double> coarse_r, coarse_z;
    // The pressed contacts' slots and normals: the solve runs in the space of accelerations
    // without a part along those normals.
    std::vector<int32_t> held;
    std::vector<double> held_normal;
    // Per member: its product runs band by band on the worker threads (a large interior panel
    // without a seam back onto itself); each of its bands then has its own sink slot, n + band.
    std::vector<uint8_t> banded;
    size_t sinks = 1;
    int pieces = 1;                    // of the slot loops, kSlotPieces for a large solve
    std::vector<double> partial;       // per piece: its part of a sum
    std::vector<double> coarse_parts;  // per piece: its part of the coarse residual
};
SolverWork g_work;

// f(s0, s1, piece) over the slots below n: at once, or per piece on the worker threads.
template <typename F>
void for_slot_pieces(const SolverWork& w, F&& f) {
    const size_t n = w.node.size();
    if (w.pieces == 1) {
        f(size_t{0}, n, 0);
        return;
    }
    cloth_workers::for_tasks(w.pieces, [&](int k) {
        size_t begin = 0, end = 0;
        cloth_workers::piece_of(n, w.pieces, k, begin, end);
        f(begin, end, k);
    });
}

// The pieces' parts of a sum, added in piece order.
double sum_parts(const SolverWork& w) {
    double s = 0.0;
    for (int k = 0; k < w.pieces; ++k) s += w.partial[k];
    return s;
}

// Takes the part along each pressed contact's normal out of v (3 per slot).
void filter_held(const SolverWork& w, double* v) {
    for (size_t k = 0; k < w.held.size(); ++k) {
        double* x = v + 3 * static_cast<size_t>(w.held[k]);
        const double* n = &w.held_normal[3 * k];
        const double d = x[0] * n[0] + x[1] * n[1] + x[2] * n[2];
        x[0] -= d * n[0];
        x[1] -= d * n[1];
        x[2] -= d * n[2];
    }
}

// The preconditioner of a panel: the inverted diagonal blocks and the coarse correction (the
// operator restricted to one translation per patch of the grid). The shape changes little
// from one step to the next, so both serve several steps: any fixed positive definite
// preconditioner leaves the solve's tolerance as it is, only its iteration count may change.
constexpr int kCoarseSteps = 10;
struct Coarse {
    std::vector<int32_t> node;   // the slots' grid nodes it was built for
    std::vector<int32_t> patch;  // per slot: its patch, -1 for shared slots and the still slot
    std::vector<int32_t> apply;  // per slot below n: its patch, or the sink past the factor
    std::vector<double> blocks;  // the inverted 3 x 3 diagonal blocks, 9 per slot
    std::vector<double> band;    // per coarse row i: columns i - width .. i, then the factor
    int size = 0, width = 0;
    int age = kCoarseSteps;      // steps served
    double dt = 0.0;             // the step it was built for
    std::vector<double> mass;    // and the slots' masses
    bool ready = false;
};

// The previous step's accelerations of each solve, by its panels' grid arrays.
struct WarmStart {
    std::vector<const void*> grids;  // the members' position arrays it holds
    std::vector<double> a, before;   // the last two steps' solutions, 3 per node
    bool explicit_last = true;       // the last step took the explicit guess as it stood
    Coarse coarse;
};
std::unordered_map<const void*, WarmStart> g_warm;

void remember(WarmStart& warm, const std::vector<const void*>& grids, const std::vector<double>& a,
              bool explicit_step) {
    warm.grids = grids;
    warm.before.swap(warm.a);
    warm.a = a;
    warm.explicit_last = explicit_step;
}

// a . b over the slots below n.
double dot_slots(SolverWork& w, const std::vector<double>& a, const std::vector<double>& b) {
    for_slot_pieces(w, [&](size_t s0, size_t s1, int k) {
        w.partial[k] = dot(a.data() + 3 * s0, b.data() + 3 * s0, 3 * (s1 - s0));
    });
    return sum_parts(w);
}

// out = (M + dt C + dt^2 K) y over the slots below n (out's sink slots hold garbage), M the
// slots' masses; with scaled, out already holds M y.
void apply_matrix(const SolverWork& w, const std::vector<double>& y, std::vector<double>& out,
                  bool scaled = false) {
    if (!scaled)
        for_slot_pieces(w, [&](size_t s0, size_t s1, int) {
            for (size_t s = s0; s < s1; ++s)
                for (int k = 0; k < 3; ++k) out[3 * s + k] = w.mass[s] * y[3 * s + k];
        });
    for (size_t k = 0; k < w.count; ++k) add_step_operator(w.members[k].J, y.data(), out.data(), w.banded[k]);
}

// Residual r = S (b - A x), S taking out the pressed contacts' normal parts; returns |r|^2.
double residual(SolverWork& w, const std::vector<double>& x, std::vector<double>& r) {
    apply_matrix(w, x, w.q);
    for_slot_pieces(w, [&](size_t s0, size_t s1, int) {
        for (size_t k = 3 * s0; k < 3 * s1; ++k) r[k] = w.b[k] - w.q[k];
    });
    filter_held(w, r.data());
    for_slot_pieces(w, [&](size_t s0, size_t s1, int k) {
        double s = 0.0;
        for (size_t i = 3 * s0; i < 3 * s1; ++i) s += r[i] * r[i];
        w.partial[k] = s;
    });
    return sum_parts(w);
}

// The diagonal 3 x 3 blocks of the operator, 9 doubles per slot.
void diagonal_blocks(const SolverWork& w, std::vector<double>& blocks) {
    const size_t n = w.node.size();
    blocks.assign(9 * (n + w.sinks), 0.0);
    const auto outer = [&](int32_t s, double k, const double* g) {
        double* B = &blocks[9 * static_cast<size_t>(s)];
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) B[3 * a + b] += k * g[a] * g[b];
    };
    const auto iso = [&](int32_t s, double k) {
        double* B = &blocks[9 * static_cast<size_t>(s)];
        B[0] += k;
        B[4] += k;
        B[8] += k;
    };
    for (size_t member = 0; member < w.count; ++member) {
      const StepJacobian& J = w.members[member].J;
      for (const StepJacobian::Cell& cell : J.cells) {
        const int32_t P = cell.at[0], Q = cell.at[1], R = cell.at[2], U = cell.at[3], L = cell.at[4],
                      D = cell.at[5];
        if (cell.cu != 0.0) {
            outer(P, cell.cu, cell.gu);
            outer(Q, cell.cu, cell.gu);
        }
        if (cell.cv != 0.0) {
            outer(P, cell.cv, cell.gv);
            outer(R, cell.cv, cell.gv);
        }
        if (cell.cs != 0.0) {
            const double hq[3] = {cell.gv[0] * J.idu, cell.gv[1] * J.idu, cell.gv[2] * J.idu};
            const double hk[3] = {cell.gu[0] * J.idv, cell.gu[1] * J.idv, cell.gu[2] * J.idv};
            const double hp[3] = {-hq[0] - hk[0], -hq[1] - hk[1], -hq[2] - hk[2]};
            outer(P, cell.cs, hp);
            outer(Q, cell.cs, hq);
            outer(R, cell.cs, hk);
        }
        if (cell.bu != 0.0) {
            iso(U, cell.bu);
            iso(P, 4.0 * cell.bu);
            iso(Q, cell.bu);
        }
        if (cell.bv != 0.0) {
            iso(L, cell.bv);
            iso(P, 4.0 * cell.bv);
            iso(R, cell.bv);
        }
        if (cell.bm != 0.0)
            for (int32_t s : {P, Q, R, D}) iso(s, cell.bm);
      }
    }
    for (size_t s = 0; s < n; ++s) {
        double* B = &blocks[9 * s];
        B[0] += w.mass[s];
        B[4] += w.mass[s];
        B[8] += w.mass[s];
    }
}

// Inverts each movable slot's 3 x 3 block in place (symmetric positive definite); the sinks'
// blocks become 0.
void invert_blocks(size_t n, std::vector<double>& blocks) {
    for (size_t i = 0; i < n; ++i) {
        double* B = &blocks[9 * i];
        const double c00 = B[4] * B[8] - B[5] * B[7], c01 = B[5] * B[6] - B[3] * B[8],
                     c02 = B[3] * B[7] - B[4] * B[6];
        const double det = B[0] * c00 + B[1] * c01 + B[2] * c02;
        const double id = 1.0 / det;
        const double inv[9] = {c00 * id, (B[2] * B[7] - B[1] * B[8]) * id, (B[1] * B[5] - B[2] * B[4]) * id,
                               c01 * id, (B[0] * B[8] - B[2] * B[6]) * id, (B[2] * B[3] - B[0] * B[5]) * id,
                               c02 * id, (B[1] * B[6] - B[0] * B[7]) * id, (B[0] * B[4] - B[1] * B[3]) * id};
        std::copy(inv, inv + 9, B);
    }
    std::fill(blocks.begin() + 9 * n, blocks.end(), 0.0);
}

// The patch side in nodes: small enough to catch the slow smooth modes that block Jacobi
// leaves, large enough that the band factor stays cheap.
int patch_side(int extent) { return std::max(4, (extent + 11) / 12); }

// Gathers the slots of each member into patches of its grid, the members' patches one after
// another; the slots a closed seam shares between panels stay out (so no term couples the
// patches of two members); false when there is nothing to gather.
bool make_patches(const SolverWork& w, Coarse& co) {
    const size_t n = w.node.size();
    co.patch.assign(n + w.sinks, -1);
    int patches = 0, width = 0;
    for (size_t k = 0; k < w.count; ++k) {
        const int cols = w.members[k].p->columns;
        const size_t offset = w.members[k].offset;
        int r0 = INT32_MAX, r1 = -1, c0 = INT32_MAX, c1 = -1;
        for (size_t s = 0; s < n; ++s) {
            if (w.owner[s] != static_cast<int32_t>(k) || w.shared[s]) continue;
            const int i = static_cast<int>(w.node[s] - offset), r = i / cols, c = i % cols;
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
            c0 = std::min(c0, c);
            c1 = std::max(c1, c);
        }
        if (r1 < 0) continue;
        const int side = patch_side(std::max(r1 - r0 + 1, c1 - c0 + 1));
        const int prow = (r1 - r0) / side + 1, pcol = (c1 - c0) / side + 1;
        for (size_t s = 0; s < n; ++s) {
            if (w.owner[s] != static_cast<int32_t>(k) || w.shared[s]) continue;
            const int i = static_cast<int>(w.node[s] - offset), r = i / cols, c = i % cols;
            co.patch[s] = patches + ((r - r0) / side) * pcol + (c - c0) / side;
        }
        patches += prow * pcol;
        // A term spans three rows and three columns of nodes, so it couples patches at most one
        // patch row and one patch column apart.
        width = std::max(width, 3 * pcol + 5);
    }
    if (patches == 0) return false;
    co.size = 3 * patches;
    co.width = width;
    co.apply.resize(n);
    for (size_t s = 0; s < n; ++s) co.apply[s] = co.patch[s] >= 0 ? co.patch[s] : patches;
    return true;
}

inline double& band_at(Coarse& co, int i, int j) {
    return co.band[static_cast<size_t>(i) * (co.width + 1) + (j - i + co.width)];
}

// One term of the operator, coef u u^T, restricted to the patches: u's parts summed per
// patch. A vector term has a 3-vector per node, a scalar term a number per node (times I3).
struct PatchTerm {
    int count = 0;
    int patch[4];
    double part[4][3];
    bool dropped = false;  // a node that does not move was left out
    void add(int p, double x, double y, double z) {
        if (p < 0) {
            dropped = true;
            return;
        }
        for (int k = 0; k < count; ++k)
            if (patch[k] == p) {
                part[k][0] += x;
                part[k][1] += y;
                part[k][2] += z;
                return;
            }
        patch[count] = p;
        part[count][0] = x;
        part[count][1] = y;
        part[count][2] = z;
        ++count;
    }
    // Within one patch and with every node moving, the parts cancel: nothing to add.
    bool vanishes() const { return count == 0 || (count == 1 && !dropped); }
};

void add_vector_term(Coarse& w, double coef, const PatchTerm& t) {
    if (t.vanishes()) return;
    for (int a = 0; a < t.count; ++a)
        for (int b = 0; b < t.count; ++b) {
            if (t.patch[a] < t.patch[b]) continue;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) {
                    const int i = 3 * t.patch[a] + k, j = 3 * t.patch[b] + l;
                    if (i >= j) band_at(w, i, j) += coef * t.part[a][k] * t.part[b][l];
                }
        }
}

void add_scalar_term(Coarse& w, double coef, const PatchTerm& t) {
    if (t.vanishes()) return;
    for (int a = 0; a < t.count; ++a)
        for (int b = 0; b < t.count; ++b) {
            if (t.patch[a] < t.patch[b]) continue;
            const double v = coef * t.part[a][0] * t.part[b][0];
            for (int k = 0; k < 3; ++k) band_at(w, 3 * t.patch[a] + k, 3 * t.patch[b] + k) += v;
        }
}

// Builds and factors the coarse operator from the step's cells; false leaves the correction
// out (block Jacobi alone), as it does for terms across the grid's wrap: they would couple
// patches outside the band.
bool build_coarse(const SolverWork& sw, Coarse& w, double dt) {
    w.ready = false;
    w.age = 0;
    w.node = sw.node;
    w.dt = dt;
    w.mass = sw.mass;
    for (size_t k = 0; k < sw.count; ++k)
        if (!sw.members[k].J.interior) return false;
    if (!make_patches(sw, w)) return false;
    const int N = w.size, B = w.width;
    w.band.assign(static_cast<size_t>(N) * (B + 1), 0.0);
    const size_t n = sw.node.size();
    for (size_t s = 0; s < n; ++s)
        if (w.patch[s] >= 0)
            for (int k = 0; k < 3; ++k) band_at(w, 3 * w.patch[s] + k, 3 * w.patch[s] + k) += sw.mass[s];
    const int32_t* pt = w.patch.data();
    for (size_t member = 0; member < sw.count; ++member) {
      const StepJacobian& J = sw.members[member].J;
      for (const StepJacobian::Cell& cell : J.cells) {
        const int P = pt[cell.at[0]], Q = pt[cell.at[1]], R = pt[cell.at[2]], U = pt[cell.at[3]],
                  L = pt[cell.at[4]], D = pt[cell.at[5]];
        const double* gu = cell.gu;
        const double* gv = cell.gv;
        if (cell.cu != 0.0 && P != Q) {
            PatchTerm t;
            t.add(P, -gu[0], -gu[1], -gu[2]);
            t.add(Q, gu[0], gu[1], gu[2]);
            add_vector_term(w, cell.cu, t);
        }
        if (cell.cv != 0.0 && P != R) {
            PatchTerm t;
            t.add(P, -gv[0], -gv[1], -gv[2]);
            t.add(R, gv[0], gv[1], gv[2]);
            add_vector_term(w, cell.cv, t);
        }
        if (cell.cs != 0.0 && (P != Q || P != R)) {
            PatchTerm t;
            const double hq[3] = {gv[0] * J.idu, gv[1] * J.idu, gv[2] * J.idu};
            const double hk[3] = {gu[0] * J.idv, gu[1] * J.idv, gu[2] * J.idv};
            t.add(P, -hq[0] - hk[0], -hq[1] - hk[1], -hq[2] - hk[2]);
            t.add(Q, hq[0], hq[1], hq[2]);
            t.add(R, hk[0], hk[1], hk[2]);
            add_vector_term(w, cell.cs, t);
        }
        // Bending along one grid direction: (1, -2, 1) on (before, P, after).
        const auto bend = [&](double b, int before, int after) {
            if (b == 0.0 || (P == before && P == after)) return;
            PatchTerm t;
            t.add(before, 1.0, 0, 0);
            t.add(P, -2.0, 0, 0);
            t.add(after, 1.0, 0, 0);
            add_scalar_term(w, b, t);
        };
        bend(cell.bu, U, Q);
        bend(cell.bv, L, R);
        if (cell.bm != 0.0 && (P != Q || P != R || P != D)) {
            PatchTerm t;
            t.add(P, 1.0, 0, 0);
            t.add(Q, -1.0, 0, 0);
            t.add(R, -1.0, 0, 0);
            t.add(D, 1.0, 0, 0);
            add_scalar_term(w, cell.bm, t);
        }
      }
    }
    // Patches without movable nodes: an identity keeps the factor defined.
    for (int i = 0; i < N; ++i)
        if (band_at(w, i, i) == 0.0) band_at(w, i, i) = 1.0;
    // Band Cholesky in place; the diagonal keeps the reciprocal of the factor's.
    for (int i = 0; i < N; ++i) {
        const int lo = std::max(0, i - B);
        double* li = &band_at(w, i, lo);
        for (int j = lo; j <= i; ++j) {
            const double* lj = &band_at(w, j, lo);
            const double sum = li[j - lo] - dot(li, lj, static_cast<size_t>(j - lo));
            if (j < i) {
                li[j - lo] = sum * band_at(w, j, j);
            } else {
                if (!(sum > 0.0) || !std::isfinite(sum)) return false;
                li[j - lo] = 1.0 / std::sqrt(sum);
            }
        }
    }
    w.ready = true;
    return true;
}

// coarse_z = (coarse operator)^-1 coarse_r; returns coarse_r . coarse_z.
double solve_coarse(SolverWork& sw, Coarse& w) {
    const int N = w.size, B = w.width;
    std::vector<double>& y = sw.coarse_z;
    for (int i = 0; i < N; ++i) {
        const int lo = std::max(0, i - B);
        const double* li = &band_at(w, i, lo);
        const double* yl = y.data() + lo;
        const int len = i - lo;
        y[i] = (sw.coarse_r[i] - dot(li, yl, static_cast<size_t>(len))) * li[len];
    }
    for (int i = N - 1; i >= 0; --i) {
        const int lo = std::max(0, i - B);
        const double* li = &band_at(w, i, lo);
        y[i] *= li[i - lo];
        const double yi = y[i];
        for (int j = lo; j < i; ++j) y[j] -= li[j - lo] * yi;
    }
    return dot(sw.coarse_r.data(), y.data(), N);
}

// z = (block Jacobi) r and, with the coarse correction, its restriction of r gathered;
// returns r . z of the block part.
double precondition_blocks(SolverWork& w, const Coarse& co, const std::vector<double>& r,
                           std::vector<double>& z) {
    const size_t n = w.node.size();
    if (co.ready) std::fill(w.coarse_r.begin(), w.coarse_r.end(), 0.0);
    for (size_t i = 0; i < n; ++i) {
        double* zi = &z[3 * i];
        const double* B = &co.blocks[9 * i];
        const double* ri = &r[3 * i];
        zi[0] = B[0] * ri[0] + B[1] * ri[1] + B[2] * ri[2];
        zi[1] = B[3] * ri[0] + B[4] * ri[1] + B[5] * ri[2];
        zi[2] = B[6] * ri[0] + B[7] * ri[1] + B[8] * ri[2];
        if (co.ready) {
            double* c = &w.coarse_r[3 * static_cast<size_t>(co.apply[i])];
            c[0] += ri[0];
            c[1] += ri[1];
            c[2] += ri[2];
        }
    }
    return dot(z.data(), r.data(), 3 * n);
}

bool all_finite(const double* v, size_t n) {
    for (size_t k = 0; k < n; ++k)
        if (!std::isfinite(v[k])) return false;
    return true;
}

int32_t find_root(std::vector<int32_t>& root, int32_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
}

// The accelerations of the nodes of the panels (3 per node, each panel's grid row-major, the
// panels one after another), valid until the next call. `joined` pairs nodes of a closed seam
// (in that numbering): each pair moves as one particle of their two masses, under the sum of
// their forces and the terms of both panels. Every panel has a grid and a non-zero mass.
const double* solve_accelerations(const std::vector<const ClothPanel*>& panels,
                                  const std::vector<std::pair<int32_t, int32_t>>& joined, double dt) {
    SolverWork& w = g_work;
    if (w.members.size() < panels.size()) w.members.resize(panels.size());
    w.count = panels.size();
    size_t nodes = 0;
    std::vector<const void*> grids;
    for (size_t k = 0; k < w.count; ++k) {
        w.members[k].p = panels[k];
        w.members[k].offset = nodes;
        nodes += static_cast<size_t>(panels[k]->rows) * panels[k]->columns;
        grids.push_back(panels[k]->positions);
    }
    std::vector<int32_t>& root = w.root;
    root.resize(nodes);
    for (size_t i = 0; i < nodes; ++i) root[i] = static_cast<int32_t>(i);
    for (const auto& [a, b] : joined) {
        const int32_t ra = find_root(root, a), rb = find_root(root, b);
        if (ra != rb) root[std::max(ra, rb)] = std::min(ra, rb);
    }
    w.a.assign(3 * nodes, 0.0);
    w.slot.assign(nodes, -1);
    w.node.clear();
    w.mass.clear();
    w.b.clear();
    std::vector<int32_t> owners;
    for (size_t k = 0; k < w.count; ++k) {
        const ClothPanel& p = *panels[k];
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < p.columns; ++c) {
                if (!is_movable_kind(p.node_states[r][c])) continue;
                const size_t i = w.members[k].offset + static_cast<size_t>(r) * p.columns + c;
                const int32_t top = find_root(root, static_cast<int32_t>(i));
                int32_t s = w.slot[top];
                if (s < 0) {
                    s = w.slot[top] = static_cast<int32_t>(w.node.size());
                    w.node.push_back(static_cast<int32_t>(i));
                    owners.push_back(static_cast<int32_t>(k));
                    w.mass.push_back(0.0);
                    w.b.insert(w.b.end(), 3, 0.0);
                }
                w.slot[i] = s;
                w.mass[s] += p.particle_mass;
                const Point5& fi = p.internal_forces[r][c];
                const Point5& fe = p.external_forces[r][c];
                w.b[3 * s] += fi.x + fe.x;
                w.b[3 * s + 1] += fi.y + fe.y;
                w.b[3 * s + 2] += fi.z + fe.z;
            }
    }
    const size_t n = w.node.size();
    w.shared.assign(n, 0);
    for (size_t i = 0; i < nodes; ++i)
        if (w.slot[i] >= 0 && w.node[w.slot[i]] != static_cast<int32_t>(i)) w.shared[w.slot[i]] = 1;
    w.owner = owners;
    w.mass.push_back(0.0);
    // The explicit guess: each slot's forces over its mass.
    std::vector<double>& guess = w.rg;
    guess.assign(3 * n + 3, 0.0);
    for (size_t s = 0; s < n; ++s)
        for (int k = 0; k < 3; ++k) guess[3 * s + k] = w.b[3 * s + k] / w.mass[s];
    // The pressed contacts, by slot.
    w.held.clear();
    w.held_normal.clear();
    for (size_t k = 0; k < w.count; ++k) {
        const ClothPanel& p = *panels[k];
        const auto found = g_pressed.find(&p);
        if (found == g_pressed.end()) continue;
        const size_t grid = static_cast<size_t>(p.rows) * p.columns;
        for (const PressedContact& c : found->second) {
            if (c.node < 0 || static_cast<size_t>(c.node) >= grid) continue;
            const int32_t s = w.slot[w.members[k].offset + c.node];
            if (s < 0) continue;
            w.held.push_back(s);
            w.held_normal.insert(w.held_normal.end(), c.n, c.n + 3);
        }
    }
    filter_held(w, guess.data());
    const auto spread = [&](const std::vector<double>& x) {
        for (size_t i = 0; i < nodes; ++i)
            if (w.slot[i] >= 0) std::copy_n(&x[3 * static_cast<size_t>(w.slot[i])], 3, &w.a[3 * i]);
        return w.a.data();
    };
    bool empty = true;
    for (size_t k = 0; k < w.count; ++k) {
        if (!linearise_panel(*panels[k], w.members[k].J, dt)) w.members[k].J.cells.clear();
        empty = empty && w.members[k].J.cells.empty();
    }
    if (!(dt > 0.0) || n == 0 || empty) return spread(guess);
    for (int32_t& s : w.slot)
        if (s < 0) s = static_cast<int32_t>(n);
    // A member whose seam joins it to itself has slots that two bands far apart write.
    std::vector<uint8_t> self_joined(w.count, 0);
    for (const auto& [a, b] : joined) {
        const auto member_of = [&](int32_t node) {
            size_t k = 0;
            while (k + 1 < w.count && static_cast<size_t>(node) >= w.members[k + 1].offset) ++k;
            return k;
        };
        if (member_of(a) == member_of(b)) self_joined[member_of(a)] = 1;
    }
    w.banded.assign(w.count, 0);
    w.sinks = 1;
    for (size_t k = 0; k < w.count; ++k) {
        const StepJacobian& J = w.members[k].J;
        w.banded[k] = J.bands.size() > 2 && J.interior && !self_joined[k];
        if (w.banded[k]) w.sinks = std::max(w.sinks, J.bands.size() - 1);
    }
    w.pieces = n >= kParallelSlots ? kSlotPieces : 1;
    w.partial.assign(w.pieces, 0.0);
    for (size_t k = 0; k < w.count; ++k) {
        StepJacobian& J = w.members[k].J;
        const size_t offset = w.members[k].offset;
        const size_t bands = w.banded[k] ? J.bands.size() - 1 : 1;
        for (size_t band = 0; band < bands; ++band) {
            const size_t begin = w.banded[k] ? J.bands[band] : 0, end = w.banded[k] ? J.bands[band + 1] : J.cells.size();
            const int32_t sink = static_cast<int32_t>(n + band);
            for (size_t i = begin; i < end; ++i)
                for (int32_t& at : J.cells[i].at) {
                    at = w.slot[offset + at];
                    if (at == static_cast<int32_t>(n)) at = sink;
                }
        }
    }
    w.mass.resize(n + w.sinks, 0.0);
    const size_t n3 = 3 * n;
    std::vector<double> forces(w.b.begin(), w.b.end());
    std::vector<double> explicit_guess(guess.begin(), guess.end());
    for (std::vector<double>* v : {&w.x, &w.b, &w.r, &w.z, &w.d, &w.q, &w.rg}) v->assign(3 * (n + w.sinks), 0.0);

    // b = F - dt K v, with v of the movable nodes only (the others do not move; the particles of
    // a slot move together).
    std::vector<double>& v = w.rg;
    std::vector<double>& kv = w.q;
    for (size_t s = 0; s < n; ++s) {
        const Member& member = w.members[w.owner[s]];
        const int i = static_cast<int>(w.node[s] - member.offset), cols = member.p->columns;
        const Point5& vel = member.p->velocities[i / cols][i % cols];
        v[3 * s] = vel.x;
        v[3 * s + 1] = vel.y;
        v[3 * s + 2] = vel.z;
    }
    for (size_t k = 0; k < w.count; ++k) add_step_bending(w.members[k].J, v.data(), kv.data(), w.banded[k]);  // dt^2 K v
    const double idt = 1.0 / dt;
    for (size_t k = 0; k < n3; ++k) w.b[k] = forces[k] - kv[k] * idt;
    std::fill(w.rg.begin(), w.rg.end(), 0.0);
    std::fill(w.q.begin(), w.q.end(), 0.0);
    const double bb = dot(w.b.data(), w.b.data(), n3);
    const double g = g_state.gravity ? std::fabs(*g_state.gravity) : 0.0;
    double weight = 0.0;
    for (size_t s = 0; s < n; ++s) weight += (w.mass[s] * g) * (w.mass[s] * g);
    // Relative to the right-hand side, but never finer than a part in 10^5 of the weights: a
    // cloth at rest has a right-hand side near 0.
    const double target = kRelativeResidual * kRelativeResidual * std::max(bb, 1e-4 * weight);
    // Rebuilt panels get new arrays: forget the old ones now and then.
    if (g_warm.size() > 4 * static_cast<size_t>(kMaxPanels) && !g_warm.count(grids[0])) g_warm.clear();
    WarmStart& warm = g_warm[grids[0]];
    const bool has_warm = warm.grids == grids && warm.a.size() == 3 * nodes;
    // The explicit guess is tried first unless the last step already needed the solve (a
    // shape that needs it rarely stops needing it from one step to the next).
    double rr = HUGE_VAL;
    if (!has_warm || warm.explicit_last) {
        std::copy_n(explicit_guess.data(), n3, w.x.data());
        rr = residual(w, w.x, w.r);
        if (!(rr > target)) {
            spread(w.x);
            remember(warm, grids, w.a, true);
            return w.a.data();
        }
    }
    if (has_warm) {
        // The previous solution, extrapolated along its last change when there is one.
        std::vector<double>& previous = w.d;
        const bool extrapolate = warm.before.size() == warm.a.size();
        for (size_t s = 0; s < n; ++s) {
            const size_t i = 3 * static_cast<size_t>(w.node[s]);
            const double* a = &warm.a[i];
            double* g = &previous[3 * s];
            if (extrapolate) {
                const double* b = &warm.before[i];
                g[0] = a[0] + (a[0] - b[0]);
                g[1] = a[1] + (a[1] - b[1]);
                g[2] = a[2] + (a[2] - b[2]);
            } else {
                g[0] = a[0];
                g[1] = a[1];
                g[2] = a[2];
            }
        }
        filter_held(w, previous.data());
        const double wr = residual(w, previous, w.rg);
        if (!(wr >= rr)) {
            w.x.swap(previous);
            w.r.swap(w.rg);
            rr = wr;
        }
    }
    Coarse& co = warm.coarse;
    // A step a little shorter than the one it was built for leaves the operator nearer to M, which
    // both parts hold exactly: it serves on (the adaptive step changes at every step while seams
    // pull). A longer step, or a much shorter one, gets its own.
    const bool near_dt = dt <= co.dt && dt >= 0.5 * co.dt;
    if (++co.age >= kCoarseSteps || co.node != w.node || !has_warm || !near_dt || co.mass != w.mass) {
        diagonal_blocks(w, co.blocks);
        invert_blocks(n, co.blocks);
        build_coarse(w, co, dt);
    }
    // One more entry past the factor: the sink of the shared slots, whose correction stays 0.
    w.coarse_z.assign(co.size + 3, 0.0);
    w.coarse_r.assign(co.size + 3, 0.0);
    double rz = precondition_blocks(w, co, w.r, w.z);
    const auto direction = [&](double beta) {
        // d = z + (coarse part) + beta d, and q = m d to start the next product.
        double* d = w.d.data();
        double* q = w.q.data();
        const double* z = w.z.data();
        if (!co.ready) {
            for_slot_pieces(w, [&](size_t s0, size_t s1, int) {
                for (size_t i = 3 * s0; i < 3 * s1; ++i) {
                    d[i] = z[i] + beta * d[i];
                    q[i] = w.mass[i / 3] * d[i];
                }
            });
            return;
        }
        const double* cz = w.coarse_z.data();
        for_slot_pieces(w, [&](size_t s0, size_t s1, int) {
        for (size_t s = s0; s < s1; ++s) {
            const double* c = cz + 3 * static_cast<size_t>(co.apply[s]);
            double* ds = d + 3 * s;
            double* qs = q + 3 * s;
            const double* zs = z + 3 * s;
            // Spelled out per component: the compiler keeps a loop of three on the stack.
            const double dx = (zs[0] + c[0]) + beta * ds[0];
            const double dy = (zs[1] + c[1]) + beta * ds[1];
            const double dz = (zs[2] + c[2]) + beta * ds[2];
            ds[0] = dx;
            ds[1] = dy;
            ds[2] = dz;
            const double m = w.mass[s];
            qs[0] = m * dx;
            qs[1] = m * dy;
            qs[2] = m * dz;
        }
        });
    };
    // x += alpha d and r -= alpha q, then z = (block Jacobi) r with r gathered per patch, in
    // one pass; returns r . r and sets rz_blocks = r . z. Pieces gather their own patch sums.
    const size_t coarse_entries = w.coarse_r.size();
    if (w.pieces > 1) w.coarse_parts.resize(coarse_entries * w.pieces);
    std::vector<double> rz_parts(w.pieces, 0.0);
    const auto update = [&](double alpha, double& rz_blocks) {
        if (co.ready && w.pieces == 1) std::fill(w.coarse_r.begin(), w.coarse_r.end(), 0.0);
        for_slot_pieces(w, [&](size_t s0, size_t s1, int piece) {
        double rr0 = 0.0, rr1 = 0.0, rz0 = 0.0, rz1 = 0.0;
        double* x = w.x.data();
        double* r = w.r.data();
        double* z = w.z.data();
        const double* d = w.d.data();
        const double* q = w.q.data();
        double* coarse = w.pieces == 1 ? w.coarse_r.data() : w.coarse_parts.data() + coarse_entries * piece;
        if (co.ready && w.pieces > 1) std::fill_n(coarse, coarse_entries, 0.0);
        for (size_t s = s0; s < s1; ++s) {
            // Spelled out per component and kept in registers: the patch sums written below
            // could alias r as far as the compiler knows.
            double* xs = x + 3 * s;
            double* rs = r + 3 * s;
            const double* ds = d + 3 * s;
            const double* qs = q + 3 * s;
            xs[0] += alpha * ds[0];
            xs[1] += alpha * ds[1];
            xs[2] += alpha * ds[2];
            const double r_x = rs[0] - alpha * qs[0];
            const double r_y = rs[1] - alpha * qs[1];
            const double r_z = rs[2] - alpha * qs[2];
            rs[0] = r_x;
            rs[1] = r_y;
            rs[2] = r_z;
            const double* B = &co.blocks[9 * s];
            const double z_x = B[0] * r_x + B[1] * r_y + B[2] * r_z;
            const double z_y = B[3] * r_x + B[4] * r_y + B[5] * r_z;
            const double z_z = B[6] * r_x + B[7] * r_y + B[8] * r_z;
            double* zs = z + 3 * s;
            zs[0] = z_x;
            zs[1] = z_y;
            zs[2] = z_z;
            // Two running sums each: one would wait on every addition.
            const double rr_s = r_x * r_x + r_y * r_y + r_z * r_z;
            const double rz_s = z_x * r_x + z_y * r_y + z_z * r_z;
            if (s & 1) {
                rr1 += rr_s;
                rz1 += rz_s;
            } else {
                rr0 += rr_s;
                rz0 += rz_s;
            }
            if (co.ready) {
                double* c = coarse + 3 * static_cast<size_t>(co.apply[s]);
                c[0] += r_x;
                c[1] += r_y;
                c[2] += r_z;
            }
        }
        w.partial[piece] = rr0 + rr1;
        rz_parts[piece] = rz0 + rz1;
        });
        if (co.ready && w.pieces > 1)
            for (size_t i = 0; i < coarse_entries; ++i) {
                double sum = 0.0;
                for (int k = 0; k < w.pieces; ++k) sum += w.coarse_parts[coarse_entries * k + i];
                w.coarse_r[i] = sum;
            }
        rz_blocks = 0.0;
        for (double part : rz_parts) rz_blocks += part;
        return sum_parts(w);
    };
    // The direction kept in the space the solve runs in (its q = m d with it).
    const auto held_direction = [&](double beta) {
        direction(beta);
        if (w.held.empty()) return;
        filter_held(w, w.d.data());
        for (int32_t s : w.held)
            for (int k = 0; k < 3; ++k) w.q[3 * s + k] = w.mass[s] * w.d[3 * s + k];
    };
    if (co.ready) rz += solve_coarse(w, co);
    std::fill(w.d.begin(), w.d.end(), 0.0);
    held_direction(0.0);
    for (int it = 0; it < kMaxIterations && rr > target; ++it) {
        apply_matrix(w, w.d, w.q, true);
        filter_held(w, w.q.data());
        const double dq = dot_slots(w, w.d, w.q);
        if (!(dq > 0.0)) break;
        const double alpha = rz / dq;
        double rz_next = 0.0;
        rr = update(alpha, rz_next);
        if (co.ready) rz_next += solve_coarse(w, co);
        const double beta = rz_next / rz;
        rz = rz_next;
        held_direction(beta);
    }
    if (!all_finite(w.x.data(), n3)) {
        // A broken shape (non-finite forces or positions): keep the explicit step.
        warm = WarmStart{};
        return spread(explicit_guess);
    }
    spread(w.x);
    remember(warm, grids, w.a, false);
    return w.a.data();
}

// A closed seam pair: the seam pass has put both particles at one place with one velocity.
bool closed_pair(const ClothPanel& a, GridNode na, const ClothPanel& b, GridNode nb) {
    if (na.row < 0 || na.row >= a.rows || na.column < 0 || na.column >= a.columns || nb.row < 0 ||
        nb.row >= b.rows || nb.column < 0 || nb.column >= b.columns)
        return false;
    if (!is_movable_kind(a.node_states[na.row][na.column]) || !is_movable_kind(b.node_states[nb.row][nb.column]))
        return false;
    const Point5 &xa = a.positions[na.row][na.column], &xb = b.positions[nb.row][nb.column];
    const Point5 &va = a.velocities[na.row][na.column], &vb = b.velocities[nb.row][nb.column];
    return xa.x == xb.x && xa.y == xb.y && xa.z == xb.z && va.x == vb.x && va.y == vb.y && va.z == vb.z;
}

bool solvable(const ClothPanel& p) { return p.simulate && panel_has_grid(p) && p.particle_mass != 0.0; }

// The accelerations the last solve of several panels left for the panels still to move.
std::unordered_map<const ClothPanel*, std::vector<double>> g_solved;

// The accelerations of the panel's nodes for this step (3 per node, row-major). A panel sewn to
// others of the current garment by closed seams is solved together with them (the particles of
// a closed pair as one); the others' results wait for their own call.
const double* step_accelerations(const ClothPanel& p, double dt) {
    if (const auto found = g_solved.find(&p); found != g_solved.end()) {
        static std::vector<double> kept;
        kept.swap(found->second);
        g_solved.erase(found);
        return kept.data();
    }
    std::vector<const ClothPanel*> panels{&p};
    std::vector<std::pair<int32_t, int32_t>> joined;
    const Garment* garment = g_state.garment;
    if (p.particle_mass == 0.0) {
        static std::vector<double> zero;
        zero.assign(3 * static_cast<size_t>(p.rows) * p.columns, 0.0);
        return zero.data();
    }
    if (garment && garment->panels && garment->seams) {
        const int count = std::min(garment->panel_count, kMaxPanels);
        const auto member = [&](const ClothPanel* q) {
            return static_cast<int>(std::find(panels.begin(), panels.end(), q) - panels.begin());
        };
        std::vector<size_t> offsets{0};
        // Grows the group until no closed seam reaches a panel outside it.
        for (bool grew = true; grew;) {
            grew = false;
            joined.clear();
            offsets.assign(1, 0);
            for (const ClothPanel* q : panels) offsets.push_back(offsets.back() + static_cast<size_t>(q->rows) * q->columns);
            for (int i = 0; i < std::min(garment->seam_count, kMaxSeams); ++i) {
                const Seam& seam = garment->seams[i];
                const int na = seam.particles1.panel_number, nb = seam.particles2.panel_number;
                if (seam.active != 1 || na < 1 || na > count || nb < 1 || nb > count) continue;
                const ClothPanel& a = garment->panels[na - 1];
                const ClothPanel& b = garment->panels[nb - 1];
                int ka = member(&a), kb = member(&b);
                if (ka == static_cast<int>(panels.size()) && kb == static_cast<int>(panels.size())) continue;
                if (!solvable(a) || !solvable(b)) continue;
                const int pairs = std::min({seam.particles1.particle_count, seam.particles2.particle_count,
                                            static_cast<int32_t>(kMaxLineParticles)});
                for (int k = 0; k < pairs; ++k) {
                    const GridNode n1 = seam.particles1.nodes[k], n2 = seam.particles2.nodes[k];
                    if (!closed_pair(a, n1, b, n2)) continue;
                    if (ka == static_cast<int>(panels.size()) || kb == static_cast<int>(panels.size())) {
                        panels.push_back(ka == static_cast<int>(panels.size()) ? &a : &b);
                        grew = true;
                        break;
                    }
                    joined.emplace_back(static_cast<int32_t>(offsets[ka] + static_cast<size_t>(n1.row) * a.columns + n1.column),
                                        static_cast<int32_t>(offsets[kb] + static_cast<size_t>(n2.row) * b.columns + n2.column));
                }
                if (grew) break;
            }
        }
    }
    const double* a = solve_accelerations(panels, joined, dt);
    size_t offset = static_cast<size_t>(p.rows) * p.columns;
    for (size_t k = 1; k < panels.size(); ++k) {
        const size_t grid = static_cast<size_t>(panels[k]->rows) * panels[k]->columns;
        g_solved[panels[k]].assign(a + 3 * offset, a + 3 * (offset + grid));
        offset += grid;
    }
    return a;
}
}  // namespace
}  // namespace tarnet

using namespace tarnet;

extern "C" {

void adapte_delta_flexible(int32_t* stable) {
    g_solved.clear();  // a new step: no panel waits for a shared solve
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
    const double* a = step_accelerations(p, dt);
    for_row_bands(p.rows, p.columns, [&](int r_begin, int r_end) {
    for (int r = r_begin; r < r_end; ++r)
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
    });
}

}  // extern "C"
