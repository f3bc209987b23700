/*
 * Turns window input into scene changes. A right-button press picks through PickObject and keeps a
 * copy of the camera. Right-button moves drag the pick across the horizontal plane at its own
 * height, and the release drops it. Left-button moves add up screen offsets that
 * GLCadencerProgress hands to the camera each frame. The pick lives in the scene's oldPick and
 * DeleteableObj, which TScene::DeleteObject also clears.
 */
#include "print3d/scene/scene_input.h"

#include "print3d/scene/collision.h"
#include "print3d/scene/picking.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace print3d {

// The angle test compares |dz|/|d| with sin 1°, about 0.01745, and a zero or NaN direction already
// fails the length test. The accepted area is the table widened on every side by its own size, at
// least 1: a table spanning X 0 to 200 accepts x from -200 to 400.
std::optional<Vec3d> DragPlanePoint(const Ray& ray, double height, const TVQMachineFootPrint& table) {
    const double len = length(ray.direction);
    if (!(len > 0)) return std::nullopt;
    const double sinAngle = std::abs(ray.direction.z) / len;
    if (sinAngle < std::sin(1.0 * std::numbers::pi / 180)) return std::nullopt;
    const std::optional<Vec3d> p = intersectHorizontalPlane(ray, height);
    if (!p) return std::nullopt;
    const double sx = std::max(table.XMax - table.XMin, 1.0), sy = std::max(table.YMax - table.YMin, 1.0);
    if (p->x < table.XMin - sx || p->x > table.XMax + sx || p->y < table.YMin - sy || p->y > table.YMax + sy)
        return std::nullopt;
    return p;
}

TSceneInput::TSceneInput(TScene& scene, TSceneWindowEvents* events) : fScene(scene), fEvents(events) {}

void TSceneInput::setViewport(int width, int height) {
    fWidth = std::max(width, 1);
    fHeight = std::max(height, 1);
}

std::optional<Vec3d> TSceneInput::PlatePoint(double x, double y) const {
    if (!fScene.oldPick) return std::nullopt;
    const TCameraRig& camera = fDragCamera ? *fDragCamera : fScene.camera;
    const Ray ray = camera.screenRay(x, y, fWidth, fHeight);
    return DragPlanePoint(ray, fScene.oldPick->absolutePosition().z, fScene.MachFootPrint);
}

// The previous pick is repainted yellow, but oldPick survives a click that misses, so a miss still
// starts a drag of the old pick. A hit on the height field or inside it selects dcPart, and
// DummyCube hits are ignored.
void TSceneInput::ScnMouseDown(MouseButton button, unsigned, double x, double y) {
    if (button != kRightButton) return;
    fDragCamera.reset();
    const TPickHit hit = PickObject(fScene.root(), fScene.camera.screenRay(x, y, fWidth, fHeight));
    if (fScene.oldPick) {
        fScene.DeleteableObj = nullptr;
        PaintObject(*fScene.oldPick, colours::yellow, 0.8f, true);
    }
    TSceneObject* field = fScene.stockHeightField;
    if (hit.object && field && (hit.object == field || field->isAncestorOf(hit.object))) {
        fScene.oldPick = fScene.dcPart;
        fScene.DeleteableObj = fScene.dcPart;
    } else if (hit.object && hit.object->kind() != SceneObjectKind::DummyCube) {
        PaintObject(*hit.object, colours::blue, 1, false);
        fScene.oldPick = hit.object;
        fScene.DeleteableObj = hit.object;
        if (fEvents) fEvents->DisplayModelProperties(hit.object);
    }
    // The camera is copied before the first plate point is taken, so the whole drag sees one view.
    if (fScene.oldPick) {
        fDragCamera = fScene.camera;
        lastMouseWorldPos = PlatePoint(x, y);
    }
}

// Runs only from a drag, with a non-null pick. It stops at the first contact and skips the pick
// itself and any invisible model.
void TSceneInput::checkCollisions() {
    collision = false;
    TSceneObject* pick = fScene.oldPick;
    // Only contacts of the dragged model colour it.
    for (TFreeForm* other : fScene.Models())
        if (other != pick && other->visible && ObjectsCollide(*pick, *other)) {
            collision = true;
            return;
        }
}

void TSceneInput::ScnMouseMove(unsigned held, double x, double y) {
    if (ScnMouseMoveCnt > 0) return; // re-entered from a nested event loop
    ++ScnMouseMoveCnt;
    if (held & kRightButton) {
        const std::optional<Vec3d> p = PlatePoint(x, y);
        TSceneObject* pick = fScene.oldPick;
        if (pick && p && !lastMouseWorldPos) {
            lastMouseWorldPos = p; // the drag starts where the pointer is usable
        } else if (pick && p) {
            // The world offset is turned into the parent's frame, because position is local to the
            // parent. A parent matrix that cannot be inverted falls back to identity.
            const Vec3d delta = *p - *lastMouseWorldPos;
            const Mat4 toParent =
                pick->parent() ? pick->parent()->absoluteMatrix().inverted().value_or(Mat4{}) : Mat4{};
            pick->position = pick->position + toParent.transformVector(delta);
            checkCollisions();
            if (fEvents) fEvents->DisplayModelPosition(pick);
            PaintObject(*pick, collision ? colours::red : colours::blue, 1, false);
            lastMouseWorldPos = p;
        }
        // A refused point moves nothing; the drag goes on from the last
        // usable one.
    } else if (held == kLeftButton) {
        // Left drags add up the pointer travel as previous minus current, and GLCadencerProgress
        // passes the totals to the camera.
        dmx += mx - x;
        dmy += my - y;
    }
    mx = x;
    my = y;
    --ScnMouseMoveCnt;
}

// The drag camera is released on any right-button up. The pick is dropped only while held still
// reports the right button; otherwise it stays.
void TSceneInput::ScnMouseUp(MouseButton button, unsigned held, double, double) {
    if (button == kRightButton) fDragCamera.reset();
    if (!fScene.oldPick || !(held & kRightButton)) return;
    fScene.DeleteableObj = nullptr;
    // Alpha 80 as the window always set it; the renderer clamps it to 1.
    PaintObject(*fScene.oldPick, colours::yellow, 80, true);
    fScene.oldPick = nullptr;
}

// The camera aims at the pick only while the pick is also the delete target; otherwise it refits
// to the table.
void TSceneInput::ScnDblClick() {
    if (fScene.DeleteableObj && fScene.oldPick)
        fScene.ResetCameraToPart(fScene.oldPick);
    else
        fScene.SetCameraDistance();
}

bool TSceneInput::FormMouseWheel(int delta) {
    fScene.camera.wheel(delta);
    return true;
}

// Only direct children of dcModel are deleted by this key, so dcPart, which lives under the table
// origin, is never removed here.
void TSceneInput::FormKeyUp(int key) {
    if (key != kDeleteKey) return;
    TSceneObject* going = fScene.DeleteableObj;
    if (going && going->parent() == fScene.dcModel) fScene.DeleteObject(going);
    if (fEvents) fEvents->DisplayDefaultProperties();
}

// dcCameraTarget follows the camera's target on every frame.
void TSceneInput::GLCadencerProgress(double deltaTime) {
    fScene.camera.progress(deltaTime, dmx, dmy);
    fScene.dcCameraTarget->position = fScene.camera.cameraTarget;
}

} // namespace print3d
