/*
 * Two windows. TVirtualDialogForm is a dock widget that mirrors a VirtualPointsModel: the model
 * holds the state, and showRows copies each of its five rows into a lamp and a text label, along
 * with the status and borders text. A question takes three steps. setOk, setOkCancel or setYesNo
 * sets the button texts and results, then askModal shows the window and spins a local event loop
 * until a button or a close calls answer(). Clicks on the picture or its caption cycle the model's
 * display. TVirtualGCodeForm gathers lines into a list, shows them in a highlighted read-only
 * editor, and saves them atomically to its file.
 */
#include "virtual_windows.h"

#include "common/core/MessageDialogs.h"
#include "common/ui/GCodeHighlighter.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextStream>
#include <QVBoxLayout>

namespace millora {

namespace {

QPixmap Lamp(bool ready) {
    // A 16×16 transparent pixmap with a 12-pixel circle inset 2 px. It is green when the row is
    // ready and red otherwise.
    QPixmap lamp(16, 16);
    lamp.fill(Qt::transparent);
    QPainter p(&lamp);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::darkGray);
    p.setBrush(ready ? QColor(0, 200, 0) : QColor(200, 0, 0));
    p.drawEllipse(2, 2, 12, 12);
    return lamp;
}

// The work piece seen from above with the five collection points.
QPixmap WoodPicture() {
    QPixmap wood(220, 150);
    wood.fill(Qt::transparent);
    QPainter p(&wood);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 70, 30), 2));
    p.setBrush(QColor(222, 184, 135));
    // The board spans 10..210 by 10..140. Each grain line drops 4 px across the width.
    p.drawRect(10, 10, 200, 130);
    p.setPen(QColor(190, 150, 100));
    for (int y = 25; y < 140; y += 18)
        p.drawLine(14, y, 206, y + 4);
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    // The dots follow the row index order used in the constructor: front left, front right, rear
    // right, rear left, centre. Y grows downward, so the front is the lower edge.
    for (const QPoint c :
         {QPoint(25, 125), QPoint(195, 125), QPoint(195, 25), QPoint(25, 25), QPoint(110, 75)})
        p.drawEllipse(c, 4, 4);
    return wood;
}

} // namespace

TVirtualDialogForm::TVirtualDialogForm(TTriangles& surface, const TQZV& units,
                                       std::function<double()> borderSize,
                                       std::function<int()> collectionArea, QWidget* parent)
    : QDockWidget(QStringLiteral("Get Virtual Points"), parent), fSurface(surface), fUnits(units),
      fBorderSize(std::move(borderSize)), fCollectionArea(std::move(collectionArea)) {
    setObjectName(QStringLiteral("TVirtualDialogForm"));
    setWindowTitle(QStringLiteral("Get Virtual Points"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);

    // The picture in the middle, the four corner rows around it.
    auto* points = new QGridLayout;
    ImgWood = new QLabel(body);
    ImgWood->setPixmap(WoodPicture());
    ImgWood->setAlignment(Qt::AlignCenter);
    // Clicks on the picture, and on Label5 below it, are routed to eventFilter, which calls
    // JvLedClick.
    ImgWood->installEventFilter(this);
    static const char* const names[] = {"lblFrontLeft", "lblFrontRight", "lblTopRight", "lblTopLeft",
                                        "lblCenter"};
    // Rear corners above the picture, the centre and the front corners below.
    const struct { int row, column; } places[] = {{3, 0}, {3, 2}, {0, 2}, {0, 0}, {2, 1}};
    // Row i of the model is always shown in fLabels[i] and fLeds[i]. names and places must stay in
    // the same index order as the model's rows.
    for (int i = 0; i < 5; ++i) {
        auto* row = new QHBoxLayout;
        fLeds[i] = new QLabel(body);
        fLabels[i] = new QLabel(body);
        fLabels[i]->setObjectName(QLatin1String(names[i]));
        fLabels[i]->setMinimumWidth(170);
        row->addWidget(fLeds[i]);
        row->addWidget(fLabels[i], 1);
        points->addLayout(row, places[i].row, places[i].column);
    }
    points->addWidget(ImgWood, 1, 0, 1, 3, Qt::AlignCenter);
    layout->addLayout(points);

    LabelStatus = new QLabel(body);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    layout->addWidget(LabelStatus);
    LablBorders = new QLabel(body);
    LablBorders->setObjectName(QStringLiteral("LablBorders"));
    layout->addWidget(LablBorders);
    Label5 = new QLabel(QStringLiteral("*Center is Z0 for Run    Click image to see more"), body);
    Label5->installEventFilter(this);
    layout->addWidget(Label5);
    querylbl = new QLabel(body);
    querylbl->setObjectName(QStringLiteral("querylbl"));
    querylbl->setWordWrap(true);
    QFont bold = querylbl->font();
    bold.setBold(true);
    querylbl->setFont(bold);
    layout->addWidget(querylbl);

    auto* buttons = new QHBoxLayout;
    btn1 = new QPushButton(QStringLiteral("Yes"), body);
    btn2 = new QPushButton(QStringLiteral("No"), body);
    btnPreferences = new QPushButton(QStringLiteral("Preferences"), body);
    btnMove = new QPushButton(QStringLiteral("Raise Router"), body);
    btnMove->setToolTip(QStringLiteral("Moves Router Away From Material to increase space for touchplate"));
    for (QPushButton* b : {btn1, btn2, btnPreferences, btnMove})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    setWidget(body);

    // These starting results match the Yes and No texts the buttons are created with.
    fBtn1Result = mrYes;
    fBtn2Result = mrNo;
    // No question is open until the collection asks one.
    btn1->setEnabled(false);
    btn2->setEnabled(false);
    connect(btn1, &QPushButton::clicked, this, &TVirtualDialogForm::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TVirtualDialogForm::btn2Click);
    connect(btnPreferences, &QPushButton::clicked, this, [this] {
        if (openPreferences) openPreferences();
        // The borders text is refreshed afterwards because the area and border are read through
        // the functions on each call.
        updateBorders();
    });
    connect(btnMove, &QPushButton::clicked, this, [this] {
        if (raiseRouter) raiseRouter();
    });
    AllowClose = false;
    // Fills the rows and the borders text before the window is first shown.
    resetForm();
}

void TVirtualDialogForm::resetForm() {
    updateBorders();
    fModel.resetForm();
    showRows();
}

void TVirtualDialogForm::updateBorders() {
    // Empty functions count as area 0 and border 0.
    const int area = fCollectionArea ? fCollectionArea() : 0;
    const double border = fBorderSize ? fBorderSize() : 0;
    LablBorders->setText(VirtualPointsModel::BorderText(area, border));
    LablBorders->show();
}

void TVirtualDialogForm::UpdateForm(int type, const QString& text) {
    updateBorders();
    fModel.UpdateForm(type, text, fSurface.VirtualAxes());
    showRows();
}

void TVirtualDialogForm::reloadForm(const TVirtualAxes& points) {
    fModel.reloadForm(points, fSurface.VirtualAxes(), fUnits);
    showRows();
}

void TVirtualDialogForm::showRows() {
    // Reads five rows from the model by index, so the model must always hold at least five. Text
    // is black for a row whose zero flag is set and dark red otherwise.
    for (int i = 0; i < 5; ++i) {
        const VirtualPointRow& row = fModel.rows()[i];
        fLabels[i]->setText(row.text);
        fLabels[i]->setStyleSheet(row.zero ? QStringLiteral("color: black")
                                           : QStringLiteral("color: #800000"));
        fLeds[i]->setPixmap(Lamp(row.ready));
    }
    LabelStatus->setText(fModel.statusText());
    LabelStatus->setVisible(fModel.statusShown());
}

void TVirtualDialogForm::setOk(const QString& msg) {
    btn1->setText(QStringLiteral("Ok"));
    fBtn1Result = mrOk;
    // Only one answer is possible here: btn1 now returns mrOk, and btn2 is hidden.
    btn2->hide();
    querylbl->setText(msg);
}

void TVirtualDialogForm::setOkCancel(const QString& msg) {
    // Builds on setOk, then brings btn2 back as Cancel.
    setOk(msg);
    btn2->setText(QStringLiteral("Cancel"));
    fBtn2Result = mrCancel;
    btn2->show();
}

void TVirtualDialogForm::setYesNo(const QString& msg) {
    // Resets both buttons' texts and results, undoing any earlier setOk or setOkCancel.
    btn1->setText(QStringLiteral("Yes"));
    fBtn1Result = mrYes;
    btn2->setText(QStringLiteral("No"));
    fBtn2Result = mrNo;
    btn1->show();
    btn2->show();
    querylbl->setText(msg);
}

int TVirtualDialogForm::askModal() {
    // The operator may take as long as needed: the machine stands still
    // while the question is open, and closing the window is Cancel.
    fModalResult = mrCancel;
    // The result is preset to Cancel so any path other than a button press returns Cancel.
    show();
    raise();
    btn1->setEnabled(true);
    btn2->setEnabled(true);
    activateWindow();
    btn1->setFocus(); // Enter answers with the first button
    QEventLoop loop;
    fLoop = &loop;
    fWaiting = true;
    // A slot connected to questionShown may answer at once. answer() then clears fWaiting, and the
    // loop is skipped. Otherwise exec would wait for a quit that had already happened.
    emit questionShown(querylbl->text());
    if (fWaiting) loop.exec();
    // fLoop is cleared before the local loop goes out of scope, so later answers only record a
    // result. The buttons are disabled again so clicks outside a question answer nothing.
    fLoop = nullptr;
    fWaiting = false;
    btn1->setEnabled(false);
    btn2->setEnabled(false);
    return fModalResult;
}

// Records the result and ends the wait. When no loop is running, it only stores the result for
// modalResult().
void TVirtualDialogForm::answer(int result) {
    fModalResult = result;
    fWaiting = false;
    if (fLoop) fLoop->quit();
}

void TVirtualDialogForm::btn1Click() {
    answer(fBtn1Result);
    // hide() does not raise closeEvent, so an answer given here is not overwritten by Cancel.
    hide();
}

void TVirtualDialogForm::btn2Click() {
    answer(fBtn2Result);
    hide();
}

void TVirtualDialogForm::JvLedClick() {
    // Passes the current border on each call, so a preferences change shows on the next click.
    fModel.cycleDisplay(fSurface, fBorderSize ? fBorderSize() : 0, fUnits);
    showRows();
}

bool TVirtualDialogForm::eventFilter(QObject* watched, QEvent* event) {
    // Reacts on release, not press, and returns true so the click is consumed.
    if ((watched == ImgWood || watched == Label5) && event->type() == QEvent::MouseButtonRelease) {
        JvLedClick();
        return true;
    }
    return QDockWidget::eventFilter(watched, event);
}

void TVirtualDialogForm::showEvent(QShowEvent* event) {
    updateBorders();
    QDockWidget::showEvent(event);
}

void TVirtualDialogForm::closeEvent(QCloseEvent* event) {
    // Closing during an open question answers Cancel and ends askModal's loop.
    if (fWaiting) answer(mrCancel);
    // Only with AllowClose set is the dock made floating and deleted on the event loop. Otherwise
    // the accepted close just hides it for reuse.
    if (AllowClose) {
        setFloating(true);
        deleteLater();
    }
    event->accept();
    QDockWidget::closeEvent(event);
}

// --- viewer ------------------------------------------------------------------

TVirtualGCodeForm::TVirtualGCodeForm(std::filesystem::path virtualFile, QWidget* parent)
    : QDialog(parent), fFile(std::move(virtualFile)) {
    setObjectName(QStringLiteral("TVirtualGCodeForm"));
    setWindowTitle(QStringLiteral("Virtual GCode Viewer"));
    auto* layout = new QVBoxLayout(this);
    GCodeSynEdit = new QPlainTextEdit(this);
    GCodeSynEdit->setObjectName(QStringLiteral("GCodeSynEdit"));
    GCodeSynEdit->setReadOnly(true);
    GCodeSynEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(GCodeSynEdit, 1);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

    // BGR numbers as the settings keep colours.
    SynGCodeSyn1 = new TSynGCodeSyn(GCodeSynEdit->document());
    // ColorFromBgr converts each BGR number to a colour before it is assigned.
    SynGCodeSyn1->AxisAttri.foreground = ColorFromBgr(0xFF0000);
    SynGCodeSyn1->LineNoAttri.foreground = ColorFromBgr(0x0000FF);
    SynGCodeSyn1->CommentAttri.foreground = ColorFromBgr(0xFF00FF);
    SynGCodeSyn1->GCodeAttri.foreground = ColorFromBgr(0x008000);
    SynGCodeSyn1->MCodeAttri.foreground = ColorFromBgr(0xC0C0C0);
    SynGCodeSyn1->setDocument(GCodeSynEdit->document());
    resize(420, 520);
}

void TVirtualGCodeForm::AddLine(const QString& ps, int pcount) {
    // Caps the list at pcount lines. For example, with pcount 3 and three lines held, a fourth
    // line is silently dropped.
    if (fLines.size() < pcount) fLines << ps;
}

// Empties both the list and the editor, so the next AddLine starts a fresh job.
void TVirtualGCodeForm::ClearText() {
    fLines.clear();
    GCodeSynEdit->clear();
}

void TVirtualGCodeForm::showLines() {
    // Sets all the lines as one text, joined with newlines.
    GCodeSynEdit->setPlainText(fLines.join(QLatin1Char('\n')));
}

bool TVirtualGCodeForm::WriteVirtualFile() {
    // With no lines, the function returns true and never touches the file, so any file already
    // there stays.
    if (fLines.isEmpty()) return true;
    // Written beside and renamed: a run never sends half a file.
    QSaveFile out(QString::fromStdString(fFile.string()));
    // Failing to open returns false. When commit fails, QSaveFile leaves any earlier file
    // unchanged.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream stream(&out);
    for (const QString& line : fLines)
        stream << line << "\n";
    stream.flush();
    return out.commit();
}

void TVirtualGCodeForm::DeleteVirtualFile() {
    std::error_code ignored;
    // Errors are ignored, so removing a file that does not exist is not reported.
    std::filesystem::remove(fFile, ignored);
}

} // namespace millora
