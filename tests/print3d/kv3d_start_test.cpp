/*
 * Tests for main window start-up in a temporary home, through CreateMainWindow, which writes
 * missing start files under Documents, loads the post and reports problems through a message
 * callback. Kv3dTestApp provides the one application the window needs, and start() creates it
 * before each window. Other tests cover edited, deleted and unreadable start files, a missing
 * HOME, style storage, and a real offscreen run of the executable. The mesh-fix dialog's exec
 * result codes are also checked.
 */
#include "../common_datafolders/temp_home.h"
#include "../support/kv3d_test_app.h"
#include "print3d/app/kv3d_start.h"
#include "print3d/app/tfrm_mesh_fix.h"
#include "print3d/startup/style_setting.h"

#include "lx/lx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace print3d;
using testing_support::TempHome;
namespace fs = std::filesystem;

namespace {

// One application per process; user settings go to a temporary folder.
std::string readBytes(const fs::path& file) {
    // The file is read in binary so that CRLF endings reach the comparisons unchanged. An unopened
    // file yields an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Started {
    std::unique_ptr<Tfrm3DMain> window;
    QStringList errors;
};

// Errors are gathered through the callback into the returned Started rather than stopping the
// start.
Started start(const TempHome& home) {
    testing_support::Kv3dTestApp();
    Started s;
    s.window = CreateMainWindow(home.environment(), [&s](const QString& message) { s.errors << message; });
    return s;
}

// These are the start files expected in the Startup folder after a start.
const char* const kFiles[] = {"Configs.ini", "Default.gsc", "Posts.Cfg"};

} // namespace

TEST(Kv3dStart, FirstStartWritesTheFilesLoadsThePostAndExitsCleanly) {
    TempHome home;
    const fs::path docs = home.make("Documents");
    Started s = start(home);
    ASSERT_TRUE(s.window) << s.errors.join("; ").toStdString();
    const fs::path startup = docs / "DIZ by Kavrel" / "Kavrel3D" / "Startup";
    EXPECT_EQ(s.window->MyDocsFolder(), docs / "DIZ by Kavrel" / "Kavrel3D");
    for (const char* file : kFiles) {
        const std::string bytes = readBytes(startup / file);
        EXPECT_FALSE(bytes.empty()) << file;
        // Every start file ends in CRLF.
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << file;
    }
    EXPECT_TRUE(s.window->dataFolder().postLoaded);
    EXPECT_EQ(s.window->Post().Name, "Kavrel3D");
    EXPECT_EQ(s.window->Post().Extension, "tap");
    EXPECT_EQ(s.window->windowTitle(), "Kavrel 3D");
    // 1000 / 25.4 ≈ 39.37.
    EXPECT_DOUBLE_EQ(s.window->drawScale(), 1000.0 / 25.4);
    ASSERT_NE(s.window->tableArea(), nullptr);
    ASSERT_NE(s.window->frmMeshFix(), nullptr); // made at start, shown by nothing
    // Full screen even where nothing maximises it.
    EXPECT_EQ(s.window->size(), QGuiApplication::primaryScreen()->availableGeometry().size());

    s.window->showMaximized();
    // The close is queued with a zero delay, so it runs inside exec. The guard ends the loop with
    // code 2 after 10 s, so a hang fails the expectation of 0 instead of blocking.
    QTimer::singleShot(0, s.window.get(), [&] { s.window->close(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(10000);
    EXPECT_EQ(testing_support::Kv3dTestApp().exec(), 0);
}

TEST(Kv3dStart, EditedFilesSurviveARestartAndADeletedPostIsWrittenAgain) {
    TempHome home;
    const fs::path docs = home.make("Documents");
    const fs::path startup = docs / "DIZ by Kavrel" / "Kavrel3D" / "Startup";
    // The first start writes the default files, which the next lines overwrite.
    ASSERT_TRUE(start(home).window);

    std::ofstream(startup / "Configs.ini", std::ios::binary) << "[Mine]\r\nInches=0\r\n";
    std::ofstream(startup / "Posts.Cfg", std::ios::binary) << "[Kavrel3D]\r\nExtension=nc\r\n";
    Started second = start(home);
    ASSERT_TRUE(second.window);
    // The second start keeps the edited Configs.ini byte for byte and reads extension nc from the
    // edited post.
    EXPECT_EQ(readBytes(startup / "Configs.ini"), "[Mine]\r\nInches=0\r\n");
    EXPECT_EQ(second.window->Post().Extension, "nc");

    // With Posts.Cfg gone, the third start writes it again and the default extension tap returns.
    fs::remove(startup / "Posts.Cfg");
    Started third = start(home);
    ASSERT_TRUE(third.window);
    EXPECT_TRUE(fs::exists(startup / "Posts.Cfg"));
    EXPECT_EQ(third.window->Post().Extension, "tap");
}

TEST(Kv3dStart, StartFilesThatCannotBeReadGiveAMessageAndTheBuiltInValues) {
    TempHome home;
    const fs::path docs = home.make("Documents");
    const fs::path startup = docs / "DIZ by Kavrel" / "Kavrel3D" / "Startup";
    // Directories in the place of the files make them unreadable. Exactly two messages are
    // expected, for Posts.Cfg first and then Configs.ini.
    fs::create_directories(startup / "Posts.Cfg");
    fs::create_directories(startup / "Configs.ini");
    Started s = start(home);
    ASSERT_TRUE(s.window);
    ASSERT_EQ(s.errors.size(), 2) << s.errors.join("; ").toStdString();
    EXPECT_TRUE(s.errors[0].contains("Posts.Cfg")) << s.errors[0].toStdString();
    EXPECT_TRUE(s.errors[1].contains("Configs.ini")) << s.errors[1].toStdString();
    EXPECT_FALSE(s.window->dataFolder().postLoaded);
    // A post built by CreatePost and InitDefaultPost gives the built-in values to compare against.
    lx::TVQPostProcessor builtIn;
    lx::CreatePost(builtIn);
    lx::InitDefaultPost(builtIn);
    EXPECT_EQ(s.window->Post().Extension, builtIn.Extension);
    EXPECT_EQ(s.window->Post().TokenDef.size(), builtIn.TokenDef.size());
}

TEST(Kv3dStart, NoUsableHomeIsReportedAndOpensNoWindow) {
    TempHome home;
    // With HOME unset there is no home, so no window opens and exactly one message is reported.
    home.unset("HOME");
    Started s = start(home);
    EXPECT_FALSE(s.window);
    EXPECT_EQ(s.errors.size(), 1);
}

TEST(Kv3dStart, ChangeStyleStoresTheNameForTheUser) {
    TempHome home;
    home.make("Documents");
    Started s = start(home);
    ASSERT_TRUE(s.window);
    s.window->ChangeStyle("Fusion");
    EXPECT_EQ(StoredStyleName(), "Fusion");
    // Style names are compared in lower case.
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
}

TEST(Kv3dStart, TheProgramStartsOffscreenInAFreshHome) {
    TempHome home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and the config folder point into the temporary home, and the offscreen platform needs
    // no display.
    env.insert("HOME", QString::fromStdString(home.root().string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home.root() / ".config").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const fs::path runtime = home.make("runtime");
    // The runtime folder gets owner-only permissions, the mode expected of XDG_RUNTIME_DIR.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    process.setProcessEnvironment(env);
    process.start(KV3D_EXECUTABLE, {});
    ASSERT_TRUE(process.waitForStarted());

    // No Documents folder is made here, so the start files are expected directly under the home
    // root.
    const fs::path posts = home.root() / "DIZ by Kavrel" / "Kavrel3D" / "Startup" / "Posts.Cfg";
    QElapsedTimer waited;
    waited.start();
    // This polls every 20 ms for up to 20 s until Posts.Cfg appears or the process stops.
    while (!fs::exists(posts) && process.state() == QProcess::Running && waited.elapsed() < 20000)
        QThread::msleep(20);
    // A process that failed at start has 300 ms to exit, so it still running afterwards means it
    // started.
    process.waitForFinished(300); // a start that fails ends here
    EXPECT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().toStdString();
    for (const char* file : kFiles)
        EXPECT_TRUE(fs::exists(posts.parent_path() / file)) << file;
    process.kill();
    process.waitForFinished();
}

TEST(Kv3dStart, MeshFixDialogAnswersTwentyPlusTheQuality) {
    testing_support::Kv3dTestApp();
    TfrmMeshFix dialog;
    EXPECT_EQ(dialog.windowTitle(), "Resample and Repair Model");
    EXPECT_EQ(dialog.chosenQuality(), TfrmMeshFix::SmoothEdges);
    struct Case {
        int quality;
        const char* button;
        int result;
    };
    // exec returns 20 plus the quality on OK and 0 on Cancel. A quality of -1 keeps the default
    // SmoothEdges and expects 21, SharpEdges expects 22 and Rough expects 20.
    for (const Case& c : {Case{-1, "btnOK", 21}, Case{TfrmMeshFix::SharpEdges, "btnOK", 22},
                          Case{TfrmMeshFix::Rough, "btnOK", 20}, Case{TfrmMeshFix::Rough, "btnCancel", 0}}) {
        if (c.quality >= 0) dialog.setChosenQuality(c.quality);
        // The click is queued so that it lands inside the modal loop that exec starts.
        QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QPushButton*>(c.button)->click(); });
        EXPECT_EQ(dialog.exec(), c.result) << c.button << " " << c.quality;
    }
}
