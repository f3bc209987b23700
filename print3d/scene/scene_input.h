#pragma once

// Mouse, wheel and key handling of the table view: picking, dragging models
// on the table, orbiting and zooming the camera, deleting.

#include "print3d/scene/scene.h"

#include <optional>

namespace print3d {

// What the print control window shows about the pick.
class TSceneWindowEvents {
public:
    virtual ~TSceneWindowEvents() = default;
    virtual void DisplayModelProperties(TSceneObject* object) = 0;
    virtual void DisplayModelPosition(TSceneObject* object) = 0;
    virtual void DisplayDefaultProperties() = 0;
};

enum MouseButton : unsigned { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

inline constexpr int kDeleteKey = 46;

// Where a dragging pointer's ray meets the horizontal plane at height; none
// when the ray runs nearly parallel to the plane (within 1 degree), meets it
// behind the camera, or meets it farther from the table than the table's own
// size (such points fling a model off the table).
std::optional<Vec3d> DragPlanePoint(const Ray& ray, double height, const TVQMachineFootPrint& table);

class TSceneInput {
public:
    explicit TSceneInput(TScene& scene, TSceneWindowEvents* events = nullptr);

    void setEvents(TSceneWindowEvents* events) { fEvents = events; }
    void setViewport(int width, int height);
    int viewportWidth() const { return fWidth; }
    int viewportHeight() const { return fHeight; }

    // held: the buttons down after the event, as the window system reports.
    void ScnMouseDown(MouseButton button, unsigned held, double x, double y);
    void ScnMouseMove(unsigned held, double x, double y);
    void ScnMouseUp(MouseButton button, unsigned held, double x, double y);
    void ScnDblClick();
    // Returns whether the wheel was handled (always).
    bool FormMouseWheel(int delta);
    void FormKeyUp(int key);
    void GLCadencerProgress(double deltaTime);

    // Where the view ray through (x, y) meets the horizontal plane at the
    // pick's height; none without a pick or for a ray DragPlanePoint refuses.
    // During a right-button drag the rays come from the camera as it was
    // when the button went down, so a camera that follows the model cannot
    // feed the drag back into itself.
    std::optional<Vec3d> PlatePoint(double x, double y) const;

    std::optional<Vec3d> lastMouseWorldPos;
    double mx = 0, my = 0, dmx = 0, dmy = 0;
    bool collision = false;
    int ScnMouseMoveCnt = 0;

private:
    void checkCollisions();

    TScene& fScene;
    TSceneWindowEvents* fEvents;
    std::optional<TCameraRig> fDragCamera;
    int fWidth = 1;
    int fHeight = 1;
};

} // namespace print3d
