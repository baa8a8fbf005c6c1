/*
 * Sorts triangles into a binary tree of axis-aligned boxes and answers nearest-point,
 * segment-crossing and box-overlap queries by skipping subtrees whose box cannot matter. Building
 * filters the input, then recursively reorders the triangle array so that each leaf owns one
 * contiguous run, with the nodes laid out in depth-first order. The queries share that layout:
 * each starts at node 0, keeps its own local stack and leaves the tree unchanged. Until a build
 * has stored some triangle they report no hit. A rebuild reorders the triangles, so indices from
 * earlier hits no longer apply.
 */
#include "cloth/collision/triangle_tree.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace collision {

namespace {

constexpr int32_t kLeafSize = 4;

double axis(Vec3 v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

// Squared distance from p to the box, 0 inside.
double box_distance_squared(const double lo[3], const double hi[3], Vec3 p) {
    // Only axes on which p lies outside add to the sum: for a box from 0 to 1 on each axis and p =
    // (3, 0.5, -1) it is 4 + 0 + 1 = 5.
    double d = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double q = axis(p, k);
        if (q < lo[k]) d += (lo[k] - q) * (lo[k] - q);
        else if (q > hi[k]) d += (q - hi[k]) * (q - hi[k]);
    }
    return d;
}

// Slab test of the segment from + t dir, t in [0, 1], against the box.
bool segment_meets_box(const double lo[3], const double hi[3], Vec3 from, Vec3 dir) {
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 3; ++k) {
        const double o = axis(from, k), d = axis(dir, k);
        // A segment parallel to this slab has no entry or exit fraction, and dividing would give
        // infinities or 0/0, so it is decided by position alone.
        if (d == 0.0) {
            if (o < lo[k] || o > hi[k]) return false;
            continue;
        }
        double a = (lo[k] - o) / d, b = (hi[k] - o) / d;
        if (a > b) std::swap(a, b);
        // [t0, t1] is the part of the segment inside all slabs so far. With o = 0, d = 8 and a
        // slab from 2 to 4, it shrinks to [0.25, 0.5]. Equal ends still pass, so touching a box
        // counts and flat boxes work.
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

Vec3 closest_point_on_triangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    // Voronoi regions of the vertices, edges and face, in that order.
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vec3 bp = p - b;
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const double vc = d1 * d4 - d3 * d2;
    // d1 - d3 equals the squared length of ab, so the quotient is the fraction along the edge. For
    // a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-2,0), d1 = 4 and d3 = -12 give 0.25, hence
    // the point (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Here p projects inside the face, and va, vb and vc are unscaled weights of a, b and c. Their
    // sum is the squared length of cross(ab, ac), which is nonzero for a triangle with area.
    const double denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

void TriangleTree::clear() {
    triangles_.clear();
    nodes_.clear();
}

void TriangleTree::build(std::vector<Triangle> triangles) {
    clear();
    triangles_.reserve(triangles.size());
    // Dropping triangles here, and reordering them later, means a stored index is not the caller's
    // input index; owner, limb and face identify the source.
    for (const Triangle& t : triangles)
        if (dot(t.normal, t.normal) > 0.0) triangles_.push_back(t);
    if (triangles_.empty()) return;
    std::vector<Vec3> centroids(triangles_.size());
    for (size_t i = 0; i < triangles_.size(); ++i)
        centroids[i] = (triangles_[i].a + triangles_[i].b + triangles_[i].c) * (1.0 / 3.0);
    nodes_.reserve(2 * triangles_.size() / kLeafSize + 2);
    build_node(0, static_cast<int32_t>(triangles_.size()), centroids);
}

int32_t TriangleTree::build_node(int32_t first, int32_t count, std::vector<Vec3>& centroids) {
    // The slot is reserved before the children are built, and addressed by index because their
    // push_backs may reallocate nodes_. The finished node is written back at the end.
    const int32_t index = static_cast<int32_t>(nodes_.size());
    nodes_.push_back(Node{});
    Node node{};
    double clo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, chi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int k = 0; k < 3; ++k) {
        node.lo[k] = HUGE_VAL;
        node.hi[k] = -HUGE_VAL;
    }
    for (int32_t i = first; i < first + count; ++i) {
        const Triangle& t = triangles_[i];
        for (int k = 0; k < 3; ++k) {
            node.lo[k] = std::min({node.lo[k], axis(t.a, k), axis(t.b, k), axis(t.c, k)});
            node.hi[k] = std::max({node.hi[k], axis(t.a, k), axis(t.b, k), axis(t.c, k)});
            clo[k] = std::min(clo[k], axis(centroids[i], k));
            chi[k] = std::max(chi[k], axis(centroids[i], k));
        }
    }
    if (count <= kLeafSize) {
        node.first = first;
        node.count = count;
        nodes_[index] = node;
        return index;
    }
    // Median split along the widest spread of the centroids.
    int k = 0;
    for (int j = 1; j < 3; ++j)
        if (chi[j] - clo[j] > chi[k] - clo[k]) k = j;
    std::vector<int32_t> order(count);
    std::iota(order.begin(), order.end(), first);
    const int32_t half = count / 2;
    // Splitting by position rather than by coordinate value halves the range even when all
    // centroids coincide, so the recursion always ends. Five triangles become leaves of 2 and 3.
    std::nth_element(order.begin(), order.begin() + half, order.end(), [&](int32_t a, int32_t b) {
        return axis(centroids[a], k) < axis(centroids[b], k);
    });
    std::vector<Triangle> tris(count);
    std::vector<Vec3> cents(count);
    for (int32_t i = 0; i < count; ++i) {
        tris[i] = triangles_[order[i]];
        cents[i] = centroids[order[i]];
    }
    // The centroids must move in step with the triangles, since deeper calls look both up by the
    // same index. Both go through temporaries because order refers to the positions before the
    // move.
    std::copy(tris.begin(), tris.end(), triangles_.begin() + first);
    std::copy(cents.begin(), cents.end(), centroids.begin() + first);
    node.count = 0;
    // The left half must be built first: its node then lands at index + 1, which the queries
    // assume, and only the right child's index needs storing.
    build_node(first, half, centroids);
    node.first = build_node(first + half, count - half, centroids);
    nodes_[index] = node;
    return index;
}

NearestHit TriangleTree::nearest(Vec3 p, double radius) const {
    NearestHit hit;
    // The negated comparison also turns away a NaN radius. A radius of 0 is valid and finds only
    // triangles that p touches.
    if (nodes_.empty() || !(radius >= 0.0)) return hit;
    double best = radius * radius;
    int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        if (box_distance_squared(node.lo, node.hi, p) > best) continue;
        if (node.count > 0) {
            for (int32_t i = node.first; i < node.first + node.count; ++i) {
                const Triangle& t = triangles_[i];
                const Vec3 q = closest_point_on_triangle(p, t.a, t.b, t.c);
                const Vec3 d = p - q;
                const double d2 = dot(d, d);
                // The first hit may lie exactly at the radius; later ones must be strictly closer.
                // With radius 2, best starts at 4: a d2 of 4 is taken, a second 4 is ignored, and
                // 2.25 replaces it, giving distance 1.5.
                if (d2 <= best && (hit.triangle < 0 || d2 < best)) {
                    best = d2;
                    hit.triangle = i;
                    hit.point = q;
                }
            }
            continue;
        }
        // The tree is balanced (median splits), so 64 levels are never reached.
        const int32_t left = static_cast<int32_t>(&node - nodes_.data()) + 1;
        // The left child is pushed last and so visited first; this order decides which of several
        // equally near triangles is kept.
        stack[top++] = node.first;
        stack[top++] = left;
    }
    if (hit.triangle >= 0) hit.distance = std::sqrt(best);
    return hit;
}

CrossingHit TriangleTree::first_crossing(Vec3 from, Vec3 to, bool entering) const {
    CrossingHit hit;
    const Vec3 dir = to - from;
    if (nodes_.empty() || dot(dir, dir) == 0.0) return hit;
    double best = HUGE_VAL;
    int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        if (!segment_meets_box(node.lo, node.hi, from, dir)) continue;
        if (node.count > 0) {
            for (int32_t i = node.first; i < node.first + node.count; ++i) {
                const Triangle& t = triangles_[i];
                const double along = dot(dir, t.normal);
                // The stored normal alone decides the side, as the intersection test below accepts
                // either sign of det. Motion parallel to the face counts as neither entering nor
                // leaving.
                if (entering ? along >= 0.0 : along <= 0.0) continue;
                // Moller-Trumbore, edges included so that a crossing on a shared edge counts.
                const Vec3 e1 = t.b - t.a, e2 = t.c - t.a;
                const Vec3 h = cross(dir, e2);
                const double det = dot(e1, h);
                if (det == 0.0) continue;
                const double inv = 1.0 / det;
                const Vec3 s = from - t.a;
                const double u = dot(s, h) * inv;
                if (u < 0.0 || u > 1.0) continue;
                const Vec3 q = cross(s, e1);
                const double v = dot(dir, q) * inv;
                if (v < 0.0 || u + v > 1.0) continue;
                // dir is not normalised, so tt is directly the fraction of the segment: going from
                // z = 1 to z = -3 through a face at z = 0 gives 0.25.
                const double tt = dot(e2, q) * inv;
                if (tt < 0.0 || tt > 1.0 || tt >= best) continue;
                best = tt;
                hit.triangle = i;
                hit.t = tt;
            }
            continue;
        }
        const int32_t left = static_cast<int32_t>(&node - nodes_.data()) + 1;
        stack[top++] = node.first;
        stack[top++] = left;
    }
    return hit;
}

bool TriangleTree::meets_box(const double lo[3], const double hi[3]) const {
    if (nodes_.empty()) return false;
    // Comparisons are inclusive, so boxes that merely touch overlap. For a false result to rule
    // out a nearest hit, the caller's box must already be widened by the search radius.
    const auto overlap = [&](const double a[3], const double b[3]) {
        return a[0] <= hi[0] && b[0] >= lo[0] && a[1] <= hi[1] && b[1] >= lo[1] && a[2] <= hi[2] &&
               b[2] >= lo[2];
    };
    int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        if (!overlap(node.lo, node.hi)) continue;
        if (node.count > 0) {
            for (int32_t i = node.first; i < node.first + node.count; ++i) {
                const Triangle& t = triangles_[i];
                const double tlo[3] = {std::min({t.a.x, t.b.x, t.c.x}), std::min({t.a.y, t.b.y, t.c.y}),
                                       std::min({t.a.z, t.b.z, t.c.z})};
                const double thi[3] = {std::max({t.a.x, t.b.x, t.c.x}), std::max({t.a.y, t.b.y, t.c.y}),
                                       std::max({t.a.z, t.b.z, t.c.z})};
                if (overlap(tlo, thi)) return true;
            }
            continue;
        }
        const int32_t left = static_cast<int32_t>(&node - nodes_.data()) + 1;
        stack[top++] = node.first;
        stack[top++] = left;
    }
    return false;
}

}  // namespace collision
