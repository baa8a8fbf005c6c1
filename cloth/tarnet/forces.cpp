// Internal (stretch and bending, with their damping) and external (gravity, wind, air) forces
// of a panel's particles, and the collision forces added to the external ones.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "cloth/tarnet/tarnet_state.h"

namespace tarnet {
namespace {

// Per node: stretch a11, a12, a21, a22 and bending b11, b12, b21, b22. Static and reused by
// every panel: the terms of one panel are consumed right after they are filled.
struct Terms {
    double a11, a12, a21, a22;
};
Terms g_stretch[kTarnetMaxGrid][kTarnetMaxGrid];
Terms g_bending[kTarnetMaxGrid][kTarnetMaxGrid];

// The shape the force pass found, per panel (by its position rows), for the integration's
// linearisation of the same step: per node xu, xv and the curvature magnitudes
// |n . x'' - n_r . x_r''| along u, along v and mixed (0 where the term does not exist). The
// integration takes it once, right after the pass; without a fresh pass it works them out.
struct ShapeTerms {
    double gu[3], gv[3];
    double kuu, kvv, kuv;
};
struct ShapeCache {
    int rows = 0, columns = 0;
    const void* states = nullptr;  // the node kinds and rest shape it was made with
    const void* rest = nullptr;
    bool fresh = false;
    std::vector<ShapeTerms> nodes;
};
std::unordered_map<const void*, ShapeCache> g_shapes;

double value_of(const double* p) { return p ? *p : 0.0; }

// Difference helpers on x, y, z.
inline Point5 diff(const Point5& a, const Point5& b, double scale) {
    Point5 out;
    out.x = (a.x - b.x) * scale;
    out.y = (a.y - b.y) * scale;
    out.z = (a.z - b.z) * scale;
    out.u = out.v = 0.0;
    return out;
}
inline Point5 second_diff(const Point5& next, const Point5& at, const Point5& prev, double scale) {
    Point5 out;
    out.x = (next.x - 2.0 * at.x + prev.x) * scale;
    out.y = (next.y - 2.0 * at.y + prev.y) * scale;
    out.z = (next.z - 2.0 * at.z + prev.z) * scale;
    out.u = out.v = 0.0;
    return out;
}
// (X[r+1][c+1] - X[r][c+1] - X[r+1][c] + X[r][c]) * scale
inline Point5 mixed_diff(const Point5& dr, const Point5& rt, const Point5& dn, const Point5& at,
                         double scale) {
    Point5 out;
    out.x = (dr.x - rt.x - dn.x + at.x) * scale;
    out.y = (dr.y - rt.y - dn.y + at.y) * scale;
    out.z = (dr.z - rt.z - dn.z + at.z) * scale;
    out.u = out.v = 0.0;
    return out;
}

// Row and column neighbours (d is -1 or 1) with the grid's wrap.
struct Wrap {
    int n;
    int operator()(int i, int d) const {
        const int k = i + d;
        return k < 0 ? k + n : k >= n ? k - n : k;
    }
};

// The reciprocals of the cell sizes and of their products, for the difference quotients.
struct InverseSteps {
    double idu, idv, iduu, idvv, iduv;
};
inline InverseSteps inverse_steps(double du, double dv) {
    const double idu = 1.0 / du, idv = 1.0 / dv;
    return InverseSteps{idu, idv, idu * idu, idv * idv, idu * idv};
}

void calcul_deformation_terms(ClothPanel& p) {
    const int rows = p.rows, cols = p.columns;
    const Wrap wr{rows}, wc{cols};
    const InverseSteps steps = inverse_steps(g_state.du, g_state.dv);
    const double idu = steps.idu, idv = steps.idv, iduu = steps.iduu, idvv = steps.idvv, iduv = steps.iduv;
    int32_t** s = p.node_states;
    Point5** x = p.positions;
    Point5** xr = p.initial_positions;
    Point5** w = p.velocities;

    // Rebuilt panels get new arrays: forget the old ones now and then.
    if (g_shapes.size() > 4 * static_cast<size_t>(kMaxPanels) && !g_shapes.count(p.positions)) g_shapes.clear();
    ShapeCache& shape = g_shapes[p.positions];
    shape.rows = rows;
    shape.columns = cols;
    shape.states = p.node_states;
    shape.rest = p.initial_positions;
    shape.nodes.resize(static_cast<size_t>(rows) * cols);

    // Each node's terms from its own and its neighbours' state: the rows split freely.
    for_row_bands(rows, cols, [&](int r_begin, int r_end) {
    for (int r = r_begin; r < r_end; ++r)
        for (int c = 0; c < cols; ++c) {
            g_stretch[r][c] = Terms{0, 0, 0, 0};
            g_bending[r][c] = Terms{0, 0, 0, 0};
        }
    for (int r = r_begin; r < r_end; ++r) {
        const int rd = wr(r, 1), ru = wr(r, -1);
        for (int c = 0; c < cols; ++c) {
            if (s[r][c] < 0) continue;
            const int cr = wc(c, 1), cl = wc(c, -1);
            const bool below = s[rd][c] >= 0, right = s[r][cr] >= 0;
            const bool above = s[ru][c] >= 0, left = s[r][cl] >= 0;
            Terms& a = g_stretch[r][c];
            Terms& b = g_bending[r][c];
            ShapeTerms& k = shape.nodes[static_cast<size_t>(r) * cols + c];
            k = ShapeTerms{};
            const Point5& n = p.normals[r][c];
            const Point5& nr = p.initial_normals[r][c];
            const Point5& nd = p.normal_derivatives[r][c];

            Point5 xu{}, xru{}, wu{}, xv{}, xrv{}, wv{};
            if (below) {
                xu = diff(x[rd][c], x[r][c], idu);
                xru = diff(xr[rd][c], xr[r][c], idu);
                wu = diff(w[rd][c], w[r][c], idu);
                a.a11 = p.stretch_uu * (dot_product(xu, xu) - dot_product(xru, xru)) +
                        2.0 * p.damping_uu * dot_product(xu, wu);
                k.gu[0] = xu.x;
                k.gu[1] = xu.y;
                k.gu[2] = xu.z;
            }
            if (right) {
                xv = diff(x[r][cr], x[r][c], idv);
                xrv = diff(xr[r][cr], xr[r][c], idv);
                wv = diff(w[r][cr], w[r][c], idv);
                a.a22 = p.stretch_vv * (dot_product(xv, xv) - dot_product(xrv, xrv)) +
                        2.0 * p.damping_vv * dot_product(xv, wv);
                k.gv[0] = xv.x;
                k.gv[1] = xv.y;
                k.gv[2] = xv.z;
            }
            if (below && right) {
                const double S = dot_product(xv, wu) + dot_product(xu, wv);
                const double U = dot_product(xu, xv) - dot_product(xru, xrv);
                a.a12 = p.damping_uv * S + p.stretch_uv * U;
                a.a21 = p.damping_vu * S + p.stretch_vu * U;
            }
            if (above && below) {
                const Point5 xuu = second_diff(x[rd][c], x[r][c], x[ru][c], iduu);
                const Point5 xruu = second_diff(xr[rd][c], xr[r][c], xr[ru][c], iduu);
                const Point5 wuu = second_diff(w[rd][c], w[r][c], w[ru][c], iduu);
                k.kuu = std::fabs(dot_product(n, xuu) - dot_product(nr, xruu));
                b.a11 = p.bending_uu * k.kuu + p.twist_damping_uu * (dot_product(nd, xuu) + dot_product(n, wuu));
            }
            if (left && right) {
                const Point5 xvv = second_diff(x[r][cr], x[r][c], x[r][cl], idvv);
                const Point5 xrvv = second_diff(xr[r][cr], xr[r][c], xr[r][cl], idvv);
                const Point5 wvv = second_diff(w[r][cr], w[r][c], w[r][cl], idvv);
                k.kvv = std::fabs(dot_product(n, xvv) - dot_product(nr, xrvv));
                b.a22 = p.bending_vv * k.kvv + p.twist_damping_vv * (dot_product(nd, xvv) + dot_product(n, wvv));
            }
            if (below && right && s[rd][cr] >= 0) {
                const Point5 xuv = mixed_diff(x[rd][cr], x[r][cr], x[rd][c], x[r][c], iduv);
                const Point5 xruv = mixed_diff(xr[rd][cr], xr[r][cr], xr[rd][c], xr[r][c], iduv);
                const Point5 wuv = mixed_diff(w[rd][cr], w[r][cr], w[rd][c], w[r][c], iduv);
                const double M = std::fabs(dot_product(n, xuv) - dot_product(nr, xruv));
                k.kuv = M;
                const double R = dot_product(nd, xuv) + dot_product(n, wuv);
                b.a12 = p.twist_damping_uv * R + p.bending_uv * M;
                b.a21 = p.twist_damping_vu * R + p.bending_vu * M;
            }
        }
    }
    });
    shape.fresh = true;
}

// e[P] = sum over i, j of ( -Di-( aij Dj+ x ) + Dij-( bij Dij+ x ) ), written as differences of
// the fluxes aij Dj+ x and bij Dij+ x at the nodes around P. Each flux serves up to four
// nodes, so the fluxes of every node are made once, then summed per node in a fixed order (the
// sign and the factor 2 applied at the sum are exact). A flux whose coefficient is 0 is never
// evaluated nor added, so nodes that are no particles are never read.
void calcul_internal_force(ClothPanel& p) {
    const int rows = p.rows, cols = p.columns;
    const Wrap wr{rows}, wc{cols};
    const InverseSteps steps = inverse_steps(g_state.du, g_state.dv);
    const double idu = steps.idu, idv = steps.idv, iduu = steps.iduu, idvv = steps.idvv, iduv = steps.iduv;
    int32_t** s = p.node_states;
    Point5** x = p.positions;

    // Per node: a11 D1+ x / du, a12 D2+ x / du, a21 D1+ x / dv, a22 D2+ x / dv, b11 D11+ x /
    // du^2, b22 D22+ x / dv^2 and (b12 + b21) D12+ x / (du dv), 3 doubles each.
    enum { kA11, kA12, kA21, kA22, kB11, kB22, kTwist, kFluxes };
    static std::vector<double> fluxes;  // shared by the worker threads: not per thread
    fluxes.resize(static_cast<size_t>(rows) * cols * kFluxes * 3);
    const auto flux = [&](int r, int c, int which) -> double* {
        return &fluxes[((static_cast<size_t>(r) * cols + c) * kFluxes + which) * 3];
    };
    const auto set = [](double* f, double k, const Point5& v) {
        f[0] = k * v.x;
        f[1] = k * v.y;
        f[2] = k * v.z;
    };
    const auto edge = [](double* f, double k, const Point5& a, const Point5& b) {
        f[0] = k * (b.x - a.x);
        f[1] = k * (b.y - a.y);
        f[2] = k * (b.z - a.z);
    };
    // Both passes write only the rows they walk: the fluxes of a node, then its force.
    for_row_bands(rows, cols, [&](int r_begin, int r_end) {
    for (int r = r_begin; r < r_end; ++r) {
        const int rd = wr(r, 1), ru = wr(r, -1);
        for (int c = 0; c < cols; ++c) {
            if (s[r][c] < 0) continue;
            const int cr = wc(c, 1), cl = wc(c, -1);
            const Terms& A = g_stretch[r][c];
            const Terms& B = g_bending[r][c];
            if (A.a11 != 0.0) edge(flux(r, c, kA11), A.a11 * idu * idu, x[r][c], x[rd][c]);
            if (A.a12 != 0.0) edge(flux(r, c, kA12), A.a12 * idv * idu, x[r][c], x[r][cr]);
            if (A.a21 != 0.0) edge(flux(r, c, kA21), A.a21 * idu * idv, x[r][c], x[rd][c]);
            if (A.a22 != 0.0) edge(flux(r, c, kA22), A.a22 * idv * idv, x[r][c], x[r][cr]);
            if (B.a11 != 0.0) set(flux(r, c, kB11), B.a11 * iduu, second_diff(x[rd][c], x[r][c], x[ru][c], iduu));
            if (B.a22 != 0.0) set(flux(r, c, kB22), B.a22 * idvv, second_diff(x[r][cr], x[r][c], x[r][cl], idvv));
            const double twist = B.a12 + B.a21;
            if (twist != 0.0)
                set(flux(r, c, kTwist), twist * iduv, mixed_diff(x[rd][cr], x[r][cr], x[rd][c], x[r][c], iduv));
        }
    }
    });

    for_row_bands(rows, cols, [&](int r_begin, int r_end) {
    for (int r = r_begin; r < r_end; ++r) {
        const int rd = wr(r, 1), ru = wr(r, -1);
        for (int c = 0; c < cols; ++c) {
            if (s[r][c] < 0) continue;
            Point5& out = p.internal_forces[r][c];
            if (s[r][c] == kNodeFixed) {
                out.x = out.y = out.z = 0.0;
                continue;
            }
            const int cr = wc(c, 1), cl = wc(c, -1);
            double e[3] = {0.0, 0.0, 0.0};
            const auto add = [&](double coef, int fr, int fc, int which) {
                if (coef == 0.0) return;
                const double* f = flux(fr, fc, which);
                e[0] += f[0];
                e[1] += f[1];
                e[2] += f[2];
            };
            const auto sub = [&](double coef, int fr, int fc, int which, double times) {
                if (coef == 0.0) return;
                const double* f = flux(fr, fc, which);
                e[0] -= times * f[0];
                e[1] -= times * f[1];
                e[2] -= times * f[2];
            };
            const Terms& A = g_stretch[r][c];
            const Terms& Au = g_stretch[ru][c];
            const Terms& Al = g_stretch[r][cl];
            // -D1-(a11 D1+ x) - D1-(a12 D2+ x) - D2-(a21 D1+ x) - D2-(a22 D2+ x)
            sub(A.a11, r, c, kA11, 1.0);
            add(Au.a11, ru, c, kA11);
            sub(A.a12, r, c, kA12, 1.0);
            add(Au.a12, ru, c, kA12);
            sub(A.a21, r, c, kA21, 1.0);
            add(Al.a21, r, cl, kA21);
            sub(A.a22, r, c, kA22, 1.0);
            add(Al.a22, r, cl, kA22);
            // D11-(b11 D11+ x) + D22-(b22 D22+ x)
            add(g_bending[rd][c].a11, rd, c, kB11);
            sub(g_bending[r][c].a11, r, c, kB11, 2.0);
            add(g_bending[ru][c].a11, ru, c, kB11);
            add(g_bending[r][cr].a22, r, cr, kB22);
            sub(g_bending[r][c].a22, r, c, kB22, 2.0);
            add(g_bending[r][cl].a22, r, cl, kB22);
            // D12-(b12 D12+ x) + D21-(b21 D21+ x): both use the same mixed differences.
            const auto twist = [&](int rr, int cc) {
                return g_bending[rr][cc].a12 + g_bending[rr][cc].a21;
            };
            add(twist(r, c), r, c, kTwist);
            sub(twist(ru, c), ru, c, kTwist, 1.0);
            sub(twist(r, cl), r, cl, kTwist, 1.0);
            add(twist(ru, cl), ru, cl, kTwist);
            out.x = -e[0];
            out.y = -e[1];
            out.z = -e[2];
        }
    }
    });
}

}  // namespace

namespace {

// One node's terms of the step's linearisation, with the force code's neighbour conditions.
struct NodeTerms {
    double gu[3], gv[3];
    double cu, cv, cs, bu, bv, bm;
    bool any() const { return cu != 0.0 || cv != 0.0 || cs != 0.0 || bu != 0.0 || bv != 0.0 || bm != 0.0; }
};

}  // namespace

bool linearise_panel(const ClothPanel& p, StepJacobian& J, double dt) {
    J.empty = true;
    J.interior = false;
    J.bands.clear();
    if (!panel_has_grid(p) || p.rows < 1 || p.columns < 1 || !(p.width > 0.0) || !(p.height > 0.0)) {
        J.cells.clear();
        return false;
    }
    const int rows = p.rows, cols = p.columns;
    J.rows = rows;
    J.columns = cols;
    // Plain variables, not a structured binding: the lambdas below capture them.
    const InverseSteps steps = inverse_steps(p.width / rows, p.height / cols);
    const double idu = steps.idu, idv = steps.idv, iduu = steps.iduu, idvv = steps.idvv, iduv = steps.iduv;
    J.idu = idu;
    J.idv = idv;
    const Wrap wr{rows}, wc{cols};
    int32_t** s = p.node_states;
    Point5** x = p.positions;
    Point5** xr = p.initial_positions;
    const double shear = 0.5 * (p.damping_uv + p.damping_vu);
    // The force pass's shape of this step, when there is one: the same values from the same
    // state, taken once.
    const ShapeTerms* shape = nullptr;
    if (const auto it = g_shapes.find(p.positions);
        it != g_shapes.end() && it->second.fresh && it->second.rows == rows && it->second.columns == cols &&
        it->second.states == p.node_states && it->second.rest == p.initial_positions) {
        shape = it->second.nodes.data();
        it->second.fresh = false;
    }
    // Inlined by force: as a call per node it costs a few percent of the whole step.
    const auto terms = [&](int r, int c, NodeTerms& t) __attribute__((always_inline)) {
        const int rd = wr(r, 1), ru = wr(r, -1);
        const int cr = wc(c, 1), cl = wc(c, -1);
        const bool below = s[rd][c] >= 0, right = s[r][cr] >= 0;
        const bool above = s[ru][c] >= 0, left = s[r][cl] >= 0;
        const Point5& nn = p.normals[r][c];
        const Point5& nr = p.initial_normals[r][c];
        const ShapeTerms* k = shape ? &shape[static_cast<size_t>(r) * cols + c] : nullptr;
        t = NodeTerms{};
        // xu or xv into g: the edge from P to its neighbour over the cell size.
        const auto edge = [&](const Point5& to, double inv, const double* known, double* g) {
            if (k) {
                std::copy(known, known + 3, g);
                return;
            }
            const Point5 e = diff(to, x[r][c], inv);
            g[0] = e.x;
            g[1] = e.y;
            g[2] = e.z;
        };
        if (below) {
            edge(x[rd][c], idu, k ? k->gu : nullptr, t.gu);
            t.cu = 2.0 * p.damping_uu * iduu;
        }
        if (right) {
            edge(x[r][cr], idv, k ? k->gv : nullptr, t.gv);
            t.cv = 2.0 * p.damping_vv * idvv;
        }
        if (below && right) t.cs = shear;
        // d(|k| k)/dk = 2 |k|: the frozen coefficient carries the factor 2.
        if (above && below) {
            double kuu = 0.0;
            if (k) {
                kuu = k->kuu;
            } else {
                const Point5 xuu = second_diff(x[rd][c], x[r][c], x[ru][c], iduu);
                const Point5 xruu = second_diff(xr[rd][c], xr[r][c], xr[ru][c], iduu);
                kuu = std::fabs(dot_product(nn, xuu) - dot_product(nr, xruu));
            }
            t.bu = 2.0 * p.bending_uu * kuu * iduu * iduu;
        }
        if (left && right) {
            double kvv = 0.0;
            if (k) {
                kvv = k->kvv;
            } else {
                const Point5 xvv = second_diff(x[r][cr], x[r][c], x[r][cl], idvv);
                const Point5 xrvv = second_diff(xr[r][cr], xr[r][c], xr[r][cl], idvv);
                kvv = std::fabs(dot_product(nn, xvv) - dot_product(nr, xrvv));
            }
            t.bv = 2.0 * p.bending_vv * kvv * idvv * idvv;
        }
        if (below && right && s[rd][cr] >= 0) {
            double kuv = 0.0;
            if (k) {
                kuv = k->kuv;
            } else {
                const Point5 xuv = mixed_diff(x[rd][cr], x[r][cr], x[rd][c], x[r][c], iduv);
                const Point5 xruv = mixed_diff(xr[rd][cr], xr[r][cr], xr[rd][c], xr[r][c], iduv);
                kuv = std::fabs(dot_product(nn, xuv) - dot_product(nr, xruv));
            }
            t.bm = 2.0 * (p.bending_uv + p.bending_vu) * kuv * iduv * iduv;
        }
    };
    const double dt2 = dt * dt;
    const auto at = [cols](int r, int c) { return static_cast<int32_t>(static_cast<size_t>(r) * cols + c); };
    // The cells of rows [r_begin, r_end), appended to out; false when one reaches across the wrap.
    const auto make_rows = [&](int r_begin, int r_end, std::vector<StepJacobian::Cell>& out) {
        bool interior = true;
        NodeTerms t;
        for (int r = r_begin; r < r_end; ++r) {
            const int rd = wr(r, 1), ru = wr(r, -1);
            for (int c = 0; c < cols; ++c) {
                if (s[r][c] < 0) continue;
                terms(r, c, t);
                if (!t.any()) continue;
                // Every term of a node touches rows r - 1 .. r + 1 and columns c - 1 .. c + 1.
                if (r < 1 || c < 1 || r + 1 >= rows || c + 1 >= cols) interior = false;
                const int cr = wc(c, 1), cl = wc(c, -1);
                StepJacobian::Cell& cell = out.emplace_back();
                const int32_t slots[6] = {at(r, c), at(rd, c), at(r, cr), at(ru, c), at(r, cl), at(rd, cr)};
                std::copy(slots, slots + 6, cell.at);
                cell.cu = dt * t.cu;
                cell.cv = dt * t.cv;
                cell.cs = dt * t.cs;
                cell.bu = dt2 * t.bu;
                cell.bv = dt2 * t.bv;
                cell.bm = dt2 * t.bm;
                cell.suu = cell.cs * idu * idu;
                cell.suv = cell.cs * idu * idv;
                cell.svv = cell.cs * idv * idv;
                std::copy(t.gu, t.gu + 3, cell.gu);
                std::copy(t.gv, t.gv + 3, cell.gv);
            }
        }
        return interior;
    };
    if (!is_large_panel(rows, cols)) {
        J.cells.clear();
        J.interior = make_rows(0, rows, J.cells);
    } else {
        // Per band of rows on the worker threads, then joined in row order.
        const int h = band_height(rows), bands = band_count(rows);
        J.band_cells.resize(bands);
        std::vector<uint8_t> inside(bands, 1);
        cloth_workers::for_tasks(bands, [&](int b) {
            J.band_cells[b].clear();
            inside[b] = make_rows(b * h, std::min(rows, (b + 1) * h), J.band_cells[b]);
        });
        J.bands.assign(1, 0);
        J.interior = true;
        for (int b = 0; b < bands; ++b) {
            J.bands.push_back(J.bands.back() + J.band_cells[b].size());
            J.interior = J.interior && inside[b];
        }
        J.cells.resize(J.bands.back());  // every cell is overwritten: mostly the size it had
        cloth_workers::for_tasks(bands, [&](int b) {
            std::copy(J.band_cells[b].begin(), J.band_cells[b].end(), J.cells.begin() + J.bands[b]);
        });
    }
    J.empty = J.cells.empty();
    return true;
}

namespace {

// Three doubles in registers: the product loops spelled out per component, since the compiler
// keeps short loops over small arrays as loops on the stack.
struct V3 {
    double x, y, z;
};
inline V3 load3(const double* p) { return V3{p[0], p[1], p[2]}; }
inline V3 operator+(V3 a, V3 b) { return V3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return V3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(double k, V3 a) { return V3{k * a.x, k * a.y, k * a.z}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline void add_to(double* out, V3 a) {
    out[0] += a.x;
    out[1] += a.y;
    out[2] += a.z;
}

// out += (dt C + dt^2 K) y from the cells, or with kDamping false out += dt^2 K y alone.
// Everything a cell reads is loaded before anything is written: out aliases nothing else.
// The shear term t3 h with t3 = cs (h_Q . du_y + h_R . dv_y) is taken through its products
// with 1 / du and 1 / dv, so that h is never formed.
template <bool kDamping>
void add_cell_products(const StepJacobian::Cell* begin, const StepJacobian::Cell* end, const double* __restrict y,
                       double* __restrict out) {
    for (const StepJacobian::Cell* it = begin; it != end; ++it) {
        const StepJacobian::Cell& cell = *it;
        const size_t P = 3 * static_cast<size_t>(cell.at[0]), Q = 3 * static_cast<size_t>(cell.at[1]),
                     R = 3 * static_cast<size_t>(cell.at[2]), U = 3 * static_cast<size_t>(cell.at[3]),
                     L = 3 * static_cast<size_t>(cell.at[4]), D = 3 * static_cast<size_t>(cell.at[5]);
        const V3 yp = load3(y + P), yq = load3(y + Q), yr = load3(y + R);
        const V3 du_y = yq - yp, dv_y = yr - yp;
        const V3 two_p = 2.0 * yp;
        const V3 bu_q = cell.bu * (load3(y + U) - two_p + yq);
        const V3 bv_q = cell.bv * (load3(y + L) - two_p + yr);
        const V3 bm_q = cell.bm * (yp - yq - yr + load3(y + D));
        V3 fq{0.0, 0.0, 0.0}, fr{0.0, 0.0, 0.0};
        if constexpr (kDamping) {
            const V3 gu = load3(cell.gu), gv = load3(cell.gv);
            const double e = dot(gv, du_y), f = dot(gu, dv_y);
            const double t1 = cell.cu * dot(gu, du_y);
            const double t2 = cell.cv * dot(gv, dv_y);
            const double sq = cell.suu * e + cell.suv * f;  // t3 / du
            const double sr = cell.suv * e + cell.svv * f;  // t3 / dv
            fq = t1 * gu + sq * gv;
            fr = t2 * gv + sr * gu;
        }
        add_to(out + P, bm_q - fq - fr - 2.0 * (bu_q + bv_q));
        add_to(out + Q, fq + bu_q - bm_q);
        add_to(out + R, fr + bv_q - bm_q);
        add_to(out + U, bu_q);
        add_to(out + L, bv_q);
        add_to(out + D, bm_q);
    }
}

// A cell writes the rows next to its own: the bands go apart.
template <bool kDamping>
void add_products(const StepJacobian& J, const double* y, double* out, bool banded) {
    const StepJacobian::Cell* cells = J.cells.data();
    if (!banded || J.bands.size() < 2) {
        add_cell_products<kDamping>(cells, cells + J.cells.size(), y, out);
        return;
    }
    for_bands_apart(static_cast<int>(J.bands.size()) - 1, [&](int b) {
        add_cell_products<kDamping>(cells + J.bands[b], cells + J.bands[b + 1], y, out);
    });
}

}  // namespace

void add_step_operator(const StepJacobian& J, const double* y, double* out, bool banded) {
    add_products<true>(J, y, out, banded);
}

void add_step_bending(const StepJacobian& J, const double* y, double* out, bool banded) {
    add_products<false>(J, y, out, banded);
}

}  // namespace tarnet

using namespace tarnet;

extern "C" {

void calculate_panel() {
    if (!g_state.panel) return;
    ClothPanel& p = *g_state.panel;
    if (!panel_fits_work_grids(p) || !panel_has_grid(p)) return;
    if (!(p.width > 0.0) || !(p.height > 0.0)) {
        report("面片\"%s\"的网格尺寸 %g x %g 无效, 必须大于 0.", p.name, p.width, p.height);
        return;
    }
    g_state.du = p.width / p.rows;
    g_state.dv = p.height / p.columns;
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c)
            if (p.node_states[r][c] >= 0) p.previous_positions[r][c] = p.positions[r][c];
    calcul_normal_dnormal();
    calcul_deformation_terms(p);
    calcul_internal_force(p);
}

void calculate_force_ex() {
    if (!g_state.panel) return;
    ClothPanel& p = *g_state.panel;
    if (!panel_has_grid(p)) return;
    const double area = 0.5 * g_state.du * g_state.dv;
    const double m = p.particle_mass;
    const double dt = value_of(g_state.time_step);
    const double m_over_dt = m / dt;
    const double air = value_of(g_state.air_viscosity);
    const double limit_factor = value_of(g_state.force_limit_factor);
    const double weight = m * value_of(g_state.gravity);
    const double now = value_of(g_state.current_time);
    const double k = std::fmin(area * air, m_over_dt);

    // The winds blowing now; point winds depend on the particle, directional ones do not.
    int32_t wind_count = bound_wind_count();
    if (wind_count < 0) wind_count = 0;
    if (wind_count > kMaxWinds) wind_count = kMaxWinds;
    const WindSource* blowing[kMaxWinds];
    int blowing_count = 0;
    Point5 directional{};
    for (int i = 0; i < wind_count; ++i) {
        const WindSource& wind = g_state.winds[i];
        if (!(wind.start_time <= now && now <= wind.end_time)) continue;
        if (wind.type != 0)
            directional = add_vectors(directional, scale_vector(normalize_vector(wind.position), wind.speed));
        else
            blowing[blowing_count++] = &wind;
    }

    for_row_bands(p.rows, p.columns, [&](int r_begin, int r_end) {
    for (int r = r_begin; r < r_end; ++r)
        for (int c = 0; c < p.columns; ++c) {
            if (p.node_states[r][c] < 0) continue;
            const Point5& pos = p.positions[r][c];
            Point5 W = directional;
            for (int i = 0; i < blowing_count; ++i) {
                const WindSource& wind = *blowing[i];
                W = add_vectors(W, scale_vector(normalize_vector(subtract_vectors(wind.position, pos)),
                                                wind.speed));
            }
            const Point5 V = subtract_vectors(W, p.velocities[r][c]);
            const Point5& n = p.normals[r][c];
            const Point5 N = scale_vector(n, dot_product(V, n));
            const Point5 T = subtract_vectors(V, N);
            const Point5 Fn = scale_vector(N, k);
            const double t_len = vector_length(T);
            const double limit = vector_length(Fn) * limit_factor;
            Point5 Ft{};
            if (t_len > 0.0) {
                Ft = (m_over_dt * t_len > limit) ? scale_vector(T, limit / t_len)
                                                 : scale_vector(T, m_over_dt);
            }
            Point5& out = p.external_forces[r][c];
            out.x = Ft.x + Fn.x;
            out.y = Ft.y + Fn.y - weight;
            out.z = Ft.z + Fn.z;
        }
    });
}

void add_collision_force() {
    if (!g_state.panel) return;
    ClothPanel& p = *g_state.panel;
    if (!panel_has_grid(p)) return;
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            const int32_t kind = p.node_states[r][c];
            if (kind < 0) continue;
            Point5& f = p.external_forces[r][c];
            if (kind == kNodeFixed) {
                f.x = f.y = f.z = 0.0;
                continue;
            }
            f = add_vectors(add_vectors(f, p.cloth_collision_forces[r][c]), p.object_collision_forces[r][c]);
        }
}

}  // extern "C"
