/*
 * Vector, matrix, ray and box maths for the scene. A Mat4 keeps sixteen doubles column-major and
 * starts as the identity, so each factory writes only the entries that differ from it. Transforms
 * are combined with operator* and then applied with transformPoint for points or transformVector
 * for directions.
 */
#include "print3d/scene/scene_math.h"

#include <algorithm>
#include <numbers>

namespace print3d {
namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// A rotation that turns axis i towards axis j, about the third axis.
Mat4 planeRotation(int i, int j, double degrees) {
    // For rotationZ(90) c is 0 and s is 1, so the point (1, 0, 0) maps to (0, 1, 0): axis i lands
    // on axis j.
    const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    Mat4 r;
    r.at(i, i) = c;
    r.at(i, j) = -s;
    r.at(j, i) = s;
    r.at(j, j) = c;
    return r;
}

} // namespace

Vec3d normalized(const Vec3d& a) {
    const double l = length(a);
    return l > 0 ? a * (1.0 / l) : Vec3d{};
}

Mat4 Mat4::translation(const Vec3d& t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::scaling(const Vec3d& s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Mat4 Mat4::rotationX(double degrees) {
    return planeRotation(1, 2, degrees);
}

Mat4 Mat4::rotationY(double degrees) {
    return planeRotation(2, 0, degrees);
}

Mat4 Mat4::rotationZ(double degrees) {
    return planeRotation(0, 1, degrees);
}

Mat4 Mat4::lookAt(const Vec3d& eye, const Vec3d& centre, const Vec3d& up) {
    const Vec3d f = normalized(centre - eye);
    Vec3d s = normalized(cross(f, up));
    // When up is parallel to the viewing direction the cross product is zero, so a substitute up
    // is used: Z, or Y when the view is already close to vertical.
    if (length(s) == 0) s = normalized(cross(f, std::abs(f.z) < 0.9 ? Vec3d{0, 0, 1} : Vec3d{0, 1, 0}));
    const Vec3d u = cross(s, f);
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(0, 1) = s.y;
    r.at(0, 2) = s.z;
    r.at(1, 0) = u.x;
    r.at(1, 1) = u.y;
    r.at(1, 2) = u.z;
    r.at(2, 0) = -f.x;
    r.at(2, 1) = -f.y;
    r.at(2, 2) = -f.z;
    r.at(0, 3) = -dot(s, eye);
    r.at(1, 3) = -dot(u, eye);
    // The rows hold side, up and negated forward, so the camera looks down its own -Z; that is why
    // this last translation entry is +dot(f, eye).
    r.at(2, 3) = dot(f, eye);
    return r;
}

Mat4 Mat4::perspective(double fovYDegrees, double aspect, double nearPlane, double farPlane) {
    const double f = 1.0 / std::tan(radians(fovYDegrees) / 2);
    Mat4 r;
    // Clearing the whole matrix removes the identity's 1 at (3, 3), so w becomes -z through (3,
    // 2); after the divide eye z = -near maps to -1 and -far to +1.
    r.m.fill(0);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (farPlane + nearPlane) / (nearPlane - farPlane);
    r.at(2, 3) = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    r.at(3, 2) = -1;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += at(row, k) * o.at(k, column);
            r.at(row, column) = sum;
        }
    return r;
}

Vec3d Mat4::transformPoint(const Vec3d& p) const {
    const double x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    const double y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    const double z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    const double w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // A w of 1, as for any affine matrix, needs no divide; a w of 0 also returns x, y, z
    // undivided.
    if (w == 0 || w == 1) return {x, y, z};
    return {x / w, y / w, z / w};
}

Vec3d Mat4::transformVector(const Vec3d& v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

std::optional<Mat4> Mat4::inverted() const {
    // Gauss-Jordan elimination with partial pivoting.
    std::array<std::array<double, 8>, 4> a{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = at(r, c);
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
        // The largest remaining entry in the column is the pivot; if even it is this close to zero
        // the matrix counts as singular.
        if (std::abs(a[pivot][c]) < 1e-300) return std::nullopt;
        std::swap(a[c], a[pivot]);
        const double inv = 1.0 / a[c][c];
        for (double& v : a[c])
            v *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            if (f == 0) continue;
            for (int k = 0; k < 8; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    Mat4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.at(r, c) = a[r][c + 4];
    return result;
}

std::array<float, 16> Mat4::toFloats() const {
    std::array<float, 16> f{};
    for (size_t i = 0; i < 16; ++i)
        f[i] = static_cast<float>(m[i]);
    return f;
}

std::optional<Vec3d> intersectHorizontalPlane(const Ray& ray, double height) {
    if (std::abs(ray.direction.z) < 1e-12) return std::nullopt;
    const double t = (height - ray.origin.z) / ray.direction.z;
    // A negative t means the plane lies behind the origin. Example: origin z 10, direction z -1,
    // height 0 gives t = 10.
    if (t < 0 || !std::isfinite(t)) return std::nullopt;
    return ray.origin + ray.direction * t;
}

std::optional<double> intersectTriangle(const Ray& ray, const Vec3d& a, const Vec3d& b, const Vec3d& c) {
    // Moeller-Trumbore.
    const Vec3d e1 = b - a, e2 = c - a;
    const Vec3d p = cross(ray.direction, e2);
    const double det = dot(e1, p);
    // A near-zero determinant means the ray runs parallel to the triangle's plane; the absolute
    // value accepts both facing sides.
    if (std::abs(det) < 1e-15) return std::nullopt;
    const double inv = 1.0 / det;
    const Vec3d s = ray.origin - a;
    const double u = dot(s, p) * inv;
    // u and v are barycentric coordinates; the hit is inside only when both are non-negative and
    // their sum is at most 1.
    if (u < 0 || u > 1) return std::nullopt;
    const Vec3d q = cross(s, e1);
    const double v = dot(ray.direction, q) * inv;
    if (v < 0 || u + v > 1) return std::nullopt;
    const double t = dot(e2, q) * inv;
    if (t < 0) return std::nullopt;
    return t;
}

void Box3::include(const Vec3d& p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Box3::include(const Box3& b) {
    // An empty box has min at +HUGE_VAL and max at -HUGE_VAL; including those corners would
    // stretch this box to infinity.
    if (b.empty()) return;
    include(b.min);
    include(b.max);
}

bool Box3::overlaps(const Box3& o) const {
    // Touching faces count as overlap because the comparisons use <=; an empty box overlaps
    // nothing.
    return !empty() && !o.empty() && min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y &&
           o.min.y <= max.y && min.z <= o.max.z && o.min.z <= max.z;
}

} // namespace print3d
