#pragma once

// Small vector and matrix maths for the scene: column-major 4x4 matrices in
// doubles, rays and the horizontal plane the table uses.

#include "print3d/mesh/mesh.h"

#include <array>
#include <cmath>
#include <optional>

namespace print3d {

inline Vec3d operator+(const Vec3d& a, const Vec3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3d operator-(const Vec3d& a, const Vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3d operator*(const Vec3d& a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline double dot(const Vec3d& a, const Vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3d cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vec3d& a) {
    return std::sqrt(dot(a, a));
}
// The unit vector along a; a zero vector stays zero.
Vec3d normalized(const Vec3d& a);
inline Vec3d toDouble(const Vec3f& v) {
    return {v.x, v.y, v.z};
}
inline Vec3f toFloat(const Vec3d& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
inline bool isFinite(const Vec3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Column-major 4x4 matrix: m[column * 4 + row].
struct Mat4 {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double& at(int row, int column) { return m[column * 4 + row]; }
    double at(int row, int column) const { return m[column * 4 + row]; }

    static Mat4 identity() { return {}; }
    static Mat4 translation(const Vec3d& t);
    static Mat4 scaling(const Vec3d& s);
    // Right-handed turns by degrees about the X, Y or Z axis.
    static Mat4 rotationX(double degrees);
    static Mat4 rotationY(double degrees);
    static Mat4 rotationZ(double degrees);
    // Camera at eye looking at centre with up roughly up.
    static Mat4 lookAt(const Vec3d& eye, const Vec3d& centre, const Vec3d& up);
    // Perspective with the vertical field of view in degrees.
    static Mat4 perspective(double fovYDegrees, double aspect, double nearPlane, double farPlane);

    Mat4 operator*(const Mat4& o) const;
    Vec3d transformPoint(const Vec3d& p) const;  // with the perspective divide
    Vec3d transformVector(const Vec3d& v) const; // no translation
    std::optional<Mat4> inverted() const;
    std::array<float, 16> toFloats() const;
};

struct Ray {
    Vec3d origin;
    Vec3d direction; // unit length
};

// Where ray meets the horizontal plane z = height; empty when it runs
// parallel to the plane or the plane lies behind its origin.
std::optional<Vec3d> intersectHorizontalPlane(const Ray& ray, double height);

// Distance along ray to the triangle (a, b, c), either side facing; empty
// on a miss.
std::optional<double> intersectTriangle(const Ray& ray, const Vec3d& a, const Vec3d& b, const Vec3d& c);

struct Box3 {
    Vec3d min{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    Vec3d max{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    bool empty() const { return min.x > max.x; }
    void include(const Vec3d& p);
    void include(const Box3& b);
    Vec3d centre() const { return (min + max) * 0.5; }
    Vec3d size() const { return empty() ? Vec3d{} : max - min; }
    bool overlaps(const Box3& o) const;
};

} // namespace print3d
