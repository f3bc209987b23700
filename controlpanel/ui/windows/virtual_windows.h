#pragma once

// The two windows of the virtual surface: the points window that shows the
// five probed points and asks the collection's questions, and the viewer of
// the rewritten job that saves it as the temporary job file.

#include "virtual_windows_model.h"

#include <QDialog>
#include <QDockWidget>
#include <QStringList>

#include <filesystem>
#include <functional>

class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TSynGCodeSyn;

namespace millora {

// "Get Virtual Points": a dock window, so it can sit beside the job.
class TVirtualDialogForm : public QDockWidget {
    Q_OBJECT
public:
    // surface: the main window's virtual surface; borderSize and
    // collectionArea read the preferences when called.
    TVirtualDialogForm(TTriangles& surface, const TQZV& units, std::function<double()> borderSize,
                       std::function<int()> collectionArea, QWidget* parent = nullptr);

    void resetForm();
    void updateBorders();
    void UpdateForm(int type, const QString& text);
    void reloadForm(const TVirtualAxes& points);
    void reloadForm() { reloadForm(fSurface.VirtualAxes()); }

    void setOk(const QString& msg);
    void setOkCancel(const QString& msg);
    void setYesNo(const QString& msg);
    // Shows the window with the question set up and waits for a button; the
    // answer is the button's modal result, Cancel when the window is closed.
    int askModal();
    int modalResult() const { return fModalResult; }

    void btn1Click();
    void btn2Click();
    void JvLedClick();

    std::function<void()> openPreferences; // the main window's preferences
    std::function<void()> raiseRouter;     // move away from the material
    bool AllowClose = false;

    // Reachable for tests and the screenshots.
    const VirtualPointsModel& model() const { return fModel; }
    QLabel* pointLabel(int index) const { return fLabels[index]; }
    QLabel* bordersLabel() const { return LablBorders; }
    QLabel* questionLabel() const { return querylbl; }
    QPushButton* button1() const { return btn1; }
    QPushButton* button2() const { return btn2; }

signals:
    // A question waits for its answer.
    void questionShown(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRows();
    void answer(int result);

    TTriangles& fSurface;
    const TQZV& fUnits;
    std::function<double()> fBorderSize;
    std::function<int()> fCollectionArea;
    VirtualPointsModel fModel;
    QLabel* ImgWood = nullptr;
    QLabel* fLabels[5] = {};
    QLabel* fLeds[5] = {};
    QLabel* LabelStatus = nullptr;
    QLabel* LablBorders = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* querylbl = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;
    QPushButton* btnPreferences = nullptr;
    QPushButton* btnMove = nullptr;
    int fBtn1Result = 0, fBtn2Result = 0;
    int fModalResult = 0;
    bool fWaiting = false;
    QEventLoop* fLoop = nullptr;
};

// "Virtual GCode Viewer": the rewritten job, saved for a run.
class TVirtualGCodeForm : public QDialog {
    Q_OBJECT
public:
    TVirtualGCodeForm(std::filesystem::path virtualFile, QWidget* parent = nullptr);

    // Appends while the viewer holds fewer than pcount lines.
    void AddLine(const QString& ps, int pcount);
    void ClearText();
    // Saves the lines when there are any; false when they could not be saved.
    bool WriteVirtualFile();
    void DeleteVirtualFile();
    // Puts the collected lines into the editor (once per drawing pass; one
    // update is far quicker than a line at a time).
    void showLines();

    const QStringList& lines() const { return fLines; }
    int lineCount() const { return fLines.size(); }
    const std::filesystem::path& virtualFile() const { return fFile; }
    QPlainTextEdit* editor() const { return GCodeSynEdit; }

private:
    std::filesystem::path fFile;
    QStringList fLines;
    QPlainTextEdit* GCodeSynEdit = nullptr;
    TSynGCodeSyn* SynGCodeSyn1 = nullptr;
    QPushButton* btnClose = nullptr;
};

} // namespace millora
