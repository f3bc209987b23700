#pragma once

// Finds the object under a view ray.

#include "print3d/scene/scene_math.h"

namespace print3d {

class TSceneObject;

struct TPickHit {
    TSceneObject* object = nullptr;
    double distance = 0;
};

// The nearest visible, pickable object with triangles that the ray meets,
// searching root's subtree (hidden objects hide their descendants).
TPickHit PickObject(const TSceneObject& root, const Ray& ray);

} // namespace print3d
