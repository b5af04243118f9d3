// JobWindow.cpp - the job windows' shared widgets and handlers.
#include "JobWindow.h"

#include "JobFile.h"
#include "JobGridView.h"
#include "Prompter.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

namespace hal {

namespace {

// Sets the object name from a Latin-1 design name and hands the widget back, so each widget is
// made and named in one expression.
template <typename W> W *Named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TJobWindow::TJobWindow(QWidget *parent, const char *numberFormat, const QString &setupTitle)
    : QDialog(parent), NumberFormat(numberFormat)
{
    // Only widgets, menus and connections are made here; each program's window lays them out.
    MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
    File1 = Named(MainMenu1->addMenu(QStringLiteral("&File")), "File1");
    Load1 = Named(File1->addAction(QStringLiteral("&Load...")), "Load1");
    Save1 = Named(File1->addAction(QStringLiteral("&Save...")), "Save1");
    File1->addSeparator();
    End1 = Named(File1->addAction(QStringLiteral("&End")), "End1");
    Setup1 = Named(MainMenu1->addMenu(setupTitle), "Setup1");

    // 100 rows by three columns: row number, command, parameter.
    CntrlGrid = Named(new QTableWidget(JobGrid::Rows, 3, this), "CntrlGrid");
    CntrlGrid->verticalHeader()->hide();
    // Each row is the font's line height plus 6 pixels tall.
    CntrlGrid->verticalHeader()->setDefaultSectionSize(CntrlGrid->fontMetrics().height() + 6);
    CntrlGrid->setWordWrap(false);
    CntrlGrid->horizontalHeader()->setStretchLastSection(true);
    // Keys pressed in the grid reach eventFilter below before the table handles them.
    CntrlGrid->installEventFilter(this);
    CodeList = Named(new QListWidget(this), "CodeList");
    ChangeButton = Named(new QPushButton(QStringLiteral("&Change"), this), "ChangeButton");
    InsertButton = Named(new QPushButton(QStringLiteral("&Insert"), this), "InsertButton");
    DeleteButton = Named(new QPushButton(QStringLiteral("De&lete"), this), "DeleteButton");
    AllClearButton = Named(new QPushButton(QStringLiteral("&All Clear"), this), "AllClearButton");
    StartButton = Named(new QPushButton(QStringLiteral("Star&t"), this), "StartButton");
    StopButton = Named(new QPushButton(QStringLiteral("Sto&p"), this), "StopButton");
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);

    // The tick handlers use the engine, so SetEngine must run before any timer starts.
    connect(&JobconTimer, &QTimer::timeout, this, [this] { JobconTimerTimer(); });
    connect(&WaitTimer, &QTimer::timeout, this, [this] { WaitTimerTimer(); });
    connect(&CheckStatTimer, &QTimer::timeout, this, [this] { CheckStatTimerTimer(); });
    connect(Load1, &QAction::triggered, this, [this] { Load1Click(); });
    connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
    connect(End1, &QAction::triggered, this, [this] { End1Click(); });
    connect(ChangeButton, &QPushButton::clicked, this, [this] { ChangeButtonClick(); });
    connect(InsertButton, &QPushButton::clicked, this, [this] { InsertButtonClick(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(AllClearButton, &QPushButton::clicked, this, [this] { AllClearButtonClick(); });
    connect(StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { StopButtonClick(); });
    connect(CodeList, &QListWidget::itemClicked, this, [this] { CodeListClick(); });
    connect(CodeList, &QListWidget::itemDoubleClicked, this, [this] { CodeListDblClick(); });
    connect(CntrlGrid, &QTableWidget::cellDoubleClicked, this, [this] { CntrlGridDblClick(); });
    connect(CntrlGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Only parameter-column changes count, and none made while ShowGrid writes the cells; an
        // unchanged text is skipped, so only real typing marks the grid.
        if (Showing || item->column() != 2)
            return;
        QString &param = Grid.At(item->row() + 1).Param;
        if (param == item->text())
            return;
        param = item->text();
        Grid.GridState = 1; // edited: the compile asks before it replaces the job
    });
}

TJobWindow::~TJobWindow()
{
    // The timers stop at the start of destruction, before the engine member is destroyed.
    JobconTimer.stop();
    WaitTimer.stop();
    CheckStatTimer.stop();
}

void TJobWindow::SetEngine(std::unique_ptr<JobEngine> engine)
{
    EngineImpl = std::move(engine);
    // The intervals come from the engine's Policy; a later SetEngine replaces the engine and
    // resets them.
    JobconTimer.setInterval(EngineImpl->Policy.StepMs);
    WaitTimer.setInterval(EngineImpl->Policy.WaitMs);
    CheckStatTimer.setInterval(EngineImpl->Policy.CheckMs);
}

// ---- grid ----------------------------------------------------------------------------------------

int TJobWindow::CurrentRow() const { return CurrentJobRow(*CntrlGrid); }

void TJobWindow::SetCurrentRow(int row) { SetCurrentJobRow(*CntrlGrid, row); }

void TJobWindow::ShowGrid()
{
    // Showing is raised around the mirror so the itemChanged handler ignores the cell writes it
    // causes.
    Showing = true;
    ShowJobGrid(*CntrlGrid, Grid, NumberFormat);
    Showing = false;
}

void TJobWindow::EditJobGrid(int action)
{
    const int row = CurrentRow();
    // With no list item chosen, the command is empty and SelectedCode is -1, QListWidget's
    // currentRow for none.
    const QString command = CodeList->currentItem() ? CodeList->currentItem()->text() : QString();
    SelectedCode = CodeList->currentRow();
    // Any action other than 0 or 1 deletes.
    const JobGridEdit edit = action == 0 ? JobGridEdit::Change : action == 1 ? JobGridEdit::Insert : JobGridEdit::Delete;
    // False only when Insert found no room: the program's FullText is shown and nothing is
    // redrawn.
    if (!EditJobGridRow(Grid, row, command, edit, [this](QString &path) { return ChooseJobPath(path); })) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::Information, windowTitle(), FullText(), win::BtnYes);
        return;
    }
    // Whether an edit marks the grid is the program's choice; the grid is redrawn either way.
    if (EditsMarkGrid)
        Grid.GridState = 1;
    ShowGrid();
}

void TJobWindow::CntrlGridKeyDown(int key) { JobGridKey(*CntrlGrid, CodeList, key); }

void TJobWindow::CntrlGridDblClick()
{
    // The row's command text goes back to a code (0 for END, empty or unknown text) and then to a
    // list index before the chooser runs; a chosen path is stored without changing GridState.
    SelectedCode = ListIndexOfCode(JobCodeOf(CommandNames(), Grid.At(CurrentRow()).Command.toUtf8()));
    QString path;
    if (ChooseJobPath(path)) {
        Grid.At(CurrentRow()).Param = path;
        ShowGrid();
    }
}

void TJobWindow::CodeListClick()
{
    SelectedCode = CodeList->currentRow();
    ShowCodeHint();
}

void TJobWindow::CodeListDblClick()
{
    SelectedCode = CodeList->currentRow();
    // A double-click inserts the clicked command at the grid's current row, then returns focus to
    // the grid.
    InsertButtonClick();
    CntrlGrid->setFocus();
    ShowCodeHint();
}

void TJobWindow::SetEditEnabled(bool on)
{
    // Start and Stop are not in this set; BeginRun and RunStopped switch them.
    for (QWidget *w : std::initializer_list<QWidget *>{CntrlGrid, CodeList, ChangeButton, InsertButton, DeleteButton,
                                                      AllClearButton})
        w->setEnabled(on);
}

// ---- life cycle ----------------------------------------------------------------------------------

void TJobWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, sent by the window system when a hidden window comes back, do not run
    // FormShow again.
    if (!event->spontaneous())
        FormShow();
}

void TJobWindow::closeEvent(QCloseEvent *event)
{
    FormCloseQuery();
    // The close is always accepted once FormCloseQuery has run.
    event->accept();
}

bool TJobWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Keys that JobGridKey uses up stop here; all others go on to the table.
    if (watched == CntrlGrid && event->type() == QEvent::KeyPress &&
        JobGridKey(*CntrlGrid, CodeList, static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// ---- the run ---------------------------------------------------------------------------------------

void TJobWindow::StopJob()
{
    EngineImpl->Stop();
    SyncTimers();
}

void TJobWindow::BeginRun(const JobTable &table)
{
    EngineImpl->Start(table);
    ++EditTurn; // editing that was still coming back stays off
    SetEditEnabled(false);
    StartButton->setEnabled(false);
    StopButton->setEnabled(true);
    SyncTimers();
}

void TJobWindow::RunStopped()
{
    StartButton->setEnabled(true);
    StopButton->setEnabled(false);
    JobStopped();
    // Editing comes back a part at a time, each part enabled and painted in a timer event of its
    // own: the grid, the list and the edit buttons enabled at once repainted most of the window in
    // one event, which held the event loop for longer than a frame on a busy machine.
    const unsigned turn = ++EditTurn;
    QTimer::singleShot(1, this, [this, turn] {
        if (turn != EditTurn)
            return;
        for (QWidget *w : std::initializer_list<QWidget *>{CodeList, ChangeButton, InsertButton, DeleteButton,
                                                          AllClearButton}) {
            w->setEnabled(true);
            // repaint paints at once, inside this timer event, not in a later paint event.
            w->repaint();
        }
        QTimer::singleShot(1, this, [this, turn] {
            if (turn != EditTurn)
                return;
            CntrlGrid->setEnabled(true);
            CntrlGrid->repaint();
        });
    });
}

void TJobWindow::JobconTimerTimer()
{
    // A tick can switch which timers the engine wants, so each tick is followed by SyncTimers.
    EngineImpl->StepTick();
    SyncTimers();
}

void TJobWindow::WaitTimerTimer()
{
    EngineImpl->WaitTick();
    SyncTimers();
}

void TJobWindow::CheckStatTimerTimer()
{
    EngineImpl->CheckStatTick();
    SyncTimers();
}

void TJobWindow::SyncTimers()
{
    SyncJobTimers(*EngineImpl, JobconTimer, WaitTimer, CheckStatTimer);
    // The program's hook runs after every sync.
    TimersSynced();
}

} // namespace hal
