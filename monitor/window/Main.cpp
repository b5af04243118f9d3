// Main.cpp - the monitor's main window.
#include "Main.h"
#include "MainWidgets.h"

#include "ComUnit.h"
#include "DispThread.h"
#include "EncodedLengthLimit.h"
#include "Forms.h"
#include "Notices.h"
#include "OutPUnit.h"
#include "PanelFrame.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "Readouts.h"
#include "RoiMcsRun.h"
#include "SelMUnit.h"
#include "SetCmntUnit.h"
#include "SpcPointer.h"
#include "TrendUnit.h"
#include "Win.h"
#include "mensura.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halmon {

namespace {

// Builds a child label with an object name, which is the only way the rest of the window finds it
// again by name. The plain-text format makes a caption read from a language or settings file show
// literally, so a text holding '<' is never taken as rich text.
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText); // texts from files are never markup
    return l;
}

// The integer tag goes into the dynamic property "Tag", as the start menu items and slot radio
// buttons also do, so a handler given the control can tell its command from it. For example, Start
// carries 3, Stop 1 and Clear 2.
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text, int tag)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("Tag", tag);
    return b;
}

// A bar gauge: a framed panel holding a coloured shape whose width shows the value, and a label
// over it.
struct Gauge {
    // Panel is the framed background. Shape is the bar whose width is resized to show the value.
    // Label sits over both at a fixed position.
    QFrame *Panel, *Shape;
    QLabel *Label;
};

// The gauge starts empty, with the shape one pixel wide. The label is created after the shape, so
// as the later sibling it is stacked above the bar and stays readable however wide the bar grows.
Gauge MakeGauge(QWidget *parent, const char *panelName, const char *shapeName, QColor colour,
                const char *labelName, const QString &text, int labelWidth)
{
    auto *panel = new hal::PanelFrame(parent);
    panel->setObjectName(QString::fromLatin1(panelName));
    panel->setFixedHeight(16);
    auto *shape = new QFrame(panel);
    shape->setObjectName(QString::fromLatin1(shapeName));
    shape->setAutoFillBackground(true);
    // With auto-fill on, the palette's Window colour fills the whole frame, so the shape paints as
    // a solid bar without a paint handler of its own.
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, colour);
    shape->setPalette(p);
    // A width of 1 is the gauge's empty state; ShowDeadTime and ShowPresetProgress reset to it.
    // The height of 14 at y=1 leaves one pixel of the 16-pixel panel free above and below.
    shape->setGeometry(0, 1, 1, 14);
    QLabel *label = MakeLabel(panel, labelName, text);
    label->setGeometry(4, 0, labelWidth, 16);
    return {panel, shape, label};
}

} // namespace

// ---- paint box -----------------------------------------------------------------------------

TSpcPaintBox::TSpcPaintBox(const QImage &image, QWidget *parent) : QWidget(parent), Image(image)
{
    setObjectName(QStringLiteral("SPCPntBox"));
    // Tells Qt that the paint event covers the widget itself, so Qt does not clear the background
    // before each repaint and the plot does not flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
}

// Draws the renderer's picture unscaled from the top-left corner. Composing the picture is the
// renderer's job; this only copies it to the screen when Qt asks for a repaint.
void TSpcPaintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, Image);
}

// The base handler runs first so the new size is in place. The Resized signal is what
// PaintBoxResized is connected to when the panels are built.
void TSpcPaintBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit Resized();
}

// ---- construction --------------------------------------------------------------------------

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    // No fixed minimum: the layout's own minimum keeps every panel whole.
    resize(860, 600);
    // Without this flag Qt delivers no drag-enter or drop events to the window.
    setAcceptDrops(true);
    // Menus and panels must exist before the Serve calls below, because controls and actions are
    // looked up by object name through Action, Menu and findChild.
    BuildMenus();
    BuildPanels();
    DataTimer.setObjectName(QStringLiteral("DataTimer"));
    DataTimer.setTimerType(Qt::PreciseTimer);
    connect(&DataTimer, &QTimer::timeout, this, &TMainForm::DataTimerTimer);
    PassWaitLimit.setObjectName(QStringLiteral("PassWaitLimit"));
    // Single-shot: PassWaitOver runs once per start of this timer, not repeatedly.
    PassWaitLimit.setSingleShot(true);
    connect(&PassWaitLimit, &QTimer::timeout, this, &TMainForm::PassWaitOver);

    // The renderer reports back through these hooks, for a readout item, new view colours or a
    // raised scale. They are set before any Serve call or drawing can make the renderer use them.
    Renderer.Hooks.Readout = [this](int item) { UpdateLabelItem(item); };
    Renderer.Hooks.ViewColours = [this](QRgb bg) { ApplyViewColours(bg); };
    Renderer.Hooks.ScaleRaised = [this] { SetupYScrollBar(); };

    ServeViewCommands();
    ServeRoi();
    ServeKeys();
    ServeAdc();
    ServeClipboard();
    ServePrograms();
    ServeReports();
    ServeCalc();
    ServeJobs();
    ServeRoiMcs();
    // By now the Serve calls have enabled what they wire. Each menu's submenu entries are judged
    // once, so an empty submenu already shows disabled the first time its parent opens.
    // findChildren is recursive, so the popups are included.
    for (QMenu *m : findChildren<QMenu *>())
        RefreshSubmenus(m);
}

TMainForm::~TMainForm()
{
    // The link thread hands its reads to this window: it ends first.
    if (ComData)
        ComData->StopReader();
    // FormDestroy: a pacing that still exists is ended.
    if (DispThreadPtr)
        DispThreadPtr->Terminate();
    // The pacing object was created with this window as its QObject parent, so Qt deletes it.
    // Clearing the pointer stops any later code from using it during destruction.
    DispThreadPtr = nullptr;
}

// A control added with built false goes into Unbuilt and is disabled. MarkServed later takes it
// out and enables it, and until then SetBuiltEnabled cannot enable it. With a null menu the action
// belongs only to the window and is found by name.
QAction *TMainForm::AddAction(QMenu *menu, const char *name, const QString &caption, bool built)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (menu)
        menu->addAction(a);
    if (!built) {
        Unbuilt.insert(a);
        a->setEnabled(false);
    }
    return a;
}

// The menu's own action gets the name plus "Action", so it can be looked up apart from the QMenu
// of the same base name.
QMenu *TMainForm::AddMenu(QMenu *parentMenu, const char *name, const QString &caption)
{
    auto *m = new QMenu(caption, this);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
    if (parentMenu)
        parentMenu->addMenu(m);
    else
        menuBar()->addMenu(m);
    // Its submenus are judged each time it opens: one none of whose items can act is disabled.
    connect(m, &QMenu::aboutToShow, this, [this, m] { RefreshSubmenus(m); });
    return m;
}

// Both lookups search all descendants by object name and return null when none matches; the first
// match wins if a name repeats.
QAction *TMainForm::Action(const char *name) const { return findChild<QAction *>(QString::fromLatin1(name)); }
QMenu *TMainForm::Menu(const char *name) const { return findChild<QMenu *>(QString::fromLatin1(name)); }

void TMainForm::BuildMenus()
{
    // Every AddAction call below without a true last argument creates an item that stays disabled
    // until a Serve call marks it served.
    QMenu *file = AddMenu(nullptr, "FIleF1", QStringLiteral("&File"));
    connect(AddAction(file, "ReadSpectrum1", QStringLiteral("&Read..."), true), &QAction::triggered, this,
            &TMainForm::BinaryFileRead1Click);
    connect(AddAction(file, "ASCIIFileRead", QStringLiteral("&ASCII File Read..."), true), &QAction::triggered,
            this, &TMainForm::ASCIIFileReadClick);
    QMenu *write = AddMenu(file, "WriteSpectrum1", QStringLiteral("&Write"));
    connect(AddAction(write, "WriteViewSpectrum1", QStringLiteral("&View spectrum..."), true), &QAction::triggered,
            this, &TMainForm::WriteViewSpectrum1Click);
    connect(AddAction(write, "FileWriteASCI1", QStringLiteral("&ASCII File Write..."), true), &QAction::triggered,
            this, &TMainForm::FileWriteASCI1Click);
    // Checkable; FormShow sets its checked state from slot 1's ImageWrite setting.
    QAction *image = AddAction(file, "ImageWrite1", QStringLiteral("Image Write"), true);
    image->setCheckable(true);
    connect(image, &QAction::triggered, this, &TMainForm::ImageWrite1Click);
    file->addSeparator();
    AddAction(file, "DisplayMCA1", QStringLiteral("Display &MCA"));
    AddAction(file, "DisplayMEM1", QStringLiteral("Display M&EM"));
    AddAction(file, "MCAtoMEM1", QStringLiteral("MCA &to MEM"));
    file->addSeparator();
    QMenu *print = AddMenu(file, "Printmen", QStringLiteral("&Print"));
    AddAction(print, "Hard1", QStringLiteral("&Hard Copy..."));
    AddAction(print, "PlotData1", QStringLiteral("&Plot Data..."));
    AddAction(print, "PlotData21", QStringLiteral("Plo&t Data2..."));
    AddAction(print, "DataCounts1", QStringLiteral("Data &Counts..."));
    AddAction(print, "RoiInfo1", QStringLiteral("&ROI Info..."));
    AddAction(print, "MCASetup1", QStringLiteral("&MCA Setup"));
    AddAction(file, "PrinterSetup1", QStringLiteral("Printer &Setup..."));
    file->addSeparator();
    QAction *exit = AddAction(file, "Exit1", QStringLiteral("E&xit"), true);
    connect(exit, &QAction::triggered, this, &TMainForm::Exit1Click);

    QMenu *edit = AddMenu(nullptr, "Edit1", QStringLiteral("&Edit"));
    AddAction(edit, "CopyBitmapData1", QStringLiteral("Copy &Bitmap Data"));
    AddAction(edit, "CopyTextData1", QStringLiteral("Copy &Text Data..."));
    AddAction(edit, "CopyDataFile1", QStringLiteral("&Copy Data File"));
    AddAction(edit, "PasteDataFile1", QStringLiteral("&Paste Data File"));

    QMenu *setup = AddMenu(nullptr, "ConfigC1", QStringLiteral("&Setup"));
    AddAction(setup, "IPAddress1", QStringLiteral("&IP Address..."));
    AddAction(setup, "SetupMCA1", QStringLiteral("Setup &MCA..."));
    AddAction(setup, "MCAClearQuick1", QStringLiteral("MCA Clear &Quick"))->setCheckable(true);
    AddAction(setup, "menADC", QStringLiteral("Setup &ADC"));
    AddAction(setup, "ChangeStatus1", QStringLiteral("&Change Status..."));

    QMenu *run = AddMenu(nullptr, "MeasureM1", QStringLiteral("&Run"));
    QMenu *start = AddMenu(run, "MCAStart1", QStringLiteral("&Start"));
    // The index into these tables is the tag passed to menStartCntrlClick: 0 for a full clear, 3
    // for MEM, RT and LT kept.
    static const char *startNames[4] = {"NormalStart1", "MEMnoclear1", "RTLTnoclear1", "MEMRTLTnoclear1"};
    static const char *startCaptions[4] = {"&Start (MEM,RT,LT clear)", "&MEM no clear", "&RT,LT no clear",
                                           "MEM,RT,&LT no clear"};
    for (int tag = 0; tag < 4; ++tag) {
        QAction *a = AddAction(start, startNames[tag], QString::fromLatin1(startCaptions[tag]), true);
        a->setProperty("Tag", tag);
        connect(a, &QAction::triggered, this, [this, tag] { menStartCntrlClick(tag); });
    }
    connect(AddAction(run, "MCAStopP1", QStringLiteral("S&top"), true), &QAction::triggered, this,
            &TMainForm::MCAStopP1Click);
    connect(AddAction(run, "MCAClear1", QStringLiteral("&Clear"), true), &QAction::triggered, this,
            &TMainForm::MCAClear1Click);
    run->addSeparator();
    AddAction(run, "Jobcon1", QStringLiteral("&Jobcon..."));
    AddAction(run, "CursJump1", QStringLiteral("Cursor &Jump..."));
    run->addSeparator();
    // Connect and Unconnect share NetConnectClick and are told apart by the tags 0 and 1.
    QAction *connectItem = AddAction(run, "Connect1", QStringLiteral("C&onnect"), true);
    connectItem->setProperty("Tag", 0);
    connect(connectItem, &QAction::triggered, this, [this] { NetConnectClick(0); });
    QAction *unconnect = AddAction(run, "Unconnect1", QStringLiteral("&Unconnect"), true);
    unconnect->setProperty("Tag", 1);
    connect(unconnect, &QAction::triggered, this, [this] { NetConnectClick(1); });

    QMenu *calc = AddMenu(nullptr, "CalcC1", QStringLiteral("&Calc"));
    AddAction(calc, "PeakFind1", QStringLiteral("&Peak Find..."));
    QMenu *ecal = AddMenu(calc, "EnergyCalib1", QStringLiteral("&Energy Calib"));
    AddAction(ecal, "AutoCalib1", QStringLiteral("Auto Calib(&A)..."));
    QMenu *manual = AddMenu(ecal, "ManualCalib2", QStringLiteral("&Manual Calib"));
    AddAction(manual, "N2Point1", QStringLiteral("&2 Point..."));
    AddAction(manual, "N320Point1", QStringLiteral("&3-20 Point..."));
    AddAction(ecal, "UserEngTable1", QStringLiteral("&User Energy Table..."));
    QMenu *ana = AddMenu(calc, "ANA1", QStringLiteral("&ANA"));
    ana->menuAction()->setEnabled(false); // enabled when an analysis program is found beside the program
    AddAction(ana, "Pelwick1", QStringLiteral("&Pelwick"));
    AddAction(ana, "Tamlin1", QStringLiteral("&Tamlin"));
    AddAction(ana, "ANAExec1", QStringLiteral("ANA &Exec"));
    QMenu *nai = AddMenu(ana, "NaI1", QStringLiteral("&NaI"));
    nai->menuAction()->setEnabled(false); // enabled when one of its programs is found
    AddAction(nai, "NaIExec1", QStringLiteral("NaI E&xec"));
    AddAction(nai, "STRPExec1", QStringLiteral("&STRP Exec"));
    AddAction(nai, "GFncExec1", QStringLiteral("&GFnc Exec"));
    AddAction(calc, "FWHM1", QStringLiteral("&FWHM"));
    AddAction(calc, "PeakCh1", QStringLiteral("Peak &Ch"));
    QMenu *add = AddMenu(calc, "AdditionD1", QStringLiteral("A&ddition"));
    AddAction(add, "Constant1", QStringLiteral("&Constant..."));
    AddAction(add, "MCA1", QStringLiteral("&MCA"));
    AddAction(add, "ReadFile1", QStringLiteral("&Read File..."));
    QMenu *smooth = AddMenu(calc, "Smoothing1", QStringLiteral("&Smoothing"));
    AddAction(smooth, "N3Points1", QStringLiteral("&3 Points"));
    AddAction(smooth, "N5Points1", QStringLiteral("&5 Points"));
    AddAction(smooth, "N7Points1", QStringLiteral("&7 Points"));
    AddAction(smooth, "N9Points1", QStringLiteral("&9 Points"));
    QMenu *overlap = AddMenu(calc, "Overlap1", QStringLiteral("&Overlap"));
    AddAction(overlap, "MCA2", QStringLiteral("&MCA"));
    AddAction(overlap, "MEM1", QStringLiteral("M&EM"));
    AddAction(overlap, "ReadFile2", QStringLiteral("&Read File..."));

    QMenu *roi = AddMenu(nullptr, "ROI1", QStringLiteral("R&OI"));
    AddAction(roi, "ROIONOFF1", QStringLiteral("ROI &ON/OFF"))->setCheckable(true);
    AddAction(roi, "ROIAttr1", QStringLiteral("ROI &Attr. ..."));
    AddAction(roi, "ROIClear1", QStringLiteral("ROI &Clear..."));
    AddAction(roi, "ROIRead1", QStringLiteral("ROI &Read..."));
    AddAction(roi, "ROIWrite1", QStringLiteral("ROI &Write..."));

    QMenu *misc = AddMenu(nullptr, "Misc1", QStringLiteral("&Misc"));
    AddAction(misc, "ColorSet1", QStringLiteral("Color &Set..."));
    AddAction(misc, "FrameONOFF1", QStringLiteral("&Frame ON/OFF"))->setCheckable(true);
    AddAction(misc, "RefInterval1", QStringLiteral("Ref. &Interval..."));
    AddAction(misc, "RefBeepONOFF1", QStringLiteral("Ref. &Beep ON/OFF"))->setCheckable(true);
    AddAction(misc, "Unit1", QStringLiteral("&Unit..."));
    QMenu *right = AddMenu(misc, "RightButtonFunc1", QStringLiteral("&Right Button Func"));
    AddAction(right, "ROISet1", QStringLiteral("&ROI Set"))->setCheckable(true);
    QMenu *marker = AddMenu(right, "Marker1", QStringLiteral("&Marker"));
    AddAction(marker, "SetMarker1", QStringLiteral("&Set Marker"))->setCheckable(true);
    AddAction(marker, "ClearMarker1", QStringLiteral("&Clear Marker"));
    AddAction(right, "Spccursmove1", QStringLiteral("S&pc curs move"))->setCheckable(true);
    AddAction(right, "CalcMenu", QStringLiteral("Ca&lc Menu"))->setCheckable(true);
    AddAction(misc, "VerticalScrollOnOff1", QStringLiteral("VerticalScroll OnOff(&L)"))->setCheckable(true);
    AddAction(misc, "DispROIMCS", QStringLiteral("&Disp ROIMCS..."));

    QMenu *help = AddMenu(nullptr, "Help1", QStringLiteral("&Help"));
    AddAction(help, "Help2", QStringLiteral("&Help..."));
    AddAction(help, "About1", QStringLiteral("&About..."));

    // The calculation popup of the spectrum (its commands come with the calculation module).
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("CalcPopupMenu"));
    AddAction(popup, "AutoCalibA1", QStringLiteral("Auto Calib(&A)..."));
    // This submenu and those from the popupMenu lambda below bypass AddMenu. They get no
    // aboutToShow refresh and no "Action"-suffixed name, so they are judged only by the
    // constructor's single RefreshSubmenus pass.
    QMenu *manualPopup = new QMenu(QStringLiteral("Manual Calib"), this);
    manualPopup->setObjectName(QStringLiteral("ManualCalib1"));
    popup->addMenu(manualPopup);
    AddAction(manualPopup, "TwoPoint", QStringLiteral("&2 Point..."));
    AddAction(manualPopup, "ManyPoint", QStringLiteral("&3-20 Point..."));
    AddAction(popup, "FWHM2", QStringLiteral("&FWHM"));
    AddAction(popup, "PeackCh1", QStringLiteral("Peak &Ch"));
    auto popupMenu = [this, popup](const char *name, const QString &caption) {
        auto *m = new QMenu(caption, this);
        m->setObjectName(QString::fromLatin1(name));
        popup->addMenu(m);
        return m;
    };
    QMenu *add2 = popupMenu("AdditionD2", QStringLiteral("A&ddition"));
    AddAction(add2, "Constant2", QStringLiteral("&Constant..."));
    AddAction(add2, "MCA3", QStringLiteral("&MCA"));
    AddAction(add2, "ReadFile3", QStringLiteral("&Read File..."));
    QMenu *smooth2 = popupMenu("Smoothing2", QStringLiteral("&Smoothing"));
    AddAction(smooth2, "N3Points2", QStringLiteral("&3 Points"));
    AddAction(smooth2, "N5Points2", QStringLiteral("&5 Points"));
    AddAction(smooth2, "N7Points2", QStringLiteral("&7 Points"));
    AddAction(smooth2, "N9Points2", QStringLiteral("&9 Points"));
    QMenu *overlap2 = popupMenu("OverLap2", QStringLiteral("&Overlap"));
    AddAction(overlap2, "MCA4", QStringLiteral("&MCA"));
    AddAction(overlap2, "MEM2", QStringLiteral("M&EM"));
    AddAction(overlap2, "ReadFile4", QStringLiteral("&Read File..."));

    // The popup of the option button: start with a clear mode.
    popmOpStart = new QMenu(this);
    popmOpStart->setObjectName(QStringLiteral("popmOpStart"));
    static const char *popNames[3] = {"MEMnoclear", "RTLTnoclear", "MEMRTLTnoclear"};
    static const char *popCaptions[3] = {"&MEM no clear", "RT,LT no clear", "MEM,RT,LT no clear"};
    for (int i = 0; i < 3; ++i) {
        const int tag = i + 1;
        QAction *a = AddAction(popmOpStart, popNames[i], QString::fromLatin1(popCaptions[i]), true);
        a->setProperty("Tag", tag);
        connect(a, &QAction::triggered, this, [this, tag] { ClearModeCntrl(tag); });
    }
    // Cancel has no handler: choosing it only closes the popup.
    AddAction(popmOpStart, "Cancel1", QStringLiteral("Cancel"), true);
}

void TMainForm::BuildPanels()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("Panel1"));
    setCentralWidget(central);
    auto *h = new QHBoxLayout(central);
    h->setContentsMargins(2, 2, 2, 2);

    // Spectrum panel: the channel readouts above the plot, the plot, the hidden key target.
    auto *panel8 = new QWidget(central);
    panel8->setObjectName(QStringLiteral("Panel8"));
    panel8->setAutoFillBackground(true);
    auto *v8 = new QVBoxLayout(panel8);
    v8->setContentsMargins(0, 0, 0, 0);
    v8->setSpacing(1);
    auto *chn = new QWidget(panel8);
    chn->setObjectName(QStringLiteral("pnlDispChn"));
    chn->setAutoFillBackground(true);
    auto *hc = new QHBoxLayout(chn);
    hc->setContentsMargins(4, 1, 4, 1);
    StrtChnLbl = MakeLabel(chn, "StrtChnLbl", QStringLiteral("0"));
    hc->addWidget(StrtChnLbl);
    hc->addStretch(1);
    hc->addWidget(MakeLabel(chn, "Label21", QStringLiteral("Ch:")));
    ChnLbl = MakeLabel(chn, "ChnLbl", QStringLiteral("0"));
    hc->addWidget(ChnLbl);
    hc->addWidget(MakeLabel(chn, "Label24", QStringLiteral("Count:")));
    CntLbl = MakeLabel(chn, "CntLbl", QStringLiteral("0 Cnt"));
    CntLbl->setMinimumWidth(90);
    hc->addWidget(CntLbl);
    hc->addWidget(MakeLabel(chn, "Label25", QStringLiteral("Energy:")));
    EgnLbl = MakeLabel(chn, "EgnLbl", QStringLiteral("0.00"));
    hc->addWidget(EgnLbl);
    KEV = MakeLabel(chn, "KEV", QStringLiteral("keV"));
    hc->addWidget(KEV);
    hc->addStretch(1);
    EndChnLbl = MakeLabel(chn, "EndChnLbl", QStringLiteral("0"));
    hc->addWidget(EndChnLbl);
    v8->addWidget(chn);
    // The paint box is handed the renderer's image at construction and draws only that picture.
    SPCPntBox = new TSpcPaintBox(Renderer.Image, panel8);
    v8->addWidget(SPCPntBox, 1);
    connect(SPCPntBox, &TSpcPaintBox::Resized, this, &TMainForm::PaintBoxResized);
    // The plot takes the focus on a press so the keyboard commands reach the view.
    SPCPntBox->setFocusPolicy(Qt::ClickFocus);
    // Mouse and key events of the plot pass through this window's eventFilter first.
    SPCPntBox->installEventFilter(this);
    ListBox1 = new QListWidget(panel8);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFixedSize(1, 1);
    v8->addWidget(ListBox1);
    h->addWidget(panel8, 1);

    // Control panel on the right.
    auto *panel6 = new QWidget(central);
    panel6->setObjectName(QStringLiteral("Panel6"));
    // As wide as its widest caption needs, in any language and font.
    panel6->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *v6 = new QVBoxLayout(panel6);
    v6->setContentsMargins(0, 0, 0, 0);

    auto *slotBox = new QGroupBox(QStringLiteral("Disp SPC number"), panel6);
    slotBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *gs = new QHBoxLayout(slotBox);
    // The two tables run in parallel: caption i gets tag i, so Cal is 5, Mem 6 and All 17.
    static const char *slotCaptions[8] = {"&WK", "&1", "&2", "&3", "&4", "Cal(&x)", "&Mem", "All(&z)"};
    static const int slotTags[8] = {0, 1, 2, 3, 4, 5, 6, 17};
    for (int i = 0; i < 8; ++i) {
        auto *b = new QRadioButton(QString::fromLatin1(slotCaptions[i]), slotBox);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        b->setProperty("Tag", slotTags[i]);
        // Only WK, 1, Cal and Mem start visible; 2 to 4 and All stay hidden.
        b->setVisible(i < 2 || i == 5 || i == 6);
        b->setEnabled(i != 7); // "All" has no slot of its own
        SlotButtons[i] = b;
        gs->addWidget(b);
        // Checking a button (a click, or the program selecting it) switches the view.
        connect(b, &QRadioButton::toggled, this, [this, b](bool on) {
            if (on)
                SelectSPCButton(b);
        });
    }
    // Keeping All in Unbuilt stops a later SetBuiltEnabled call from enabling it.
    Unbuilt.insert(SlotButtons[7]);
    {
        // Checking button 1 here would emit toggled and run SelectSPCButton while no data is
        // bound. The blocker keeps the initial check silent.
        const QSignalBlocker block(SlotButtons[1]);
        SlotButtons[1]->setChecked(true);
    }
    v6->addWidget(slotBox);

    auto *acq = new QGroupBox(panel6);
    acq->setObjectName(QStringLiteral("GroupBox2"));
    auto *ga = new QGridLayout(acq);
    // Start and Opt both carry tag 3. Only Start, Stop and Clear are wired to ManualButtonClick;
    // Opt reaches the window through the event filter installed below.
    Button15 = MakeButton(acq, "Button15", QStringLiteral("St&art"), 3);
    Button16 = MakeButton(acq, "Button16", QStringLiteral("S&top"), 1);
    Button17 = MakeButton(acq, "Button17", QStringLiteral("C&lear"), 2);
    btnOpStart = MakeButton(acq, "btnOpStart", QStringLiteral("&Opt"), 3);
    ga->addWidget(Button15, 0, 0);
    ga->addWidget(btnOpStart, 0, 1);
    ga->addWidget(Button16, 1, 0);
    ga->addWidget(Button17, 1, 1);
    for (QPushButton *b : {Button15, Button16, Button17})
        connect(b, &QPushButton::clicked, this, [this, b] { ManualButtonClick(b); });
    btnOpStart->installEventFilter(this);
    v6->addWidget(acq);

    // Acquisition information: mode, memory size and time unit, start time.
    auto *info = new QGroupBox(panel6);
    info->setObjectName(QStringLiteral("GroupBox3"));
    auto *gi = new QGridLayout(info);
    Label8 = MakeLabel(info, "Label8", QStringLiteral("PHA"));
    gi->addWidget(Label8, 0, 0);
    Label9 = MakeLabel(info, "Label9", QStringLiteral("4096"));
    gi->addWidget(Label9, 0, 1);
    lblTUnit = MakeLabel(info, "lblTUnit", QString());
    gi->addWidget(lblTUnit, 0, 2);
    // A placeholder until a start time is shown.
    lblStartTime = MakeLabel(info, "lblStartTime", QStringLiteral("0000/00/00 00:00:00"));
    gi->addWidget(lblStartTime, 1, 0, 1, 3);
    v6->addWidget(info);

    // Areas of the current ROI.
    auto *areas = new QGroupBox(QStringLiteral("ROI Area"), panel6);
    areas->setObjectName(QStringLiteral("GroupBox4"));
    auto *gn = new QGridLayout(areas);
    gn->addWidget(MakeLabel(areas, "Label6", QStringLiteral("NET")), 0, 0);
    NETLbl = MakeLabel(areas, "NETLbl", QStringLiteral("0"));
    gn->addWidget(NETLbl, 0, 1);
    gn->addWidget(MakeLabel(areas, "Label7", QStringLiteral("GROSS")), 1, 0);
    GRSLbl = MakeLabel(areas, "GRSLbl", QStringLiteral("0"));
    gn->addWidget(GRSLbl, 1, 1);
    v6->addWidget(areas);

    // The gauges: dead time (red shape in Panel3) and preset progress (green shape in Panel4).
    const Gauge dead = MakeGauge(panel6, "Panel3", "Shape1", QColor(255, 0, 0), "lblDead", QStringLiteral("0%"), 80);
    Panel3 = dead.Panel;
    Shape1 = dead.Shape;
    lblDead = dead.Label;
    v6->addWidget(Panel3);
    const Gauge preset = MakeGauge(panel6, "Panel4", "Shape2", QColor(0, 128, 0), "Label17", QStringLiteral("0"), 120);
    Panel4 = preset.Panel;
    Shape2 = preset.Shape;
    Label17 = preset.Label;
    v6->addWidget(Panel4);

    // View buttons (their commands come with the view commands).
    auto *viewBox = new QWidget(panel6);
    viewBox->setObjectName(QStringLiteral("Panel5"));
    auto *gv = new QGridLayout(viewBox);
    gv->setContentsMargins(0, 0, 0, 0);
    // The table order fixes the grid: with two columns, entry k goes to row k/2 and column k%2.
    // For example, the sixth entry, Line/Dot with tag 0, lands at row 2, column 1.
    const struct {
        const char *Name;
        const char *Caption;
        int Tag;
    } viewButtons[] = {{"Button2", "Lo&g/Liner", 1}, {"Button3", "\u25B3 &up", 2},  {"Button4", "\u25BD &dn", 3},
                       {"Button18", "< &exp >", 4},  {"Button19", "> &cmp <", 5},     {"Button1", "L&ine/Dot", 0}};
    int k = 0;
    for (const auto &vb : viewButtons) {
        auto *b = MakeButton(viewBox, vb.Name, QString::fromUtf8(vb.Caption), vb.Tag);
        b->setEnabled(false);
        Unbuilt.insert(b);
        gv->addWidget(b, k / 2, k % 2);
        ++k;
    }
    v6->addWidget(viewBox);

    auto *grpROI = new QGroupBox(QStringLiteral("ROI"), panel6);
    grpROI->setObjectName(QStringLiteral("grpROI"));
    auto *gr = new QGridLayout(grpROI);
    ComboBox1 = new QComboBox(grpROI);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The item index is one less than the ROI number. FormShow selects index 0 and sets CurrentRoi
    // to 1 together.
    for (int i = 1; i <= 99; ++i)
        ComboBox1->addItem(QString::number(i));
    gr->addWidget(ComboBox1, 0, 0);
    auto *autoRoi = new QCheckBox(QStringLiteral("Auto sequence"), grpROI);
    autoRoi->setObjectName(QStringLiteral("AutoRoiCheck"));
    gr->addWidget(autoRoi, 0, 1);
    gr->addWidget(MakeLabel(grpROI, "Label5", QStringLiteral("Lch")), 1, 0);
    auto *lch = new QLineEdit(grpROI);
    lch->setObjectName(QStringLiteral("DispLchEdit"));
    gr->addWidget(lch, 1, 1);
    gr->addWidget(MakeLabel(grpROI, "Label4", QStringLiteral("Rch")), 2, 0);
    auto *rch = new QLineEdit(grpROI);
    rch->setObjectName(QStringLiteral("DispRchEdit"));
    gr->addWidget(rch, 2, 1);
    auto *set = MakeButton(grpROI, "Button5", QStringLiteral("&SET"), 0);
    auto *clr = MakeButton(grpROI, "Button6", QStringLiteral("Clea&r"), 0);
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox1, autoRoi, lch, rch, set, clr}) {
        w->setEnabled(false); // ROI editing comes with the ROI commands
        Unbuilt.insert(w);
    }
    gr->addWidget(set, 3, 0);
    gr->addWidget(clr, 3, 1);
    v6->addWidget(grpROI);
    v6->addStretch(1);

    auto *panel2 = new QWidget(panel6);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto *h2 = new QHBoxLayout(panel2);
    h2->setContentsMargins(0, 0, 0, 0);
    edtCmnt = new QLineEdit(panel2);
    edtCmnt->setObjectName(QStringLiteral("edtCmnt"));
    hal::LimitEncodedLength(edtCmnt, 63); // the comment field's bytes
    edtCmnt->setReadOnly(true); // comment editing comes with the remaining handlers
    h2->addWidget(edtCmnt);
    v6->addWidget(panel2);
    h->addWidget(panel6);
    // Tight spacing, so the whole panel fits the window's default height.
    v6->setSpacing(2);
    // Runs after all boxes are built. Every group box in the panel was given a layout above, so
    // layout() is never null here.
    for (QGroupBox *g : panel6->findChildren<QGroupBox *>()) {
        g->layout()->setContentsMargins(4, 2, 4, 2);
        g->layout()->setSpacing(2);
    }
    gv->setSpacing(2);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    // The instrument's state has a part of its own, which menu hints do not overwrite.
    LinkStateLbl = new QLabel(StatusBar1);
    LinkStateLbl->setObjectName(QStringLiteral("LinkStateLbl"));
    StatusBar1->addPermanentWidget(LinkStateLbl);
    ShowLinkState(); // said from the first paint on
}

// Unbuilt.remove returns false for a control never registered or already served, so a second call,
// or a null control, changes nothing. QAction is tested first because it is not a widget.
void TMainForm::MarkServed(QObject *control)
{
    if (!control || !Unbuilt.remove(control))
        return;
    if (auto *a = qobject_cast<QAction *>(control))
        a->setEnabled(true);
    else if (auto *w = qobject_cast<QWidget *>(control))
        w->setEnabled(true);
}

// A menu can act when at least one visible non-separator item is enabled, or when a submenu can
// act, judged recursively by its contents rather than by its entry's enabled flag. A menu switched
// off through SetBuiltEnabled is refused at once. For example, a menu whose only items are unbuilt
// returns false.
bool TMainForm::MenuCanAct(QMenu *menu) const
{
    if (!menu || menu->property(StateDisabledProperty).toBool())
        return false;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (QMenu *sub = a->menu() ? qobject_cast<QMenu *>(a->menu()) : nullptr) {
            if (MenuCanAct(sub))
                return true;
        } else if (a->isEnabled()) {
            return true;
        }
    }
    return false;
}

// Only direct submenu entries are set here. Deeper levels are judged when their own menu opens,
// for menus made by AddMenu.
void TMainForm::RefreshSubmenus(QMenu *menu)
{
    for (QAction *a : menu->actions())
        if (QMenu *sub = a->menu() ? qobject_cast<QMenu *>(a->menu()) : nullptr)
            a->setEnabled(MenuCanAct(sub));
}

// A request to enable is ignored while the control is still unbuilt. For a menu, the request is
// stored in a property that MenuCanAct honours, and its entry is enabled only if some item in it
// can also act.
void TMainForm::SetBuiltEnabled(QObject *control, bool enabled)
{
    if (!control)
        return;
    const bool e = enabled && !Unbuilt.contains(control);
    if (auto *a = qobject_cast<QAction *>(control))
        a->setEnabled(e);
    else if (auto *m = qobject_cast<QMenu *>(control)) {
        m->setProperty(StateDisabledProperty, !e);
        m->menuAction()->setEnabled(e && MenuCanAct(m));
    }
    else if (auto *w = qobject_cast<QWidget *>(control))
        w->setEnabled(e);
}

// ---- life cycle ----------------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The flag lets later show events, such as after a minimise, pass without queuing a second
    // start-up.
    if (!ShowQueued) {
        ShowQueued = true;
        // The start-up runs once the window is on screen, not inside the show event, so the
        // modal model question is not opened from a show event.
        QMetaObject::invokeMethod(this, &TMainForm::FormShow, Qt::QueuedConnection);
    }
}

// Nothing runs a second time, after a close, or without data; FormShow can also arrive after the
// program was told to end.
void TMainForm::FormShow()
{
    if (StartupDone || CloseDone || !ComData)
        return;
    TComData &d = *ComData;
    Renderer.Bind(ComData);
    // Steps 1-4: the hint handler is the status bar's own (status tips); number, cursor, folder.
    d.McaNo = ParseMcaNo(McaNoText);
    d.DefaultCursor = 0;
    d.StartDir = QDir::currentPath();
    LoadLanguageFile();
    d.SlotNames = {QStringLiteral("Read data"), QStringLiteral("MCA#1 Data"), QStringLiteral("MCA#2 Data"),
                   QStringLiteral("MCA#3 Data"), QStringLiteral("MCA#4 Data"), QStringLiteral("Calc Data"),
                   QStringLiteral("MEM Data"), QString()};
    // Defaults are set before the settings file is read.
    d.SetDefaults();
    d.LoadInf(QStringLiteral("HALMON"), d.McaNo);
    if (CloseDone) // the program was told to end while the start-up's message was open
        return;

    // Step 9: the model question, at every start.
    {
        TfrmSelMCA sel(this);
        sel.SetSelected(d.McaSetup.McaModel);
        win::CurrentPrompter().ExecModal(sel);
        // The dialog's choice is stored narrowed to the setup's 16-bit field.
        d.McaSetup.McaModel = int16_t(sel.Selected());
    }
    if (CloseDone) // the program was told to end while the question was open
        return;
    const int model = d.McaSetup.McaModel;
    // Models 0 and 1 hide the ADC item and models 2 and 3 show it. Any other value leaves it as
    // built.
    if (QAction *adc = Action("menADC")) {
        if (model == 0 || model == 1)
            adc->setVisible(false);
        else if (model == 2 || model == 3)
            adc->setVisible(true);
    }
    d.ZeroGainMode = (model == 2 || model == 3) ? 1 : 0;
    d.McaSetup.McaNumber = int16_t(d.McaNo);
    // Every slot starts as a copy of the setup just loaded and chosen.
    for (auto &slot : d.Slots)
        slot = d.McaSetup;
    setWindowTitle(QStringLiteral("Network MCA monitoring program for windows. (MCA# ") + QString::number(d.McaNo) +
                   QStringLiteral(")"));
    // The buffer is zeroed and its last byte forced to 0, so fromLatin1 always finds the end
    // inside the buffer, even if Mensura_Ver fills all 128 bytes.
    char version[128] = {};
    Mensura_Ver(version);
    version[sizeof version - 1] = 0;
    d.CalcVersionText = QString::fromLatin1(version);
    DetectOutsidePrograms();
    ComboBox1->setCurrentIndex(0);
    d.Slots[1].CurrentRoi = 1;
    d.McaSetup.CurrentRoi = 1;
    // Any stored value other than '0' counts as '1'. For example, a ClearConfirm of 'x' gives
    // clearFlag '1', and '0' is passed on.
    const char clearFlag = d.Slots[1].ClearConfirm == '0' ? '0' : '1';
    // ToggleQuickClear takes the inverted value: '1' (ask) comes back as ClearConfirm '1'.
    const bool quick = d.ToggleQuickClear(clearFlag == '0' ? '1' : '0');
    Action("MCAClearQuick1")->setChecked(quick);
    Action("ImageWrite1")->setChecked(d.Slots[1].ImageWrite == '1');
    d.LinkInit();

    d.VfsStep = 17;
    // A vertical scale of 99 means the logarithmic view (InitViews sets Linear 0 for it) with a
    // full scale of 6; any other value is used directly as the full scale.
    d.FullScale = d.McaSetup.VerticalScale == 99 ? 6.0 : double(d.McaSetup.VerticalScale);
    // Pixels per full-scale unit, with one pixel spare at top and bottom; a zero full scale
    // divides by 1. For example, a 402-pixel box with full scale 6 gives 400/6, about 66.7.
    YScale = double(SPCPntBox->height() - 2) / (d.FullScale != 0 ? d.FullScale : 1.0);
    InitViews(d.CurSlot);
    // InitViews only resets views 0 to 6. This copies slot 1's view to every other slot, including
    // 7.
    for (int s : {0, 2, 3, 4, 5, 6, 7})
        d.Views[std::size_t(s)] = d.Views[1];

    Action("ROIONOFF1")->setChecked(d.Slots[1].RoiDisplay == 1);
    if (auto *l = findChild<QLineEdit *>(QStringLiteral("DispLchEdit")))
        l->setText(QString::number(d.Slots[1].RoiLow[1]));
    if (auto *r = findChild<QLineEdit *>(QStringLiteral("DispRchEdit")))
        r->setText(QString::number(d.Slots[1].RoiHigh[1]));
    CheckFrameOnOff(d.McaSetup.GridOn == 1 ? 1 : 0);
    SetRightButtonFunc(d.McaSetup.RightButtonFunc);
    SyncTimesPosition();
    for (int item = 0; item <= 11; ++item)
        UpdateDispItem(item);
    if (auto *autoRoi = findChild<QCheckBox *>(QStringLiteral("AutoRoiCheck")))
        autoRoi->setChecked(true);
    d.RedrawAll = 0;
    const QString comment = QString::fromStdString(hal::GetText(d.McaSetup.Comment));
    edtCmnt->setText(comment);
    edtCmnt->setToolTip(PlainToolTip(comment));

    // The pacing is created only now, with settings and views ready, so its first step cannot draw
    // before start-up. UsableInterval bounds the stored interval: 0 becomes 256 ms, 5 becomes 10
    // ms, and anything above 60000 is cut to it.
    DispThreadPtr = new TDispThread([this] { RedrawSPC(); }, this);
    DispThreadPtr->Resume();
    DispThreadPtr->Enabled = true;
    DispThreadPtr->SetInterval(d.McaSetup.RefreshInterval);

    // Clears slot 1's start date and time. The lambda keeps a pointer to the data, not a copy.
    auto zeroStart = [data = &d] {
        hal::SlotSettings &s = data->Slots[1];
        s.StartYear = s.StartMonth = s.StartDay = s.StartHour = s.StartMinute = s.StartSecond = 0;
    };
    d.DetectOs();
    // Set before the connect is handed off, so a close while it is pending asks the question and
    // runs the full shut-down.
    StartupDone = true;
    // The start-up connect runs on the link thread; the start-up ends when its outcome is in.
    if (d.McaSetup.LinkActive == '1') {
        // Runs when the connect's outcome is in. The start time is cleared only if the instrument
        // reports no measurement running, so a measurement already under way keeps its start time.
        NetConnect([this, zeroStart] {
            if (ComData && ComData->McaSetup.Running == 0)
                zeroStart();
            FinishStartup();
        });
    } else {
        zeroStart();
        FinishStartup();
    }
}

// Ends the start-up on both paths: it shows readout item 11, forces a full redraw of the current
// slot, copies it to the screen and announces StartupFinished.
void TMainForm::FinishStartup()
{
    if (!ComData)
        return;
    UpdateDispItem(11);
    ComData->RedrawAll = 1;
    Renderer.DrawSpectrum(ComData->CurSlot);
    Blit();
    emit StartupFinished();
}

bool TMainForm::FormCloseQuery()
{
    if (!ComData)
        return true;
    // The program cannot end while the ROI-MCS window is measuring; the notice explains the
    // refusal.
    if (frmTrend && frmTrend->Measuring) {
        ComData->NotifyMessage(QStringLiteral("Now ROIMCS Measuring"), QStringLiteral("ROIMCS Measure"), 'I');
        return false;
    }
    // Repaints pause while the question is open. On a refusal the flag goes back to its earlier
    // value, not to true, so a pacing that was off stays off.
    const bool wasEnabled = DispThreadPtr && DispThreadPtr->Enabled;
    if (DispThreadPtr)
        DispThreadPtr->Enabled = false;
    if (!ComData->ConfirmMessage(QStringLiteral("Ending Processing"), QStringLiteral("Does it end a program"), 'W')) {
        if (DispThreadPtr)
            DispThreadPtr->Enabled = wasEnabled;
        return false;
    }
    return true;
}

void TMainForm::FormClose()
{
    if (CloseDone || !ComData)
        return;
    // Setting the flag first makes every later call return at once, so a close after
    // CloseWithoutQuestion or a second closeEvent does no second shut-down.
    CloseDone = true;
    if (DispThreadPtr)
        DispThreadPtr->Terminate(); // no repaint after this, in particular none after LinkEnd
    DispThreadPtr = nullptr;
    if (!StartupDone)
        return; // the start-up never reached the settings file and the link
    // The program ends with all its windows. A ROI-MCS run still going is stopped first and a job
    // by its window's own close, both while the link is still open.
    if (frmTrend && (frmTrend->Measuring || (frmTrend->Run() && frmTrend->Run()->Active())))
        frmTrend->StopRoiMcs();
    // Other visible top-level windows are closed here, while the link is still open, so their own
    // close handlers can still use it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
    // A close by signal takes the window away at once: what follows may wait for queued writes
    // and the link.
    if (ClosingWithoutQuestion)
        hide();
    // Nothing hands files over any more: the ones still queued are written (and a failure said)
    // before the program ends.
    ComData->FinishFileWrites();
    hal::TNotices::ShowAllNow(); // what the last outcomes tell: no event loop may follow
    DataTimer.stop();
    // The settings are saved before the disconnect and the link end, under the same name and
    // number FormShow loaded them with.
    ComData->SaveInf(QStringLiteral("HALMON"), ComData->McaNo);
    NetUnconnect();
    // A connect under way gives up; the closes handed to the link thread run before the end.
    ComData->FinishCommands();
    ComData->LinkEnd();
}

void TMainForm::CloseWithoutQuestion()
{
    ClosingWithoutQuestion = true;
    // A close by signal asks nothing: what the shut-down would show goes to standard error.
    win::StderrPrompter quiet;
    FormClose();
    close();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The question is asked only after a finished start-up, before any shut-down, and never for a
    // close by signal. Because FormClose ran already, the close() in CloseWithoutQuestion arrives
    // here with CloseDone set and is accepted without asking.
    if (!ClosingWithoutQuestion && StartupDone && !CloseDone && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainForm::PauseDispThread(bool resume)
{
    if (!DispThreadPtr)
        return;
    // Does nothing before FormShow has created the pacing or after FormClose has cleared it.
    if (resume)
        DispThreadPtr->Resume();
    else
        DispThreadPtr->Suspend();
}

void TMainForm::InitViews(int slot)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    // An out-of-range slot is clamped rather than refused.
    slot = std::clamp(slot, 0, SlotCount - 1);
    const hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    // Mode 1 uses the PHA channel count and any other mode the MCS count. For example, 4096
    // channels give a cursor at 2048, a start at 0 and a width of 4096, capped at MaxChannels.
    const int n = s.Mode == 1 ? s.PhaChannels : s.McsChannels;
    d.RedrawAll = 1;
    ViewParams &v = d.Views[std::size_t(slot)];
    v.Cursor = n / 2;
    d.CursorCh = v.Cursor;
    v.Start = 0;
    v.Width = std::min(n, hal::MaxChannels);
    v.Linear = d.McaSetup.VerticalScale == 99 ? 0 : 1;
    d.ViewStart = v.Start;
    d.ViewWidth = v.Width;
    d.ViewLinear = v.Linear;
    // The full scale comes from the table entry at the clamped VfsStep. Vfs keeps its truncated
    // integer part and FullScaleReal the exact value.
    const double vfs = d.VfsTable[std::size_t(std::clamp(d.VfsStep, 0, int(d.VfsTable.size()) - 1))];
    // Views 0 to 6 all get the same range, scale and cursor, so a switch between them shows the
    // same region; view 7 is left alone.
    for (int k = 0; k <= 6; ++k) {
        ViewParams &w = d.Views[std::size_t(k)];
        w.Cursor = n / 2;
        w.Start = v.Start;
        w.Width = v.Width;
        w.Linear = v.Linear;
        w.Vfs = int32_t(std::trunc(vfs));
        w.FullScaleReal = vfs;
        w.ScrollDivisions = 5;
    }
    ClampCursor();
}

void TMainForm::ClampCursor()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    // MemSize is refreshed on each call, even when the cursor already lies inside the view.
    MemSize = DisplayedMemSize();
    ViewParams &v = d.Views[std::size_t(std::clamp(d.CurSlot, 0, SlotCount - 1))];
    // Both ends count as inside. For example, with start 0 and width 1024, a cursor at 1500 moves
    // to 512, while one at 1024 stays.
    if (v.Cursor < v.Start || v.Cursor > v.Start + v.Width) {
        v.Cursor = v.Start + v.Width / 2;
        d.CursorCh = v.Cursor;
    }
}

void TMainForm::ShowDeadTime(int32_t p)
{
    // While disconnected the gauge is left exactly as it was, not reset.
    if (!ComData || !ComData->Connected)
        return;
    const TComData &d = *ComData;
    const hal::SlotSettings &shown = d.Slots[std::size_t(std::clamp(d.CurSlot, 0, SlotCount - 1))];
    const bool trend = frmTrend && frmTrend->isVisible() && frmTrend->Measuring;
    // The gauge shows the value while the visible ROI-MCS window is measuring, or while the shown
    // slot runs in mode 1.
    const bool live = trend || (shown.Running == 1 && shown.Mode == 1);
    if (live && p > 0) {
        p = std::min(p, 100);
        // The bar takes p percent of the panel, less one pixel, never below 0. For example, p=37
        // on a 200-pixel panel gives 74-1=73; values above 100 are first cut to 100.
        Shape1->resize(std::max(int(std::trunc(p * 0.01 * Panel3->width())) - 1, 0), Shape1->height());
        lblDead->setText(QString::number(p) + QStringLiteral("%"));
        return;
    }
    Shape1->resize(1, Shape1->height());
    lblDead->setText(QStringLiteral("0%"));
}

void TMainForm::ShowPresetProgress(double value)
{
    // The preset is read back from the label's leading digits, so the gauge follows whatever the
    // label was last given.
    const int64_t preset = LeadingInteger(Label17->text());
    int w = 0;
    // For example, a 200-pixel panel, a preset of 1000 and a value of 250 give 50 pixels, and a
    // 49-pixel bar after the one-pixel margin. A preset of 0 or below leaves the bar empty.
    if (preset > 0)
        w = int(std::trunc(double(Panel4->width()) / double(preset) * value));
    // The clamp keeps an overrun from drawing past the panel: at most width+1, and so a bar no
    // wider than the panel.
    w = std::clamp(w, 0, Panel4->width() + 1);
    Shape2->resize(std::max(w - 1, 0), Shape2->height());
    bool live = false;
    if (ComData)
        live = ComData->CurSlot == 1 && ComData->Connected && ComData->Slots[1].Running == 1;
    QPalette lp = Label17->palette();
    lp.setColor(QPalette::WindowText, live ? QColor(255, 0, 0) : QColor(0, 0, 0));
    Label17->setPalette(lp);
    SetWidgetColour(Shape2, QPalette::Window, live ? qRgb(0, 255, 0) : qRgb(0, 128, 0));
}

void TMainForm::UpdateGauges()
{
    if (!ComData)
        return;
    const TComData &d = *ComData;
    ShowDeadTime(d.DeadTime);
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    const hal::SlotSettings &s = d.Slots[std::size_t(slot)];
    double value = 0;
    if (s.Mode == 1) {
        // In mode 1 the value is one of the slot's first two spectrum entries: index 1 when
        // StopMode is 0, otherwise index 0.
        value = d.Spectra[std::size_t(slot)][s.StopMode == 0 ? 1 : 0];
    } else {
        // With no live time recorded the preset gauge keeps its last state; only the dead-time
        // gauge above was updated.
        if (s.LiveTime == 0)
            return;
        value = s.LiveTime;
    }
    ShowPresetProgress(value);
}

} // namespace halmon
