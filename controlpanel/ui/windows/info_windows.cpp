/*
 * Implements the control panel's small dialogs. Each dialog builds its widgets in its constructor
 * and parents them to itself. The about box only shows the texts passed to its setters. The
 * announcements and release-notes windows read their files through ReadText. The diagnostic form
 * collects values from caller-supplied functions, saves them to a file and hands them to its
 * uploader; when the uploader's finished signal arrives, the form reports the outcome and closes.
 * The debug panel lists logs from the machine link and sends typed commands through it.
 */
#include "info_windows.h"

#include "common/core/MessageDialogs.h"
#include "controlpanel/machine/Rizodu.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTextStream>
#include <QVBoxLayout>

namespace millora {

namespace {

// Reads a whole file as UTF-8 text. A file that cannot be opened gives an empty string, so the
// windows then show nothing instead of failing.
QString ReadText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Lays out the three text labels and the OK button from top to bottom. The labels stay blank until
// setSoftwareVersion and setControllerInfo fill them.
TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("DIZ Dravik Control Panel"));
    auto* layout = new QVBoxLayout(this);
    VersionLabel = new QLabel(this);
    lablController = new QLabel(this);
    LablFirmware = new QLabel(this);
    auto* close = new QPushButton(QStringLiteral("OK"), this);
    // The casts give the initializer list a single element type, QWidget*, so one loop can add
    // both labels and the button.
    for (QWidget* w : {static_cast<QWidget*>(VersionLabel), static_cast<QWidget*>(lablController),
                       static_cast<QWidget*>(LablFirmware), static_cast<QWidget*>(close)})
        layout->addWidget(w);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutForm::setControllerInfo(const QString& id, const QString& model, const QString& firmware,
                                   const QString& bootloader) {
    // ControllerInfoText builds both lines from the four values; the model and bootloader reach
    // the labels only through it.
    const ControllerInfoLines lines = ControllerInfoText(id, model, firmware, bootloader);
    lablController->setText(lines.controller);
    LablFirmware->setText(lines.firmware);
}

void TAboutForm::setSoftwareVersion(const QString& version) {
    VersionLabel->setText(version);
}

TAdsForm::TAdsForm(QString announcementsFile, QWidget* parent)
    : QDialog(parent), file_(std::move(announcementsFile)) {
    setWindowTitle(QStringLiteral("Kavrel Announcements"));
    auto* layout = new QVBoxLayout(this);
    lbAds = new QListWidget(this);
    layout->addWidget(lbAds);
    // A double-click is the only way an entry is acted on. The lambda drops the item argument
    // because lbAdsDblClick works from the current row.
    connect(lbAds, &QListWidget::itemDoubleClicked, this, [this] { lbAdsDblClick(); });
}

// The file is read again on every show, so edits to it appear the next time the window opens.
// lines_ and the list rows are rebuilt together, so row i always matches lines_[i].
void TAdsForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    lbAds->clear();
    lines_ = ParseAnnouncements(ReadText(file_));
    for (const Announcement& a : lines_)
        lbAds->addItem(a.name);
}

void TAdsForm::lbAdsDblClick() {
    const int row = lbAds->currentRow();
    // Guards against no selection (row -1) and against a row beyond the parsed list.
    if (row < 0 || row >= lines_.size()) return;
    // Only a web address goes to the desktop's browser; nothing else is opened or run.
    const QUrl url = AnnouncementUrl(lines_.at(row).value);
    // An invalid or empty URL from AnnouncementUrl means the entry is not a link, and the
    // double-click does nothing.
    if (url.isValid() && !url.isEmpty()) QDesktopServices::openUrl(url);
}

TReleaseNotesForm::TReleaseNotesForm(const QString& notesFile, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Release Notes"));
    auto* layout = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    layout->addWidget(Memo);
    // A missing notes file shows an empty read-only page.
    Memo->setPlainText(ReadText(notesFile));
}

// sources_ is declared before uploader_, so it has already been moved in when uploader_'s
// initializer reads it. An empty service address falls back to DefaultServiceUrl.
TDiagnosticForm::TDiagnosticForm(DiagnosticSources sources, TMessageDialogs& dialogs, QWidget* parent)
    : QDialog(parent), sources_(std::move(sources)), dialogs_(dialogs),
      uploader_(sources_.service.isEmpty() ? QUrl(DefaultServiceUrl) : sources_.service) {
    setWindowTitle(QStringLiteral("Diagnostic"));
    auto* layout = new QVBoxLayout(this);
    mTestResults = new QPlainTextEdit(this);
    mTestResults->setReadOnly(true);
    layout->addWidget(mTestResults);
    auto* buttons = new QHBoxLayout;
    auto* run = new QPushButton(QStringLiteral("Run Test"), this);
    auto* upload = new QPushButton(QStringLiteral("Upload"), this);
    buttons->addWidget(run);
    buttons->addWidget(upload);
    layout->addLayout(buttons);
    connect(run, &QPushButton::clicked, this, &TDiagnosticForm::RunTest);
    connect(upload, &QPushButton::clicked, this, &TDiagnosticForm::Upload);
    // Every upload outcome, success or failure, is reported once and then the form closes.
    connect(&uploader_, &DiagnosticUploader::finished, this, [this](bool ok, const QString& error) {
        if (ok)
            dialogs_.ShowMessage(QStringLiteral("Diagnositc results sent successfully."));
        else
            dialogs_.ShowMessage(QStringLiteral("Could not send Diagnostic Results.  ") + error);
        close();
    });
}

void TDiagnosticForm::RunTest() {
    // A source function that is not set gives an empty text instead of calling an empty
    // std::function.
    auto text = [](const std::function<QString()>& f) { return f ? f() : QString(); };
    mTestResults->clear();
    // Results start empty on each run, so no value from an earlier run survives.
    results_ = DiagnosticResults{};
    results_.CustomerID = DiagnosticCustomerId(text(sources_.customerId));
    // Counts as connected only when a connected function is given and it returns true.
    results_.IsConnected = sources_.connected && sources_.connected() ? QStringLiteral("Is Connected")
                                                                      : QStringLiteral("Is Not Connected");
    results_.Controller_ID = text(sources_.controllerId);
    results_.Software_Version = text(sources_.version);
    results_.Model_Num = text(sources_.model);
    results_.Firmware = text(sources_.firmware);
    results_.OS_Name = QSysInfo::prettyProductName();
    mTestResults->appendPlainText(results_.IsConnected);
    mTestResults->appendPlainText(QStringLiteral("Controller ID = ") + results_.Controller_ID);
    mTestResults->appendPlainText(QStringLiteral("Control Panel Version = ") + results_.Software_Version);
    mTestResults->appendPlainText(QStringLiteral("Model Number = ") + results_.Model_Num);
    mTestResults->appendPlainText(QStringLiteral("Firmware = ") + results_.Firmware);
    mTestResults->appendPlainText(QStringLiteral("Operating System = ") + results_.OS_Name);
    mTestResults->appendPlainText(QStringLiteral("Trying to load Diagnostic file..."));
    mTestResults->appendPlainText(QStringLiteral("Load File Results = ") + results_.LoadFileResults);
    // DateSent is set on every run; Upload uses it to tell whether a test has run yet.
    results_.DateSent = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Without a results file name the results are only shown, not saved. A failed save is noted in
    // the results box rather than in a dialog.
    if (!sources_.resultsFile.isEmpty()) {
        QFile f(sources_.resultsFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            f.write(DiagnosticFileText(results_).toUtf8());
        else
            mTestResults->appendPlainText(QStringLiteral("Could not save the results: ") + f.errorString());
    }
}

void TDiagnosticForm::Upload() {
    // An upload before any test runs the test first, so the uploader always receives a completed
    // run.
    if (results_.DateSent.isEmpty()) RunTest();
    // A false return is reported at once. Otherwise the outcome arrives later through the
    // uploader's finished signal.
    if (!uploader_.upload(results_))
        dialogs_.ShowMessage(
            QStringLiteral("Could not send Diagnostic Results.  The service address is not usable "
                           "or an upload is under way."));
}

// link_ and panelList_ are references, so both must outlive the panel.
TDebugPanel::TDebugPanel(Trizodu& link, const QStringList& panelList, QWidget* parent)
    : QDialog(parent), link_(link), panelList_(panelList) {
    setWindowTitle(QStringLiteral("roViv Debug Panel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Double Click to Clear"), this));
    LogListBox = new QListWidget(this);
    layout->addWidget(LogListBox);
    auto* row = new QHBoxLayout;
    // Each button is added to the single row, left to right, in creation order.
    auto add = [&](const char* text) {
        auto* b = new QPushButton(QLatin1String(text), this);
        row->addWidget(b);
        return b;
    };
    auto* copy = add("Copy Log to Clipboard");
    auto* cp = add("debug CP");
    auto* controller = add("Controller");
    auto* comport = add("Comport");
    auto* wake = add("Wake");
    auto* send = add("Send");
    layout->addLayout(row);
    Edit1 = new QLineEdit(this);
    layout->addWidget(Edit1);
    // Double-clicking any log entry empties the whole list.
    connect(LogListBox, &QListWidget::itemDoubleClicked, LogListBox, &QListWidget::clear);
    connect(cp, &QPushButton::clicked, this, [this] { showList(panelList_); });
    connect(controller, &QPushButton::clicked, this, [this] { showList(link_.DebugList()); });
    connect(comport, &QPushButton::clicked, this, [this] { showList(link_.ComportList()); });
    connect(send, &QPushButton::clicked, this, [this] { Send(Edit1->text(), false); });
    // Wake sends a bare carriage return and clears the list before showing the reply.
    connect(wake, &QPushButton::clicked, this, [this] { Send(QStringLiteral("\r"), true); });
    connect(copy, &QPushButton::clicked, this, [this] {
        // Builds CRLF-separated text headed by the current date and time, with an extra blank line
        // at the end, for pasting elsewhere.
        QString text =
            QStringLiteral("Log date: ") + QDateTime::currentDateTime().toString() + QStringLiteral("\r\n");
        for (int i = 0; i < LogListBox->count(); ++i)
            text += LogListBox->item(i)->text() + QStringLiteral("\r\n");
        QApplication::clipboard()->setText(text + QStringLiteral("\r\n"));
    });
}

void TDebugPanel::showList(const QStringList& list) {
    LogListBox->clear();
    LogListBox->addItems(list);
}

// Each show turns on the link's debug mode and starts with the control panel's own list.
void TDebugPanel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    IsShown = true;
    link_.setDebugOn(true);
    showList(panelList_);
}

// Only the IsShown flag changes on hide; the link's debug mode is left as it is.
void TDebugPanel::hideEvent(QHideEvent* event) {
    IsShown = false;
    QDialog::hideEvent(event);
}

void TDebugPanel::Send(const QString& command, bool clearFirst) {
    // With the port closed nothing is sent, and a note goes to the log instead.
    if (!link_.PortOpen()) {
        LogListBox->addItem(QStringLiteral("The controller is not connected."));
        return;
    }
    QString cmd = command;
    // Query gives the immediate reply. A further ReadText on the port then appends its LastReply,
    // which adds text that arrived after Query returned.
    QString reply = link_.Query(cmd, 0);
    link_.comport().ReadText(30);
    reply += link_.comport().LastReply;
    if (clearFirst) LogListBox->clear();
    // ShownReply turns the combined raw reply into the text shown as one log entry.
    LogListBox->addItem(ShownReply(reply));
}

} // namespace millora
