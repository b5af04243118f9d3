// MainUnit.cpp - TfrmMain: the form, start-up, shut-down, menus, help and about.
#include "MainUnit.h"

#include "About.h"
#include "ComDataUnit.h"
#include "FormScale.h"
#include "JobconUnit.h"
#include "Main.h"
#include "OpenDocument.h"
#include "PathUtil.h"
#include "Prompter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>

#include <algorithm>

namespace halmulti {

namespace {

// The design's sizes in pixels at 96 dpi. The client area is 146 x 231 with the status bar; the
// buttons and lamps fill the 209 pixels above it.
constexpr int ClientWidth = 146, ContentsHeight = 209;
constexpr int ButtonLeft = 7, ButtonTop = 3, ButtonWidth = 132, ButtonHeight = 29, ButtonGap = 2, ButtonFontPx = 19;
constexpr int LampLeft = 5, LampTop = 97, LampWidth = 34, LampHeight = 28, LampFontPx = 27;
constexpr QRgb LampTeal = 0x008080;

} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMain"));
    FirstTick = 1;
    CreateComponents();
    CreateMenus();
    DataTimer.setInterval(150);
    Timer1.setInterval(1000);
    Timer2.setInterval(500);
    connect(&DataTimer, &QTimer::timeout, this, &TfrmMain::DataTimerTimer);
    connect(&Timer1, &QTimer::timeout, this, &TfrmMain::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &TfrmMain::Timer2Timer);
    connect(this, &TfrmMain::LampClicked, this, &TfrmMain::lblClick);
    connect(this, &TfrmMain::LampDoubleClicked, this, &TfrmMain::lblDblClick);
    // Single border: the window keeps the size its contents give it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Taken now, not at the show: the start-up may open a message (an unreadable settings file)
    // from the first show, and the window would then be made at a default size.
    layout()->activate();
}

void TfrmMain::CreateComponents()
{
    const double scale = hal::FormScale(*this);
    auto px = [scale](int v) { return hal::ScaledPx(v, scale); };
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);

    QFont buttonFont = font();
    buttonFont.setPixelSize(px(ButtonFontPx));
    const char *names[] = {"Button1", "Button2", "Button3"};
    // Alt+O belongs to the Option menu: the Stop button takes T, so each Alt letter of the
    // window has one use.
    const QString captions[] = {QStringLiteral("&Start"), QStringLiteral("S&top"), QStringLiteral("&Clear")};
    QPushButton **buttons[] = {&Button1, &Button2, &Button3};
    for (int tag = 0; tag < 3; ++tag) {
        auto *b = new QPushButton(captions[tag], client);
        b->setObjectName(QString::fromLatin1(names[tag]));
        b->setProperty("Tag", tag);
        b->setFont(buttonFont);
        b->setGeometry(px(ButtonLeft), px(ButtonTop + tag * (ButtonHeight + ButtonGap)), px(ButtonWidth),
                       px(ButtonHeight));
        connect(b, &QPushButton::clicked, this, [this, tag] { measBtnCntrl(tag); });
        *buttons[tag] = b;
    }

    // The lamp captions: a font too wide for the lamp (the widest caption is "16") is made smaller
    // until it fits, so the number always shows whole.
    const int lampWidth = px(LampWidth), lampHeight = px(LampHeight);
    QFont lampFont = font();
    lampFont.setPixelSize(px(LampFontPx));
    while (lampFont.pixelSize() > 6 && QFontMetrics(lampFont).horizontalAdvance(QStringLiteral("16")) > lampWidth)
        lampFont.setPixelSize(lampFont.pixelSize() - 1);
    for (int k = 1; k <= LastInstrument; ++k) {
        const QRect r(px(LampLeft + (k - 1) % 4 * LampWidth), px(LampTop + (k - 1) / 4 * LampHeight), lampWidth,
                      lampHeight);
        auto *shape = new QFrame(client);
        shape->setObjectName(QStringLiteral("Shape%1").arg(k));
        shape->setFrameStyle(QFrame::Box | QFrame::Plain);
        shape->setAutoFillBackground(true);
        shape->setGeometry(r);
        QPalette pal = shape->palette();
        pal.setColor(QPalette::WindowText, Qt::black); // the outline
        shape->setPalette(pal);
        Shape[std::size_t(k)] = shape;
        auto *label = new QLabel(QString::number(k), client);
        label->setObjectName(QStringLiteral("Label%1").arg(k));
        label->setProperty("Tag", k);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(lampFont);
        label->setGeometry(r);
        label->installEventFilter(this);
        Label[std::size_t(k)] = label;
        PaintLamp(k, false);
    }

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFont(StatusFont(font(), px(ClientWidth) - StatusMargins));
    connect(StatusBar1, &QStatusBar::messageChanged, this, [this](const QString &text) {
        StatusBar1->setToolTip(text == StatusShort && !text.isEmpty() ? StatusFull : text);
    });
    const int statusHeight = StatusBar1->sizeHint().height();
    client->setFixedSize(px(ClientWidth), std::max(px(ContentsHeight), px(ContentsHeight + 22) - statusHeight));
}

QAction *TfrmMain::AddItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(false); // until its command is served
    return a;
}

void TfrmMain::CreateMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto top = [this, bar](const char *name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        connect(m, &QMenu::aboutToShow, this, &TfrmMain::MenuDispClick);
        return m;
    };
    File1 = top("File1", QStringLiteral("&File"));
    SaveFiles1 = AddItem(File1, "SaveFiles1", QStringLiteral("&Save Files..."));
    QuickSaveFiles1 = AddItem(File1, "QuickSaveFiles1", QStringLiteral("&Quick Save Files..."));
    File1->addSeparator();
    SetFileComment1 = AddItem(File1, "SetFileComment1", QStringLiteral("Set File &Comment..."));
    SetFilePath1 = AddItem(File1, "SetFilePath1", QStringLiteral("Set File &Path..."));
    File1->addSeparator();
    Exit1 = AddItem(File1, "Exit1", QStringLiteral("E&xit..."));

    Option1 = top("Option1", QStringLiteral("&Option"));
    DispStatusPanel1 = AddItem(Option1, "DispStatusPanel1", QStringLiteral("&Disp Status Panel..."));
    Option1->addSeparator();
    Jobcon1 = AddItem(Option1, "Jobcon1", QStringLiteral("&Jobcon..."));
    Option1->addSeparator();
    DispMonitor1to81 = AddItem(Option1, "DispMonitor1to81", QStringLiteral("Disp Monitor (&1 to 8)"));
    DispMonitor1to81->setData(0); // Tag
    DispMonitor9to161 = AddItem(Option1, "DispMonitor9to161", QStringLiteral("Disp Monitor (&9 to 16)"));
    DispMonitor9to161->setData(1);

    Help1 = top("Help1", QStringLiteral("&About"));
    Help2 = AddItem(Help1, "Help2", QStringLiteral("Help..."));
    Help1->addSeparator();
    About1 = AddItem(Help1, "About1", QStringLiteral("&About the program..."));

    Serve(SaveFiles1, &TfrmMain::SaveFiles1Click);
    Serve(QuickSaveFiles1, &TfrmMain::QuickSaveFiles1Click);
    Serve(SetFileComment1, &TfrmMain::SetFileComment1Click);
    Serve(SetFilePath1, &TfrmMain::SetFilePath1Click);
    Serve(Exit1, &TfrmMain::Exit1Click);
    Serve(DispStatusPanel1, &TfrmMain::DispStatusPanel1Click);
    Serve(Jobcon1, &TfrmMain::Jobcon1Click);
    Serve(Help2, &TfrmMain::Help2Click);
    Serve(About1, &TfrmMain::AboutClick);
    ServeWorkMenus();
}

void TfrmMain::Serve(QAction *action, void (TfrmMain::*handler)())
{
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    Served.insert(action);
    action->setEnabled(true);
}

void TfrmMain::SetServedEnabled(QAction *action, bool enabled) { action->setEnabled(enabled && Served.contains(action)); }

void TfrmMain::EnableSaveMenus(bool enabled)
{
    for (QAction *a : {SaveFiles1, QuickSaveFiles1, SetFileComment1, SetFilePath1})
        SetServedEnabled(a, enabled);
}

void TfrmMain::PaintLamp(int k, bool connected)
{
    if (k < 1 || k > LastInstrument || !Shape[std::size_t(k)])
        return;
    QWidget *shape = Shape[std::size_t(k)];
    QPalette pal = shape->palette();
    pal.setColor(QPalette::Window, connected ? QColor(LampTeal) : palette().color(QPalette::Button));
    shape->setPalette(pal);
}

void TfrmMain::ShowStatus(const QString &text, const QString &full)
{
    if (!StatusBar1)
        return;
    StatusShort = text;
    StatusFull = full.isEmpty() ? text : full;
    StatusBar1->showMessage(text);
    StatusBar1->setToolTip(StatusFull);
}

bool TfrmMain::FitsStatusBar(const QString &text) const
{
    return StatusBar1 && StatusBar1->fontMetrics().horizontalAdvance(text) <= StatusBar1->width() - StatusMargins;
}

void TfrmMain::ShowStatusFitting(std::initializer_list<QString> forms)
{
    if (forms.size() == 0)
        return;
    const QString *shown = std::find_if(forms.begin(), forms.end(), [this](const QString &t) { return FitsStatusBar(t); });
    ShowStatus(shown != forms.end() ? *shown : *(forms.end() - 1), *forms.begin());
}

bool TfrmMain::event(QEvent *event)
{
    // The status bar holds one text that the commands write; a menu item's (empty) tip would
    // wipe it.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease) && qobject_cast<QLabel *>(watched)) {
        const int k = watched->property("Tag").toInt();
        if (type == QEvent::MouseButtonDblClick)
            emit LampDoubleClicked(k);
        else
            emit LampClicked(k);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!Shown) {
        Shown = true;
        if (const QScreen *s = screen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
        FormShow();
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!ClosingWithoutQuestion && Shown && !ShutDownDone && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    EmitClosed();
}

void TfrmMain::EmitClosed()
{
    if (ClosedSent)
        return;
    ClosedSent = true;
    emit Closed();
}

// ---- start-up and shut-down ----------------------------------------------------------------------

void TfrmMain::FormShow()
{
    ErrorBeep = 0;
    if (!ComData)
        return;
    TComData &d = *ComData;
    d.StartDir = QDir::currentPath();
    const QCursor *cursor = QGuiApplication::overrideCursor();
    SavedCursor = int32_t(cursor ? cursor->shape() : Qt::ArrowCursor);
    setWindowTitle(QStringLiteral("HALMULTI"));
    for (int slot = 0; slot < SlotCount; ++slot) {
        d.InitSlotDefaults(slot);
        d.Slots[std::size_t(slot)].LinkActive = '0';
        if (MainForm)
            MainForm->LoadSlotView(slot);
    }
    d.LoadInfFile(QStringLiteral("HALMULTI"), 0);
    if (ShutDownDone) // the program was told to end while the start-up's message was open
        return;
    // No batch save runs: the marker says so from the start.
    d.SetStopReadReadOnly();
    StartLink(); // WinSock_Init and Kivonet_Open with slot 0's reply time-out, on the link thread
    hal::SlotSettings &s0 = d.Slots[0];
    if (s0.ReadInterval < 0)
        s0.ReadInterval = 10;
    d.CurSlot = 1;
    d.VfsStep = 17;
    d.FullScale = s0.VerticalScale == 99 ? 6 : s0.VerticalScale;
    if (d.FullScale <= 0) {
        d.FullScale = 6;
        s0.VerticalScale = 99;
    }
    d.WorkShown = 0;
    Timer1.start(); // its first tick reconnects the instruments connected at the last exit
}

bool TfrmMain::FormCloseQuery()
{
    const bool polling = DataTimer.isActive();
    DataTimer.stop();
    // A save that waits holds still while the question is open; it is said which of its files
    // the end would leave unwritten.
    const bool saving = Timer2.isActive();
    Timer2.stop();
    QString question = QStringLiteral("プログラムを終了しますか?");
    if (SaveAsked()) {
        const QStringList notReady = SaveFilesNotReady();
        if (!notReady.isEmpty())
            question = QStringLiteral("A save is still waiting for the counts of its instruments. If the program "
                                      "ends now, these files are not written:\n") +
                       hal::FilesByFolderText(notReady) +
                       QStringLiteral("\n\nCancel: the save goes on waiting.\n\n") + question;
    }
    if (win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("終了処理"), question,
                                          win::BtnOk | win::BtnCancel) != win::BtnOk) {
        if (ShutDownDone)
            return true; // ended meanwhile (termination signal) while the question was open
        if (polling)
            DataTimer.start();
        if (saving && Saving)
            Timer2.start();
        return false;
    }
    FormClose();
    return true;
}

void TfrmMain::FormClose()
{
    if (ShutDownDone || !Shown)
        return;
    ShutDownDone = true;
    DataTimer.stop();
    Timer1.stop();
    // A save asked for writes the files ready; the others are named.
    EndSaveForClose();
    // The windows go at once; what follows may wait for the transaction under way.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != frmJobcon)
            w->hide();
    if (!ComData)
        return;
    // Saved while the reconnect flags still name the connected instruments.
    // A job ends before the link does; the job window writes its auto-save file.
    if (frmJobcon && frmJobcon->isVisible())
        frmJobcon->close();
    // The spectra handed to the file writer are the user's data: written before the end (bounded;
    // what could not be is said).
    ComData->FinishFileWrites();
    hal::TNotices::ShowAllNow(); // what the last outcomes tell: no event loop may follow
    ComData->SaveInfFile(QStringLiteral("HALMULTI"), 0);
    StopLink(); // the disconnects, Kivonet_Close, WinSock_End and the end of the link thread
    ComData->SetStopReadReadOnly();
}

void TfrmMain::CloseWithoutQuestion()
{
    ClosingWithoutQuestion = true;
    // A close by signal asks nothing: what the shut-down would show goes to standard error.
    win::StderrPrompter quiet;
    FormClose();
    // While the exit question is open a close is already under way and close() returns at once;
    // the program ends all the same.
    close();
    hide();
    EmitClosed();
}

void TfrmMain::Exit1Click() { close(); }

// ---- help and about ------------------------------------------------------------------------------

void TfrmMain::Jobcon1Click()
{
    if (!frmJobcon)
        return;
    frmJobcon->show();
    frmJobcon->raise();
    frmJobcon->activateWindow();
}

void TfrmMain::Help2Click()
{
    if (!ComData)
        return;
    hal::OpenHelpDocument(ComData->StartDir, QStringLiteral("HALMULTI") + QStringLiteral(".pdf"),
                          {QStringLiteral("Can't start Help!"), QStringLiteral("%1 was looked for in these folders:"),
                           QStringLiteral("%1 was found, but no program could open it.")});
}

void TfrmMain::AboutClick()
{
    hal::AboutBoxOptions o;
    o.ObjectName = "frmAboutBox";
    o.Version = "lblVer";
    o.Date = "lblRevDate";
    o.System = "lblOSVer";
    o.Note = nullptr;
    o.LinkVersion = "lblNetDll";
    o.CalcVersion = nullptr;
    o.PingVersion = "lblSondar";
    o.StaysOnTop = true;
    o.FixedSize = true;
    hal::TAboutBox box(this, o);
    box.setWindowTitle(QStringLiteral("About Program Information"));
    box.ProductName->setText(QStringLiteral("HALMULTI") + QStringLiteral(".EXE"));
    box.lblWinVers->setText(QStringLiteral("for Win 2000/XP"));
    box.Version->setText(QStringLiteral("1.0.0.0"));
    box.lblDate->setText(QStringLiteral("10/Jun/2005"));
    if (ComData) {
        box.lblVODOZID->setText(ComData->LinkVersionText);
        box.lblSONDAR->setText(ComData->PingVersionText);
    }
    win::CurrentPrompter().ExecModal(box);
}

} // namespace halmulti
