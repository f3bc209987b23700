/*
 * Builds the scene tree: each object owns its children through unique_ptr, keeps a raw pointer to
 * its parent, and places itself by position, rotation and scale relative to that parent. Absolute
 * matrices, boxes and triangles are derived on every call by walking up to the root or down
 * through the children. Subclasses supply geometry through localGeometryBox and
 * forEachLocalTriangle.
 */
#include "print3d/scene/scene_object.h"

#include <algorithm>

namespace print3d {

TSceneObject::TSceneObject(std::string name) : name(std::move(name)) {}

TSceneObject::~TSceneObject() = default;

void TSceneObject::forEachLocalTriangle(
    const std::function<void(const Vec3d&, const Vec3d&, const Vec3d&)>&) const {}

int TSceneObject::index() const {
    if (!fParent) return -1;
    const auto& siblings = fParent->fChildren;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return -1;
}

TSceneObject* TSceneObject::root() {
    TSceneObject* r = this;
    while (r->fParent)
        r = r->fParent;
    return r;
}

void TSceneObject::assignSerials() {
    TSceneObject* r = root();
    std::function<void(TSceneObject&)> visit = [&](TSceneObject& o) {
        // The counter lives on the root, so serials stay distinct across the tree; the subtree is
        // numbered depth-first, this object first. Example: a root counter of 5 and a child with
        // two children gives 5, 6, 7.
        o.fSerial = r->fNextSerial++;
        for (auto& c : o.fChildren)
            visit(*c);
    };
    visit(*this);
}

TSceneObject* TSceneObject::addChild(std::unique_ptr<TSceneObject> child) {
    TSceneObject* raw = child.get();
    // The parent is set before assignSerials so that root() reaches the tree this child joins.
    raw->fParent = this;
    fChildren.push_back(std::move(child));
    raw->assignSerials();
    return raw;
}

std::unique_ptr<TSceneObject> TSceneObject::removeChild(const TSceneObject* object) {
    auto it =
        std::find_if(fChildren.begin(), fChildren.end(), [&](const auto& c) { return c.get() == object; });
    if (it == fChildren.end()) return nullptr;
    std::unique_ptr<TSceneObject> detached = std::move(*it);
    fChildren.erase(it);
    // Clearing the parent makes the detached object the root of its own subtree.
    detached->fParent = nullptr;
    return detached;
}

void TSceneObject::deleteChildren() {
    fChildren.clear();
}

TSceneObject* TSceneObject::findByName(const std::string& wanted) const {
    for (const auto& c : fChildren) {
        // Each child is checked before its own subtree, so with duplicate names the first in that
        // order wins; this object itself is never compared.
        if (c->name == wanted) return c.get();
        if (TSceneObject* found = c->findByName(wanted)) return found;
    }
    return nullptr;
}

bool TSceneObject::isAncestorOf(const TSceneObject* object) const {
    // Starting at the object's parent means no object is its own ancestor, and a null object gives
    // false.
    for (const TSceneObject* p = object ? object->fParent : nullptr; p; p = p->fParent)
        if (p == this) return true;
    return false;
}

Mat4 ModelRotationMatrix(const Vec3d& r) {
    // Roll first, then turn, then pitch with the sense the slicing
    // conversion uses.
    return Mat4::rotationX(-r.x) * Mat4::rotationY(r.y) * Mat4::rotationZ(r.z);
}

Mat4 TSceneObject::localMatrix() const {
    // Points are scaled, then rotated, then translated: scale (2, 2, 2) and position (10, 0, 0)
    // take (1, 0, 0) to (12, 0, 0).
    return Mat4::translation(position) * ModelRotationMatrix(rotationDegrees) * Mat4::scaling(scale);
}

Mat4 TSceneObject::absoluteMatrix() const {
    // Recomputed on every call by recursion up to the root, with the parent's matrix on the left.
    return fParent ? fParent->absoluteMatrix() * localMatrix() : localMatrix();
}

Vec3d TSceneObject::absolutePosition() const {
    // position is in the parent's frame, so only the parent's matrix applies.
    return fParent ? fParent->absoluteMatrix().transformPoint(position) : position;
}

Box3 TSceneObject::absoluteBox() const {
    Box3 box;
    const Mat4 m = absoluteMatrix();
    bool hasTriangles = false;
    forEachLocalTriangle([&](const Vec3d& a, const Vec3d& b, const Vec3d& c) {
        hasTriangles = true;
        box.include(m.transformPoint(a));
        box.include(m.transformPoint(b));
        box.include(m.transformPoint(c));
    });
    // Objects without triangles fall back to the eight corners of their local box; bits 0, 1 and 2
    // of i choose max or min of x, y and z, so i = 5 is (max.x, min.y, max.z).
    if (!hasTriangles) {
        const Box3 local = localGeometryBox();
        if (!local.empty())
            for (int i = 0; i < 8; ++i)
                box.include(
                    m.transformPoint({i & 1 ? local.max.x : local.min.x, i & 2 ? local.max.y : local.min.y,
                                      i & 4 ? local.max.z : local.min.z}));
    }
    for (const auto& c : fChildren)
        box.include(c->absoluteBox());
    return box;
}

void TSceneObject::forEachAbsoluteTriangle(
    const std::function<void(const Vec3d&, const Vec3d&, const Vec3d&)>& f) const {
    const Mat4 m = absoluteMatrix();
    // This object's triangles come before those of its children, each of which computes its own
    // absolute matrix.
    forEachLocalTriangle([&](const Vec3d& a, const Vec3d& b, const Vec3d& c) {
        f(m.transformPoint(a), m.transformPoint(b), m.transformPoint(c));
    });
    for (const auto& c : fChildren)
        c->forEachAbsoluteTriangle(f);
}

Box3 TFreeForm::localGeometryBox() const {
    // fBoxRevision starts at UINT64_MAX, which revision 0 never equals, so the first call computes
    // the box; later calls reuse it until geometryChanged raises the revision.
    if (fBoxRevision != geometryRevision()) {
        fLocalBox = {};
        for (const Mesh& mesh : fMeshes)
            for (const Vec3f& p : mesh.positions)
                fLocalBox.include(toDouble(p));
        fBoxRevision = geometryRevision();
    }
    return fLocalBox;
}

void TFreeForm::forEachLocalTriangle(
    const std::function<void(const Vec3d&, const Vec3d&, const Vec3d&)>& f) const {
    for (const Mesh& mesh : fMeshes)
        for (size_t t = 0; t < mesh.triangleCount(); ++t)
            if (auto corners = mesh.triangle(t))
                f(toDouble((*corners)[0]), toDouble((*corners)[1]), toDouble((*corners)[2]));
}

void TFreeForm::setMeshes(std::vector<Mesh> meshes) {
    fMeshes = std::move(meshes);
    // Raises the revision so the cached box is rebuilt on the next request.
    geometryChanged();
}

size_t TFreeForm::triangleCount() const {
    size_t n = 0;
    for (const Mesh& mesh : fMeshes)
        n += mesh.triangleCount();
    return n;
}

SceneModel TFreeForm::toSceneModel() const {
    SceneModel model;
    model.meshes = fMeshes;
    model.scale = scale;
    model.rotationDegrees = rotationDegrees;
    // Meshes stay in the local frame; only the position is converted to scene coordinates, while
    // scale and rotation are the object's own values.
    model.absolutePosition = absolutePosition();
    return model;
}

Box3 TCube::localGeometryBox() const {
    Box3 box;
    box.include(size * -0.5);
    box.include(size * 0.5);
    return box;
}

void TCube::forEachLocalTriangle(
    const std::function<void(const Vec3d&, const Vec3d&, const Vec3d&)>& f) const {
    const Vec3d h = size * 0.5;
    auto corner = [&](int i) { return Vec3d{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z}; };
    // Two triangles per face, corners counter-clockwise seen from outside.
    static constexpr int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : faces) {
        // Each quad is split along its q[0]-q[2] diagonal, giving twelve triangles.
        f(corner(q[0]), corner(q[1]), corner(q[2]));
        f(corner(q[0]), corner(q[2]), corner(q[3]));
    }
}

Box3 TLines::localGeometryBox() const {
    Box3 box;
    for (const Vec3d& p : nodes)
        box.include(p);
    return box;
}

Box3 TArrowLine::localGeometryBox() const {
    Box3 box;
    // Covers only the shaft from -height/2 to +height/2 along direction; a zero direction leaves a
    // box holding just the origin.
    const Vec3d d = normalized(direction) * (height / 2);
    box.include(d);
    box.include(d * -1);
    return box;
}

} // namespace print3d
