// Renders the main window's table view on a virtual X server and checks
// that a model appears where the camera maths puts it.

#include "mesh_fixtures.h"
#include "print3d/app/tfrm3d_main.h"
#include "print3d/scene/view/scene_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace print3d;
using namespace scene_test;

namespace {

// An Xvfb server on a display it picks itself; stopped when the test ends.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        fPid = fork();
        if (fPid == 0) {
            // The server goes with the test, even when the test is killed.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        while (fPid > 0 && poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) fDisplay = ":" + number;
    }
    ~VirtualDisplay() {
        if (fPid > 0) {
            kill(fPid, SIGTERM);
            waitpid(fPid, nullptr, 0);
        }
    }
    const std::string& display() const { return fDisplay; }

private:
    pid_t fPid = -1;
    std::string fDisplay;
};

// Magenta, which nothing on the table uses.
bool isModel(QRgb c) {
    return qBlue(c) > 60 && qRed(c) > 60 && qGreen(c) < 40;
}

} // namespace

TEST(SceneRender, ModelPixelsAppearWhereTheCameraPutsThem) {
    VirtualDisplay display;
    if (display.display().empty()) GTEST_SKIP() << "no Xvfb server could be started, so no OpenGL window";
    setenv("DISPLAY", display.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "scene_render_tests";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    // A data folder of its own: the control window the main window opens a
    // moment after start writes its start files there, and a busy machine
    // may still be waiting for the window to show by then.
    TempFolder docs;
    std::filesystem::create_directories(docs / "Startup");
    DataFolderState data;
    data.MyDocsFolder = docs.path();
    Tfrm3DMain window(data);
    TSceneView* view = window.sceneView();
    if (!view) GTEST_SKIP() << "the platform offers no OpenGL widget";
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    view->setCadencerEnabled(false);

    // Until a model arrives the splash cube turns over the table.
    TScene& scene = window.scene();
    {
        double dmx = 0, dmy = 0;
        for (int i = 0; i < 400; ++i)
            scene.camera.progress(0.05, dmx, dmy);
        const QImage splash = view->grabFramebuffer();
        if (const char* keep = std::getenv("SCENE_RENDER_SNAPSHOT"))
            splash.save(QString(keep) + "_splash.png");
        const auto at =
            scene.camera.project(scene.glSplashCube->absolutePosition(), view->width(), view->height());
        ASSERT_TRUE(at);
        // Mostly blue around its centre; its texts are written over it.
        const int cx = int(at->x * splash.width() / view->width()),
                  cy = int(at->y * splash.height() / view->height());
        int blue = 0;
        for (int y = cy - 5; y <= cy + 5; ++y)
            for (int x = cx - 5; x <= cx + 5; ++x) {
                const QRgb c = splash.pixel(x, y);
                if (qBlue(c) > 60 && qRed(c) < 40 && qGreen(c) < 40) ++blue;
            }
        EXPECT_GT(blue, 121 / 3);
    }

    TempFolder dir;
    writeFile(dir / "block.stl", BinarySTLBytes(facetsOf(box({0, 0, 0}, {60, 40, 30})), "block"));
    TFreeForm* model = scene.LoadModelFile(dir / "block.stl");
    scene.RemoveSplash();
    model->position = {120, 200, 15};
    PaintObject(*model, TColor{1, 0, 1, 1}, 1, false);
    scene.ResetCameraToPart(model);
    scene.camera.adjustDistanceToTarget(0.3);
    double dmx = 0, dmy = 0;
    for (int i = 0; i < 400; ++i)
        scene.camera.progress(0.05, dmx, dmy);

    const QImage image = view->grabFramebuffer();
    if (!view->rendererReady()) GTEST_SKIP() << "the OpenGL context could not build the shaders";
    if (const char* keep = std::getenv("SCENE_RENDER_SNAPSHOT")) image.save(keep);
    ASSERT_FALSE(image.isNull());
    const double sx = image.width() / double(view->width()), sy = image.height() / double(view->height());

    // The model's projected centre shows it, and its pixels fill the
    // box of its projected corners.
    const auto centre = scene.camera.project(model->absolutePosition(), view->width(), view->height());
    ASSERT_TRUE(centre);
    EXPECT_TRUE(isModel(image.pixel(int(centre->x * sx), int(centre->y * sy))))
        << std::hex << image.pixel(int(centre->x * sx), int(centre->y * sy));
    const Box3 box = model->absoluteBox();
    QRectF expected;
    for (int i = 0; i < 8; ++i) {
        const Vec3d corner{i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                           i & 4 ? box.max.z : box.min.z};
        const auto p = scene.camera.project(corner, view->width(), view->height());
        ASSERT_TRUE(p);
        expected |= QRectF(p->x * sx, p->y * sy, 0.01, 0.01);
    }
    QRect seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isModel(image.pixel(x, y))) seen |= QRect(x, y, 1, 1);
    EXPECT_NEAR(seen.left(), expected.left(), 3);
    EXPECT_NEAR(seen.right(), expected.right(), 3);
    EXPECT_NEAR(seen.top(), expected.top(), 3);
    EXPECT_NEAR(seen.bottom(), expected.bottom(), 3);

    // Moving the model moves its pixels; the old place shows the table.
    model->position = {150, 230, 15};
    const QImage moved = view->grabFramebuffer();
    EXPECT_FALSE(isModel(moved.pixel(int(centre->x * sx), int(centre->y * sy))));
    const auto now = scene.camera.project(model->absolutePosition(), view->width(), view->height());
    EXPECT_TRUE(isModel(moved.pixel(int(now->x * sx), int(now->y * sy))));

    // A see-through model as loaded shows yellow and leaves the picture
    // opaque, so the window behind never shows through.
    TFreeForm* glass = scene.LoadModelFile(dir / "block.stl");
    glass->position = {70, 220, 15};
    view->grabFramebuffer(); // draws the scene as it is now
    // The window's own grab composes the view as the screen does.
    const QImage withGlass = view->grab().toImage();
    const auto glassAt = scene.camera.project(glass->absolutePosition(), view->width(), view->height());
    ASSERT_TRUE(glassAt);
    const QRgb g = withGlass.pixel(int(glassAt->x * sx), int(glassAt->y * sy));
    EXPECT_EQ(qAlpha(g), 255) << std::hex << g;
    EXPECT_TRUE(qRed(g) > 150 && qGreen(g) > 150 && qBlue(g) < 60) << std::hex << g;
    scene.DeleteObject(glass);

    // A right click through the widget picks the model; the wheel zooms.
    const QPoint onModel(int(now->x), int(now->y));
    QTest::mousePress(view, Qt::RightButton, {}, onModel);
    EXPECT_EQ(scene.oldPick, model);
    EXPECT_EQ(model->material.frontDiffuse, colours::blue);
    QTest::mouseRelease(view, Qt::RightButton, {}, onModel);
    EXPECT_EQ(scene.oldPick, model); // letting go of the right button keeps it
    const double distance = scene.camera.distanceToTarget();
    QWheelEvent wheel(QPointF(onModel), view->mapToGlobal(QPointF(onModel)), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_NEAR(scene.camera.distanceToTarget(), distance * 1.05, 1e-6);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(scene.Models().empty());

    // A closed fill region of a layer is drawn green at its depth.
    scene.fDrawScale = 10;
    TLayerPath region{
        {{1000, 1500}, {1600, 1500}, {1600, 2500}, {1000, 2500}, {1000, 1500}}, 200, false, false};
    scene.ShowRegionPaths({region}, 1, LayerViewKind::Fill);
    const QImage layers = view->grabFramebuffer();
    if (const char* keep = std::getenv("SCENE_RENDER_SNAPSHOT")) layers.save(QString(keep) + "_layers.png");
    int green = 0;
    for (double t = 0.1; t < 0.95; t += 0.1) { // along the edge from (100, 150) to (160, 150) at 20 mm
        const auto p = scene.camera.project({100 + 60 * t, 150, 20}, view->width(), view->height());
        ASSERT_TRUE(p);
        bool found = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb c = layers.pixel(int(p->x * sx) + dx, int(p->y * sy) + dy);
                if (qGreen(c) > 60 && qRed(c) < 40 && qBlue(c) < 40) found = true;
            }
        green += found;
    }
    EXPECT_GE(green, 8);
    window.close();
}
