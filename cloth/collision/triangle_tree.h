// A bounding-volume tree over a triangle soup in world coordinates, for the two queries the
// detection needs: the nearest triangle within a radius of a point, and the first triangle that a
// moving point crossed from its front side to its back side.
#pragma once

#include <cstdint>
#include <vector>

namespace collision {

struct Vec3 {
    double x, y, z;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// One triangle with its unit outward normal and where it came from.
struct Triangle {
    Vec3 a, b, c;
    Vec3 normal;
    int32_t owner;  // 0-based object (or character) index
    int32_t limb;   // 0-based limb index; -1 for a scene object
    int32_t face;   // 0-based face index in its mesh
};

struct NearestHit {
    int32_t triangle = -1;  // index into the tree's triangles; -1 when none in reach
    Vec3 point{};           // nearest point on that triangle
    double distance = 0.0;  // unsigned distance to it
};

struct CrossingHit {
    int32_t triangle = -1;
    double t = 0.0;  // fraction of the segment where it crossed
};

class TriangleTree {
public:
    // Replaces the content; degenerate triangles (zero area) are dropped.
    void build(std::vector<Triangle> triangles);
    void clear();
    bool empty() const { return triangles_.empty(); }
    const std::vector<Triangle>& triangles() const { return triangles_; }

    // The nearest triangle whose distance to p is at most radius (ties: the first found).
    NearestHit nearest(Vec3 p, double radius) const;
    // The first triangle that the segment from -> to crosses through its front face (entering),
    // or through its back face (leaving).
    CrossingHit first_crossing(Vec3 from, Vec3 to, bool entering) const;
    // Whether the box [lo, hi] meets the bounds of some triangle (a cheap, conservative filter
    // for the two queries above).
    bool meets_box(const double lo[3], const double hi[3]) const;

private:
    struct Node {
        double lo[3], hi[3];
        int32_t first;  // leaf: first triangle; inner: index of the right child (left is next)
        int32_t count;  // > 0 for a leaf
    };
    int32_t build_node(int32_t first, int32_t count, std::vector<Vec3>& centroids);

    std::vector<Triangle> triangles_;
    std::vector<Node> nodes_;
};

// Closest point of triangle (a, b, c) to p.
Vec3 closest_point_on_triangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c);

}  // namespace collision
