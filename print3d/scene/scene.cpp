/*
 * Builds and keeps up the print-table scene tree. The constructor creates every named object under
 * the root and the table origin; later calls only move, show, hide, fill or empty those objects.
 * UpdateMachineDisplay places the grid, arrows, extents, splash and version label from the
 * footprint and linear units, so both setters end by calling it. Removals go through DeleteObject,
 * which clears the scene's pick, delete, camera and height-field references into the removed
 * subtree before detaching it. Layer views are TLines children of per-kind containers, divided by
 * fDrawScale and tagged by layer or region index so ShowPolyViews can filter or rebuild them.
 */
#include "print3d/scene/scene.h"

#include "print3d/scene/mesh_loader.h"
#include "print3d/scene/stl_writer.h"

#include <algorithm>

namespace print3d {
namespace {

// Height of the version label. UpdateMachineDisplay hands the label's height to LayoutTable as one
// of its inputs.
constexpr double kVersionTextHeight = 6;
// Edge length of the splash cube. The caption texts sit half of it plus 0.5 from the centre, just
// outside each side face.
constexpr double kSplashCubeSize = 60;

// Adds a named child of type T under parent and sets its pickability. Objects are pickable unless
// the caller passes false, as the labels, arrows, grid and extents do.
template <typename T> T* named(TSceneObject& parent, const char* name, bool pickable = true) {
    T* object = parent.add<T>(name);
    object->pickable = pickable;
    return object;
}

} // namespace

// Front and back diffuse get the same colour and alpha, so the object looks alike from either
// side. The blending flag is stored as given.
void PaintObject(TSceneObject& object, TColor colour, float alpha, bool transparent) {
    object.material.frontDiffuse = withAlpha(colour, alpha);
    object.material.backDiffuse = withAlpha(colour, alpha);
    object.material.transparentBlending = transparent;
}

// Everything except the feedback branch hangs under glTableOrigin. Moving or hiding the origin
// therefore carries the whole table view, and picking skips every descendant of a hidden object.
TScene::TScene() : fRoot("scene") {
    glTableOrigin = named<TDummyCube>(fRoot, "glTableOrigin");
    glTableOrigin->showAxes = true;
    glMachineExtents = named<TDummyCube>(*glTableOrigin, "glMachineExtents", false);
    glMachineExtents->visibleAtRunTime = true;
    glGrid = named<TXYZGrid>(*glTableOrigin, "glGrid", false);
    glGrid->antialiased = true;

    // Only shape and text are set here. Positions come from UpdateMachineDisplay, which this
    // constructor never calls, so the labels, arrows and grid stay unplaced until a footprint or
    // unit change or newHeader.
    auto axisLabel = [&](const char* name, const char* text, double extrusion) {
        TSpaceText* t = named<TSpaceText>(*glTableOrigin, name, false);
        t->text = text;
        t->extrusion = extrusion;
        t->textHeight = 8;
        return t;
    };
    glTxtX = axisLabel("glTxtX", "X+", 0.3);
    glTxtY = axisLabel("glTxtY", "Y+", 0.3);
    glTxtZ = axisLabel("glTxtZ", "Z+", 0.2);
    auto arrow = [&](const char* name, TColor colour) {
        TArrowLine* a = named<TArrowLine>(*glTableOrigin, name, false);
        a->lineRadius = 1;
        a->topHeadHeight = 4;
        a->topHeadRadius = 2;
        a->bottomHeadHeight = 10;
        a->bottomHeadRadius = 2;
        PaintObject(*a, colour, 1, false);
        return a;
    };
    glXArrow = arrow("glXArrow", colours::red);
    glYArrow = arrow("glYArrow", colours::green);
    glZArrow = arrow("glZArrow", colours::blue);

    dcModel = named<TDummyCube>(*glTableOrigin, "dcModel");
    dcLayers = named<TDummyCube>(*glTableOrigin, "dcLayers");
    dcPerimeters = named<TDummyCube>(*glTableOrigin, "dcPerimeters");
    dcOutline = named<TDummyCube>(*glTableOrigin, "dcOutline");
    dcFill = named<TDummyCube>(*glTableOrigin, "dcFill");
    dcFoundation = named<TDummyCube>(*glTableOrigin, "dcFoundation", false);
    dcBridge = named<TDummyCube>(*glTableOrigin, "dcBridge");
    dcSupport = named<TDummyCube>(*glTableOrigin, "dcSupport");
    dcCameraTarget = named<TDummyCube>(*glTableOrigin, "dcCameraTarget");

    glSplashCube = named<TCube>(*glTableOrigin, "glSplashCube", false);
    glSplashCube->size = {kSplashCubeSize, kSplashCubeSize, kSplashCubeSize};
    glSplashCube->rotationDegrees = {-20, 0, -90};
    PaintObject(*glSplashCube, colours::blue, 1, false);
    const double turns[4] = {0, -90, 180, -90};
    const Vec3d faces[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        for (int line = 0; line < 2; ++line) {
            TSpaceText* t = glSplashCube->add<TSpaceText>(line == 0 ? "splashName" : "splash3D");
            t->text = line == 0 ? "Kavrel" : "3D";
            t->bold = line == 1;
            t->textHeight = 13;
            t->extrusion = 0.2;
            t->centred = true;
            t->pickable = false;
            t->rotationDegrees = {0, turns[i], 0};
            t->position = faces[i] * (kSplashCubeSize / 2 + 0.5) + Vec3d{0, 0, line == 0 ? 8.0 : -8.0};
        }
    }
    glVersion = named<TSpaceText>(*glTableOrigin, "glVersion", false);
    glVersion->text = "Ver 1.0";
    glVersion->bold = true;
    glVersion->textHeight = kVersionTextHeight;

    dcProbe = named<TDummyCube>(*glTableOrigin, "dcProbe");
    dcPart = named<TDummyCube>(*glTableOrigin, "dcPart");
    // feedback sits under the root beside the table origin and is hidden, so temp's contents are
    // never picked. They still exist for ConvertSceneToSTL.
    feedback = named<TDummyCube>(fRoot, "GLFeedback1", false);
    feedback->visible = false;
    temp = named<TDummyCube>(*feedback, "temp");
}

void TScene::UpdateMachineFootprint(double xMin, double xMax, double yMin, double yMax, double zMin,
                                    double zMax) {
    MachFootPrint = MakeMachineFootprint(xMin, xMax, yMin, yMax, zMin, zMax);
    UpdateMachineDisplay();
}

void TScene::SetLinearUnits(double linearUnits) {
    fLinearUnits = linearUnits;
    UpdateMachineDisplay();
}

void TScene::UpdateMachineDisplay() {
    // LayoutTable does all the geometry. This method only copies its results onto the grid, the
    // three arrow and label pairs, the extents cube, the splash cube and the version label.
    const TTableLayout t = LayoutTable(MachFootPrint, fLinearUnits, glVersion->textHeight);
    glGrid->x = {t.gridMin.x, t.gridMax.x, t.gridStep};
    glGrid->y = {t.gridMin.y, t.gridMax.y, t.gridStep};
    glGrid->z = {t.gridMin.z, t.gridMax.z, t.gridStep};
    glGrid->position = t.gridPosition;

    auto place = [](TArrowLine& arrow, TSpaceText& label, const TAxisArrowPlace& p) {
        arrow.position = p.centre;
        arrow.height = p.length;
        arrow.direction = p.direction;
        label.position = p.labelPosition;
    };
    place(*glXArrow, *glTxtX, t.xArrow);
    place(*glYArrow, *glTxtY, t.yArrow);
    place(*glZArrow, *glTxtZ, t.zArrow);

    glMachineExtents->scale = t.extentsScale;
    glMachineExtents->position = t.extentsPosition;
    glSplashCube->position = t.splashPosition;
    glVersion->position = t.versionPosition;
}

// The splash returns only when the version label is hidden, which is what splashShown reads. The
// table is laid out again in every case.
void TScene::newHeader() {
    if (!glVersion->visible) {
        glSplashCube->visible = true;
        glVersion->visible = true;
    }
    UpdateMachineDisplay();
}

void TScene::RemoveSplash() {
    glSplashCube->visible = false;
    glVersion->visible = false;
}

// The angle grows by 2 on each call and never wraps. From the initial -90, for example, 45 steps
// bring it to 0.
void TScene::SplashStep() {
    glSplashCube->rotationDegrees.z += 2;
}

// A null model leaves the camera target unchanged.
void TScene::ResetCameraToPart(const TSceneObject* model) {
    if (model) camera.setTarget(model);
}

void TScene::SetCameraDistance() {
    camera.setCameraDistance(*glMachineExtents);
}

// Only FreeForm children count, and other kinds under dcModel are skipped. The returned pointers
// stay owned by the tree.
std::vector<TFreeForm*> TScene::Models() const {
    std::vector<TFreeForm*> models;
    for (const auto& child : dcModel->children())
        if (child->kind() == SceneObjectKind::FreeForm)
            models.push_back(static_cast<TFreeForm*>(child.get()));
    return models;
}

// The meshes are centred before they are handed over and the position is reset. The model
// therefore lands with the centre of its box on dcModel's origin, painted yellow at alpha 0.9 with
// blending and with tag set to 0.
TFreeForm* TScene::AddModel(std::vector<Mesh> meshes, const std::string& hint, const std::string& name) {
    CentreMeshes(meshes);
    TFreeForm* model = dcModel->add<TFreeForm>(name);
    model->setMeshes(std::move(meshes));
    model->hint = hint;
    PaintObject(*model, colours::yellow, 0.9f, true);
    model->position = {};
    model->tag = 0;
    return model;
}

// LoadMeshFile throws before anything is added, so a failed read leaves the table unchanged. The
// hint records the absolute path of the file.
TFreeForm* TScene::LoadModelFile(const std::filesystem::path& path, const std::string& name) {
    std::vector<Mesh> meshes = LoadMeshFile(path);
    return AddModel(std::move(meshes), std::filesystem::absolute(path).string(), name);
}

// Null, the root (it has no parent) and the table origin are refused. Each reference is tested
// against the object and its whole subtree, because removing a parent takes its children with it;
// the references are cleared before removeChild runs.
void TScene::DeleteObject(TSceneObject* object) {
    if (!object || !object->parent() || object == glTableOrigin) return;
    auto refersToGoing = [&](const TSceneObject* o) { return o && (o == object || object->isAncestorOf(o)); };
    if (refersToGoing(oldPick)) oldPick = nullptr;
    if (refersToGoing(DeleteableObj)) DeleteableObj = nullptr;
    // The view turns back to the table rather than to a freed model.
    if (refersToGoing(camera.target())) camera.setTarget(glMachineExtents);
    if (refersToGoing(stockHeightField)) stockHeightField = nullptr;
    object->parent()->removeChild(object);
}

// Each container is emptied from its last child backwards through DeleteObject, so any pick that
// pointed at a line is cleared. dcModel is not touched here.
void TScene::ClearVisualLayers() {
    for (TDummyCube* c : {dcOutline, dcLayers, dcPerimeters, dcFill, dcFoundation, dcSupport, dcBridge})
        while (c->childCount() > 0)
            DeleteObject(c->child(c->childCount() - 1));
}

// Deletes the models and temp's contents, then the layer views. dcPart and the height field are
// only hidden, not deleted. Finally the picks are dropped and the camera is refitted to the
// machine extents.
void TScene::ClearPlatform() {
    while (dcModel->childCount() > 0)
        DeleteObject(dcModel->child(dcModel->childCount() - 1));
    while (temp->childCount() > 0)
        DeleteObject(temp->child(temp->childCount() - 1));
    ClearVisualLayers();
    dcPart->visible = false;
    if (stockHeightField) stockHeightField->visible = false;
    oldPick = nullptr;
    DeleteableObj = nullptr;
    SetCameraDistance();
}

// Only temp's subtree is written, not the models on the table.
void TScene::ConvertSceneToSTL(const std::filesystem::path& fName) const {
    WriteSubtreeToFile(*temp, fName);
}

// Both foundation kinds share dcFoundation. A value that matches no case falls back to dcLayers.
TDummyCube* TScene::LayerContainer(LayerViewKind kind) const {
    switch (kind) {
    case LayerViewKind::Outline:
        return dcOutline;
    case LayerViewKind::Perimeters:
        return dcPerimeters;
    case LayerViewKind::Fill:
        return dcFill;
    case LayerViewKind::FoundationBase:
    case LayerViewKind::FoundationMesh:
        return dcFoundation;
    case LayerViewKind::Bridge:
        return dcBridge;
    case LayerViewKind::Support:
        return dcSupport;
    }
    return dcLayers;
}

// Returns null and adds nothing for a path with fewer than two points, or when fDrawScale is not
// positive, NaN included. Coordinates are divided by fDrawScale: with the default 1000/25.4 ≈
// 39.37, x = 393.7 draws at 10. The depth becomes the line's Z offset, so the nodes stay at z 0.
// repeatFirst appends a copy of the first node, and the reserve leaves room for it.
TLines* TScene::addPath(TDummyCube& container, const TLayerPath& path, int tag, LayerViewKind kind,
                        bool repeatFirst) {
    if (path.points.size() < 2 || !(fDrawScale > 0)) return nullptr;
    TLines* line = container.add<TLines>();
    const TLayerPathStyle style = LayerPathStyle(kind, path.open, path.hole);
    line->lineColour = style.colour;
    line->lineWidth = style.width;
    line->pickable = false;
    line->tag = tag;
    line->nodesVisible = false;
    line->nodeSize = 0.005;
    line->position = {0, 0, path.depth / fDrawScale};
    line->nodes.reserve(path.points.size() + 1);
    for (const TLayerPoint& p : path.points)
        line->nodes.push_back({p.x / fDrawScale, p.y / fDrawScale, 0});
    if (repeatFirst) line->nodes.push_back(line->nodes.front());
    return line;
}

// The tag is the region's index in the full list, so regions skipped for having too few points
// still use up their index.
void TScene::DrawRegions(const std::vector<TLayerPath>& regions, LayerViewKind kind) {
    TDummyCube& container = *LayerContainer(kind);
    for (size_t i = 0; i < regions.size(); ++i)
        addPath(container, regions[i], static_cast<int>(i), kind, false);
}

void TScene::ShowRegionPaths(const std::vector<TLayerPath>& regions, int tag, LayerViewKind kind) {
    TDummyCube& container = *LayerContainer(kind);
    for (const TLayerPath& region : regions)
        addPath(container, region, tag, kind, false);
}

// The tag is the layer number, which ShowPolyViews compares with its layer range when it shows or
// hides outline lines.
void TScene::ShowLayerOutlines(const std::vector<TLayerPath>& tree, int layer, LayerViewKind kind) {
    TDummyCube& container = *LayerContainer(kind);
    for (const TLayerPath& node : tree)
        addPath(container, node, layer, kind, true);
}

// Hides, without deleting, every child of all layer containers and of dcModel. The hidden lines
// stay in the tree until ClearVisualLayers or DeleteObject removes them; the new outlines are
// added visible.
void TScene::ShowLayerRange(const std::vector<TLayerPath>& tree, int layer, LayerViewKind kind) {
    for (TDummyCube* c :
         {dcOutline, dcLayers, dcPerimeters, dcFill, dcFoundation, dcSupport, dcBridge, dcModel})
        for (const auto& child : c->children())
            child->visible = false;
    ShowLayerOutlines(tree, layer, kind);
}

// Models, foundation and outlines are only shown or hidden. Outlines stay visible only when their
// tag lies in [startLayer, endLayer]: a range of 3 to 5 shows tags 3, 4 and 5. Perimeters, fill,
// bridges and supports are rebuilt.
void TScene::ShowPolyViews(const TLayerViewSwitches& show, int startLayer, int endLayer,
                           const TLayerViewSource* source) {
    for (const auto& child : dcModel->children())
        child->visible = show.model;
    for (const auto& child : dcFoundation->children())
        child->visible = show.foundation;
    for (const auto& child : dcOutline->children())
        child->visible = show.outline && startLayer <= child->tag && child->tag <= endLayer;

    // When on, the container is emptied and refilled with every layer in the range; a null source
    // leaves it empty. When off, perimeters are emptied, so its hide loop finds nothing, while
    // fill, bridges and supports keep their lines and only hide them.
    auto rebuild = [&](TDummyCube* container, bool on, LayerViewKind kind, bool emptyWhenOff) {
        if (on || emptyWhenOff) {
            while (container->childCount() > 0)
                DeleteObject(container->child(container->childCount() - 1));
        }
        if (!on) {
            for (const auto& child : container->children())
                child->visible = false;
            return;
        }
        if (!source) return;
        for (int layer = startLayer; layer <= endLayer; ++layer)
            DrawRegions(source->LayerRegions(kind, layer), kind);
    };
    rebuild(dcPerimeters, show.perimeters, LayerViewKind::Perimeters, true);
    rebuild(dcFill, show.fill, LayerViewKind::Fill, false);
    rebuild(dcBridge, show.bridges, LayerViewKind::Bridge, false);
    rebuild(dcSupport, show.supports, LayerViewKind::Support, false);
}

// Acts only for model type 1 and only when an object named plate exists. Old detail cubes anywhere
// in the tree are deleted first, looping because findByName returns one match at a time. The
// cubes' z is half the plate box's height plus 0.05: a box from z -2 to 2 gives 2.05, and an empty
// box gives 0.05.
void TScene::SetupDetails(int modelType, int topType, int botType) {
    if (modelType != 1) return;
    TSceneObject* plate = fRoot.findByName("plate");
    if (!plate) return;
    for (const char* name : {"topdetail", "botdetail"})
        while (TSceneObject* old = fRoot.findByName(name))
            DeleteObject(old);
    const Box3 box = plate->localGeometryBox();
    const double maxY = box.empty() ? 0 : box.max.y;
    const double z = box.empty() ? 0.05 : (box.max.z - box.min.z) / 2 + 0.05;
    TDummyCube* top = plate->add<TDummyCube>("topdetail");
    top->visibleAtRunTime = true;
    top->cubeSize = 10;
    TDummyCube* bottom = plate->add<TDummyCube>("botdetail");
    bottom->visibleAtRunTime = true;
    bottom->cubeSize = 20;
    // A cube is positioned only for topType 0 or botType 1; otherwise it keeps its default
    // position. With maxY 100, the top cube sits at y = 50 - 0.5 - 10 = 39.5 and the bottom one at
    // -50 + 17.5 = -32.5.
    if (topType == 0) top->position = {0, maxY / 2 - 0.5 - 10, z};
    if (botType == 1) bottom->position = {0, -0.5 * maxY + 17.5, z};
}

// Needs the plate and the named detail cube made by SetupDetails, and replaces any earlier text in
// that cube. The text height is the cube size, 10 for top and 20 for bottom. Afterwards the delete
// target is dropped, the current pick's emission returns to the material default, and the layer
// views are cleared.
void TScene::addDetailText(const char* cubeName, const char* textName, const char* hint,
                           const std::string& text, const TDetailFont& font) {
    if (!fRoot.findByName("plate")) return;
    auto* cube = dynamic_cast<TDummyCube*>(fRoot.findByName(cubeName));
    if (!cube) return;
    while (cube->childCount() > 0)
        DeleteObject(cube->child(cube->childCount() - 1));
    TSpaceText* t = cube->add<TSpaceText>(textName);
    t->text = text;
    t->textHeight = cube->cubeSize;
    t->hint = hint;
    t->fontFamily = font.family;
    t->bold = font.bold;
    t->centred = true;
    t->extrusion = 1;
    t->pickable = false;
    PaintObject(*t, colours::blue, 1, false);
    DeleteableObj = nullptr;
    if (oldPick) oldPick->material.emission = TMaterial{}.emission;
    ClearVisualLayers();
}

void TScene::AddTopDetailText(const std::string& text) {
    addDetailText("topdetail", "toptext", "Top Text Detail", text, topFont);
}

void TScene::AddBotDetailText(const std::string& text) {
    addDetailText("botdetail", "bottext", "Bottom Text Detail", text, bottomFont);
}

} // namespace print3d
