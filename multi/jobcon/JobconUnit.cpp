// JobconUnit.cpp - TfrmJobcon, the controller's job window: layout, grid editing, job files,
// Start and Stop.
#include "JobconUnit.h"

#include "ComDataUnit.h"
#include "FileWriter.h"
#include "JobconHost.h"
#include "JobFile.h"
#include "JobGridView.h"
#include "MainUnit.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SaveFileDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace halmulti {

namespace {

// Qt's filter form: each entry is a description with its pattern in brackets, and the entries are
// joined by ";;".
const QString JobFileFilter = QStringLiteral("Jobcon Form(*.job) (*.job);;All(*.*) (*)");
const QString JobSaveFilter = QStringLiteral("JOBCON Form(*.job) (*.job);;All(*.*) (*)");
// These are CodeList rows, not command codes; ChooseJobPath compares SelectedCode with them to
// pick the title and filter.
constexpr int WriteIndex = 3, ReadIndex = 4, ProgramIndex = 5; // CodeList items with a path chooser
// The list holds codes 1 to 14 in rows 0 to 13, then codes 18 to 21 in rows 14 to 17; codes 15 to
// 17 have no row.
constexpr int ListCommands = 14;                                 // ACQUIRE .. NEXT2, then the clear modes
constexpr int FirstClearMode = 18;

} // namespace

// The command list's item of a command code, -1 when the list has none.
int TfrmJobcon::ListIndexOfCode(int code) const
{
    // For example, code 5 gives row 4 and code 19 gives row 14 + 19 - 18 = 15; code 0, codes 15 to
    // 17 and codes above 21 give -1.
    if (code >= 1 && code <= ListCommands)
        return code - 1;
    if (code >= FirstClearMode && code < FirstClearMode + 4)
        return ListCommands + code - FirstClearMode;
    return -1;
}

namespace {

// The names live in ComData as fixed 12-byte entries; this pointer is what hal::JobNames takes in
// CommandNames, GridToTable and TableToGrid.
const char (*Names())[12] { return ComData->JobCommandNames; }

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename W> W *Named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

// The engine built in the constructor runs with these settings, among them a 500 ms step.
hal::JobPolicy ControllerJobPolicy()
{
    hal::JobPolicy p;
    p.StepMs = 500;
    p.ShortPresetPause = false;
    p.PassNumbersByWrite = true;
    p.WriteEverySlot = true;
    p.RepeatBadRead = true;
    p.RowStatusTexts = true;
    p.PrintRowsPass = true;
    return p;
}

// Host is built in the member initializer, so it already exists when the engine is handed a
// reference to it.
TfrmJobcon::TfrmJobcon(QWidget *parent)
    : hal::TJobWindow(parent, "%3d", QStringLiteral("&Setup")), Host(std::make_unique<TJobconHost>(*this))
{
    SetEngine(std::make_unique<hal::JobEngine>(*Host, ControllerJobPolicy()));
    EditsMarkGrid = true;
    setObjectName(QStringLiteral("frmJobcon"));
    setWindowTitle(QStringLiteral("Jobcon"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    End1->setText(QStringLiteral("&Close"));
    // The action is checkable so its mark can mirror the current slot's JobPathDialog, set in
    // FormShow and written back in OpenFileDialog1Click.
    OpenFileDialog1 = Named(Setup1->addAction(QStringLiteral("&Open File Dialog...")), "OpenFileDialog1");
    OpenFileDialog1->setCheckable(true);
    connect(OpenFileDialog1, &QAction::triggered, this, [this] { OpenFileDialog1Click(); });
    // Both menus call MenuDispClick just before they open, so their entries are set up from the
    // state at that moment.
    for (QMenu *m : {File1, Setup1})
        connect(m, &QMenu::aboutToShow, this, [this] { MenuDispClick(); });

    GroupBox1 = Named(new QGroupBox(QStringLiteral("Jobcon monitor setup"), this), "GroupBox1");
    GroupBox1->setMouseTracking(true);
    // Mouse tracking makes GroupBox1 receive moves without a pressed button, and the filter turns
    // each into GroupBox1MouseMove, which clears the command hint.
    GroupBox1->installEventFilter(this);
    CntrlGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    CntrlGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CntrlGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Name index i is code i + 1, so the first 14 names are codes 1 to 14.
    for (int i = 0; i < ListCommands; ++i)
        CodeList->addItem(QString::fromLatin1(hal::JobCommandNameList[i]));
    // Indexes FirstClearMode - 1 to FirstClearMode + 2 are codes 18 to 21, so the list rows match
    // ListIndexOfCode.
    for (int i = 0; i < 4; ++i)
        CodeList->addItem(QString::fromLatin1(hal::JobCommandNameList[FirstClearMode - 1 + i]));
    auto *edit = new QGridLayout(GroupBox1);
    // The grid spans all five rows of column 0, beside the list and the four buttons stacked in
    // column 1.
    edit->addWidget(CntrlGrid, 0, 0, 5, 1);
    edit->addWidget(CodeList, 0, 1);
    edit->addWidget(ChangeButton, 1, 1);
    edit->addWidget(InsertButton, 2, 1);
    edit->addWidget(DeleteButton, 3, 1);
    edit->addWidget(AllClearButton, 4, 1);
    edit->setColumnStretch(0, 1);

    GroupBox2 = Named(new QGroupBox(QStringLiteral("Measure"), this), "GroupBox2");
    auto *measure = new QVBoxLayout(GroupBox2);
    measure->addWidget(StartButton);
    measure->addWidget(StopButton);

    GroupBox3 = Named(new QGroupBox(QStringLiteral("Status"), this), "GroupBox3");
    Label1 = Named(new QLabel(QStringLiteral("Loop :"), GroupBox3), "Label1");
    NowLoopLbl = Named(new QLabel(GroupBox3), "NowLoopLbl");
    SetLoopLbl = Named(new QLabel(GroupBox3), "SetLoopLbl");
    MeasModeLbl = Named(new QLabel(QStringLiteral("MCA Status :"), GroupBox3), "MeasModeLbl");
    StatusLbl = Named(new QLabel(GroupBox3), "StatusLbl");
    StatusLbl->setAlignment(Qt::AlignCenter);
    StatusLbl->setAutoFillBackground(true);
    StatusLbl->setMinimumWidth(StatusLbl->fontMetrics().horizontalAdvance(QStringLiteral("ACQUIRE")) + 16);
    auto *status = new QGridLayout(GroupBox3);
    status->addWidget(Label1, 0, 0);
    status->addWidget(NowLoopLbl, 0, 1, Qt::AlignRight);
    status->addWidget(new QLabel(QStringLiteral("/"), GroupBox3), 0, 2);
    status->addWidget(SetLoopLbl, 0, 3);
    status->addWidget(MeasModeLbl, 1, 0, 1, 4);
    status->addWidget(StatusLbl, 2, 0, 1, 4);

    auto *right = new QVBoxLayout;
    right->addWidget(GroupBox2);
    right->addWidget(GroupBox3);
    right->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addWidget(GroupBox1, 1);
    body->addLayout(right);
    auto *top = new QVBoxLayout(this);
    top->setMenuBar(MainMenu1);
    top->addLayout(body, 1);
    top->addWidget(StatusBar1);

    InitJobGrid();
    // The window opens at its size hint, but never smaller than 480 by 360.
    resize(std::max(sizeHint().width(), 480), std::max(sizeHint().height(), 360));
}

TfrmJobcon::~TfrmJobcon() = default;

hal::JobNames TfrmJobcon::CommandNames() const { return Names(); }

// ---- grid ----------------------------------------------------------------------------------------

void TfrmJobcon::InitJobGrid()
{
    // asprintf pads the titles on the left to 9 and 13 characters.
    CntrlGrid->setHorizontalHeaderLabels({QStringLiteral("No."), QString::asprintf("%9s", "Item"),
                                          QString::asprintf("%13s", "Content")});
    // The design's 20 and 123 pixels at 96 dpi, wider where the font needs it.
    const QFontMetrics fm(CntrlGrid->font());
    const QHeaderView *titles = CntrlGrid->horizontalHeader();
    CntrlGrid->setColumnWidth(0, std::max({20, fm.horizontalAdvance(QStringLiteral("100")) + 8, titles->sectionSizeHint(0)}));
    CntrlGrid->setColumnWidth(1, std::max(fm.horizontalAdvance(QStringLiteral("MEM,RLT Clr")) + 16, titles->sectionSizeHint(1)));
    CntrlGrid->setColumnWidth(2, std::max(123, titles->sectionSizeHint(2)));
    // The minimum width holds the three columns, the scroll bar kept on and both frames, so with
    // the horizontal scroll bar off no column is cut.
    CntrlGrid->setMinimumWidth(CntrlGrid->columnWidth(0) + CntrlGrid->columnWidth(1) + CntrlGrid->columnWidth(2) +
                               CntrlGrid->verticalScrollBar()->sizeHint().width() + 2 * CntrlGrid->frameWidth());
    // Row 1 holds END, so a fresh grid is an empty job.
    Grid.At(1).Command = QStringLiteral("END");
    CodeList->setCurrentRow(0);
    SelectedCode = 0;
    ShowGrid();
}

void TfrmJobcon::AllClearButtonClick()
{
    // ShowGrid redraws after the clear, since the grid widget is not updated by Grid itself.
    Grid.Clear(ComData->JobTable);
    ShowGrid();
}

bool TfrmJobcon::GridToTable(bool confirm)
{
    // The question is asked only when confirm is set and GridState is 1; any answer but OK returns
    // false and the table keeps its old rows.
    if (confirm && Grid.GridState == 1 &&
        win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Setting of JOBCON task."),
                                          QStringLiteral("Is setting replaced?"),
                                          win::BtnOk | win::BtnCancel) != win::BtnOk)
        return false;
    Grid.ToTable(ComData->JobTable, Names());
    return true;
}

void TfrmJobcon::TableToGrid()
{
    // The grid is emptied and END put in row 1 before the table is read, so an empty table still
    // shows END.
    Grid.Empty();
    Grid.At(1).Command = QStringLiteral("END");
    Grid.FromTable(ComData->JobTable, Names());
    ShowGrid();
}

bool TfrmJobcon::ChooseJobPath(QString &path)
{
    // CurSlot is clamped to 0..LastSlot before it indexes Slots.
    const int cur = std::clamp<int>(ComData->CurSlot, 0, LastSlot);
    // With the option off, or for a command without a path, the function returns false and no
    // chooser opens.
    if (ComData->Slots[std::size_t(cur)].JobPathDialog != '1')
        return false;
    if (SelectedCode != WriteIndex && SelectedCode != ReadIndex && SelectedCode != ProgramIndex)
        return false;
    const QString title = SelectedCode == WriteIndex  ? QStringLiteral("Save file PATH")
                          : SelectedCode == ReadIndex ? QStringLiteral("Load file PATH")
                                                      : QStringLiteral("Program execution");
    const QString filter = SelectedCode == ProgramIndex
                               ? QStringLiteral("Program execution (*.exe) (*.exe);;All(*.*) (*)")
                               : QStringLiteral("Kivo format (*.#*) (*.#*);;All(*.*) (*)");
    // A WRITE names files the job is still to make: its chooser takes a name that does not exist,
    // and asks nothing about one that does (the job writes numbered names made from it, later).
    QString chosen = SelectedCode == WriteIndex ? win::CurrentPrompter().SaveFileNameUnasked(title, QString(), filter)
                                                : win::CurrentPrompter().OpenFileName(title, QString(), filter);
    if (chosen.isEmpty())
        return false;
    if (SelectedCode == WriteIndex) {
        // Cut before the first '.' of the file name; a dotted folder stays whole.
        const qsizetype dot = chosen.indexOf(QLatin1Char('.'), chosen.lastIndexOf(QLatin1Char('/')) + 1);
        if (dot >= 0)
            chosen.truncate(dot);
    }
    path = chosen;
    return true;
}

void TfrmJobcon::ShowCodeHint()
{
    // One hint for each of the 14 command rows; the clear-mode rows, and a SelectedCode outside
    // 0..13, show an empty message.
    static const char *const hints[ListCommands] = {
        "-1:set inf. preset, other:use input data(MAX:2147483647)", "not input",
        "-1:wait to preset, other:use input data[1sec]", "MAX:255 char. (path + filename + extend)",
        "MAX:255 char. (path + filename + extend)", "MAX:255 char. (path + prog. name + extend)",
        "MAX:2147483647 (pare NEXT)", "not input", "not input (pare LOOP)", "not input", "not input",
        "YYYY/MM/DD tt:mm:ss", "MAX:2147483647 (pare NEXT2)", "not input (pare LOOP2)"};
    StatusBar1->showMessage(SelectedCode >= 0 && SelectedCode < ListCommands ? QString::fromLatin1(hints[SelectedCode])
                                                                             : QString());
}

void TfrmJobcon::GroupBox1MouseMove() { StatusBar1->clearMessage(); }

void TfrmJobcon::OpenFileDialog1Click()
{
    // The action toggled its own check mark.
    const int cur = std::clamp<int>(ComData->CurSlot, 0, LastSlot);
    // isChecked already gives the new state, since the triggered signal comes after the toggle.
    ComData->Slots[std::size_t(cur)].JobPathDialog = OpenFileDialog1->isChecked() ? '1' : '0';
}

// ---- files ---------------------------------------------------------------------------------------

QString TfrmJobcon::AutoSavePath() const { return hal::ProgramAutoSavePath(ComData->StartDir, QStringLiteral("halmulti")); }

int TfrmJobcon::LoadJobFile(const QString &path, qint64 *size)
{
    // Only a result of 0 refreshes the grid; a failed load leaves the grid as it was.
    const int r = hal::LoadJobFile(path, ComData->JobTable, hal::JobLoadPolicy::ExactSizes, size);
    if (r == 0)
        TableToGrid();
    return r;
}

namespace {

// Tells why a job file was not loaded.
void TellNotLoaded(int result, const QString &path, qint64 size, const QString &openFailure)
{
    // A result of -2 is a size mismatch and names the file and its bytes; any other nonzero result
    // shows the caller's own text.
    const QString text = result == -2 ? QStringLiteral("%1 holds %2 bytes; a job file holds 25800 bytes (3400 in the "
                                                       "older form). Nothing was loaded.")
                                            .arg(path)
                                            .arg(size)
                                      : openFailure;
    win::CurrentPrompter().MessageBox(win::MsgIcon::Information, QStringLiteral("Open File"), text, win::BtnOk);
}

} // namespace

void TfrmJobcon::Load1Click()
{
    const QString path = win::CurrentPrompter().OpenFileName(QStringLiteral("Save KIVO jobcon data"), QString(), JobFileFilter);
    if (path.isEmpty())
        return;
    qint64 size = 0;
    const int r = LoadJobFile(path, &size);
    if (r != 0)
        TellNotLoaded(r, path, size, QStringLiteral("The error was caused by the JOBCON data writing."));
}

void TfrmJobcon::Save1Click()
{
    // The grid is copied into the table first; declining the replace question ends the save before
    // any name is asked.
    if (!GridToTable(true))
        return;
    const QString path =
        hal::AskSaveFileName(QStringLiteral("Kivo JOBCON data save"), QString(), JobSaveFilter, hal::JobSaveName);
    if (path.isEmpty())
        return;
    SaveJobFileTelling(path);
}

bool TfrmJobcon::SaveAutoFile()
{
    // The automatic save asks nothing and copies the grid whatever GridState is.
    GridToTable(false);
    return SaveJobFileTelling(AutoSavePath());
}

bool TfrmJobcon::SaveJobFileTelling(const QString &path)
{
    // The outcome record lets SaveJobFile fill in Reason and FailedFilesText word the failure as
    // for other file writes.
    hal::FileWriteOutcome o{path, false, {}};
    if (hal::SaveJobFile(path, ComData->JobTable, &o.Reason))
        return true;
    win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Save File"),
                                      QStringLiteral("The job file could not be written:\n") +
                                          hal::FailedFilesText({o}),
                                      win::BtnOk);
    return false;
}

// ---- life cycle ----------------------------------------------------------------------------------

void TfrmJobcon::FormShow()
{
    StatusBar1->clearMessage();
    // The grid is reset first, so without an automatic save file the window shows an empty job.
    InitJobGrid();
    const QString autoSave = AutoSavePath();
    if (QFileInfo::exists(autoSave)) {
        qint64 size = 0;
        const int r = LoadJobFile(autoSave, &size);
        if (r != 0)
            TellNotLoaded(r, autoSave, size, QStringLiteral("The error was caused by the JOBCON data reading."));
    }
    // GridState is reset to 0 after the load, whether the load succeeded or not.
    Grid.GridState = 0;
    OpenFileDialog1->setChecked(ComData->Slots[std::size_t(std::clamp<int>(ComData->CurSlot, 0, LastSlot))].JobPathDialog == '1');
}

void TfrmJobcon::FormCloseQuery()
{
    // The job is stopped before the save, and the grid is always saved to the automatic path when
    // the window closes.
    StopJob();
    SaveAutoFile();
}

bool TfrmJobcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GroupBox1 && event->type() == QEvent::MouseMove)
        GroupBox1MouseMove();
    // The event is always passed on to the base filter, so nothing is consumed here.
    return TJobWindow::eventFilter(watched, event);
}

// ---- the run ---------------------------------------------------------------------------------------

void TfrmJobcon::StartButtonClick()
{
    win::Prompter &prompter = win::CurrentPrompter();
    if (ComData->LinkOpen == 0) {
        prompter.MessageBox(win::MsgIcon::Question, windowTitle(), QStringLiteral("OffLine !!"), win::BtnYes);
        return;
    }
    // With END in row 1 the grid holds no job and GridState becomes 0; otherwise the grid is
    // copied into the table, after a confirmation when GridState is 1.
    if (Grid.FirstEndRow() == 1)
        Grid.GridState = 0;
    else if (!GridToTable(true))
        return;
    // A GridState of 0 refuses the run before the table is checked.
    if (Grid.GridState == 0) {
        prompter.MessageBox(win::MsgIcon::Question, windowTitle(), QStringLiteral("The task is not set."), win::BtnYes);
        return;
    }
    // A non-empty result is the first problem found; it is shown and nothing runs.
    const QString problem = hal::CheckJobTable(ComData->JobTable, Names(), nullptr, JobPresetMax);
    if (!problem.isEmpty()) {
        prompter.MessageBox(win::MsgIcon::Warning, windowTitle(), problem, win::BtnOk);
        return;
    }
    // The folders the table's WRITE rows need are made from StartDir before any row runs.
    hal::MakeWriteFolders(ComData->JobTable, ComData->StartDir);
    // The main window's save menus stay disabled while the job runs; JobStopped enables them
    // again.
    if (frmMain)
        frmMain->EnableSaveMenus(false);
    // GridState 2 marks the grid as running.
    Grid.GridState = 2;
    // The job's first ACQUIRE (rows up to END) sets every connected instrument's preset time.
    for (const hal::JobStep &step : ComData->JobTable) {
        // Code 0 ends the table and code 1 is ACQUIRE; for example, a parameter of " 300 " gives
        // 300 to every connected slot's PresetTime.
        if (step.Code == 0)
            break;
        if (step.Code != 1)
            continue;
        const int32_t p = QString::fromUtf8(hal::GetText(step.Param)).trimmed().toInt();
        // -1 keeps each instrument's stored preset, as StoredPreset does for the engine.
        if (p != -1)
            for (int slot : Host->WriteSlots()) {
                ComData->Slots[std::size_t(slot)].PresetTime = p;
                if (frmMain)
                    frmMain->FillStatusRow(slot);
            }
        // Only the first ACQUIRE is used, whatever its parameter was.
        break;
    }
    // JobRunning is set before BeginRun, and JobStopped clears it when the run ends.
    ComData->JobRunning = 1;
    BeginRun(ComData->JobTable);
}

void TfrmJobcon::JobStopped()
{
    if (frmMain)
        frmMain->EnableSaveMenus(true);
    ComData->JobRunning = 0;
    // The stop also resets the read-only state through ComData, as WriteFinished does after a
    // WRITE.
    ComData->SetStopReadReadOnly();
}

// The engine's wait count is copied into ComData each time the timers are synced.
void TfrmJobcon::TimersSynced() { ComData->WaitCount = Engine().WaitCount; }

} // namespace halmulti
