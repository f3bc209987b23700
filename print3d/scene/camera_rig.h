#pragma once

// The two cameras of the table view: the controlling camera that user
// input moves, and the rendering camera that follows it smoothly.

#include "print3d/scene/scene_math.h"

#include <optional>

namespace print3d {

class TSceneObject;

struct TCamera {
    Vec3d position;
    Vec3d up{0, 0, 1};
    double depthOfView = 1000;
    double focalLength = 50;
    double sceneScale = 1;
};

// Vertical field of view of the table view, degrees.
inline constexpr double kViewFieldOfView = 77.086;

class TCameraRig {
public:
    TCameraRig();

    TCamera controller; // what input moves
    TCamera render;     // what the view draws with
    // Point the rendering camera looks at; it trails the controller's target.
    Vec3d cameraTarget;
    double cameraTimeSteps = 0;

    // The controller's target; none when null. The rig never owns it.
    void setTarget(const TSceneObject* target) { fTarget = target; }
    const TSceneObject* target() const { return fTarget; }
    std::optional<Vec3d> targetPosition() const;

    double distanceToTarget() const;
    // Scales the controller's distance to its target by factor.
    void adjustDistanceToTarget(double factor);
    // Orbits the controller about its target: pitch tilts away from the up
    // axis (kept short of the poles), turn spins about it; degrees.
    void moveAroundTarget(double pitchDegrees, double turnDegrees);

    // Aims at the whole table: extents is the footprint's box object, whose
    // scale is the footprint's size.
    void setCameraDistance(const TSceneObject& extents);
    // One tick of the smoothing clock: dmx, dmy are the rotation the mouse
    // built up; both are used up.
    void progress(double deltaTime, double& dmx, double& dmy);
    // Wheel zoom; never zooms in closer than 0.9 from the scene origin.
    void wheel(int delta);

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(int width, int height) const;
    // Ray through the widget point (x, y), y counted down from the top.
    Ray screenRay(double x, double y, int width, int height) const;
    // Widget point of a scene point; empty when it lies behind the camera.
    std::optional<Vec3d> project(const Vec3d& p, int width, int height) const;

private:
    const TSceneObject* fTarget = nullptr;
};

} // namespace print3d
