/*
 * Keeps a controller camera that input moves directly and a render camera that eases toward it. A
 * look-at point also eases toward the target object's position. progress advances this easing in
 * fixed steps of 0.005 of deltaTime, and the matrices, screen rays and projections all use the
 * render camera, so they lag input until progress runs. Orbiting and distance changes act on the
 * controller's position relative to the target, or to the origin when there is none.
 */
#include "print3d/scene/camera_rig.h"

#include "print3d/scene/scene_object.h"

#include <algorithm>
#include <numbers>

namespace print3d {
namespace {

constexpr double kPoleMargin = 0.025; // radians kept from straight up or down

// Rodrigues' rotation of v about the normalized axis by the given angle, right-handed.
Vec3d rotateAbout(const Vec3d& v, const Vec3d& axis, double radians) {
    const Vec3d k = normalized(axis);
    const double c = std::cos(radians), s = std::sin(radians);
    return v * c + cross(k, v) * s + k * (dot(k, v) * (1 - c));
}

} // namespace

TCameraRig::TCameraRig() {
    controller.position = {0, -10000, 1000};
    controller.depthOfView = 1600;
    controller.focalLength = 200;
    render.position = controller.position;
    render.depthOfView = 10000;
    render.focalLength = 300;
}

std::optional<Vec3d> TCameraRig::targetPosition() const {
    if (!fTarget) return std::nullopt;
    return fTarget->absolutePosition();
}

double TCameraRig::distanceToTarget() const {
    // With no target the distance is measured from the origin.
    return length(controller.position - targetPosition().value_or(Vec3d{}));
}

void TCameraRig::adjustDistanceToTarget(double factor) {
    const Vec3d t = targetPosition().value_or(Vec3d{});
    // Scales the offset from the target. A factor of 0.5 halves the distance.
    controller.position = t + (controller.position - t) * factor;
}

void TCameraRig::moveAroundTarget(double pitchDegrees, double turnDegrees) {
    const Vec3d t = targetPosition().value_or(Vec3d{});
    Vec3d offset = controller.position - t;
    const double distance = length(offset);
    if (distance == 0) return;
    const Vec3d up = normalized(controller.up);
    if (pitchDegrees != 0) {
        // now is the angle between up and the offset. Example: a horizontal offset gives 90
        // degrees, and a pitch of 10 turns it to 100.
        const double now = std::acos(std::clamp(dot(up, offset * (1 / distance)), -1.0, 1.0));
        // The angle is kept kPoleMargin away from both poles, so the offset never lines up with
        // up.
        const double wanted = std::clamp(now + pitchDegrees * std::numbers::pi / 180, kPoleMargin,
                                         std::numbers::pi - kPoleMargin);
        Vec3d side = cross(up, offset);
        if (length(side) < 1e-12)
            side = std::abs(up.x) < 0.9 ? cross(up, Vec3d{1, 0, 0}) : cross(up, Vec3d{0, 1, 0});
        // The rotation uses the clamped difference rather than the raw pitch, so the pole limit
        // holds.
        offset = rotateAbout(offset, side, wanted - now);
    }
    if (turnDegrees != 0) offset = rotateAbout(offset, up, turnDegrees * std::numbers::pi / 180);
    controller.position = t + offset;
}

void TCameraRig::setCameraDistance(const TSceneObject& extents) {
    // Each call first resets the controller's position, so the distance below does not depend on
    // earlier zooming.
    controller.position = {0, -10000, 1000};
    fTarget = &extents;
    const Vec3d s = extents.scale;
    const double b = std::max({s.x, s.y, s.z});
    // The extents cube has unit size, so its bounding sphere reaches the
    // corners of the scaled box.
    double r = 0.5 * length(s);
    if (!(r > 0)) return;
    // A scene smaller than 1 is magnified through sceneScale, and r is then taken as 1.
    if (r >= 1) {
        render.sceneScale = 1;
    } else {
        render.sceneScale = 1 / r;
        r = 1;
    }
    // Example: r 1.5, b 2 and focal length 300 give g of about 0.321, so the offset from the
    // target shrinks to about 0.174 of its reset length.
    const double g = (r / b) * render.focalLength / 700;
    adjustDistanceToTarget(g * 0.54);
    controller.depthOfView = length(render.position - cameraTarget) * 1.5 + g * 2;
}

void TCameraRig::progress(double deltaTime, double& dmx, double& dmy) {
    if (dmx != 0 || dmy != 0) {
        // Each unit of mouse motion is 0.3 degrees, capped at 5 degrees a call. Vertical motion
        // pitches and horizontal motion turns. The deltas are zeroed so the caller does not apply
        // them twice.
        moveAroundTarget(std::clamp(dmy * 0.3, -5.0, 5.0), std::clamp(dmx * 0.3, -5.0, 5.0));
        dmx = 0;
        dmy = 0;
    }
    cameraTimeSteps += deltaTime;
    const std::optional<Vec3d> t = targetPosition();
    // Each step closes 5% of the remaining gap, and time left below one step carries over.
    // Example: a gap of 100 shrinks to about 59.9 after ten steps.
    while (cameraTimeSteps > 0.005) {
        render.position = render.position + (controller.position - render.position) * 0.05;
        if (t) cameraTarget = cameraTarget + (*t - cameraTarget) * 0.05;
        cameraTimeSteps -= 0.005;
    }
    render.up = controller.up;
}

void TCameraRig::wheel(int delta) {
    // One notch of 120 scales the distance by 1.05. Moving closer stops once the controller is
    // within 0.9 of the origin, not of the target.
    if (delta > 0 || length(controller.position) > 0.9) adjustDistanceToTarget(std::pow(1.05, delta / 120.0));
}

Mat4 TCameraRig::viewMatrix() const {
    return Mat4::lookAt(render.position, cameraTarget, render.up);
}

Mat4 TCameraRig::projectionMatrix(int width, int height) const {
    // A height of zero or less falls back to an aspect of 1.
    const double aspect = height > 0 ? static_cast<double>(std::max(width, 1)) / height : 1.0;
    const double distance = length(render.position - cameraTarget);
    // The near plane is 1% of the eye distance, kept within 0.01..10. The far plane is at least
    // twice the near one.
    const double nearPlane = std::clamp(distance * 0.01, 0.01, 10.0);
    const double farPlane = std::max(render.depthOfView, nearPlane * 2);
    Mat4 p = Mat4::perspective(kViewFieldOfView, aspect, nearPlane, farPlane);
    // The scene scale magnifies the picture without moving the camera.
    return Mat4::scaling({render.sceneScale, render.sceneScale, 1}) * p;
}

Ray TCameraRig::screenRay(double x, double y, int width, int height) const {
    // Maps pixels to normalized coordinates with y flipped. Example: x 400 in a width of 800 gives
    // 0.
    const double nx = 2 * x / std::max(width, 1) - 1;
    const double ny = 1 - 2 * y / std::max(height, 1);
    const Mat4 inv = (projectionMatrix(width, height) * viewMatrix()).inverted().value_or(Mat4{});
    const Vec3d nearPoint = inv.transformPoint({nx, ny, -1});
    const Vec3d farPoint = inv.transformPoint({nx, ny, 1});
    // The ray starts at the render position and points from the unprojected near point toward the
    // far point.
    return {render.position, normalized(farPoint - nearPoint)};
}

std::optional<Vec3d> TCameraRig::project(const Vec3d& p, int width, int height) const {
    const Vec3d eye = viewMatrix().transformPoint(p);
    // Points whose eye-space z is 0 or more are rejected.
    if (eye.z >= 0) return std::nullopt;
    const Vec3d ndc = projectionMatrix(width, height).transformPoint(eye);
    // Normalized coordinates become pixels with y flipped, and the depth is returned in z.
    return Vec3d{(ndc.x + 1) / 2 * width, (1 - ndc.y) / 2 * height, ndc.z};
}

} // namespace print3d
