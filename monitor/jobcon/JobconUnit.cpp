// JobconUnit.cpp - TJobconForm, the job window: layout, grid editing, job files, Start and Stop.
#include "JobconUnit.h"

#include "ComUnit.h"
#include "DialogFilter.h"
#include "Forms.h"
#include "FormScale.h"
#include "HlpPthUnit.h"
#include "JobconHost.h"
#include "JobFile.h"
#include "JobGridView.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SaveFileDialog.h"
#include "TrendUnit.h"
#include "UiTexts.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace halmon {
namespace {

// The filter is written as "text|pattern" pairs; DialogFilter turns it into the dialog's own
// filter form.
const QString JobFileFilter = hal::DialogFilter(QStringLiteral("Jobcon Form(*.job)|*.job|All(*.*)|*.*"));
// These are the CodeList rows (the SelectedCode values) whose parameter is a file path and can be
// picked with ChooseJobPath.
constexpr int WriteIndex = 3, ReadIndex = 4, ProgramIndex = 5; // CodeList items with a path chooser

// The command names of the data module (filled by its defaults), or the built-in table.
const char (*Names())[12]
{
    // The built-in table is filled from JobCommandNameList on the first call only; an empty first
    // name means it has not been filled yet.
    static char builtIn[hal::JobCommandCount][12] = {};
    if (!builtIn[0][0])
        for (int i = 0; i < hal::JobCommandCount; ++i)
            hal::SetText(builtIn[i], hal::JobCommandNameList[i]);
    // The data module's names are used once its first entry holds a name; otherwise the built-in
    // table is used.
    return ComData && ComData->JobCommandNames[0][0] ? ComData->JobCommandNames : builtIn;
}

// Returns the same pointer, so a widget can be created and named in one expression.
template <typename W> W *Named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The same text goes to the tooltip and to the status tip; event() shows status tips in the
// window's status bar.
void Hint(QPushButton *button, const QString &hint)
{
    button->setToolTip(hint);
    button->setStatusTip(hint);
}

} // namespace

TJobconForm::TJobconForm(QWidget *parent)
    : hal::TJobWindow(parent, "%5d", QString()), Host(std::make_unique<TJobconHost>(*this))
{
    SetEngine(std::make_unique<hal::JobEngine>(*Host));
    setObjectName(QStringLiteral("JobconForm"));
    setWindowTitle(QStringLiteral("Jobcon"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    OpenFielPathDialog1 = Named(Setup1->addAction(QString()), "OpenFielPathDialog1");
    // Checkable, so the action keeps the on/off state that OpenFielPathDialog1Click copies into
    // JobPathDialog.
    OpenFielPathDialog1->setCheckable(true);

    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    CntrlGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CntrlGrid->setMinimumWidth(260);
    // Every command name but the last is listed; the item's row becomes SelectedCode, which is
    // compared with WriteIndex, ReadIndex and ProgramIndex.
    for (int i = 0; i < hal::JobCommandCount - 1; ++i)
        CodeList->addItem(QString::fromLatin1(hal::JobCommandNameList[i]));
    auto *edit = new QGridLayout(GroupBox1);
    // The grid fills column 0 across all five rows, the list and buttons stack in column 1, and
    // only the grid's column stretches.
    edit->addWidget(CntrlGrid, 0, 0, 5, 1);
    edit->addWidget(CodeList, 0, 1);
    edit->addWidget(ChangeButton, 1, 1);
    edit->addWidget(InsertButton, 2, 1);
    edit->addWidget(DeleteButton, 3, 1);
    edit->addWidget(AllClearButton, 4, 1);
    edit->setColumnStretch(0, 1);

    GroupBox3 = Named(new QGroupBox(QStringLiteral("Measure"), this), "GroupBox3");
    StopButton->setEnabled(false);
    auto *measure = new QVBoxLayout(GroupBox3);
    measure->addWidget(StartButton);
    measure->addWidget(StopButton);

    GroupBox4 = Named(new QGroupBox(this), "GroupBox4");
    MeasModeLbl = Named(new QLabel(QStringLiteral("MCA"), GroupBox4), "MeasModeLbl");
    StatusLbl = Named(new QLabel(GroupBox4), "StatusLbl");
    StatusLbl->setAlignment(Qt::AlignCenter);
    StatusLbl->setAutoFillBackground(true);
    StatusLbl->setMinimumWidth(70);
    Label8 = Named(new QLabel(QStringLiteral("RTime :"), GroupBox4), "Label8");
    NowRtLbl = Named(new QLabel(GroupBox4), "NowRtLbl");
    GroupBox2 = Named(new QGroupBox(GroupBox4), "GroupBox2");
    NowLoopLbl = Named(new QLabel(GroupBox2), "NowLoopLbl");
    SetLoopLbl = Named(new QLabel(GroupBox2), "SetLoopLbl");
    Label7 = Named(new QLabel(GroupBox2), "Label7");
    cbxNumLeng = Named(new QComboBox(GroupBox2), "cbxNumLeng");
    cbxNumLeng->addItems({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    // Index 2 is "5". NameDigits is 3 plus the index, so the items give 3, 4 and 5 digits.
    cbxNumLeng->setCurrentIndex(2);
    auto *loop = new QGridLayout(GroupBox2);
    loop->addWidget(NowLoopLbl, 0, 0);
    loop->addWidget(new QLabel(QStringLiteral("/"), GroupBox2), 0, 1);
    loop->addWidget(SetLoopLbl, 0, 2);
    loop->addWidget(Label7, 1, 0, 1, 2);
    loop->addWidget(cbxNumLeng, 1, 2);
    auto *status = new QGridLayout(GroupBox4);
    status->addWidget(MeasModeLbl, 0, 0);
    status->addWidget(StatusLbl, 0, 1);
    status->addWidget(Label8, 1, 0);
    status->addWidget(NowRtLbl, 1, 1);
    status->addWidget(GroupBox2, 2, 0, 1, 2);

    GroupBox5 = Named(new QGroupBox(this), "GroupBox5");
    Label4 = Named(new QLabel(GroupBox5), "Label4");
    Label5 = Named(new QLabel(GroupBox5), "Label5");
    Label2 = Named(new QLabel(GroupBox5), "Label2");
    Label6 = Named(new QLabel(GroupBox5), "Label6");
    auto *params = new QGridLayout(GroupBox5);
    params->addWidget(Label4, 0, 0, Qt::AlignRight);
    params->addWidget(new QLabel(QStringLiteral("Ch"), GroupBox5), 0, 1);
    params->addWidget(Label5, 1, 0, Qt::AlignRight);
    params->addWidget(Label2, 1, 1);
    params->addWidget(Label6, 2, 0, Qt::AlignRight);
    params->addWidget(new QLabel(QStringLiteral("sweep"), GroupBox5), 2, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(GroupBox3);
    right->addWidget(GroupBox4);
    right->addWidget(GroupBox5);
    right->addStretch(1);
    auto *body = new QHBoxLayout;
    body->addWidget(GroupBox1, 1);
    body->addLayout(right);
    auto *top = new QVBoxLayout(this);
    top->setMenuBar(MainMenu1);
    top->addLayout(body, 1);
    top->addWidget(StatusBar1);
    // The texts are set before the window is sized, so their widths count. The window is at least
    // 360 by 331.
    ApplyUiTexts();
    resize(std::max(sizeHint().width(), 360), std::max(sizeHint().height(), 331));

    connect(OpenFielPathDialog1, &QAction::triggered, this, [this] { OpenFielPathDialog1Click(); });
    // The index is set before this connection is made, so the initial choice never arrives here;
    // StartButtonClick reads the combo again. An index of -1 counts as 3 digits.
    connect(cbxNumLeng, &QComboBox::currentIndexChanged, this,
            [this](int i) { Engine().Policy.NameDigits = 3 + std::max(i, 0); });
    ShowGrid();
}

TJobconForm::~TJobconForm() = default;

void TJobconForm::ApplyUiTexts()
{
    // The helper takes any widget or action that has setText.
    const auto set = [](auto *w, UiText text) { w->setText(UiTextOf(text)); };
    File1->setTitle(UiTextOf(UiText::JobFile));
    GroupBox3->setTitle(UiTextOf(UiText::JobMeasureGroup));
    set(Load1, UiText::JobLoad);
    set(Save1, UiText::JobSave);
    set(End1, UiText::JobEnd);
    Setup1->setTitle(UiTextOf(UiText::JobSetup));
    set(OpenFielPathDialog1, UiText::JobOpenPath);
    set(ChangeButton, UiText::JobChange);
    set(InsertButton, UiText::JobInsert);
    set(DeleteButton, UiText::JobDelete);
    set(AllClearButton, UiText::JobAllClear);
    set(StartButton, UiText::JobStart);
    set(StopButton, UiText::JobStop);
    Hint(ChangeButton, UiTextOf(UiText::JobChangeHint));
    Hint(InsertButton, UiTextOf(UiText::JobInsertHint));
    Hint(DeleteButton, UiTextOf(UiText::JobDeleteHint));
    Hint(AllClearButton, UiTextOf(UiText::JobAllClearHint));
    Hint(StartButton, UiTextOf(UiText::JobStartHint));
    Hint(StopButton, UiTextOf(UiText::JobStopHint));
    GroupBox1->setTitle(UiTextOf(UiText::JobSetupGroup));
    GroupBox4->setTitle(UiTextOf(UiText::JobStatusGroup));
    GroupBox2->setTitle(UiTextOf(UiText::JobLoopGroup));
    set(Label7, UiText::JobNumLength);
    GroupBox5->setTitle(UiTextOf(UiText::JobParamGroup));
    // This is called after every text is set, so the window grows to the final texts.
    hal::GrowToFitTexts(*this);
}

hal::JobNames TJobconForm::CommandNames() const { return Names(); }

// ---- grid ----------------------------------------------------------------------------------------

void TJobconForm::InitJobGrid()
{
    // The column titles are right-aligned by padding to 5, 9 and 13 characters.
    CntrlGrid->setHorizontalHeaderLabels({QString::asprintf("%5s", "No."),
                                          QString::asprintf("%9s", MsgText[2].toUtf8().constData()),
                                          QString::asprintf("%13s", MsgText[3].toUtf8().constData())});
    // At least the design widths (30, 70, 110 pixels); wider where the font needs it, for the
    // cells and for the column titles.
    const QFontMetrics fm(CntrlGrid->font());
    // The command column fits the wider of its title and the sample "MEM,RLT Clr".
    const int command = std::max(fm.horizontalAdvance(MsgText[2]), fm.horizontalAdvance(QStringLiteral("MEM,RLT Clr")));
    const QHeaderView *titles = CntrlGrid->horizontalHeader();
    const int number = fm.horizontalAdvance(QStringLiteral("  100")) + 12;
    CntrlGrid->setColumnWidth(0, std::max({30, number, titles->sectionSizeHint(0)}));
    CntrlGrid->setColumnWidth(1, std::max({70, command + 16, titles->sectionSizeHint(1)}));
    CntrlGrid->setColumnWidth(2, std::max({110, fm.horizontalAdvance(MsgText[3]) + 16, titles->sectionSizeHint(2)}));
    // The grid's minimum width is the three columns plus the vertical scroll bar plus the frame on
    // both sides, so no column is clipped.
    CntrlGrid->setMinimumWidth(CntrlGrid->columnWidth(0) + CntrlGrid->columnWidth(1) + CntrlGrid->columnWidth(2) +
                               CntrlGrid->verticalScrollBar()->sizeHint().width() + 2 * CntrlGrid->frameWidth());
    // Grid rows are numbered from 1 (table row i is grid row i+1); a fresh grid starts with END in
    // its first row.
    Grid.At(1).Command = QStringLiteral("END");
    // The list's selection and SelectedCode are set together so they stay in step.
    CodeList->setCurrentRow(0);
    SelectedCode = 0;
    ShowGrid();
}

void TJobconForm::ClearJobGrid()
{
    if (ComData)
        Grid.Clear(ComData->JobTable);
    // The grid is redrawn even when there is no data module.
    ShowGrid();
}

bool TJobconForm::GridToTable(bool confirm)
{
    if (!ComData)
        return false;
    // Confirmation is asked only when GridState is 1; declining leaves the table as it was and
    // returns false, which ends a Start.
    if (confirm && Grid.GridState == 1 && !ComData->ConfirmMessage(MsgText[4], MsgText[5], 'X'))
        return false;
    const int rows = Grid.ToTable(ComData->JobTable, Names());
    // Label5 shows the parameter of each row whose code is 1, so the last such row wins. For
    // example, with code 1 in table rows 0 and 3, it shows grid row 4's parameter.
    for (int i = 0; i < rows; ++i)
        if (ComData->JobTable[std::size_t(i)].Code == 1)
            Label5->setText(Grid.At(i + 1).Param);
    if (confirm)
        StartButton->setFocus();
    return true;
}

void TJobconForm::TableToGrid()
{
    if (!ComData)
        return;
    Grid.FromTable(ComData->JobTable, Names());
    ShowGrid();
}

bool TJobconForm::ChooseJobPath(QString &path)
{
    // The chooser opens only when the path-dialog setting is '1' and the selected command takes a
    // path; otherwise the caller keeps its own path.
    if (!ComData || ComData->Slots[1].JobPathDialog != '1')
        return false;
    if (SelectedCode != WriteIndex && SelectedCode != ReadIndex && SelectedCode != ProgramIndex)
        return false;
    TfrmHelpPath dialog(this);
    // MsgText 6, 7 or 8 titles the chooser for WRITE, READ or the program row.
    dialog.setWindowTitle(MsgText[SelectedCode == WriteIndex ? 6 : SelectedCode == ReadIndex ? 7 : 8]);
    dialog.Params.Filter = SelectedCode == ProgramIndex
                               ? QStringLiteral("%1 (*.exe)|*.exe|All (*.*)|*.*").arg(MsgText[9])
                               : QStringLiteral("Kivo format (*.dat)|*.dat|All (*.*)|*.*");
    dialog.Params.FileMode = 1;
    win::CurrentPrompter().ExecModal(dialog);
    // Any result other than 1 leaves path untouched and returns false.
    if (dialog.Params.Result != 1)
        return false;
    // The chosen folder and file name are joined into one path.
    path = hal::JoinPath(QString::fromStdString(hal::GetText(dialog.Params.Path)),
                         QString::fromStdString(hal::GetText(dialog.Params.FileName)));
    return true;
}

void TJobconForm::ShowCodeHint()
{
    // Hints are indexed by SelectedCode; an index outside 0 to 20 clears the message.
    static const char *const hints[21] = {
        "-1 or MAX 2000000", "", "-1 or time", "MAX 32 character", "MAX 32 character", "MAX 32 character",
        "MAX 2000000 (pare NEXT)", "", "", "", "", "date", "MAX 2000000 (pare NEXT2)", "", "NONE", "NONE", "NONE",
        "", "", "", ""};
    StatusBar1->showMessage(SelectedCode >= 0 && SelectedCode < 21 ? QString::fromLatin1(hints[SelectedCode]) : QString());
}

void TJobconForm::ShowJobParameters()
{
    if (!ComData)
        return;
    // This reads slot 1, the same slot the host reads for the mode and preset.
    const hal::SlotSettings &s = ComData->Slots[1];
    Label4->setText(QString::number(s.PhaChannels));
    // Only modes 1 (MCA) and 2 (MCS) update the labels; any other mode leaves them as they were.
    if (s.Mode == 1) {
        static const char *const units[] = {"1sec", "10sec", "100sec", "255sec"};
        MeasModeLbl->setText(QStringLiteral("MCA"));
        Label8->setText(s.StopMode == 0 ? QStringLiteral("RTime") : QStringLiteral("LTime"));
        Label5->setText(QString::number(s.PresetTime));
        // A unit index outside the table shows nothing; for example, PhaTimeUnit 2 shows "100sec".
        Label2->setText(s.PhaTimeUnit >= 0 && s.PhaTimeUnit < 4 ? QString::fromLatin1(units[s.PhaTimeUnit]) : QString());
    } else if (s.Mode == 2) {
        // These units contain a non-ASCII character, so they are read as UTF-8.
        static const char *const units[] = {"1μs", "10μs", "100μs", "1ms", "10ms", "100ms", "1sec", "10sec", "EXT"};
        MeasModeLbl->setText(QStringLiteral("MCS"));
        Label8->setText(QStringLiteral("MCS"));
        Label6->setText(QString::number(s.PresetSweeps));
        Label5->setText(QString::number(s.McsDwell));
        Label2->setText(s.McsDwellUnit >= 0 && s.McsDwellUnit < 9 ? QString::fromUtf8(units[s.McsDwellUnit]) : QString());
    }
}

void TJobconForm::OpenFielPathDialog1Click()
{
    // The action toggled its own check mark.
    if (ComData)
        ComData->Slots[1].JobPathDialog = OpenFielPathDialog1->isChecked() ? '1' : '0';
}

// ---- files ---------------------------------------------------------------------------------------

int TJobconForm::LoadJobFile(const QString &path)
{
    // On a load failure the grid is not touched and -1 is returned.
    if (!ComData || hal::LoadJobFile(path, ComData->JobTable) != 0)
        return -1;
    // The grid is emptied and given END in its first row before it is refilled from the loaded
    // table.
    Grid.Empty();
    Grid.At(1).Command = QStringLiteral("END");
    TableToGrid();
    return 0;
}

void TJobconForm::Load1Click()
{
    const QString path = win::CurrentPrompter().OpenFileName(UiTextOf(UiText::JobLoadTitle), QString(), JobFileFilter);
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    if (LoadJobFile(path) != 0 && ComData)
        ComData->NotifyMessage(QStringLiteral("Open File"), MsgText[12], 'E');
}

void TJobconForm::Save1Click()
{
    // The grid goes into the table without asking, before the save dialog opens, so the table is
    // updated even if the save is cancelled.
    GridToTable(false);
    const QString path = hal::AskSaveFileName(UiTextOf(UiText::JobSaveTitle), QString(), JobFileFilter, hal::JobSaveName);
    if (path.isEmpty() || !ComData)
        return;
    if (!hal::SaveJobFile(path, ComData->JobTable))
        ComData->NotifyMessage(QStringLiteral("Save File"), UiTextOf(UiText::JobFileNotWritten).arg(path), 'E');
}

bool TJobconForm::SaveAutoFile()
{
    if (!ComData)
        return false;
    GridToTable(false);
    // The auto-save file is the one FormShow reloads the next time the window opens.
    const QString path = ComData->JobAutoSaveFile();
    if (hal::SaveJobFile(path, ComData->JobTable))
        return true;
    ComData->NotifyMessage(QStringLiteral("Save File"), UiTextOf(UiText::JobFileNotWritten).arg(path), 'E');
    return false;
}

// ---- life cycle ----------------------------------------------------------------------------------

void TJobconForm::FormShow()
{
    StatusBar1->showMessage(QStringLiteral(" "));
    // A fresh grid is set up first. An existing auto-save file is then loaded into it; a failed
    // load is reported with MsgText[11] and leaves the blank grid.
    InitJobGrid();
    if (ComData) {
        const QString autoSave = ComData->JobAutoSaveFile();
        if (QFileInfo::exists(autoSave) && LoadJobFile(autoSave) != 0)
            ComData->NotifyMessage(QStringLiteral("Open File"), MsgText[11], 'E');
    }
    ShowJobParameters();
}

void TJobconForm::FormCloseQuery()
{
    // The run is stopped first, then the grid is written to the auto-save file.
    StopJob();
    SaveAutoFile();
}

bool TJobconForm::event(QEvent *event)
{
    // Hints of the window's controls go to its status bar.
    if (event->type() == QEvent::StatusTip) {
        StatusBar1->showMessage(static_cast<QStatusTipEvent *>(event)->tip());
        // Returning true consumes the event, so the base class does not handle the tip.
        return true;
    }
    return QDialog::event(event);
}

// ---- the run ---------------------------------------------------------------------------------------

void TJobconForm::StartButtonClick()
{
    if (!ComData)
        return;
    win::Prompter &prompter = win::CurrentPrompter();
    // A job's ACQUIRE would preset the instrument under a ROI-MCS measurement: refused both ways.
    if (frmTrend && frmTrend->Measuring) {
        ComData->NotifyMessage(QStringLiteral("Other tasks are measuring."), QStringLiteral("Measure Start error"), 'E');
        return;
    }
    // With no link, with a link counted as lost, or with no data module, the run is refused with
    // MsgText[0].
    if (!Host->Connected()) {
        prompter.MessageBox(win::MsgIcon::Question, windowTitle(), MsgText[0], win::BtnYes);
        return;
    }
    // END in the first row means the program is empty, so the state is set to 0 and the
    // empty-program message follows. Otherwise the grid goes to the table, which may ask for
    // confirmation.
    if (Grid.FirstEndRow() == 1)
        Grid.GridState = 0;
    else if (!GridToTable(true))
        return;
    if (Grid.GridState == 0) {
        prompter.MessageBox(win::MsgIcon::Question, windowTitle(), MsgText[1], win::BtnYes);
        return;
    }
    // An empty text means the table passed the check; any other text is shown and the run does not
    // start.
    const QString problem = hal::CheckJobTable(ComData->JobTable, Names());
    if (!problem.isEmpty()) {
        prompter.MessageBox(win::MsgIcon::Warning, windowTitle(), problem, win::BtnOk);
        return;
    }
    // The folders for the WRITE rows are made under StartDir before the run starts.
    hal::MakeWriteFolders(ComData->JobTable, ComData->StartDir);
    Grid.GridState = 2;
    ShowJobParameters();
    // NameDigits is read from the combo again here, because its signal never delivered the initial
    // choice.
    Engine().Policy.NameDigits = 3 + std::max(cbxNumLeng->currentIndex(), 0);
    // JobRunning is set before the run starts; JobStopped clears it.
    ComData->JobRunning = 1;
    BeginRun(ComData->JobTable);
}

void TJobconForm::JobStopped()
{
    if (ComData)
        ComData->JobRunning = 0;
}

void TJobconForm::TimersSynced()
{
    // The engine's wait count is copied into the data module each time the timers sync.
    if (ComData)
        ComData->WaitCount = Engine().WaitCount;
}

} // namespace halmon
