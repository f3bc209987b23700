/*
 * Hosts the renderer in a Qt OpenGL widget and turns Qt input into calls on TSceneInput. Two
 * timers drive it. The cadencer advances the camera each tick and repaints when the camera moves
 * or on every sixth idle tick. The splash clock steps the splash and repaints every 20 ms while
 * the scene shows one. GPU objects are created in initializeGL and freed in releaseGL, which runs
 * when the context is about to be destroyed and again from the destructor.
 */
#include "print3d/scene/view/scene_view.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace print3d {
namespace {

unsigned toButtons(Qt::MouseButtons b) {
    // Builds a bitmask of the held buttons; any other buttons are left out.
    unsigned held = 0;
    if (b & Qt::LeftButton) held |= kLeftButton;
    if (b & Qt::RightButton) held |= kRightButton;
    if (b & Qt::MiddleButton) held |= kMiddleButton;
    return held;
}

MouseButton toButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton:
        return kRightButton;
    case Qt::MiddleButton:
        return kMiddleButton;
    // Any other button, including none, is reported as the left button.
    default:
        return kLeftButton;
    }
}

// The longest time one cadencer tick may advance: after a 200 ms stall, the camera still moves as
// if only 50 ms had passed.
constexpr double kMaxCadencerStep = 0.05; // seconds

} // namespace

TSceneView::TSceneView(TScene& scene, TSceneInput& input, QWidget* parent)
    : QOpenGLWidget(parent), fScene(scene), fInput(input) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Ticks come every 15 ms, so with the six-tick idle rule a still view redraws about every 90
    // ms.
    fCadencer.setInterval(15);
    connect(&fCadencer, &QTimer::timeout, this, &TSceneView::cadencerTick);
    fSplashClock.setInterval(20);
    connect(&fSplashClock, &QTimer::timeout, this, [this] {
        fScene.SplashStep();
        update();
    });
    syncSplashClock();
}

bool TSceneView::OpenGLAvailable() {
    // These platforms draw widgets without a window system; an OpenGL widget
    // cannot be composed there even when a context can be made.
    static const QStringList noGLWidgets{"offscreen", "minimal", "minimalegl", "vnc", "linuxfb"};
    if (noGLWidgets.contains(QGuiApplication::platformName())) return false;
    QOpenGLContext probe;
    return probe.create();
}

TSceneView::~TSceneView() {
    releaseGL();
}

void TSceneView::releaseGL() {
    // Returns early when already released or never initialised, so the destructor's call after
    // aboutToBeDestroyed does nothing.
    if (!fRendererReady || !context()) return;
    makeCurrent();
    fRenderer.release();
    doneCurrent();
    fRendererReady = false;
}

void TSceneView::setCadencerEnabled(bool on) {
    if (on && !fCadencer.isActive()) {
        // Restarting the elapsed clock on enable keeps the first dt from including the time the
        // cadencer was off.
        fCadencerClock.start();
        fCadencer.start();
    } else if (!on) {
        fCadencer.stop();
    }
}

void TSceneView::syncSplashClock() {
    if (fScene.splashShown() && !fSplashClock.isActive())
        fSplashClock.start();
    else if (!fScene.splashShown())
        fSplashClock.stop();
}

void TSceneView::cadencerTick() {
    const double dt = std::min(fCadencerClock.restart() / 1000.0, kMaxCadencerStep);
    const Vec3d eye = fScene.camera.render.position, looked = fScene.camera.cameraTarget;
    fInput.GLCadencerProgress(dt);
    syncSplashClock();
    // Compares against the camera state saved before GLCadencerProgress to tell whether the camera
    // moved this tick.
    const bool moving = length(fScene.camera.render.position - eye) > 1e-6 ||
                        length(fScene.camera.cameraTarget - looked) > 1e-6;
    // A still camera redraws a few times a second for changes made elsewhere.
    if (moving || ++fIdleTicks >= 6) {
        fIdleTicks = 0;
        update();
    }
}

void TSceneView::initializeGL() {
    fRendererReady = fRenderer.initialize();
    // A direct connection makes the release run while the dying context can still be made current.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TSceneView::releaseGL,
            Qt::DirectConnection);
}

void TSceneView::resizeGL(int w, int h) {
    fInput.setViewport(w, h);
}

void TSceneView::paintGL() {
    // Refreshed on every paint as well as in resizeGL, so the input always maps with the current
    // widget size.
    fInput.setViewport(width(), height());
    const qreal ratio = devicePixelRatioF();
    const auto texts = fRenderer.render(fScene, static_cast<int>(width() * ratio),
                                        static_cast<int>(height() * ratio), width(), height());
    // With no texts, no QPainter is opened and the GL frame is left as it is.
    if (texts.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const TOverlayText& t : texts) {
        QFont font(t.fontFamily);
        font.setBold(t.bold);
        font.setPixelSize(std::max(1, static_cast<int>(t.pixelHeight)));
        painter.setFont(font);
        painter.setPen(t.colour);
        const QFontMetricsF metrics(font);
        QPointF at = t.position;
        // Centring moves the text left by half its width and down by half its ascent, so the point
        // lands near the middle of the glyphs.
        if (t.centred) at -= QPointF(metrics.horizontalAdvance(t.text) / 2, -metrics.ascent() / 2);
        painter.drawText(at, t.text);
    }
}

void TSceneView::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    fInput.ScnMouseDown(toButton(event->button()), toButtons(event->buttons()), p.x(), p.y());
    update();
}

void TSceneView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    fInput.ScnMouseMove(toButtons(event->buttons()), p.x(), p.y());
    // Hover moves still reach the input, but only drags trigger a repaint.
    if (event->buttons() != Qt::NoButton) update();
}

void TSceneView::mouseReleaseEvent(QMouseEvent* event) {
    // buttons() lists only the buttons that stay down.
    const QPointF p = event->position();
    fInput.ScnMouseUp(toButton(event->button()), toButtons(event->buttons()), p.x(), p.y());
    update();
}

void TSceneView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the left button double-clicks; a quick second right click picks.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    fInput.ScnDblClick();
    update();
}

void TSceneView::wheelEvent(QWheelEvent* event) {
    // The event is accepted only when the input uses the wheel, so otherwise it can go on to the
    // parent; the view repaints either way.
    if (fInput.FormMouseWheel(event->angleDelta().y())) event->accept();
    update();
}

void TSceneView::keyReleaseEvent(QKeyEvent* event) {
    // Only a real release of Delete counts; auto-repeat releases and all other keys go to the base
    // class.
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        fInput.FormKeyUp(kDeleteKey);
        update();
        return;
    }
    QOpenGLWidget::keyReleaseEvent(event);
}

} // namespace print3d
