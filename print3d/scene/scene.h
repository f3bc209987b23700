#pragma once

// The print table scene: the object tree of the main window with the table,
// the models, the layer views, the splash and the cameras, and the
// operations the print control window and the print pipeline call.

#include "lx/records/parameters.h"
#include "print3d/scene/camera_rig.h"
#include "print3d/scene/layer_views.h"
#include "print3d/scene/machine_footprint.h"
#include "print3d/scene/scene_object.h"

#include <filesystem>
#include <string>
#include <vector>

namespace print3d {

struct TDetailFont {
    std::string family;
    bool bold = false;
    int size = 13;
    TColor colour = colours::white;
};

class TScene {
public:
    TScene();

    // The tree; every named object below lives as long as the scene.
    TDummyCube& root() { return fRoot; }
    const TDummyCube& root() const { return fRoot; }
    TDummyCube* glTableOrigin;
    TDummyCube* glMachineExtents;
    TXYZGrid* glGrid;
    TSpaceText* glTxtX;
    TSpaceText* glTxtY;
    TSpaceText* glTxtZ;
    TArrowLine* glXArrow;
    TArrowLine* glYArrow;
    TArrowLine* glZArrow;
    TDummyCube* dcModel;
    TDummyCube* dcLayers;
    TDummyCube* dcPerimeters;
    TDummyCube* dcOutline;
    TDummyCube* dcFill;
    TDummyCube* dcFoundation;
    TDummyCube* dcBridge;
    TDummyCube* dcSupport;
    TDummyCube* dcCameraTarget;
    TCube* glSplashCube;
    TSpaceText* glVersion;
    TDummyCube* dcProbe;
    TDummyCube* dcPart;
    TDummyCube* feedback; // holds temp; never drawn
    TDummyCube* temp;     // gears and pulleys are built here

    TCameraRig camera;
    TVQMachineFootPrint MachFootPrint;
    double fLinearUnits = 1.0;         // millimetres per user unit
    double fDrawScale = 1000.0 / 25.4; // drawing units per millimetre
    TDetailFont topFont{"Arial Narrow", true, 13, colours::white};
    TDetailFont bottomFont{"Tahoma", false, 13, colours::white};

    // The picked object and the one the Delete key removes; references into
    // the tree, never owners.
    TSceneObject* oldPick = nullptr;
    TSceneObject* DeleteableObj = nullptr;
    // The stock height field when one is on the table; picking it selects
    // dcPart instead. Never owned here.
    TSceneObject* stockHeightField = nullptr;

    void UpdateMachineFootprint(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax);
    void UpdateMachineDisplay();
    // Takes the parameters' length unit and redraws the table.
    void SetLinearUnits(double linearUnits);
    void SetGUIfromPars(const lx::TVQLXParameters& pars) { SetLinearUnits(pars.LinearUnits); }

    bool splashShown() const { return glVersion->visible; }
    void newHeader();
    void RemoveSplash();
    // One step of the splash clock: the cube rolls on by 2 degrees.
    void SplashStep();

    void ResetCameraToPart(const TSceneObject* model);
    void SetCameraDistance();

    // Models on the table: the free-form children of dcModel in order.
    std::vector<TFreeForm*> Models() const;
    // Puts meshes on the table as a new model: centred at the origin,
    // yellow and see-through, head A, hint = path.
    TFreeForm* AddModel(std::vector<Mesh> meshes, const std::string& hint, const std::string& name = {});
    // Reads a mesh file and adds it; throws MeshFileError and adds nothing
    // when the file cannot be read.
    TFreeForm* LoadModelFile(const std::filesystem::path& path, const std::string& name = {});
    // Frees an object and every reference the scene keeps to it.
    void DeleteObject(TSceneObject* object);

    void ClearVisualLayers();
    void ClearPlatform();
    // Writes the triangles built in temp to fName; throws MeshFileError.
    void ConvertSceneToSTL(const std::filesystem::path& fName) const;

    // Layer views. Paths are in drawing units.
    TDummyCube* LayerContainer(LayerViewKind kind) const;
    // One line per region with at least two points; tag = region index.
    void DrawRegions(const std::vector<TLayerPath>& regions, LayerViewKind kind);
    // As DrawRegions with the given tag.
    void ShowRegionPaths(const std::vector<TLayerPath>& regions, int tag, LayerViewKind kind);
    // Closed outlines of one layer (each path repeats its first point).
    void ShowLayerOutlines(const std::vector<TLayerPath>& tree, int layer, LayerViewKind kind);
    // Hides every layer view and model, then shows the layer's outlines.
    void ShowLayerRange(const std::vector<TLayerPath>& tree, int layer, LayerViewKind kind);
    void ShowPolyViews(const TLayerViewSwitches& show, int startLayer, int endLayer,
                       const TLayerViewSource* source);

    // Plate details.
    void UpdateTopFont(const TDetailFont& font) { topFont = font; }
    void UpdateBottomFont(const TDetailFont& font) { bottomFont = font; }
    void SetupDetails(int modelType, int topType, int botType);
    void AddTopDetailText(const std::string& text);
    void AddBotDetailText(const std::string& text);

private:
    TLines* addPath(TDummyCube& container, const TLayerPath& path, int tag, LayerViewKind kind,
                    bool repeatFirst);
    void addDetailText(const char* cubeName, const char* textName, const char* hint, const std::string& text,
                       const TDetailFont& font);

    TDummyCube fRoot;
};

// Paints an object's front and back in colour with alpha.
void PaintObject(TSceneObject& object, TColor colour, float alpha, bool transparent);

} // namespace print3d
