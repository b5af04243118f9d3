// Main.cpp - the controller's spectrum window: construction, menus, panels and life cycle.
#include "Main.h"

#include "ComDataUnit.h"
#include "EncodedLengthLimit.h"
#include "FormScale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace halmulti {

namespace {

// Design sizes at 96 dpi.
constexpr int DesignWidth = 700, DesignHeight = 470;
// Design pixels, scaled by the form's factor wherever they are used. PaintBoxLeft is the paint
// box's x inside Panel8, and both the minimum-size and placing code count it. Panel2Height is the
// least height of the top strip.
constexpr int PaintBoxLeft = 4, Panel2Height = 26;
// The least paint box height: the two rows of the times readout over some plot.
constexpr int MinPlotHeight = 64;

// Creates a label owned by `parent`, so Qt deletes it with its parent. The label carries its
// design name as the object name.
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText); // texts from files are never markup
    return l;
}

// The "Tag" property holds the button's number. The six plot buttons get 0 to 5 in the order they
// are laid out, and the ROI switch gets 0.
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text, int tag)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("Tag", tag);
    b->setFocusPolicy(Qt::NoFocus); // the keys stay with the plot
    return b;
}

// A panel that keeps the desktop's colours when the window behind it takes the plot's background.
void KeepDesktopColours(QWidget *w)
{
    // Starts from the application's palette, not the widget's inherited one. Setting each of the
    // six roles to its own value marks them as set explicitly. A palette later given to the parent
    // window then no longer reaches these roles. Auto-fill makes the Window colour actually
    // painted behind the panel.
    QPalette p = QApplication::palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                     QPalette::Button, QPalette::ButtonText})
        p.setColor(role, p.color(role)); // set, not inherited from the window
    w->setAutoFillBackground(true);
    w->setPalette(p);
}

} // namespace

// ---- paint box -----------------------------------------------------------------------------

TSpcPaintBox::TSpcPaintBox(const QImage &image, QWidget *parent) : QWidget(parent), Image(image)
{
    setObjectName(QStringLiteral("SPCPntBox"));
    // paintEvent covers the widget with the image, so Qt need not erase the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSpcPaintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Draws the image unscaled at the top left. Any part beyond the widget is clipped.
    p.drawImage(0, 0, Image);
}

void TSpcPaintBox::mousePressEvent(QMouseEvent *event)
{
    // In Qt 6 the event position is floating point. It is rounded to whole pixels relative to the
    // paint box before the signal passes it on.
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), p.x(), p.y());
}

void TSpcPaintBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit MouseMove(p.x(), p.y());
}

void TSpcPaintBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // The release carries the button too, so the handler can tell a cursor drag from a marker
    // drag.
    emit MouseUp(event->button(), p.x(), p.y());
}

// ---- construction --------------------------------------------------------------------------

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Network MCA monitoring program for windows"));
    // Menus are built before panels and before FitMinimumToTexts, because the minimum size reads
    // the menu bar's size hint.
    BuildMenus();
    BuildPanels();
    const double scale = hal::FormScale(*this);
    FitMinimumToTexts();
    // The design size is scaled, then widened to the minimum fitted to the texts, so the window
    // never opens smaller than its minimum.
    resize(QSize(hal::ScaledPx(DesignWidth, scale), hal::ScaledPx(DesignHeight, scale)).expandedTo(minimumSize()));
    // The 800 ms display timer is connected here but left stopped. FormCloseQuery and Exit1Click
    // stop it again.
    DispTimer.setInterval(800);
    DispTimer.stop();
    connect(&DispTimer, &QTimer::timeout, this, &TMainForm::DispTimerTimer);
    // Every marker entry starts as the character '0'. FormShow later resets MarkerCount but leaves
    // these entries as they are.
    MarkerOn.fill('0');
    LastFileName.clear();
    LastFileDir.clear();
    PendingPicture = 0;
    CommentEditing = 0;
    // ComData may be null; every use in this window checks it first. SpectrumShown stays 0 until
    // FormShow sets it.
    if (ComData)
        ComData->SpectrumShown = 0;
    InstallKeyPreview();
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildMenus()
{
    // Adds an action with its caption to `menu` and gives it its design name.
    auto addAction = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // Each top-level menu calls MenuDispClick just before it opens, through aboutToShow.
    auto addMenu = [this](const char *name, const QString &caption) {
        QMenu *m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        connect(m, &QMenu::aboutToShow, this, &TMainForm::MenuDispClick);
        return m;
    };
    File1 = addMenu("File1", QStringLiteral("File(&f)"));
    // This submenu is created with QMenu::addMenu rather than the lambda, so opening it does not
    // call MenuDispClick.
    FileWrite1 = File1->addMenu(QStringLiteral("File &Write..."));
    FileWrite1->setObjectName(QStringLiteral("FileWrite1"));
    BinaryFileWrite1 = addAction(FileWrite1, "BinaryFileWrite1", QStringLiteral("&Binary File Write..."));
    ASCIIFileWrite1 = addAction(FileWrite1, "ASCIIFileWrite1", QStringLiteral("&ASCII File Write..."));
    Exit1 = addAction(File1, "Exit1", QStringLiteral("&Close"));
    Edit1 = addMenu("Edit1", QStringLiteral("Edit(&b)"));
    CopyBitmapData1 = addAction(Edit1, "CopyBitmapData1", QStringLiteral("Copy &Bitmap Data"));
    CopyTextData1 = addAction(Edit1, "CopyTextData1", QStringLiteral("Copy &Text Data..."));
    CopyDataFile1 = addAction(Edit1, "CopyDataFile1", QStringLiteral("&Copy Data File"));
    Setup1 = addMenu("Setup1", QStringLiteral("Setup(&p)"));
    CursJump1 = addAction(Setup1, "CursJump1", QStringLiteral("C&urs Jump... \"=\""));
    Misc1 = addMenu("Misc1", QStringLiteral("Misc(&v)"));
    ColorSet1 = addAction(Misc1, "ColorSet1", QStringLiteral("Color &Set..."));
    FrameONOFF1 = addAction(Misc1, "FrameONOFF1", QStringLiteral("&Frame ON/OFF"));
    // Starts checked. FormShow then sets the check from the first slot's GridOn through
    // CheckFrameOnOff.
    FrameONOFF1->setCheckable(true);
    FrameONOFF1->setChecked(true);
    ClearMarker1 = addAction(Misc1, "ClearMarker1", QStringLiteral("&Clear Marker"));

    connect(BinaryFileWrite1, &QAction::triggered, this, &TMainForm::BinaryFileWrite1Click);
    connect(ASCIIFileWrite1, &QAction::triggered, this, &TMainForm::ASCIIFileWrite1Click);
    connect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);
    connect(CopyBitmapData1, &QAction::triggered, this, &TMainForm::CopyBitmapData1Click);
    connect(CopyTextData1, &QAction::triggered, this, &TMainForm::CopyTextData1Click);
    connect(CopyDataFile1, &QAction::triggered, this, &TMainForm::CopyDataFile1Click);
    connect(CursJump1, &QAction::triggered, this, &TMainForm::CursJump1Click);
    connect(ColorSet1, &QAction::triggered, this, &TMainForm::ColorSet1Click);
    // The check mark follows GridOn, not the click.
    connect(FrameONOFF1, &QAction::triggered, this, [this] { FrameONOFF1Click(); });
    connect(ClearMarker1, &QAction::triggered, this, &TMainForm::ClearMarker1Click);
}

void TMainForm::BuildPanels()
{
    // The central widget is Panel1. Its three panels have no layout and are placed by hand in
    // PlaceControls.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Panel1"));
    central->setAutoFillBackground(true);
    setCentralWidget(central);

    // Top strip: instrument number, mode, memory size and preset.
    Panel2 = new QWidget(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    KeepDesktopColours(Panel2);
    auto *h2 = new QHBoxLayout(Panel2);
    h2->setContentsMargins(4, 1, 4, 1);
    h2->addWidget(MakeLabel(Panel2, "Label1", QStringLiteral("MCA#")));
    // Only labels whose text changes later are kept as members. Fixed captions such as "MCA#" are
    // left to their parent.
    lblMCANum = MakeLabel(Panel2, "lblMCANum", QStringLiteral("1"));
    h2->addWidget(lblMCANum);
    h2->addSpacing(12);
    Label8 = MakeLabel(Panel2, "Label8", QStringLiteral("PHA"));
    h2->addWidget(Label8);
    h2->addSpacing(12);
    h2->addWidget(MakeLabel(Panel2, "Label2", QStringLiteral("Mem:")));
    Label9 = MakeLabel(Panel2, "Label9", QStringLiteral("8192"));
    h2->addWidget(Label9);
    h2->addSpacing(12);
    h2->addWidget(MakeLabel(Panel2, "Label3", QStringLiteral("PT:")));
    Label17 = MakeLabel(Panel2, "Label17", QStringLiteral("0"));
    // The status tip repeats the tooltip, so hovering also shows the text in the main window's
    // status bar.
    Label17->setToolTip(QStringLiteral("Preset time"));
    Label17->setStatusTip(Label17->toolTip());
    h2->addWidget(Label17);
    // Starts empty. FitMinimumToTexts reserves room for the widest of its four unit texts.
    lblTUnit = MakeLabel(Panel2, "lblTUnit", QString());
    h2->addWidget(lblTUnit);
    h2->addStretch(1);

    // Spectrum area: the paint box and below it the channel readouts.
    Panel8 = new QWidget(central);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setAutoFillBackground(true);
    // The paint box is built over Image1. Its three mouse signals go to the window's SPCPntBox
    // handlers.
    SPCPntBox = new TSpcPaintBox(Image1, Panel8);
    SPCPntBox->setStatusTip(QStringLiteral("Left button: cursor, right button: marker"));
    connect(SPCPntBox, &TSpcPaintBox::MouseDown, this, &TMainForm::SPCPntBoxMouseDown);
    connect(SPCPntBox, &TSpcPaintBox::MouseMove, this, &TMainForm::SPCPntBoxMouseMove);
    connect(SPCPntBox, &TSpcPaintBox::MouseUp, this, &TMainForm::SPCPntBoxMouseUp);
    // The readout row is a child of Panel8 without a layout there. FormResize places it directly
    // under the paint box at the box's width.
    pnlDispChn = new QWidget(Panel8);
    pnlDispChn->setObjectName(QStringLiteral("pnlDispChn"));
    pnlDispChn->setAutoFillBackground(true);
    auto *hc = new QHBoxLayout(pnlDispChn);
    hc->setContentsMargins(2, 1, 2, 1);
    StrtChnLbl = MakeLabel(pnlDispChn, "StrtChnLbl", QStringLiteral("0"));
    StrtChnLbl->setStatusTip(QStringLiteral("Click: cursor one channel left"));
    hc->addWidget(StrtChnLbl);
    hc->addStretch(1);
    Label21 = MakeLabel(pnlDispChn, "Label21", QStringLiteral("Ch:"));
    hc->addWidget(Label21);
    ChnLbl = MakeLabel(pnlDispChn, "ChnLbl", QStringLiteral("0"));
    hc->addWidget(ChnLbl);
    Label24 = MakeLabel(pnlDispChn, "Label24", QStringLiteral("Count:"));
    hc->addWidget(Label24);
    CntLbl = MakeLabel(pnlDispChn, "CntLbl", QStringLiteral("0 Cnt"));
    hc->addWidget(CntLbl);
    Label25 = MakeLabel(pnlDispChn, "Label25", QStringLiteral("Energy:"));
    hc->addWidget(Label25);
    EgnLbl = MakeLabel(pnlDispChn, "EgnLbl", QStringLiteral("0.00"));
    hc->addWidget(EgnLbl);
    KEV = MakeLabel(pnlDispChn, "KEV", QStringLiteral("keV"));
    hc->addWidget(KEV);
    hc->addStretch(1);
    EndChnLbl = MakeLabel(pnlDispChn, "EndChnLbl", QStringLiteral("0"));
    EndChnLbl->setStatusTip(QStringLiteral("Click: cursor one channel right"));
    hc->addWidget(EndChnLbl);
    // Labels have no click signal. eventFilter turns a left-button release on either end label
    // into a one-channel cursor step.
    StrtChnLbl->installEventFilter(this);
    EndChnLbl->installEventFilter(this);
    ListBox1 = new QListWidget(Panel8);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // One pixel at Panel8's corner with no frame or scroll bars, so it takes no visible room.
    // PlaceControls never moves it.
    ListBox1->setGeometry(0, 0, 1, 1);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setFrameShape(QFrame::NoFrame);

    // Control panel on the right.
    Panel6 = new QWidget(central);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    KeepDesktopColours(Panel6);
    auto *v6 = new QVBoxLayout(Panel6);
    v6->setContentsMargins(2, 2, 2, 2);
    v6->setSpacing(2);
    auto *plot = new QWidget(Panel6);
    plot->setObjectName(QStringLiteral("Panel5"));
    auto *gp = new QGridLayout(plot);
    gp->setContentsMargins(0, 0, 0, 0);
    gp->setSpacing(2);
    Button1 = MakeButton(plot, "Button1", QStringLiteral("L&ine/Dot"), 0);
    Button2 = MakeButton(plot, "Button2", QStringLiteral("Lo&g/Liner"), 1);
    Button3 = MakeButton(plot, "Button3", QStringLiteral("\u25B3 &up"), 2);
    Button4 = MakeButton(plot, "Button4", QStringLiteral("\u25BD &dn"), 3);
    Button18 = MakeButton(plot, "Button18", QStringLiteral("< &exp >"), 4);
    Button19 = MakeButton(plot, "Button19", QStringLiteral("> &cmp <"), 5);
    // `k` walks a two-column grid: Button1 (0,0), Button2 (0,1), Button3 (1,0), Button4 (1,1),
    // Button18 (2,0), Button19 (2,1). Each lambda passes its own button to PlotCntrlButton.
    int k = 0;
    for (QPushButton *b : {Button1, Button2, Button3, Button4, Button18, Button19}) {
        gp->addWidget(b, k / 2, k % 2);
        ++k;
        connect(b, &QPushButton::clicked, this, [this, b] { PlotCntrlButton(b); });
    }
    v6->addWidget(plot);

    GroupBox6 = new QGroupBox(QStringLiteral("ROI information"), Panel6);
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    auto *gr = new QGridLayout(GroupBox6);
    gr->setContentsMargins(4, 2, 4, 2);
    gr->setSpacing(2);
    ComboBox1 = new QComboBox(GroupBox6);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFocusPolicy(Qt::NoFocus);
    // ROI numbers 1 to 99, so item index i holds ROI i+1.
    for (int i = 1; i <= 99; ++i)
        ComboBox1->addItem(QString::number(i));
    ComboBox1->setCurrentIndex(0);
    gr->addWidget(ComboBox1, 0, 0, 1, 2);
    btnROIONOFF = MakeButton(GroupBox6, "btnROIONOFF", QStringLiteral("&ROI ON/OFF"), 0);
    gr->addWidget(btnROIONOFF, 0, 2, 1, 2);
    gr->addWidget(MakeLabel(GroupBox6, "Label10", QStringLiteral("L:")), 1, 0);
    lblLch = MakeLabel(GroupBox6, "lblLch", QStringLiteral("0"));
    // Unlike the other readouts, the two channel labels fill their own background.
    lblLch->setAutoFillBackground(true);
    gr->addWidget(lblLch, 1, 1);
    gr->addWidget(MakeLabel(GroupBox6, "Label11", QStringLiteral("R:")), 1, 2);
    lblRch = MakeLabel(GroupBox6, "lblRch", QStringLiteral("0"));
    lblRch->setAutoFillBackground(true);
    gr->addWidget(lblRch, 1, 3);
    gr->addWidget(MakeLabel(GroupBox6, "Label12", QStringLiteral("Net=")), 2, 0);
    NETLbl = MakeLabel(GroupBox6, "NETLbl", QStringLiteral("0"));
    gr->addWidget(NETLbl, 2, 1, 1, 3);
    gr->addWidget(MakeLabel(GroupBox6, "Label13", QStringLiteral("Gross=")), 3, 0);
    GRSLbl = MakeLabel(GroupBox6, "GRSLbl", QStringLiteral("0"));
    gr->addWidget(GRSLbl, 3, 1, 1, 3);
    // Only the value columns 1 and 3 take extra width; the "L:" and "R:" captions keep their
    // natural size.
    gr->setColumnStretch(1, 1);
    gr->setColumnStretch(3, 1);
    // activated fires only on the user's choice, so the setCurrentIndex above does not call
    // ComboBox1Change.
    connect(ComboBox1, &QComboBox::activated, this, &TMainForm::ComboBox1Change);
    connect(btnROIONOFF, &QPushButton::clicked, this, &TMainForm::btnROIONOFFClick);
    v6->addWidget(GroupBox6);

    GroupBox7 = new QGroupBox(QStringLiteral("Meas. information"), Panel6);
    GroupBox7->setObjectName(QStringLiteral("GroupBox7"));
    auto *gm = new QVBoxLayout(GroupBox7);
    gm->setContentsMargins(4, 2, 4, 2);
    edtCmnt = new QLineEdit(GroupBox7);
    edtCmnt->setObjectName(QStringLiteral("edtCmnt"));
    hal::LimitEncodedLength(edtCmnt, 63); // ConnRecord.FileComment holds 63 bytes and a NUL
    // The filter tracks focus in and out, and key releases, on the comment field.
    edtCmnt->installEventFilter(this);
    gm->addWidget(edtCmnt);
    v6->addWidget(GroupBox7);
    // The stretch keeps the plot buttons and both group boxes at the top of the panel.
    v6->addStretch(1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
}

// ---- placing -------------------------------------------------------------------------------

int TMainForm::ControlPanelWidth() const
{
    // The panel's preferred width, but never less than 150 design pixels scaled. PlaceControls and
    // FitMinimumToTexts both use it, so the minimum size and the placed panel agree.
    return std::max(Panel6->sizeHint().width(), hal::ScaledPx(150, hal::FormScale(*this)));
}

void TMainForm::FitMinimumToTexts()
{
    // Room for the widest value each readout label shows, so that the sizes below hold for any
    // instrument: the layouts would otherwise size them for the texts they hold now.
    for (QLabel *l : {StrtChnLbl, EndChnLbl, ChnLbl, lblLch, lblRch})
        hal::ReserveTextWidth(*l, {QStringLiteral("8191")});
    hal::ReserveTextWidth(*CntLbl, {QStringLiteral("99999999 Cnt")});
    hal::ReserveTextWidth(*EgnLbl, {QStringLiteral("99999.99")});
    hal::ReserveTextWidth(*KEV, {QStringLiteral("keV")});
    for (QLabel *l : {NETLbl, GRSLbl})
        hal::ReserveTextWidth(*l, {QStringLiteral("99999999")});
    hal::ReserveTextWidth(*lblMCANum, {QStringLiteral("16")});
    hal::ReserveTextWidth(*Label8, {QStringLiteral("PHA"), QStringLiteral("MCSS"), QStringLiteral("MCSR"),
                                    QStringLiteral("RMCS")});
    hal::ReserveTextWidth(*Label9, {QStringLiteral("8192")});
    hal::ReserveTextWidth(*Label17, {QStringLiteral("99999999")});
    hal::ReserveTextWidth(*lblTUnit, {QStringLiteral("100μs"), QStringLiteral("100ms"), QStringLiteral("100sec"),
                                      QStringLiteral("255sec")});
    // The style's least width for a button can leave its text no margin: give the ROI switch the
    // margins the style draws around a label.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, btnROIONOFF) +
                            style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, btnROIONOFF)) +
                       btnROIONOFF->fontMetrics().horizontalAdvance(u' ');
    // Button text width plus both sides' style margin and frame, plus one space. For example, with
    // a margin of 6, a frame of 1 and a space of 4, this adds 2*(6+1)+4 = 18 pixels.
    btnROIONOFF->setMinimumWidth(btnROIONOFF->fontMetrics().horizontalAdvance(QStringLiteral("ROI ON/OFF")) + margin);
    // Layouts cache their hints. Invalidating them makes the reserved widths count in the size
    // hints read just below.
    for (QLayout *l : findChildren<QLayout *>())
        l->invalidate();

    // Width: the top strip, or the paint box as wide as its channel readouts with the margins of
    // the paint box formula, beside the control panel; and the whole menu bar.
    const double scale = hal::FormScale(*this);
    const int p6w = ControlPanelWidth();
    const int strip = Panel2->minimumSizeHint().width();
    const int readouts = pnlDispChn->minimumSizeHint().width();
    // The 10 matches the one FormResize subtracts for the paint box. For example, at scale 1 with
    // readouts 400 wide and a panel 160 wide, the paint-box term is 4+400+10+160 = 574.
    const int w = std::max({MinWidth, strip + p6w, hal::ScaledPx(PaintBoxLeft, scale) + readouts + 10 + p6w,
                            menuBar()->sizeHint().width()});
    // Height: the control panel between the menus and the status bar, and a paint box by the
    // window's formula tall enough for the two rows of the times readout over a plot.
    const int menu = menuBar()->sizeHint().height(), status = StatusBar1->sizeHint().height();
    const int strip2 = std::max(hal::ScaledPx(Panel2Height, scale), Panel2->minimumSizeHint().height());
    const int plot = hal::ScaledPx(MinPlotHeight, scale);
    // Mirrors FormResize's paint box height, window height minus (Panel2.y + 2*strip + 2.5*status
    // bar). Keeping that at least `plot` needs the window 2*strip2 + 2.5*status + plot high. With
    // a strip of 26, a status bar of 22 and a plot of 64 that is ceil(52+55)+64 = 171. The ceil
    // keeps the half pixel that 2.5 can leave.
    const int h = std::max({MinHeight, menu + Panel6->minimumSizeHint().height() + status,
                            int(std::ceil(2.0 * strip2 + 2.5 * status)) + plot});
    setMinimumSize(w, h);
}

// Fills the central widget: Panel6 down the right edge at full height, Panel2 across the top of
// the rest, and Panel8 below it.
void TMainForm::PlaceControls()
{
    const double scale = hal::FormScale(*this);
    auto px = [scale](int v) { return hal::ScaledPx(v, scale); };
    QWidget *central = centralWidget();
    const int cw = central->width(), ch = central->height();
    const int p6w = ControlPanelWidth();
    Panel6->setGeometry(cw - p6w, 0, p6w, ch);
    // The max(1, …) terms keep the sizes positive when the window is narrower than the control
    // panel.
    Panel2->setGeometry(0, 0, std::max(1, cw - p6w), std::max(px(Panel2Height), Panel2->sizeHint().height()));
    Panel8->setGeometry(0, Panel2->height(), std::max(1, cw - p6w), std::max(1, ch - Panel2->height()));
    // Only the position is set here. FormResize sets the size from the window's formulas.
    SPCPntBox->move(px(PaintBoxLeft), 0);
}

void TMainForm::FormResize()
{
    // Placing comes first because the formulas below read the new panel positions and sizes.
    PlaceControls();
    // The paint box by the window's formulas; the channel readouts go below it.
    const int w = width() - (Panel8->x() + SPCPntBox->x()) - Panel6->width() - 10;
    // Uses the whole window height, menu bar included, minus the strip twice and the status bar
    // two and a half times. For example, 470 - (0 + 52 + 55) = 363.
    const double h = height() - (Panel2->y() + 2.0 * Panel2->height() + 2.5 * StatusBar1->height());
    const int pw = std::max(1, w);
    // The clamp keeps the double within int range before conversion, and a negative result becomes
    // 1.
    const int ph = std::max(1, int(std::clamp(h, 1.0, 1e6)));
    SPCPntBox->resize(pw, ph);
    const int chnH = pnlDispChn->sizeHint().height();
    pnlDispChn->setGeometry(SPCPntBox->x(), SPCPntBox->y() + ph, pw, chnH);
    // Image1 is reallocated only when the size really changed. A new image starts filled with
    // RoleColour(1).
    if (Image1.size() != SPCPntBox->size()) {
        Image1 = QImage(SPCPntBox->size(), QImage::Format_RGB32);
        Image1.fill(RoleColour(1));
    }
    if (ComData)
        ComData->RedrawAll = 1;
    // StopDraw is set here; FormShow clears it again after its own FormResize.
    StopDraw = 1;
    RefreshSpectrumView();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Runs after the base handler, so the central widget already has its new size when
    // PlaceControls reads it.
    FormResize();
}

// ---- life cycle ----------------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring from minimized. Only shows
    // the program asks for run FormShow.
    if (!event->spontaneous())
        FormShow();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery decides whether the close goes ahead; as written it always allows it.
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TMainForm::FormCloseQuery()
{
    if (ComData)
        ComData->SpectrumShown = 0;
    // Closing in any way ends the repaints of the arrow keys.
    DispTimer.stop();
    // Clears the held-arrow state so a later show does not resume arrow repaints.
    ArrowHeld = 0;
    return true;
}

void TMainForm::Exit1Click()
{
    DispTimer.stop();
    // close() goes through closeEvent, so FormCloseQuery also runs for this menu item.
    close();
}

void TMainForm::CheckFrameOnOff(int16_t flag)
{
    // Any nonzero flag shows the check mark.
    FrameONOFF1->setChecked(flag != 0);
}

void TMainForm::FormShow()
{
    // The fonts may have changed since the window was made.
    FitMinimumToTexts();
    // Only grows the window; a window already larger than the minimum keeps its size.
    if (width() < minimumWidth() || height() < minimumHeight())
        resize(size().expandedTo(minimumSize()));
    StopDraw = 0;
    MarkerCount = 0; // the set entries stay
    // Without ComData the window is only fitted. No readouts are filled and SpectrumShown is not
    // set.
    if (!ComData)
        return;
    TComData &d = *ComData;
    FormResize();
    // Needs the paint box height set by FormResize just above. Two pixels are left as a margin.
    // For example, a height of 363 and a FullScale of 1000 give 0.361 pixels per count. A
    // FullScale of 0 is treated as 1, so there is no division by zero.
    YScale = (SPCPntBox->height() - 2) / (d.FullScale != 0 ? d.FullScale : 1.0);
    CheckFrameOnOff(d.Slots[0].GridOn);
    // Refreshes all twelve display items, 0 through 11.
    for (int item = 0; item <= 11; ++item)
        UpdateDispItem(item);
    ShowRoiLabels();
    // Set only after the labels are filled. FormCloseQuery and the constructor reset it to 0.
    d.SpectrumShown = 1;
    // Cleared again because the FormResize call above set StopDraw to 1.
    StopDraw = 0;
    RefreshSpectrumView();
}

// ---- events ---------------------------------------------------------------------------------

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (watched == edtCmnt) {
        // While the comment field has the focus, Space is typed into it.
        if (t == QEvent::FocusIn) {
            // The flag is set before edtCmntEnter runs and cleared before edtCmntExit runs, so
            // both see the new state.
            CommentEditing = 1;
            edtCmntEnter();
        } else if (t == QEvent::FocusOut) {
            CommentEditing = 0;
            edtCmntExit();
        }
        else if (t == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            edtCmntKeyUp();
    }
    // Only a left-button release counts. Returning true consumes it, and Blit shows the moved
    // cursor at once.
    if ((watched == StrtChnLbl || watched == EndChnLbl) && t == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == StrtChnLbl)
            StrtChnLblClick();
        else
            EndChnLblClick();
        Blit();
        return true;
    }
    // Every other event, the comment field's included, goes on to the base class, so typing and
    // focus changes still reach the field.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace halmulti
