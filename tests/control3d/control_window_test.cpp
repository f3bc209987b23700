// The control window as a user meets it: it appears beside the table after
// the main window's first timer tick, takes a model file and prints it.

#include "../common_datafolders/temp_home.h"
#include "../support/kv3d_test_app.h"
#include "../scene/mesh_fixtures.h"
#include "../support/printer_config.h"
#include "diz.h"
#include "print3d/app/kv3d_start.h"
#include "print3d/app/tfrm_machine_setup.h"
#include "print3d/control/tfrm_control3d.h"
#include "print3d/control/tfrm_setup_print.h"
#include "print3d/pipeline/print_pipeline.h"
#include "text_hand_off.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

using namespace print3d;
using testing_support::TempHome;
namespace fs = std::filesystem;

namespace {

// Reads a text file into lines and drops a trailing carriage return from each, so job files with
// CRLF endings compare equal to plain strings. A file that cannot be opened gives an empty vector,
// because the first getline already fails.
std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Finds a named child widget of type W. A missing or wrongly typed child is a non-fatal failure
// that names the widget, and the null pointer is still returned, so that message is the one to
// look for when a later call on the result goes wrong.
template <typename W> W* child(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Walks one session end to end: a model is opened, resized and moved, then printed to a .tap job
// whose every line is fed to the interpreter. It goes on to layer views, a cancelled print,
// closing during a print, a non-scan text file, a digitizer scan and clearing the table. Start-up
// errors and message dialogs feed one shared list, so each check that it is empty covers
// everything up to that point.
TEST(ControlWindow, AddsAModelPlacesItAndPrintsAJobTheInterpreterRuns) {
    TempHome home;
    home.make("Documents");
    testing_support::Kv3dTestApp();
    QStringList errors;
    // Start-up errors arrive through the callback; a null main window means start-up failed, and
    // the list says why.
    auto main = CreateMainWindow(home.environment(), [&](const QString& m) { errors << m; });
    ASSERT_TRUE(main) << errors.join("; ").toStdString();
    main->show();

    // The control window comes with the first tick of the main window's timer.
    TfrmControl3D* control = testing_support::WaitForControlWindow(*main);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->windowTitle(), "Control Panel");
    // Before a model is loaded the text is "Ready..." with no trailing space; after loading it
    // carries one, so the exact comparisons tell the two states apart.
    EXPECT_EQ(control->lblProgress->text(), "Ready...");

    const fs::path dir = home.make("work");
    const fs::path job = dir / "cube.tap";
    TControlDialogs dialogs;
    // The save dialog is replaced so the print writes to a known path. The checks pin the filter
    // list and the default suffix the print passes in, which is dnc even though the chosen file
    // ends in .tap.
    dialogs.saveFile = [&](QWidget*, const QString& filter, const QString& suffix) {
        EXPECT_EQ(filter, "TAP Files (*.tap);;DNC Files (*.dnc)");
        EXPECT_EQ(suffix, "dnc");
        return QString::fromStdString(job.string());
    };
    // Confirm always answers yes, so any question the print asks goes ahead without a modal
    // dialog.
    dialogs.confirm = [](QWidget*, const QString&) { return true; };
    dialogs.showMessage = [&](QWidget*, const QString& m) { errors << m; };
    control->setDialogs(dialogs);

    // A 1 inch cube; the default parameter set is in inches.
    const fs::path stl = dir / "cube.stl";
    scene_test::writeFile(stl, scene_test::asciiSTL(scene_test::cube(25.4f), "cube"));
    // Opening a path that does not exist adds nothing and reports nothing, which the empty error
    // list checked just below confirms.
    control->OpenModelFile(QString::fromStdString((dir / "digitized.txt").string())); // missing: nothing
    control->OpenModelFile(QString::fromStdString(stl.string()));
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(child<QGroupBox>(control, "grpModel")->title(), "3D Model:  cube.stl");
    EXPECT_EQ(child<QLabel>(control, "lblTriangles")->text(), "Triangles: 12");
    // The 25.4 mm cube shows as 1.000 because the default set is in inches: 25.4 / 25.4 = 1.
    EXPECT_EQ(child<QLabel>(control, "lblSizeX")->text(), "X: 1.000");
    EXPECT_EQ(control->lblProgress->text(), "Ready... ");
    EXPECT_EQ(main->windowTitle(), "Kavrel3D v1.0 [cube.stl]");
    // The expected 101 is one more than 1.000 / 0.010 = 100.
    EXPECT_EQ(control->btnGo->text(), "PRINT [101 Layers]"); // 1 inch in 0.010 layers

    // Typing a size scales the model uniformly; words put the size back.
    auto* edX = child<QLineEdit>(control, "EdX");
    // Typing 0.5 as the X size of a 1.000 model gives a scale of 0.5 / 1.000 = 0.5, shown with
    // four decimals, and the size edit is rewritten with three.
    edX->setText("0.5");
    emit edX->editingFinished();
    EXPECT_EQ(child<QLineEdit>(control, "txtScale")->text(), "0.5000");
    EXPECT_EQ(edX->text(), "0.500");
    auto* edY = child<QLineEdit>(control, "EdY");
    // A non-number in the Y size is dropped: the edit goes back to the current size 0.500, and the
    // scale stays as it was.
    edY->setText("abc");
    emit edY->editingFinished();
    EXPECT_EQ(edY->text(), "0.500");
    auto* posX = child<QLineEdit>(control, "txtPosX");
    // Position X of 1 in inch units puts the box's minimum X at 25.4 scene millimetres, while its
    // minimum Z stays on the table at 0. Here the position edit is applied through returnPressed.
    posX->setText("1");
    emit posX->returnPressed();
    // Scene boxes are in millimetres; the loaded cube is the first child of dcModel.
    const Box3 box = main->scene().dcModel->child(0)->absoluteBox();
    EXPECT_NEAR(box.min.x, 25.4, 1e-4);
    EXPECT_NEAR(box.min.z, 0, 1e-4);

    // While the print runs, nothing can add, free or move models.
    bool lockedWhilePrinting = false;
    // A zero-delay single shot runs only once an event loop turns, so this lambda samples the
    // state while the print started by the click is processing events. If the print never
    // processed events, the flag would stay false.
    QTimer::singleShot(0, control, [&] {
        lockedWhilePrinting = !child<QPushButton>(control, "btnAddModel")->isEnabled() &&
                              !child<QPushButton>(control, "btnClearPlatform")->isEnabled() &&
                              !main->tableArea()->isEnabled() && control->printing();
    });
    // The click returns only after the print has ended, since every check after it expects the
    // finished state.
    control->btnGo->click();
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(lockedWhilePrinting);
    EXPECT_TRUE(control->lblProgress->text().startsWith("Finished!"));
    EXPECT_TRUE(control->btnGo->isEnabled());
    EXPECT_TRUE(child<QPushButton>(control, "btnAddModel")->isEnabled());
    EXPECT_TRUE(main->tableArea()->isEnabled());
    const auto lines = readLines(job);
    // A 101-layer job has more than 100 lines. Its first line names the model file, and its second
    // is G20, the G-code word for inch units, which matches the inch parameter set.
    ASSERT_GT(lines.size(), 100u);
    EXPECT_NE(lines[0].find("cube.stl"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], " G20");

    // The interpreter is brought up in this order, and each step must return 0: DIZInit, then the
    // CNC API with the printer configuration, then the trajectory planner, then the interpreter
    // itself.
    ASSERT_EQ(DIZInit(), 0);
    const TConfigurationStructure config = printerConfig();
    ASSERT_EQ(CNCAPIInit(&config), 0);
    ASSERT_EQ(DIZSetTrajectoryPlanner(1, 0), 0);
    ASSERT_EQ(DIZInitInterpreter(), 0);
    // Each job line is widened to UTF-16 byte by byte, which keeps ASCII text unchanged, and is
    // passed with a 1-based line number. The first nonzero result stops the run and shows the
    // line.
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string block(lines[i].begin(), lines[i].end());
        ASSERT_EQ(DIZProcessBlock(block.c_str(), 3, static_cast<int32_t>(i) + 1), 0)
            << "line " << i + 1 << ": " << lines[i];
    }

    // The layer views show one layer of the finished run.
    const TScene& scene = main->scene();
    // Outline children carry their layer number in tag.
    ASSERT_GT(scene.dcOutline->childCount(), 0u);
    child<QCheckBox>(control, "chkOutline")->click();
    child<QCheckBox>(control, "chkWalls")->click();
    // With outlines and walls switched on and the slider at 5, exactly the outline children tagged
    // 5 are visible, every other one is hidden, and at least one is shown.
    child<QSlider>(control, "trkLayer")->setValue(5);
    EXPECT_EQ(child<QLabel>(control, "lblLayer")->text(), "Layer: 5");
    int shown = 0;
    for (const auto& line : scene.dcOutline->children()) {
        EXPECT_EQ(line->visible, line->tag == 5);
        shown += line->visible;
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(scene.dcPerimeters->childCount(), 0u);

    // Cancel during a second print: no job file is left behind.
    fs::remove(job);
    // The cancel click is queued so it runs inside the print's own event processing. The job file
    // from the first print was removed just above, so the check that no file exists sees only what
    // the cancelled print left.
    QTimer::singleShot(0, control, [&] { child<QPushButton>(control, "btnCancel")->click(); });
    control->btnGo->click();
    EXPECT_FALSE(fs::exists(job));
    EXPECT_TRUE(control->btnGo->isEnabled());

    // Closing the program during a print cancels the print and keeps the window.
    bool closed = true;
    // Closing the main window during a print returns false and cancels the print. The window stays
    // visible, and no job file is written.
    QTimer::singleShot(0, control, [&] { closed = main->close(); });
    control->btnGo->click();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(fs::exists(job));
    EXPECT_TRUE(main->isVisible());

    // A text file that is no scan: a message, and nothing is added.
    const fs::path scan = dir / "scan.txt";
    // A .txt name is taken as a scan, but "1 2 3" is not one. So exactly one message names the
    // file, and the table still holds only the cube.
    scene_test::writeFile(scan, "1 2 3\n");
    control->OpenModelFile(QString::fromStdString(scan.string()));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains("scan.txt")) << errors.front().toStdString();
    EXPECT_EQ(main->scene().dcModel->childCount(), 1u);
    // Cleared so the next empty-list check only sees messages from the digitizer import.
    errors.clear();
    // A digitizer scan becomes an STL beside it and is put on the table.
    const fs::path part = dir / "part.DZK";
    // The scan has a title line and then numbered points in parentheses, with a blank line between
    // points 2 and 3 that has to be passed over. The STL comes out beside it with the extension
    // replaced: part.DZK becomes part.stl.
    scene_test::writeFile(part, "Digitizer scan\n1,(0.0000,0.0000,0.0000)\n2,(0.1000,0.0000,0.0100)\n\n"
                                "3,(0.1000,0.1000,0.0200)\n4,(0.0000,0.1000,-0.0100)\n");
    control->OpenModelFile(QString::fromStdString(part.string()));
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(fs::exists(dir / "part.stl"));
    EXPECT_EQ(main->scene().dcModel->childCount(), 2u);

    // Clear Platform empties the table and the group.
    child<QPushButton>(control, "btnClearPlatform")->click();
    // Clearing removes both models, resets the caption to the no-model text and disables Print,
    // since nothing is left to print.
    EXPECT_EQ(main->scene().dcModel->childCount(), 0u);
    EXPECT_EQ(child<QGroupBox>(control, "grpModel")->title(), "3D Model:  No Model");
    EXPECT_FALSE(control->btnGo->isEnabled());
    main->close();
}

// Starts the program in a fresh home and waits for the control window.
struct Running {
    // main owns the window. control is only a raw pointer to the window that WaitForControlWindow
    // found.
    TempHome home;
    std::unique_ptr<Tfrm3DMain> main;
    TfrmControl3D* control = nullptr;
    // showMessage handlers add to errors and inform handlers add to notes, so a test can tell
    // refusals from confirmations.
    QStringList errors;
    QStringList notes;
    fs::path dir;

    // If start-up fails, the constructor returns early with control still null, which is why every
    // test checks r.control first. dir is made only after the control window is waited for.
    Running() {
        home.make("Documents");
        testing_support::Kv3dTestApp();
        main = CreateMainWindow(home.environment(), [this](const QString& m) { errors << m; });
        if (!main) return;
        main->show();
        control = testing_support::WaitForControlWindow(*main);
        dir = home.make("work");
        TControlDialogs dialogs;
        dialogs.confirm = [](QWidget*, const QString&) { return true; };
        dialogs.showMessage = [this](QWidget*, const QString& m) { errors << m; };
        dialogs.inform = [this](QWidget*, const QString& m) { notes << m; };
        if (control) control->setDialogs(dialogs);
        // The parameter window gets the same handlers, so its save notes and refused names land in
        // notes and errors.
        main->frmSetupPrint()->setDialogs(dialogs);
    }
    ~Running() {
        if (main) main->close();
    }
    // Starts from dialogs(), so confirm, showMessage and inform stay routed to this fixture, adds
    // a saveFile that always answers job, and clicks Print. The click returns once the run is
    // over.
    void printTo(const fs::path& job) {
        TControlDialogs d = dialogs();
        d.saveFile = [job](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(job.string());
        };
        control->setDialogs(d);
        control->btnGo->click();
    }
    // The same handlers as the constructor's, without saveFile. Callers add that themselves.
    TControlDialogs dialogs() {
        TControlDialogs d;
        d.confirm = [](QWidget*, const QString&) { return true; };
        d.showMessage = [this](QWidget*, const QString& m) { errors << m; };
        d.inform = [this](QWidget*, const QString& m) { notes << m; };
        return d;
    }
    // Runs f on the modal window that the click opens, then lets it close.
    void whileModal(QWidget* dialog, const std::function<void()>& f, QAbstractButton* opener) {
        // The timer is parented to the dialog and fires once the click's modal loop starts
        // handling events. f is expected to close the dialog, for example with its done button, so
        // that the click returns.
        QTimer::singleShot(0, dialog, [dialog, f] {
            EXPECT_TRUE(dialog->isVisible());
            f();
        });
        opener->click();
    }
};

// The heights of the layers a job prints at: the Z words of its moves.
std::vector<double> zHeights(const std::vector<std::string>& lines) {
    // Takes the number after the first " Z" in each line and skips lines without one. A value
    // equal to the one just before it is also skipped, so 0.3, 0.3, 0.6 gives 0.3, 0.6, while a
    // height that comes back later is kept. atof stops at the first non-number character, so "
    // Z0.6 F1200" yields 0.6.
    std::vector<double> z;
    for (const std::string& line : lines) {
        const size_t at = line.find(" Z");
        if (at == std::string::npos) continue;
        const double v = std::atof(line.c_str() + at + 2);
        if (z.empty() || v != z.back()) z.push_back(v);
    }
    return z;
}

} // namespace

// A new user prints in millimetres with a sparse fill, never touching a file.
TEST(ControlWindow, ParametersPickedInTheWindowGoIntoTheJob) {
    Running r;
    ASSERT_TRUE(r.control) << r.errors.join("; ").toStdString();
    TfrmSetupPrint* pars = r.main->frmSetupPrint();
    // The program starts with the inch set "Test".
    EXPECT_EQ(pars->cmbConfig->currentText(), "Test");
    EXPECT_TRUE(pars->rbInch->isChecked());

    auto* btnSetPars = child<QPushButton>(r.control, "btnSetPrintParameters");
    ASSERT_TRUE(btnSetPars->isEnabled());
    r.whileModal(
        pars,
        [&] {
            // activated is emitted by hand, as a user's pick would, so the window loads TestMM,
            // and rbMM then shows that set's units.
            pars->cmbConfig->setCurrentIndex(pars->cmbConfig->findText("TestMM"));
            emit pars->cmbConfig->activated(pars->cmbConfig->currentIndex());
            EXPECT_TRUE(pars->rbMM->isChecked());
            child<QLineEdit>(pars, "txtLayerThickness")->setText("0.3");
            child<QRadioButton>(pars, "rbMesh")->click();
            child<QCheckBox>(pars, "chkAddSupport")->setChecked(false);
            child<QPushButton>(pars, "btnParsDone")->click();
        },
        btnSetPars);
    EXPECT_FALSE(pars->isVisible());
    // After Done, the control window holds the converted integer values: TestMM works in 40 units
    // per millimetre, so 0.3 mm layers become 0.3 × 40 = 12, and rbMesh gives fill style 2.
    EXPECT_EQ(r.control->LXPars.RasterDPI, 40);
    EXPECT_EQ(r.control->LXPars.Heights.LayerThickness, 12);
    EXPECT_EQ(r.control->LXPars.DefFillStyle, 2);

    // A 6 mm cube in 0.3 mm layers.
    const fs::path stl = r.dir / "cube.stl";
    scene_test::writeFile(stl, scene_test::asciiSTL(scene_test::cube(6), "cube"));
    r.control->OpenModelFile(QString::fromStdString(stl.string()));
    const fs::path job = r.dir / "cube.tap";
    r.printTo(job);
    ASSERT_TRUE(r.errors.isEmpty()) << r.errors.join("; ").toStdString();
    const auto lines = readLines(job);
    ASSERT_GT(lines.size(), 20u);
    // G21 is the G-code word for millimetre units.
    EXPECT_EQ(lines[1], " G21");
    const std::vector<double> z = zHeights(lines);
    ASSERT_GT(z.size(), 10u) << lines[10] << "\n" << lines[20] << "\n" << lines[40];
    int steps = 0;
    // Counts neighbouring heights exactly 0.3 apart, within 1e-6. For example 0.3 to 0.6 counts,
    // while steps of any other size do not.
    for (size_t i = 1; i < z.size(); ++i)
        steps += std::abs(z[i] - z[i - 1] - 0.3) < 1e-6;
    EXPECT_GT(steps, 10) << "no 0.3 mm layer steps";

    // The set picked last opens at the next start.
    const auto ini = readLines(r.main->dataFolder().configIni);
    EXPECT_NE(std::find(ini.begin(), ini.end(), "config=TestMM"), ini.end());
}

TEST(ControlWindow, SetsAreSavedAndDeletedAndBadNamesRefused) {
    Running r;
    ASSERT_TRUE(r.control);
    TfrmSetupPrint* pars = r.main->frmSetupPrint();
    // setEditText names a new set without picking an existing one. Switching to millimetres
    // converts the shown inch values: 0.010 × 25.4 = 0.254 and 0.006 × 25.4 = 0.1524.
    pars->cmbConfig->setEditText("My PLA");
    pars->rbMM->click();
    EXPECT_EQ(child<QLineEdit>(pars, "txtLayerThickness")->text(), "0.254");
    EXPECT_EQ(child<QLineEdit>(pars, "txtFirstHeight")->text(), "0.1524"); // 0.006 in
    // The save handler is called directly; success is reported through inform, so it lands in
    // notes.
    pars->btnSaveConfigClick();
    EXPECT_EQ(r.notes, QStringList{"Config My PLA has been Saved."});
    EXPECT_GE(pars->cmbConfig->findText("My PLA"), 0);
    // Switching back converts 0.1524 / 25.4 = 0.006.
    pars->rbInch->click();
    EXPECT_EQ(child<QLineEdit>(pars, "txtFirstHeight")->text(), "0.006");

    // An empty name, the reserved word last and a name with a bracket are each refused with one
    // message, which makes three errors.
    for (const char* bad : {"", "last", "a]b"}) {
        pars->cmbConfig->setEditText(bad);
        pars->btnSaveConfigClick();
    }
    EXPECT_EQ(r.errors.size(), 3);
    r.errors.clear();

    // Deleting the set on show falls back to the first one.
    pars->cmbConfig->setCurrentIndex(pars->cmbConfig->findText("My PLA"));
    // Loading the saved set by calling the change handler directly brings back its millimetre
    // units.
    pars->cmbConfigChange();
    EXPECT_TRUE(pars->rbMM->isChecked());
    // Deleting the set being shown selects the first set, Test, and loads its inch units.
    pars->btnDeleteConfigClick();
    EXPECT_EQ(pars->cmbConfig->findText("My PLA"), -1);
    EXPECT_EQ(pars->cmbConfig->currentText(), "Test");
    EXPECT_TRUE(pars->rbInch->isChecked());
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join("; ").toStdString();
}

TEST(ControlWindow, HandOffOpensTheFileAndShortcutsShowTheMachineScript) {
    Running r;
    ASSERT_TRUE(r.control);
    const fs::path stl = r.dir / "Handed.STL";
    scene_test::writeFile(stl, scene_test::asciiSTL(scene_test::cube(10), "cube"));

    // The control panel's frame: message, length, UTF-16 text.
    const QString text = "cmd=open path=" + QString::fromStdString(stl.string());
    // The header is 8 bytes: the message id, then the count of UTF-16 code units, both
    // little-endian 32-bit. Each unit follows as two little-endian bytes, so a text of N
    // characters makes 8 + 2N bytes.
    QByteArray frame(8, '\0');
    qToLittleEndian<quint32>(millora::kImageCollectionMessage, frame.data());
    qToLittleEndian<quint32>(static_cast<quint32>(text.size()), frame.data() + 4);
    for (QChar c : text) {
        char bytes[2];
        qToLittleEndian<quint16>(c.unicode(), bytes);
        frame.append(bytes, 2);
    }
    QLocalSocket socket;
    socket.connectToServer(
        millora::HandOffSocketPath(millora::DefaultHandOffFolder(), millora::kPrintControlClass));
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(frame);
    socket.flush();
    QElapsedTimer waited;
    waited.start();
    // Polls the event loop in 50 ms slices for up to 5 s until a model appears, because the socket
    // data is handled only when events are processed.
    while (r.main->scene().dcModel->childCount() == 0 && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(r.main->scene().dcModel->childCount(), 1u);
    // FFile keeps the full path and FPath its folder.
    EXPECT_EQ(r.control->FFile, QString::fromStdString(stl.string()));
    EXPECT_EQ(r.control->FPath, QString::fromStdString(r.dir.string()));
    // A folder opens nothing.
    r.control->HandOffTextReceived("path=" + QString::fromStdString(r.dir.string()));
    EXPECT_EQ(r.main->scene().dcModel->childCount(), 1u);

    // Ctrl+F12 shows the machine button; the script edit goes to the file.
    auto* machineButton = child<QPushButton>(r.control, "btnSetMachineParameters");
    // The machine button stays hidden until Ctrl+F12 is sent to the control window.
    EXPECT_TRUE(machineButton->isHidden());
    QKeyEvent ctrlF12(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier);
    QApplication::sendEvent(r.control, &ctrlF12);
    EXPECT_FALSE(machineButton->isHidden());
    TfrmMachineSetup* machine = r.main->frmMachineSetup();
    EXPECT_TRUE(machine->txtInitGCode->toPlainText().contains("G66 Z0"));
    fs::remove(r.main->dataFolder().defaultGsc); // written anew, then overwritten
    r.whileModal(
        machine,
        [&] {
            machine->txtInitGCode->setPlainText("G21\nG90 (edited)");
            // Update writes the edited script to defaultGsc, one file line per script line.
            child<QPushButton>(machine, "btnUpdate")->click();
        },
        machineButton);
    EXPECT_EQ(readLines(r.main->dataFolder().defaultGsc), (std::vector<std::string>{"G21", "G90 (edited)"}));
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join("; ").toStdString();
}

TEST(ControlWindow, AlignmentTestsOfTheParameterWindowWriteAPattern) {
    Running r;
    ASSERT_TRUE(r.control);
    TfrmSetupPrint* pars = r.main->frmSetupPrint();
    const fs::path job = r.dir / "align.dnc";
    TControlDialogs d = r.dialogs();
    QString filter;
    // Records the filter the alignment print passes in, and saves to job.
    d.saveFile = [&](QWidget*, const QString& f, const QString&) {
        filter = f;
        return QString::fromStdString(job.string());
    };
    r.control->setDialogs(d);
    // The head groups are hidden; their buttons still reach the window.
    auto* vertical = child<QPushButton>(pars, "btnAlignVert2");
    ASSERT_TRUE(vertical->isEnabled()); // "Test" has head B enabled
    vertical->click();
    // The alignment pattern offers DNC files only.
    EXPECT_EQ(filter, "DNC Files (*.dnc)");
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join("; ").toStdString();
    EXPECT_GT(readLines(job).size(), 5u);
}
