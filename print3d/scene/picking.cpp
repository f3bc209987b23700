/*
 * Picks the nearest visible, pickable object under a ray. A depth-first walk of the tree moves
 * each object's triangles into world space and keeps the closest hit.
 */
#include "print3d/scene/picking.h"

#include "print3d/scene/scene_object.h"

namespace print3d {
namespace {

void pickIn(const TSceneObject& object, const Ray& ray, TPickHit& best) {
    if (!object.visible) return;
    if (object.pickable) {
        const Mat4 m = object.absoluteMatrix();
        object.forEachLocalTriangle([&](const Vec3d& a, const Vec3d& b, const Vec3d& c) {
            const auto t =
                intersectTriangle(ray, m.transformPoint(a), m.transformPoint(b), m.transformPoint(c));
            // An empty best takes any hit. Later hits replace it only when strictly nearer, so on
            // a tie the object visited first wins.
            if (t && (!best.object || *t < best.distance)) {
                best.object = const_cast<TSceneObject*>(&object);
                best.distance = *t;
            }
        });
    }
    for (const auto& child : object.children())
        pickIn(*child, ray, best);
}

} // namespace

TPickHit PickObject(const TSceneObject& root, const Ray& ray) {
    TPickHit best;
    pickIn(root, ray, best);
    return best;
}

} // namespace print3d
