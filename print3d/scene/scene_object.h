#pragma once

// The scene graph of the print table: a tree of objects, each placed by
// position, pitch/turn/roll and scale relative to its parent.

#include "print3d/mesh/mesh.h"
#include "print3d/scene/scene_math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace print3d {

struct TColor {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    bool operator==(const TColor&) const = default;
};

// The colour table the window uses.
namespace colours {
inline constexpr TColor yellow{1, 1, 0, 1};
inline constexpr TColor blue{0, 0, 1, 1};
inline constexpr TColor red{1, 0, 0, 1};
inline constexpr TColor green{0, 0.5f, 0, 1};
inline constexpr TColor violet{0.6235f, 0.3725f, 0.6235f, 1};
inline constexpr TColor grey40{0.4f, 0.4f, 0.4f, 1};
inline constexpr TColor grey80{0.8f, 0.8f, 0.8f, 1};
inline constexpr TColor white{1, 1, 1, 1};
inline constexpr TColor black{0, 0, 0, 1};
} // namespace colours

inline TColor withAlpha(TColor c, float a) {
    c.a = a;
    return c;
}

struct TMaterial {
    TColor frontDiffuse = colours::grey80;
    TColor backDiffuse = colours::grey80;
    TColor emission = colours::black;
    bool transparentBlending = false;
};

enum class SceneObjectKind { DummyCube, FreeForm, Lines, Grid, ArrowLine, SpaceText, Cube, HeightField };

class TSceneObject {
public:
    explicit TSceneObject(std::string name = {});
    virtual ~TSceneObject();
    TSceneObject(const TSceneObject&) = delete;
    TSceneObject& operator=(const TSceneObject&) = delete;

    virtual SceneObjectKind kind() const = 0;
    // Box of the object's own geometry in its local frame; empty when it
    // has none.
    virtual Box3 localGeometryBox() const { return {}; }
    // Calls f(a, b, c) for every triangle of the own geometry, local frame.
    virtual void
    forEachLocalTriangle(const std::function<void(const Vec3d&, const Vec3d&, const Vec3d&)>& f) const;

    std::string name;
    std::string hint;
    int tag = 0;
    bool visible = true;
    bool pickable = true;
    Vec3d position;
    Vec3d scale{1, 1, 1};
    // Pitch (about X), turn (about Y) and roll (about Z), degrees.
    Vec3d rotationDegrees;
    TMaterial material;

    TSceneObject* parent() const { return fParent; }
    const std::vector<std::unique_ptr<TSceneObject>>& children() const { return fChildren; }
    size_t childCount() const { return fChildren.size(); }
    TSceneObject* child(size_t i) const { return fChildren[i].get(); }
    // Index among the parent's children, -1 without parent.
    int index() const;

    TSceneObject* addChild(std::unique_ptr<TSceneObject> child);
    template <typename T, typename... Args> T* add(Args&&... args) {
        return static_cast<T*>(addChild(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // Detaches a direct child; null when object is not one.
    std::unique_ptr<TSceneObject> removeChild(const TSceneObject* object);
    void deleteChildren();
    // Depth-first search of the subtree below this object.
    TSceneObject* findByName(const std::string& wanted) const;
    bool isAncestorOf(const TSceneObject* object) const;

    // Distinct per object inside one tree; 0 outside a tree.
    uint64_t serial() const { return fSerial; }
    // Grows whenever the own geometry changes.
    uint64_t geometryRevision() const { return fGeometryRevision; }

    Mat4 localMatrix() const;
    Mat4 absoluteMatrix() const;
    Vec3d absolutePosition() const;
    // Axis-aligned box in scene coordinates of the own geometry and that of
    // every visible or hidden descendant.
    Box3 absoluteBox() const;
    // Calls f with every triangle of the subtree in scene coordinates.
    void
    forEachAbsoluteTriangle(const std::function<void(const Vec3d&, const Vec3d&, const Vec3d&)>& f) const;

protected:
    void geometryChanged() { ++fGeometryRevision; }

private:
    void assignSerials();
    TSceneObject* root();

    TSceneObject* fParent = nullptr;
    std::vector<std::unique_ptr<TSceneObject>> fChildren;
    uint64_t fSerial = 0;
    uint64_t fNextSerial = 1; // used on the root only
    uint64_t fGeometryRevision = 0;
};

// The rotation of an object or model: the same turns the slicing
// conversion applies, so what the view shows is what gets printed.
Mat4 ModelRotationMatrix(const Vec3d& rotationDegrees);

class TDummyCube : public TSceneObject {
public:
    using TSceneObject::TSceneObject;
    SceneObjectKind kind() const override { return SceneObjectKind::DummyCube; }
    double cubeSize = 1;
    bool visibleAtRunTime = false; // drawn as a wire box
    bool showAxes = false;
};

class TFreeForm : public TSceneObject {
public:
    using TSceneObject::TSceneObject;
    SceneObjectKind kind() const override { return SceneObjectKind::FreeForm; }
    Box3 localGeometryBox() const override;
    void forEachLocalTriangle(
        const std::function<void(const Vec3d&, const Vec3d&, const Vec3d&)>& f) const override;

    const std::vector<Mesh>& meshes() const { return fMeshes; }
    void setMeshes(std::vector<Mesh> meshes);
    size_t triangleCount() const;
    // The model as the slicing conversion takes it.
    SceneModel toSceneModel() const;

private:
    std::vector<Mesh> fMeshes;
    mutable Box3 fLocalBox; // of fMeshes at fBoxRevision
    mutable uint64_t fBoxRevision = UINT64_MAX;
};

class TCube : public TSceneObject {
public:
    using TSceneObject::TSceneObject;
    SceneObjectKind kind() const override { return SceneObjectKind::Cube; }
    Box3 localGeometryBox() const override;
    void forEachLocalTriangle(
        const std::function<void(const Vec3d&, const Vec3d&, const Vec3d&)>& f) const override;
    Vec3d size{1, 1, 1};
};

// A polyline through its nodes.
class TLines : public TSceneObject {
public:
    using TSceneObject::TSceneObject;
    SceneObjectKind kind() const override { return SceneObjectKind::Lines; }
    Box3 localGeometryBox() const override;
    std::vector<Vec3d> nodes;
    TColor lineColour = colours::white;
    float lineWidth = 1;
    bool nodesVisible = true;
    double nodeSize = 1;
};

// Lines on the XY plane every step from min to max, with the sampling
// scales of the three axes.
class TXYZGrid : public TSceneObject {
public:
    using TSceneObject::TSceneObject;
    SceneObjectKind kind() const override { return SceneObjectKind::Grid; }
    struct Scale {
        double min = -1;
        double max = 1;
        double step = 0.1;
    };
    Scale x, y, z;
    TColor lineColour = colours::grey40;
    bool antialiased = false;
};

// An arrow centred on the object's origin, head at the far end.
class TArrowLine : public TSceneObject {
public:
    using TSceneObject::TSceneObject;
    SceneObjectKind kind() const override { return SceneObjectKind::ArrowLine; }
    Box3 localGeometryBox() const override;
    double height = 1;
    double lineRadius = 1;
    double topHeadHeight = 4;
    double topHeadRadius = 2;
    double bottomHeadHeight = 10;
    double bottomHeadRadius = 2;
    // The line runs along this local direction.
    Vec3d direction{0, 0, 1};
};

// A text standing in the scene; the view writes it at its projected point.
class TSpaceText : public TSceneObject {
public:
    using TSceneObject::TSceneObject;
    SceneObjectKind kind() const override { return SceneObjectKind::SpaceText; }
    std::string text;
    std::string fontFamily = "Arial";
    bool bold = false;
    double textHeight = 1;
    double extrusion = 0;
    bool centred = false;
};

} // namespace print3d
