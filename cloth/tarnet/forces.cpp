// Internal (stretch and bending, with their damping) and external (gravity, wind, air) forces
// of a panel's particles, and the collision forces added to the external ones.
#include <algorithm>
#include <cmath>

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
inline void accumulate(double e[3], const Point5& v, double s) {
    e[0] += s * v.x;
    e[1] += s * v.y;
    e[2] += s * v.z;
}

// Row and column neighbours (d is -1 or 1) with the grid's wrap.
struct Wrap {
    int n;
    int operator()(int i, int d) const {
        const int k = i + d;
        return k < 0 ? k + n : k >= n ? k - n : k;
    }
};

void calcul_deformation_terms(ClothPanel& p) {
    const int rows = p.rows, cols = p.columns;
    const Wrap wr{rows}, wc{cols};
    const double du = g_state.du, dv = g_state.dv;
    const double idu = 1.0 / du, idv = 1.0 / dv;
    const double iduu = idu * idu, idvv = idv * idv, iduv = idu * idv;
    int32_t** s = p.node_states;
    Point5** x = p.positions;
    Point5** xr = p.initial_positions;
    Point5** w = p.velocities;

    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            g_stretch[r][c] = Terms{0, 0, 0, 0};
            g_bending[r][c] = Terms{0, 0, 0, 0};
        }

    for (int r = 0; r < rows; ++r) {
        const int rd = wr(r, 1), ru = wr(r, -1);
        for (int c = 0; c < cols; ++c) {
            if (s[r][c] < 0) continue;
            const int cr = wc(c, 1), cl = wc(c, -1);
            const bool below = s[rd][c] >= 0, right = s[r][cr] >= 0;
            const bool above = s[ru][c] >= 0, left = s[r][cl] >= 0;
            Terms& a = g_stretch[r][c];
            Terms& b = g_bending[r][c];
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
            }
            if (right) {
                xv = diff(x[r][cr], x[r][c], idv);
                xrv = diff(xr[r][cr], xr[r][c], idv);
                wv = diff(w[r][cr], w[r][c], idv);
                a.a22 = p.stretch_vv * (dot_product(xv, xv) - dot_product(xrv, xrv)) +
                        2.0 * p.damping_vv * dot_product(xv, wv);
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
                b.a11 = p.bending_uu * std::fabs(dot_product(n, xuu) - dot_product(nr, xruu)) +
                        p.twist_damping_uu * (dot_product(nd, xuu) + dot_product(n, wuu));
            }
            if (left && right) {
                const Point5 xvv = second_diff(x[r][cr], x[r][c], x[r][cl], idvv);
                const Point5 xrvv = second_diff(xr[r][cr], xr[r][c], xr[r][cl], idvv);
                const Point5 wvv = second_diff(w[r][cr], w[r][c], w[r][cl], idvv);
                b.a22 = p.bending_vv * std::fabs(dot_product(n, xvv) - dot_product(nr, xrvv)) +
                        p.twist_damping_vv * (dot_product(nd, xvv) + dot_product(n, wvv));
            }
            if (below && right && s[rd][cr] >= 0) {
                const Point5 xuv = mixed_diff(x[rd][cr], x[r][cr], x[rd][c], x[r][c], iduv);
                const Point5 xruv = mixed_diff(xr[rd][cr], xr[r][cr], xr[rd][c], xr[r][c], iduv);
                const Point5 wuv = mixed_diff(w[rd][cr], w[r][cr], w[rd][c], w[r][c], iduv);
                const double M = std::fabs(dot_product(n, xuv) - dot_product(nr, xruv));
                const double R = dot_product(nd, xuv) + dot_product(n, wuv);
                b.a12 = p.twist_damping_uv * R + p.bending_uv * M;
                b.a21 = p.twist_damping_vu * R + p.bending_vu * M;
            }
        }
    }
}

// e[P] = sum over i, j of ( -Di-( aij Dj+ x ) + Dij-( bij Dij+ x ) ), written as differences of
// the fluxes aij Dj+ x and bij Dij+ x at the nodes around P. A flux whose coefficient is 0 is
// never evaluated, so nodes that are no particles are never read.
void calcul_internal_force(ClothPanel& p) {
    const int rows = p.rows, cols = p.columns;
    const Wrap wr{rows}, wc{cols};
    const double du = g_state.du, dv = g_state.dv;
    const double idu = 1.0 / du, idv = 1.0 / dv;
    const double iduu = idu * idu, idvv = idv * idv, iduv = idu * idv;
    int32_t** s = p.node_states;
    Point5** x = p.positions;

    // Flux of a11 (D1+ x) or a21 (D1+ x) at node (r, c), scaled by sc, added to e.
    const auto add_row_flux = [&](double e[3], double coef, int r, int c, double sc) {
        if (coef == 0.0) return;
        const Point5& a = x[r][c];
        const Point5& b = x[wr(r, 1)][c];
        const double k = coef * idu * sc;
        e[0] += k * (b.x - a.x);
        e[1] += k * (b.y - a.y);
        e[2] += k * (b.z - a.z);
    };
    const auto add_col_flux = [&](double e[3], double coef, int r, int c, double sc) {
        if (coef == 0.0) return;
        const Point5& a = x[r][c];
        const Point5& b = x[r][wc(c, 1)];
        const double k = coef * idv * sc;
        e[0] += k * (b.x - a.x);
        e[1] += k * (b.y - a.y);
        e[2] += k * (b.z - a.z);
    };
    const auto add_row_curvature = [&](double e[3], double coef, int r, int c, double sc) {
        if (coef == 0.0) return;
        accumulate(e, second_diff(x[wr(r, 1)][c], x[r][c], x[wr(r, -1)][c], iduu), coef * sc);
    };
    const auto add_col_curvature = [&](double e[3], double coef, int r, int c, double sc) {
        if (coef == 0.0) return;
        accumulate(e, second_diff(x[r][wc(c, 1)], x[r][c], x[r][wc(c, -1)], idvv), coef * sc);
    };
    const auto add_twist = [&](double e[3], double coef, int r, int c, double sc) {
        if (coef == 0.0) return;
        const int rd = wr(r, 1), cr = wc(c, 1);
        accumulate(e, mixed_diff(x[rd][cr], x[r][cr], x[rd][c], x[r][c], iduv), coef * sc);
    };

    for (int r = 0; r < rows; ++r) {
        const int rd = wr(r, 1), ru = wr(r, -1);
        for (int c = 0; c < cols; ++c) {
            if (s[r][c] < 0) continue;
            Point5& out = p.internal_forces[r][c];
            if (s[r][c] == kNodeFixed) {
                out.x = out.y = out.z = 0.0;
                continue;
            }
            const int cr = wc(c, 1), cl = wc(c, -1);
            const Terms& A = g_stretch[r][c];
            const Terms& Au = g_stretch[ru][c];
            const Terms& Al = g_stretch[r][cl];
            double e[3] = {0.0, 0.0, 0.0};
            // -D1-(a11 D1+ x) - D1-(a12 D2+ x) - D2-(a21 D1+ x) - D2-(a22 D2+ x)
            add_row_flux(e, A.a11, r, c, -idu);
            add_row_flux(e, Au.a11, ru, c, idu);
            add_col_flux(e, A.a12, r, c, -idu);
            add_col_flux(e, Au.a12, ru, c, idu);
            add_row_flux(e, A.a21, r, c, -idv);
            add_row_flux(e, Al.a21, r, cl, idv);
            add_col_flux(e, A.a22, r, c, -idv);
            add_col_flux(e, Al.a22, r, cl, idv);
            // D11-(b11 D11+ x) + D22-(b22 D22+ x)
            add_row_curvature(e, g_bending[rd][c].a11, rd, c, iduu);
            add_row_curvature(e, g_bending[r][c].a11, r, c, -2.0 * iduu);
            add_row_curvature(e, g_bending[ru][c].a11, ru, c, iduu);
            add_col_curvature(e, g_bending[r][cr].a22, r, cr, idvv);
            add_col_curvature(e, g_bending[r][c].a22, r, c, -2.0 * idvv);
            add_col_curvature(e, g_bending[r][cl].a22, r, cl, idvv);
            // D12-(b12 D12+ x) + D21-(b21 D21+ x): both use the same mixed differences.
            const auto twist = [&](int rr, int cc) {
                return g_bending[rr][cc].a12 + g_bending[rr][cc].a21;
            };
            add_twist(e, twist(r, c), r, c, iduv);
            add_twist(e, twist(ru, c), ru, c, -iduv);
            add_twist(e, twist(r, cl), r, cl, -iduv);
            add_twist(e, twist(ru, cl), ru, cl, iduv);
            out.x = -e[0];
            out.y = -e[1];
            out.z = -e[2];
        }
    }
}

}  // namespace

bool linearise_panel(const ClothPanel& p, StepJacobian& J) {
    J.empty = true;
    if (!panel_has_grid(p) || p.rows < 1 || p.columns < 1) return false;
    if (!(p.width > 0.0) || !(p.height > 0.0)) return false;
    const int rows = p.rows, cols = p.columns;
    const size_t n = static_cast<size_t>(rows) * cols;
    J.rows = rows;
    J.columns = cols;
    const double du = p.width / rows, dv = p.height / cols;
    const double idu = 1.0 / du, idv = 1.0 / dv;
    const double iduu = idu * idu, idvv = idv * idv, iduv = idu * idv;
    J.idu = idu;
    J.idv = idv;
    for (std::vector<double>* v : {&J.gu, &J.gv}) v->assign(3 * n, 0.0);
    for (std::vector<double>* v : {&J.cu, &J.cv, &J.cs, &J.bu, &J.bv, &J.bm}) v->assign(n, 0.0);
    const Wrap wr{rows}, wc{cols};
    int32_t** s = p.node_states;
    Point5** x = p.positions;
    Point5** xr = p.initial_positions;
    const double shear = 0.5 * (p.damping_uv + p.damping_vu);
    bool any = false;
    for (int r = 0; r < rows; ++r) {
        const int rd = wr(r, 1), ru = wr(r, -1);
        for (int c = 0; c < cols; ++c) {
            if (s[r][c] < 0) continue;
            const size_t i = static_cast<size_t>(r) * cols + c;
            const int cr = wc(c, 1), cl = wc(c, -1);
            const bool below = s[rd][c] >= 0, right = s[r][cr] >= 0;
            const bool above = s[ru][c] >= 0, left = s[r][cl] >= 0;
            const Point5& nn = p.normals[r][c];
            const Point5& nr = p.initial_normals[r][c];
            if (below) {
                const Point5 xu = diff(x[rd][c], x[r][c], idu);
                J.gu[3 * i] = xu.x;
                J.gu[3 * i + 1] = xu.y;
                J.gu[3 * i + 2] = xu.z;
                J.cu[i] = 2.0 * p.damping_uu * iduu;
            }
            if (right) {
                const Point5 xv = diff(x[r][cr], x[r][c], idv);
                J.gv[3 * i] = xv.x;
                J.gv[3 * i + 1] = xv.y;
                J.gv[3 * i + 2] = xv.z;
                J.cv[i] = 2.0 * p.damping_vv * idvv;
            }
            if (below && right) J.cs[i] = shear;
            // d(|k| k)/dk = 2 |k|: the frozen coefficient carries the factor 2.
            if (above && below) {
                const Point5 xuu = second_diff(x[rd][c], x[r][c], x[ru][c], iduu);
                const Point5 xruu = second_diff(xr[rd][c], xr[r][c], xr[ru][c], iduu);
                J.bu[i] = 2.0 * p.bending_uu *
                          std::fabs(dot_product(nn, xuu) - dot_product(nr, xruu)) * iduu * iduu;
            }
            if (left && right) {
                const Point5 xvv = second_diff(x[r][cr], x[r][c], x[r][cl], idvv);
                const Point5 xrvv = second_diff(xr[r][cr], xr[r][c], xr[r][cl], idvv);
                J.bv[i] = 2.0 * p.bending_vv *
                          std::fabs(dot_product(nn, xvv) - dot_product(nr, xrvv)) * idvv * idvv;
            }
            if (below && right && s[rd][cr] >= 0) {
                const Point5 xuv = mixed_diff(x[rd][cr], x[r][cr], x[rd][c], x[r][c], iduv);
                const Point5 xruv = mixed_diff(xr[rd][cr], xr[r][cr], xr[rd][c], xr[r][c], iduv);
                J.bm[i] = 2.0 * (p.bending_uv + p.bending_vu) *
                          std::fabs(dot_product(nn, xuv) - dot_product(nr, xruv)) * iduv * iduv;
            }
            any = any || J.cu[i] != 0.0 || J.cv[i] != 0.0 || J.cs[i] != 0.0 || J.bu[i] != 0.0 ||
                  J.bv[i] != 0.0 || J.bm[i] != 0.0;
        }
    }
    J.empty = !any;
    return true;
}

namespace {

inline double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void axpy3(double* out, double k, const double* g) {
    out[0] += k * g[0];
    out[1] += k * g[1];
    out[2] += k * g[2];
}

}  // namespace

// Stretch damping of the edge P -> Q (below): force on P c g (g.(wQ - wP)), minus on Q, so
// C = c (eP - eQ)(eP - eQ)^T g g^T. Shear damping of the cell at P: C = d h h^T with
// h_P = -(xv / du + xu / dv), h_Q = xv / du, h_R = xu / dv (Q below, R right).
void add_damping_jacobian(const StepJacobian& J, const double* y, double scale, double* out) {
    const int rows = J.rows, cols = J.columns;
    const Wrap wr{rows}, wc{cols};
    for (int r = 0; r < rows; ++r) {
        const int rd = wr(r, 1);
        for (int c = 0; c < cols; ++c) {
            const size_t i = static_cast<size_t>(r) * cols + c;
            const double cu = J.cu[i], cv = J.cv[i], cs = J.cs[i];
            if (cu == 0.0 && cv == 0.0 && cs == 0.0) continue;
            const size_t q = static_cast<size_t>(rd) * cols + c;
            const size_t k = static_cast<size_t>(r) * cols + wc(c, 1);
            const double* yp = y + 3 * i;
            const double* yq = y + 3 * q;
            const double* yk = y + 3 * k;
            const double du_y[3] = {yq[0] - yp[0], yq[1] - yp[1], yq[2] - yp[2]};
            const double dv_y[3] = {yk[0] - yp[0], yk[1] - yp[1], yk[2] - yp[2]};
            const double* gu = &J.gu[3 * i];
            const double* gv = &J.gv[3 * i];
            if (cu != 0.0) {
                const double t = scale * cu * dot3(gu, du_y);
                axpy3(out + 3 * i, -t, gu);
                axpy3(out + 3 * q, t, gu);
            }
            if (cv != 0.0) {
                const double t = scale * cv * dot3(gv, dv_y);
                axpy3(out + 3 * i, -t, gv);
                axpy3(out + 3 * k, t, gv);
            }
            if (cs != 0.0) {
                const double hq[3] = {gv[0] * J.idu, gv[1] * J.idu, gv[2] * J.idu};
                const double hk[3] = {gu[0] * J.idv, gu[1] * J.idv, gu[2] * J.idv};
                const double t = scale * cs * (dot3(hq, du_y) + dot3(hk, dv_y));
                axpy3(out + 3 * i, -t, hq);
                axpy3(out + 3 * i, -t, hk);
                axpy3(out + 3 * q, t, hq);
                axpy3(out + 3 * k, t, hk);
            }
        }
    }
}

// Bending along u at P: K = b s s^T with s = (1, -2, 1) on (above, P, below); along v likewise;
// the mixed term: b t t^T with t = (1, -1, -1, 1) on (P, below, right, below-right).
void add_bending_stiffness(const StepJacobian& J, const double* y, double scale, double* out) {
    const int rows = J.rows, cols = J.columns;
    const Wrap wr{rows}, wc{cols};
    for (int r = 0; r < rows; ++r) {
        const int rd = wr(r, 1), ru = wr(r, -1);
        for (int c = 0; c < cols; ++c) {
            const size_t i = static_cast<size_t>(r) * cols + c;
            const double bu = J.bu[i], bv = J.bv[i], bm = J.bm[i];
            if (bu == 0.0 && bv == 0.0 && bm == 0.0) continue;
            const int cr = wc(c, 1), cl = wc(c, -1);
            double* op = out + 3 * i;
            const double* yp = y + 3 * i;
            if (bu != 0.0) {
                const size_t a = static_cast<size_t>(ru) * cols + c, b = static_cast<size_t>(rd) * cols + c;
                const double* ya = y + 3 * a;
                const double* yb = y + 3 * b;
                for (int k = 0; k < 3; ++k) {
                    const double t = scale * bu * (ya[k] - 2.0 * yp[k] + yb[k]);
                    out[3 * a + k] += t;
                    op[k] -= 2.0 * t;
                    out[3 * b + k] += t;
                }
            }
            if (bv != 0.0) {
                const size_t a = static_cast<size_t>(r) * cols + cl, b = static_cast<size_t>(r) * cols + cr;
                const double* ya = y + 3 * a;
                const double* yb = y + 3 * b;
                for (int k = 0; k < 3; ++k) {
                    const double t = scale * bv * (ya[k] - 2.0 * yp[k] + yb[k]);
                    out[3 * a + k] += t;
                    op[k] -= 2.0 * t;
                    out[3 * b + k] += t;
                }
            }
            if (bm != 0.0) {
                const size_t d = static_cast<size_t>(rd) * cols + c, e = static_cast<size_t>(r) * cols + cr,
                             f = static_cast<size_t>(rd) * cols + cr;
                for (int k = 0; k < 3; ++k) {
                    const double t = scale * bm * (yp[k] - y[3 * d + k] - y[3 * e + k] + y[3 * f + k]);
                    op[k] += t;
                    out[3 * d + k] -= t;
                    out[3 * e + k] -= t;
                    out[3 * f + k] += t;
                }
            }
        }
    }
}

bool prepare_step_operator(StepJacobian& J, double dt) {
    J.cells.clear();
    J.interior = false;
    const int rows = J.rows, cols = J.columns;
    const double dt2 = dt * dt;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const size_t i = static_cast<size_t>(r) * cols + c;
            if (J.cu[i] == 0.0 && J.cv[i] == 0.0 && J.cs[i] == 0.0 && J.bu[i] == 0.0 &&
                J.bv[i] == 0.0 && J.bm[i] == 0.0)
                continue;
            // Every term of the node touches rows r - 1 .. r + 1 and columns c - 1 .. c + 1.
            if (r < 1 || c < 1 || r + 1 >= rows || c + 1 >= cols) {
                J.cells.clear();
                return false;
            }
            StepJacobian::Cell cell;
            cell.node = static_cast<int32_t>(i);
            const int32_t at[6] = {static_cast<int32_t>(i), static_cast<int32_t>(i + cols),
                                   static_cast<int32_t>(i + 1), static_cast<int32_t>(i - cols),
                                   static_cast<int32_t>(i - 1), static_cast<int32_t>(i + cols + 1)};
            std::copy(at, at + 6, cell.at);
            cell.cu = dt * J.cu[i];
            cell.cv = dt * J.cv[i];
            cell.cs = dt * J.cs[i];
            cell.bu = dt2 * J.bu[i];
            cell.bv = dt2 * J.bv[i];
            cell.bm = dt2 * J.bm[i];
            for (int k = 0; k < 3; ++k) {
                cell.gu[k] = J.gu[3 * i + k];
                cell.gv[k] = J.gv[3 * i + k];
                cell.hq[k] = cell.gv[k] * J.idu;
                cell.hk[k] = cell.gu[k] * J.idv;
            }
            J.cells.push_back(cell);
        }
    J.interior = true;
    return true;
}

void add_step_operator(const StepJacobian& J, const double* __restrict y, double* __restrict out) {
    // Everything a cell reads is loaded before anything is written: out aliases nothing else.
    for (const StepJacobian::Cell& cell : J.cells) {
        const size_t P = 3 * static_cast<size_t>(cell.at[0]), Q = 3 * static_cast<size_t>(cell.at[1]),
                     R = 3 * static_cast<size_t>(cell.at[2]), U = 3 * static_cast<size_t>(cell.at[3]),
                     L = 3 * static_cast<size_t>(cell.at[4]), D = 3 * static_cast<size_t>(cell.at[5]);
        double du_y[3], dv_y[3], bu_q[3], bv_q[3], bm_q[3];
        const double bu = cell.bu, bv = cell.bv, bm = cell.bm;
        for (int k = 0; k < 3; ++k) {
            const double yp = y[P + k], yq = y[Q + k], yr = y[R + k];
            du_y[k] = yq - yp;
            dv_y[k] = yr - yp;
            bu_q[k] = bu * (y[U + k] - 2.0 * yp + yq);
            bv_q[k] = bv * (y[L + k] - 2.0 * yp + yr);
            bm_q[k] = bm * (yp - yq - yr + y[D + k]);
        }
        const double t1 = cell.cu * dot3(cell.gu, du_y);
        const double t2 = cell.cv * dot3(cell.gv, dv_y);
        const double t3 = cell.cs * (dot3(cell.hq, du_y) + dot3(cell.hk, dv_y));
        for (int k = 0; k < 3; ++k) {
            const double fq = t1 * cell.gu[k] + t3 * cell.hq[k];
            const double fr = t2 * cell.gv[k] + t3 * cell.hk[k];
            out[P + k] += -fq - fr - 2.0 * bu_q[k] - 2.0 * bv_q[k] + bm_q[k];
            out[Q + k] += fq + bu_q[k] - bm_q[k];
            out[R + k] += fr + bv_q[k] - bm_q[k];
            out[U + k] += bu_q[k];
            out[L + k] += bv_q[k];
            out[D + k] += bm_q[k];
        }
    }
}

void add_diagonal_blocks(const StepJacobian& J, double scale_c, double scale_k, double* blocks) {
    const int rows = J.rows, cols = J.columns;
    const Wrap wr{rows}, wc{cols};
    const auto outer = [](double* B, double k, const double* g) {
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) B[3 * a + b] += k * g[a] * g[b];
    };
    const auto iso = [](double* B, double k) {
        B[0] += k;
        B[4] += k;
        B[8] += k;
    };
    for (int r = 0; r < rows; ++r) {
        const int rd = wr(r, 1), ru = wr(r, -1);
        for (int c = 0; c < cols; ++c) {
            const size_t i = static_cast<size_t>(r) * cols + c;
            const int cr = wc(c, 1), cl = wc(c, -1);
            const size_t down = static_cast<size_t>(rd) * cols + c, up = static_cast<size_t>(ru) * cols + c;
            const size_t right = static_cast<size_t>(r) * cols + cr, left = static_cast<size_t>(r) * cols + cl;
            const double* gu = &J.gu[3 * i];
            const double* gv = &J.gv[3 * i];
            if (J.cu[i] != 0.0) {
                outer(blocks + 9 * i, scale_c * J.cu[i], gu);
                outer(blocks + 9 * down, scale_c * J.cu[i], gu);
            }
            if (J.cv[i] != 0.0) {
                outer(blocks + 9 * i, scale_c * J.cv[i], gv);
                outer(blocks + 9 * right, scale_c * J.cv[i], gv);
            }
            if (J.cs[i] != 0.0) {
                const double hq[3] = {gv[0] * J.idu, gv[1] * J.idu, gv[2] * J.idu};
                const double hk[3] = {gu[0] * J.idv, gu[1] * J.idv, gu[2] * J.idv};
                const double hp[3] = {-hq[0] - hk[0], -hq[1] - hk[1], -hq[2] - hk[2]};
                outer(blocks + 9 * i, scale_c * J.cs[i], hp);
                outer(blocks + 9 * down, scale_c * J.cs[i], hq);
                outer(blocks + 9 * right, scale_c * J.cs[i], hk);
            }
            if (J.bu[i] != 0.0) {
                iso(blocks + 9 * up, scale_k * J.bu[i]);
                iso(blocks + 9 * i, 4.0 * scale_k * J.bu[i]);
                iso(blocks + 9 * down, scale_k * J.bu[i]);
            }
            if (J.bv[i] != 0.0) {
                iso(blocks + 9 * left, scale_k * J.bv[i]);
                iso(blocks + 9 * i, 4.0 * scale_k * J.bv[i]);
                iso(blocks + 9 * right, scale_k * J.bv[i]);
            }
            if (J.bm[i] != 0.0) {
                const size_t diag = static_cast<size_t>(rd) * cols + cr;
                for (size_t node : {i, down, right, diag}) iso(blocks + 9 * node, scale_k * J.bm[i]);
            }
        }
    }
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

    for (int r = 0; r < p.rows; ++r)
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
