// TrendUnit.cpp - TfrmTrend: the form, show and close, page switch, the ROI list, clearing, the
// plot controls, keys and mouse.
#include "TrendUnit.h"

#include "ComUnit.h"
#include "FormScale.h"
#include "Forms.h"
#include "Main.h"
#include "Prompter.h"
#include "UiTexts.h"
#include "Win.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace halmon {

TTrendPaintBox::TTrendPaintBox(TfrmTrend &owner, QWidget *parent) : QWidget(parent), Owner(owner)
{
    setObjectName(QStringLiteral("SPCPntBox"));
    setMinimumSize(200, 120);
    // paintEvent covers the box with the off-screen picture, so Qt skips clearing the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTrendPaintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, Owner.Picture());
}

void TTrendPaintBox::resizeEvent(QResizeEvent *)
{
    // A resize forces a new layout; RedrawTrend recreates the picture at the new size.
    Owner.Relayout = 1;
    Owner.RedrawTrend();
}

void TTrendPaintBox::mousePressEvent(QMouseEvent *e)
{
    // Only the x coordinate is passed on; the plot maps it to a step with PixelStep.
    Owner.SPCPntBoxMouseDown(e->button(), int(e->position().x()));
}

void TTrendPaintBox::mouseMoveEvent(QMouseEvent *e) { Owner.SPCPntBoxMouseMove(int(e->position().x())); }

void TTrendPaintBox::mouseReleaseEvent(QMouseEvent *e)
{
    Owner.SPCPntBoxMouseUp(e->button(), int(e->position().x()));
}

namespace {

// Creates a label with an object name, so that it can be found by name.
QLabel *NamedLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Creates a named tool button and appends it to the bar.
QToolButton *ToolButton(QToolBar *bar, const char *name, const QString &text)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    bar->addWidget(b);
    return b;
}

} // namespace

TfrmTrend::TfrmTrend(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTrend"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    for (int p = 0; p < 2; ++p)
        Pages[std::size_t(p)] = hal::TrendDefaults("");
    BuildForm();
    Worker.setTimerType(Qt::PreciseTimer);
    // Worker has no interval set here and is not started here; FormCloseQuery stops it.
    connect(&Worker, &QTimer::timeout, this, &TfrmTrend::RoiMcsTick);
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TfrmTrend::Timer1Timer);
    // Timer1 runs once a second for the whole life of the form, whether it is shown or not.
    Timer1.start();
}

TfrmTrend::~TfrmTrend() = default;

void TfrmTrend::ApplyUiTexts()
{
    setWindowTitle(UiTextOf(UiText::TrendTitle));
    File1->setTitle(UiTextOf(UiText::TrendFile));
    FileRead1->setText(UiTextOf(UiText::TrendFileRead));
    FileWrite1->setText(UiTextOf(UiText::TrendFileWrite));
    DispMonitor->setText(UiTextOf(UiText::TrendDispMonitor));
    DispMEM->setText(UiTextOf(UiText::TrendDispMem));
    Close1->setText(UiTextOf(UiText::TrendClose));
    Setup1->setTitle(UiTextOf(UiText::TrendSetup));
    MesureParameter1->setText(UiTextOf(UiText::TrendParam));
    tbtnRead->setText(UiTextOf(UiText::TrendRead));
    tbtnWrite->setText(UiTextOf(UiText::TrendWrite));
    tbtnParam->setText(UiTextOf(UiText::TrendParamButton));
    // The tool bar's captions keep their spacing from the values before them.
    PresetCaption->setText(QLatin1Char(' ') + UiTextOf(UiText::TrendPreset) + QLatin1Char(' '));
    ModeCaption->setText(QStringLiteral("  ") + UiTextOf(UiText::TrendMode) + QLatin1Char(' '));
    DataCaption->setText(QStringLiteral("  ") + UiTextOf(UiText::TrendData) + QLatin1Char(' '));
    MeasureCaption->setText(QStringLiteral("  ") + UiTextOf(UiText::TrendMeasure) + QLatin1Char(' '));
    CursCaption->setText(UiTextOf(UiText::TrendCursor));
    btnClear->setText(UiTextOf(UiText::ClearText));
    // The group title follows the page, so switching pages in DispCntrlClick sets it again.
    grpRoi->setTitle(UiTextOf(CurrentPage == 1 ? UiText::TrendMemInfo : UiText::TrendMonitorInfo));
    SelectCaption->setText(UiTextOf(UiText::TrendSelectSpc));
    // Run after all the captions are set, so that the form grows to fit the longest text in the
    // current language.
    hal::GrowToFitTexts(*this);
}

void TfrmTrend::BuildForm()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *menus = new QMenuBar(this);
    QMenu *file = File1 = menus->addMenu(QString());
    file->setObjectName(QStringLiteral("File1"));
    FileRead1 = file->addAction(QString());
    FileWrite1 = file->addAction(QString());
    connect(FileRead1, &QAction::triggered, this, &TfrmTrend::FileRead1Click);
    connect(FileWrite1, &QAction::triggered, this, &TfrmTrend::FileWrite1Click);
    file->addSeparator();
    DispMonitor = file->addAction(QString());
    DispMonitor->setObjectName(QStringLiteral("DispMonitor1"));
    DispMEM = file->addAction(QString());
    DispMEM->setObjectName(QStringLiteral("DispMEM1"));
    // The two page actions act as a pair: DispCntrlClick checks one and clears the other.
    for (QAction *a : {DispMonitor, DispMEM})
        a->setCheckable(true);
    DispMonitor->setChecked(true);
    connect(DispMonitor, &QAction::triggered, this, [this] { DispCntrlClick(0); });
    connect(DispMEM, &QAction::triggered, this, [this] { DispCntrlClick(1); });
    file->addSeparator();
    Close1 = file->addAction(QString());
    connect(Close1, &QAction::triggered, this, &TfrmTrend::Close1Click);
    Setup1 = menus->addMenu(QString());
    MesureParameter1 = Setup1->addAction(QString());
    MesureParameter1->setObjectName(QStringLiteral("MesureParameter1"));
    connect(MesureParameter1, &QAction::triggered, this, &TfrmTrend::MesureParameter);
    outer->setMenuBar(menus);

    auto *bar = new QToolBar(this);
    tbtnRead = ToolButton(bar, "tbtnRead", QString());
    tbtnWrite = ToolButton(bar, "tbtnWrite", QString());
    tbtnParam = ToolButton(bar, "tbtnParam", QString());
    tbtnRUN = ToolButton(bar, "tbtnRUN", QStringLiteral("RUN"));
    tbtnSTOP = ToolButton(bar, "tbtnSTOP", QStringLiteral("STOP"));
    // STOP starts disabled; SetRunButtons later sets both run buttons from Measuring.
    tbtnSTOP->setEnabled(false);
    connect(tbtnRead, &QToolButton::clicked, this, &TfrmTrend::FileRead1Click);
    connect(tbtnWrite, &QToolButton::clicked, this, &TfrmTrend::FileWrite1Click);
    connect(tbtnParam, &QToolButton::clicked, this, &TfrmTrend::MesureParameter);
    connect(tbtnRUN, &QToolButton::clicked, this, &TfrmTrend::tbtnRUNClick);
    connect(tbtnSTOP, &QToolButton::clicked, this, &TfrmTrend::tbtnSTOPClick);
    bar->addSeparator();
    bar->addWidget(PresetCaption = new QLabel(bar));
    bar->addWidget(lblPreset = NamedLabel(bar, "lblPreset", QStringLiteral("0")));
    bar->addWidget(ModeCaption = new QLabel(bar));
    bar->addWidget(lblStop = NamedLabel(bar, "lblStop", UiTextOf(UiText::RealText)));
    bar->addWidget(DataCaption = new QLabel(bar));
    bar->addWidget(lblROIMode = NamedLabel(bar, "lblROIMode", QStringLiteral("NET")));
    bar->addWidget(MeasureCaption = new QLabel(bar));
    bar->addWidget(lblNowMeasCnt = NamedLabel(bar, "lblNowMeasCnt", QStringLiteral("0")));
    bar->addWidget(new QLabel(QStringLiteral(" / "), bar));
    bar->addWidget(lblAllMeasCnt = NamedLabel(bar, "lblAllMeasCnt", QStringLiteral("0")));
    outer->addWidget(bar);
    pnlStatus = NamedLabel(this, "pnlStatus", QString());
    outer->addWidget(pnlStatus);

    auto *body = new QHBoxLayout;
    auto *plotSide = new QVBoxLayout;
    SPCPntBox = new TTrendPaintBox(*this, this);
    plotSide->addWidget(SPCPntBox, 1);
    pnlDispChn = new QFrame(this);
    pnlDispChn->setObjectName(QStringLiteral("pnlDispChn"));
    pnlDispChn->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(pnlDispChn);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(StrtChnLbl = NamedLabel(pnlDispChn, "StrtChnLbl", QStringLiteral("0")));
    row->addStretch();
    row->addWidget(CursCaption = NamedLabel(pnlDispChn, "Label1", QString()));
    row->addWidget(ChnLbl = NamedLabel(pnlDispChn, "ChnLbl", QStringLiteral("0")));
    row->addSpacing(16);
    row->addWidget(CntLbl = NamedLabel(pnlDispChn, "CntLbl", QStringLiteral("Cnt")));
    row->addStretch();
    row->addWidget(EndChnLbl = NamedLabel(pnlDispChn, "EndChnLbl", QStringLiteral("0")));
    // These filters turn mouse releases on the range labels into StrtChnLblClick and
    // EndChnLblClick in eventFilter.
    StrtChnLbl->installEventFilter(this);
    EndChnLbl->installEventFilter(this);
    plotSide->addWidget(pnlDispChn);
    body->addLayout(plotSide, 1);

    auto *right = new QVBoxLayout;
    const char *names[6] = {"&Line/Dot", "Log/Linear(&g)", "\u25b3&up", "\u25bd&dn", "< &exp >", "> &cmp <"};
    // Each button's tag is the PlotControl case it runs: line/dot, log/linear, scale up, scale
    // down, expand, compress.
    for (int tag = 0; tag < 6; ++tag) {
        auto *b = new QPushButton(QString::fromUtf8(names[tag]), this);
        b->setObjectName(QStringLiteral("btnPlot%1").arg(tag));
        // NoFocus leaves keyboard focus on ListBox1, and btnPlotCntrl also returns focus there.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, tag] { btnPlotCntrl(tag); });
        right->addWidget(b);
    }
    auto *clear = btnClear = new QPushButton(this);
    clear->setObjectName(QStringLiteral("btnClear"));
    clear->setFocusPolicy(Qt::NoFocus);
    connect(clear, &QPushButton::clicked, this, &TfrmTrend::btnClearClick);
    right->addWidget(clear);
    grpRoi = new QGroupBox(this);
    grpRoi->setObjectName(QStringLiteral("grpRoi"));
    auto *g = new QVBoxLayout(grpRoi);
    auto *sel = new QHBoxLayout;
    sel->addWidget(SelectCaption = new QLabel(grpRoi));
    sel->addWidget(lblSPCNum = NamedLabel(grpRoi, "lblSPCNum", QStringLiteral("1")));
    lblSPCNum->setAutoFillBackground(true);
    lblSPCNum->setMinimumWidth(24);
    lblSPCNum->setAlignment(Qt::AlignCenter);
    g->addLayout(sel);
    CheckListBox1 = new QListWidget(grpRoi);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    for (int i = 0; i < hal::TrendRois; ++i) {
        auto *item = new QListWidgetItem(QString::number(i + 1), CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(CheckListBox1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { CheckListBox1Click(CheckListBox1->row(item)); });
    // Programmatic check changes are made under a QSignalBlocker, so only the user's clicks reach
    // CheckListBox1ClickCheck.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!CheckListBox1->signalsBlocked())
            CheckListBox1ClickCheck(CheckListBox1->row(item));
    });
    g->addWidget(CheckListBox1);
    right->addWidget(grpRoi, 1);
    body->addLayout(right);
    outer->addLayout(body, 1);

    // The hidden list that keeps the keyboard focus.
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFixedSize(25, 9);
    // The list is placed off-screen at a tiny size; it only receives keys, which eventFilter
    // handles and consumes.
    ListBox1->move(-100, -100);
    ListBox1->installEventFilter(this);
    // The design size, or larger where the font needs it (the tool bar shows all its items).
    ApplyUiTexts();
    // This is the minimum design size; a larger size hint wins.
    resize(sizeHint().expandedTo(QSize(760, 520)));
}

// ---- main-window entry points --------------------------------------------------------------

void TfrmTrend::LoadTrendRoiInfo(int page)
{
    // Only pages 0 and 1 exist; any other page number, or a missing ComData, leaves everything
    // unchanged.
    if (!ComData || page < 0 || page > 1)
        return;
    Relayout = 1;
    const hal::SlotSettings &live = ComData->Slots[1];
    hal::TrendPageRecord &p = Pages[std::size_t(page)];
    // ROI index 0 is skipped; ROIs 1 and up are copied from the live setup in slot 1.
    for (int n = 1; n < hal::RoiCount; ++n) {
        p.RoiLow[n] = live.RoiLow[n];
        p.RoiHigh[n] = live.RoiHigh[n];
        p.RoiColor[n] = live.RoiColor[n];
    }
    for (int i = 0; i < 10; ++i)
        p.Colors[std::size_t(i)] = uint8_t(live.ColorIndex[std::size_t(i)] & 0xFF);
    p.Colors[10] = 10;
}

void TfrmTrend::SyncTrendChecks()
{
    // The blocker keeps these updates from coming back as user check clicks and changing RoiShown.
    const QSignalBlocker block(CheckListBox1);
    for (int i = 0; i < hal::TrendRois; ++i)
        CheckListBox1->item(i)->setCheckState(RoiShown[std::size_t(CurrentPage)][std::size_t(i)] ? Qt::Checked
                                                                                                 : Qt::Unchecked);
}

void TfrmTrend::RedrawTrendRois()
{
    // Relayout makes the first curve plotted rebuild the frame, so old curves are wiped before the
    // shown ROIs are drawn again.
    Relayout = 1;
    for (int r = 0; r < hal::TrendRois; ++r)
        if (RoiHasData[std::size_t(CurrentPage)][std::size_t(r)] == 1 && RoiShown[std::size_t(CurrentPage)][std::size_t(r)])
            PlotTrendRoi(r);
    Blit();
}

// ---- show and close --------------------------------------------------------------------------

void TfrmTrend::FormShow()
{
    // Order matters: defaults and ROI info first, then the stored state is loaded, then the view
    // is built from the page's point count.
    SetTrendDefaults(CurrentPage);
    LoadRoiMcsInf();
    InitTrendView();
    ListBox1->setFocus();
    for (int item = 0; item <= 9; ++item)
        ShowTrendLabel(item);
    // The selection is taken from page 0's SelectedRoi (numbered from 1) and clamped to a valid
    // list row.
    SelectedIndex = std::clamp(Pages[0].SelectedRoi - 1, 0, hal::TrendRois - 1);
    ShowSelectedRoi();
    SyncTrendChecks();
    // The readouts just filled may ask for more room than the captions alone.
    hal::GrowToFitTexts(*this);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        int top = Pages[0].WindowTop, left = Pages[0].WindowLeft;
        // A saved position that would put the window past the bottom or right edge of the screen,
        // or at a negative coordinate, is replaced by 100.
        if (top + height() >= area.height() || top < 0)
            top = 100;
        if (area.width() < left + width() || left < 0)
            left = 100;
        move(left, top);
    }
    SetRunButtons(Measuring);
    // Ready is set only now, so the drawing calls made during setup stay idle until the form is
    // laid out.
    Ready = 1;
    Relayout = 1;
    PlotTrendRoi(0);
    RedrawTrend();
}

bool TfrmTrend::FormCloseQuery()
{
    // Closing is refused while a measurement runs, with an information message when ComData
    // exists.
    if (Measuring || (Runner && Runner->Active())) {
        if (ComData)
            ComData->NotifyMessage(UiTextOf(UiText::TrendMeasuring), QStringLiteral("ROIMCS Measure"), 'I');
        return false;
    }
    // The position is stored in both the current page and page 0, clamped to the int16 range of
    // the record. FormShow reads it back from page 0.
    Pages[std::size_t(CurrentPage)].WindowTop = Pages[0].WindowTop = int16_t(std::clamp(y(), -32768, 32767));
    Pages[std::size_t(CurrentPage)].WindowLeft = Pages[0].WindowLeft = int16_t(std::clamp(x(), -32768, 32767));
    // Clearing Ready stops any drawing after the form starts to close.
    Ready = 0;
    SaveRoiMcsInf();
    Worker.stop();
    return true;
}

void TfrmTrend::closeEvent(QCloseEvent *event)
{
    // A hidden form closes without the close question or the save.
    if (!isVisible()) {
        event->accept();
        return;
    }
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// ---- pages, ROI list, clear --------------------------------------------------------------------

void TfrmTrend::DispCntrlClick(int tag)
{
    // Tag 1 selects the MEM page; any other tag selects the monitor page.
    CurrentPage = tag == 1 ? 1 : 0;
    DispMonitor->setChecked(CurrentPage == 0);
    DispMEM->setChecked(CurrentPage == 1);
    grpRoi->setTitle(UiTextOf(CurrentPage == 1 ? UiText::TrendMemInfo : UiText::TrendMonitorInfo));
    Relayout = 1;
    SyncTrendChecks();
    RedrawTrend();
}

void TfrmTrend::CheckListBox1Click(int item)
{
    if (item < 0 || item >= hal::TrendRois)
        return;
    // ROIs are checked against page 0's ranges whatever page is shown; an ROI whose high bound is
    // below 1 cannot be selected and gives a beep.
    if (Pages[0].RoiHigh[std::size_t(item + 1)] < 1) {
        win::MessageBeep(0);
        return;
    }
    SelectedIndex = item;
    Pages[std::size_t(CurrentPage)].SelectedRoi = int16_t(item + 1);
    ShowSelectedRoi();
    ShowTrendLabel(10);
}

void TfrmTrend::CheckListBox1ClickCheck(int item)
{
    if (item < 0 || item >= hal::TrendRois)
        return;
    QListWidgetItem *it = CheckListBox1->item(item);
    // Checking an ROI with no range is undone silently, under a blocker so the undo does not call
    // this method again.
    if (Pages[0].RoiHigh[std::size_t(item + 1)] < 1) {
        const QSignalBlocker block(CheckListBox1);
        it->setCheckState(Qt::Unchecked);
        return;
    }
    RoiShown[std::size_t(CurrentPage)][std::size_t(item)] = it->checkState() == Qt::Checked ? 1 : 0;
}

void TfrmTrend::btnClearClick()
{
    // Only the monitor page asks for confirmation; the MEM page clears without asking.
    if (CurrentPage == 0 && ComData &&
        !ComData->ConfirmMessage(UiTextOf(UiText::TrendClearCaption), UiTextOf(UiText::TrendClearQuestion), 'X'))
        return;
    // Clearing zeroes the series and also drops the data and shown flags, so no curve is drawn
    // until new data arrives.
    for (auto &s : RoiMcsSeries[std::size_t(CurrentPage)])
        s.fill(0);
    RoiHasData[std::size_t(CurrentPage)].fill(0);
    RoiShown[std::size_t(CurrentPage)].fill(0);
    SyncTrendChecks();
    RedrawTrend();
}

// ---- plot controls, keys, mouse ----------------------------------------------------------------

void TfrmTrend::btnPlotCntrl(int tag)
{
    PlotControl(tag);
    ListBox1->setFocus();
}

void TfrmTrend::ChangeScale(int direction)
{
    hal::TrendPageRecord &p = Pages[std::size_t(CurrentPage)];
    if (Linear) {
        // The index is kept within 17..34. The full scale read here is replaced again in
        // PlotTrendRoi's layout pass.
        VfsIndex = std::clamp(VfsIndex + direction, 17, 34);
        FullScale = ComData ? ComData->VfsTable[std::size_t(VfsIndex)] : 50;
    } else {
        // Log mode spans 1 to 11 decades.
        p.LogDecades = int16_t(std::clamp(p.LogDecades + direction, 1, 11));
        FullScale = p.LogDecades;
    }
}

void TfrmTrend::PlotControl(int tag)
{
    hal::TrendPageRecord &p = Pages[std::size_t(CurrentPage)];
    switch (tag) {
    case 0: p.LineMode = p.LineMode == '1' ? '0' : '1'; break;
    case 1:
        if (Linear) {
            Linear = 0;
            // Switching to log starts at 6 decades with auto scale off. Switching back to linear
            // keeps the current VfsIndex and turns auto scale on.
            p.LogDecades = 6;
            FullScale = 6;
            p.AutoScale = 0;
        } else {
            Linear = 1;
            FullScale = ComData ? ComData->VfsTable[std::size_t(VfsIndex)] : 50;
            p.AutoScale = 1;
        }
        break;
    // A manual scale or zoom change turns auto scale off so it is not overridden on the next
    // redraw.
    case 2: p.AutoScale = 0; ChangeScale(-1); break;
    case 3: p.AutoScale = 0; ChangeScale(+1); break;
    case 4: p.AutoScale = 0; ExpandTrendRange(); break;
    case 5: p.AutoScale = 0; CompressTrendRange(); break;
    // Unknown tags return early, before the forced redraw.
    default: return;
    }
    Relayout = 1;
    RedrawTrend();
}

void TfrmTrend::FormKeyPress(QChar key)
{
    hal::TrendPageRecord &p = Pages[std::size_t(CurrentPage)];
    switch (key.unicode()) {
    // Comma and period move the cursor one step; the shifted angle brackets move it eight.
    case ',': MoveTrendCursorLeft(CursorStep - 1); break;
    case '.': MoveTrendCursorRight(CursorStep + 1); break;
    case '<': MoveTrendCursorLeft(CursorStep - 8); break;
    case '>': MoveTrendCursorRight(CursorStep + 8); break;
    // Toggling auto scale here takes effect only at the next full redraw; this path just repaints
    // the box.
    case 'o': p.AutoScale = p.AutoScale == 1 ? 0 : 1; break;
    default: return;
    }
    Blit();
}

void TfrmTrend::FormKeyUp(int key, bool keypad)
{
    hal::TrendPageRecord &p = Pages[std::size_t(CurrentPage)];
    switch (key) {
    // Page Up goes to PlotControl case 2, which calls ChangeScale(-1); Page Down goes to case 3,
    // which calls ChangeScale(+1).
    case Qt::Key_PageUp: p.AutoScale = 0; PlotControl(2); break;
    case Qt::Key_PageDown: p.AutoScale = 0; PlotControl(3); break;
    case Qt::Key_Slash:
        // Only the keypad slash toggles auto scale; the main keyboard slash is ignored.
        if (!keypad)
            return;
        p.AutoScale = p.AutoScale == 1 ? 0 : 1;
        break;
    case Qt::Key_F6: PlotControl(4); break;
    case Qt::Key_F7: PlotControl(5); break;
    case Qt::Key_F8: PlotControl(1); break;
    // These keys cause a plain redraw and change nothing else.
    case Qt::Key_Space: case Qt::Key_Equal: case Qt::Key_Minus: case Qt::Key_Insert: case Qt::Key_F1:
    case Qt::Key_F2: case Qt::Key_F3: case Qt::Key_F9: case Qt::Key_F10: case Qt::Key_F11: case Qt::Key_F12:
        break;
    default: return;
    }
    RedrawTrend();
}

void TfrmTrend::ListBox1KeyDown(int key)
{
    const int32_t points = Pages[std::size_t(CurrentPage)].Points;
    switch (key) {
    case Qt::Key_Left:
        // The bound checks here keep the cursor inside 0..points-1 before the move methods clamp
        // again.
        if (CursorStep > 0)
            MoveTrendCursorLeft(CursorStep - 1);
        return;
    case Qt::Key_Right:
        if (CursorStep < points - 1)
            MoveTrendCursorRight(CursorStep + 1);
        return;
    // Unlike the scale buttons and Page Up/Down, the arrow keys change the scale without turning
    // auto scale off.
    case Qt::Key_Up: ChangeScale(-1); break;
    case Qt::Key_Down: ChangeScale(+1); break;
    default: return;
    }
    Relayout = 1;
    RedrawTrend();
}

void TfrmTrend::ListBox1KeyUp(int key)
{
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // When an arrow key is released, the cursor line is drawn again and the box is repainted.
        DrawTrendCursor();
        Blit();
    }
}

void TfrmTrend::keyPressEvent(QKeyEvent *e)
{
    // Text keys are offered to FormKeyPress before the dialog's own handling.
    if (!e->text().isEmpty())
        FormKeyPress(e->text().at(0));
    if (e->key() == Qt::Key_Escape)
        return; // a dialog's Escape would close the window without the close question
    QDialog::keyPressEvent(e);
}

void TfrmTrend::keyReleaseEvent(QKeyEvent *e)
{
    // Every key release is passed to FormKeyUp, with a flag telling whether it came from the
    // keypad.
    FormKeyUp(e->key(), e->modifiers() & Qt::KeypadModifier);
    QDialog::keyReleaseEvent(e);
}

bool TfrmTrend::eventFilter(QObject *watched, QEvent *event)
{
    // Keys on the hidden list are consumed, so the list never moves its own selection. A key can
    // reach both ListBox1KeyDown and FormKeyPress: arrows are handled by the first, and the
    // punctuation keys by the second.
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        ListBox1KeyDown(k->key());
        if (!k->text().isEmpty())
            FormKeyPress(k->text().at(0));
        return true;
    }
    if (watched == ListBox1 && event->type() == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(event);
        ListBox1KeyUp(k->key());
        FormKeyUp(k->key(), k->modifiers() & Qt::KeypadModifier);
        return true;
    }
    // Label clicks are handled on release and the event still goes on to the base class.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == StrtChnLbl)
            StrtChnLblClick();
        else if (watched == EndChnLbl)
            EndChnLblClick();
    }
    return QDialog::eventFilter(watched, event);
}

// Maps a pixel column to a step using the same width-minus-3 ratio as the plot, capped at the last
// point. Example: box 603 wide, 300 steps in view, x = 100 gives ViewStart + 50.
int TfrmTrend::PixelStep(int x) const
{
    const int w = SPCPntBox->width();
    const int32_t points = Pages[std::size_t(CurrentPage)].Points;
    const int32_t step = ViewStart + int32_t(double(ViewWidth) / std::max(w - 3, 1) * x);
    return std::min(step, points - 1);
}

void TfrmTrend::SPCPntBoxMouseDown(Qt::MouseButton button, int x)
{
    // Focus goes back to the hidden list so that keys after a click reach its filter.
    ListBox1->setFocus();
    if (button == Qt::LeftButton) {
        Dragging = true;
        return;
    }
    // The right button moves the cursor only when the page's RightButtonMode is '2'.
    if (button != Qt::RightButton || Pages[std::size_t(CurrentPage)].RightButtonMode != '2')
        return;
    const int w = SPCPntBox->width();
    // This is the cursor's pixel column. A click left of it, or within 5 pixels of the left edge,
    // steps the cursor back; a click to its right steps it forward.
    const int g = int(double(CursorStep - ViewStart) * (w - 2) / std::max(ViewWidth, 1));
    if (x < g || x < 5) {
        CursorStep = std::max(CursorStep - 1, 0);
        if (CursorStep < ViewStart) {
            ViewStart = std::max(CursorStep - ViewWidth / 2, 0);
            ShowTrendLabel(0);
        }
        ShowTrendLabel(10);
        DrawTrendCursor();
        RedrawTrend();
    } else if (x > g || x > w - 6) {
        MoveTrendCursorRight(CursorStep + 1);
        RedrawTrend();
    }
}

void TfrmTrend::SPCPntBoxMouseMove(int x)
{
    // Moves are followed only during a left-button drag and inside the plotted width.
    if (!Dragging || x < 0 || x >= SPCPntBox->width() - 2)
        return;
    CursorStep = std::max(PixelStep(x), 0);
    ShowTrendLabel(10);
    RedrawTrend();
}

void TfrmTrend::SPCPntBoxMouseUp(Qt::MouseButton button, int x)
{
    if (button != Qt::LeftButton || !Dragging)
        return;
    Dragging = false;
    // The drag ends at its release point only when the release happens inside the plotted width;
    // otherwise the cursor stays at its last dragged position.
    if (x >= 0 && x < SPCPntBox->width() - 2) {
        CursorStep = std::max(PixelStep(x), 0);
        ShowTrendLabel(10);
        RedrawTrend();
    }
}

} // namespace halmon
