/*
 * Declares the dialogs implemented in info_windows.cpp. Their widgets are public members, so
 * callers and tests can reach them. The diagnostic and debug windows take what they show from
 * outside: the diagnostic form calls DiagnosticSources functions at each test run, and the debug
 * panel uses a machine link and a list held by reference.
 */
#pragma once
// The control panel's small information windows: about, announcements,
// release notes, diagnostics and the debug panel.

#include "info_texts.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QLineEdit;
class TMessageDialogs;
class Trizodu;

namespace millora {

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);
    void setControllerInfo(const QString& id, const QString& model, const QString& firmware,
                           const QString& bootloader);
    void setSoftwareVersion(const QString& version);
    // Filled by setSoftwareVersion; the two labels below are filled by setControllerInfo.
    QLabel* VersionLabel = nullptr;
    QLabel* lablController = nullptr;
    QLabel* LablFirmware = nullptr;
};

class TAdsForm : public QDialog {
    Q_OBJECT
public:
    TAdsForm(QString announcementsFile, QWidget* parent = nullptr);
    QListWidget* lbAds = nullptr;
    void lbAdsDblClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString file_;
    // Parsed entries of the file, rebuilt at each show; row i of lbAds is lines_[i].
    QList<Announcement> lines_;
};

class TReleaseNotesForm : public QDialog {
    Q_OBJECT
public:
    TReleaseNotesForm(const QString& notesFile, QWidget* parent = nullptr);
    QPlainTextEdit* Memo = nullptr;
};

// What the diagnostics report reads from the panel.
struct DiagnosticSources {
    // Each function is called at every RunTest. A function left empty gives an empty value, and an
    // empty connected function counts as not connected.
    std::function<bool()> connected;
    std::function<QString()> controllerId, model, firmware, version, customerId;
    QString resultsFile; // "DiagnosticResults.qzv" in the data folder
    // An empty address makes the form use DefaultServiceUrl.
    QUrl service;
};

class TDiagnosticForm : public QDialog {
    Q_OBJECT
public:
    TDiagnosticForm(DiagnosticSources sources, TMessageDialogs& dialogs, QWidget* parent = nullptr);
    void RunTest();
    void Upload();
    QPlainTextEdit* mTestResults = nullptr;
    // Exposes the uploader so its signals and state can be reached from outside the form.
    DiagnosticUploader& uploader() { return uploader_; }

private:
    DiagnosticSources sources_;
    TMessageDialogs& dialogs_;
    // Values of the last test; an empty DateSent means no test has run yet.
    DiagnosticResults results_;
    DiagnosticUploader uploader_;
};

class TDebugPanel : public QDialog {
    Q_OBJECT
public:
    TDebugPanel(Trizodu& link, const QStringList& panelList, QWidget* parent = nullptr);
    QListWidget* LogListBox = nullptr;
    QLineEdit* Edit1 = nullptr;
    // True between the panel's show and hide events.
    bool IsShown = false;
    void Send(const QString& command, bool clearFirst);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showList(const QStringList& list);
    Trizodu& link_;
    // Held by reference, not copied. The caller's list must outlive the panel, and later changes
    // to it appear the next time it is listed.
    const QStringList& panelList_;
};

} // namespace millora
