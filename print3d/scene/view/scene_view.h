#pragma once

// The OpenGL view of the print table: draws the scene, feeds mouse, wheel
// and keys to the scene input, and runs the camera and splash clocks.

#include "print3d/scene/scene_input.h"
#include "print3d/scene/view/scene_renderer.h"

#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QTimer>

namespace print3d {

class TSceneView : public QOpenGLWidget {
    Q_OBJECT
public:
    TSceneView(TScene& scene, TSceneInput& input, QWidget* parent = nullptr);
    ~TSceneView() override;

    // Whether the platform can show an OpenGL widget (headless platforms
    // usually cannot).
    static bool OpenGLAvailable();

    // False until the context is made or when the shaders failed.
    bool rendererReady() const { return fRendererReady; }
    // The camera clock (cadencer) runs while enabled.
    void setCadencerEnabled(bool on);
    bool splashClockActive() const { return fSplashClock.isActive(); }
    // Starts or stops the splash clock to match the scene's splash.
    void syncSplashClock();

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeGL(int w, int h) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void cadencerTick();
    void releaseGL();

    TScene& fScene;
    TSceneInput& fInput;
    TSceneRenderer fRenderer;
    bool fRendererReady = false;
    QTimer fCadencer;
    QElapsedTimer fCadencerClock;
    QTimer fSplashClock;
    int fIdleTicks = 0;
};

} // namespace print3d
