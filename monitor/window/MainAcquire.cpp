// MainAcquire.cpp - the main window: acquisition commands, connection and the periodic read.
#include "Main.h"
#include "MainWidgets.h"

#include "ComUnit.h"
#include "Forms.h"
#include "Prompter.h"
#include "Win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

namespace halmon {

namespace {

constexpr int MinReadInterval = 1;       // ms; 0 would poll the instrument in a busy loop
constexpr int MaxReadInterval = 60000;   // ms
constexpr int DefaultReadInterval = 10;  // ms, the settings default

// Status bar texts of the link's states beyond the designed ones.
const char *const ConnectingText = "Connecting NETWORK MCA";
const char *const NoReplyText = "No reply from the NETWORK MCA";

} // namespace

// ---- acquisition ---------------------------------------------------------------------------

int TMainForm::UsableReadInterval(int ms)
{
    if (ms <= 0)
        return DefaultReadInterval;
    return std::clamp(ms, MinReadInterval, MaxReadInterval);
}

void TMainForm::MeasCommand(int command)
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    if (d.Connected == 0 && command != 2) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::None, QCoreApplication::applicationName(), Msg(28),
                                          win::BtnOk);
        return;
    }
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    int result = 0;
    switch (command) {
    case 1:
        d.DeadTime = 0;
        result = d.StopMeas();
        break;
    case 2:
        if (d.Slots[std::size_t(slot)].ClearConfirm == '1' && !d.ConfirmMessage(Msg(29), Msg(30), 'W'))
            return;
        result = d.ClearMeas(d.CurSlot);
        break;
    case 3: {
        ShowPresetProgress(0);
        if (d.Slots[std::size_t(slot)].PresetTime < 1) {
            win::CurrentPrompter().MessageBox(win::MsgIcon::None, QCoreApplication::applicationName(), Msg(31),
                                              win::BtnOk);
            return;
        }
        const int32_t preset = d.McaSetup.Mode == 1 ? d.McaSetup.PresetTime : d.McaSetup.PresetSweeps;
        result = d.StartMeas(preset);
        UpdateDispItem(11);
        break;
    }
    default:
        break;
    }
    // A command the instrument did not answer is said, whatever the beep setting.
    if (result < 0)
        StatusBar1->showMessage(QString::fromLatin1(NoReplyText));
}

void TMainForm::ManualButtonClick(QObject *sender)
{
    if (!sender || !ComData)
        return;
    switch (sender->property("Tag").toInt()) {
    case 3:
        ComData->SetClearMode(0);
        MeasCommand(3);
        break;
    case 1: MeasCommand(1); break;
    case 2: MeasCommand(2); break;
    default: break;
    }
}

void TMainForm::menStartCntrlClick(int tag)
{
    if (!ComData)
        return;
    ComData->SetClearMode(tag);
    MeasCommand(3);
}

void TMainForm::ClearModeCntrl(int tag)
{
    if (!ComData)
        return;
    ComData->SetClearMode(tag);
    MeasCommand(3);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == btnOpStart && event->type() == QEvent::MouseButtonPress) {
        if (!btnOpStart->isEnabled())
            return true; // a disabled button does not act
        // btnOpStartMouseDown: any button shows the popup at the pointer's place on the button.
        auto *me = static_cast<QMouseEvent *>(event);
        popmOpStart->popup(btnOpStart->mapToGlobal(me->position().toPoint()));
        return true;
    }
    if (watched == SPCPntBox) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint p = me->position().toPoint();
            SPCPntBoxMouseDown(me->button(), p.x(), p.y());
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            SPCPntBoxMouseMove(p.x(), p.y());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            const QPoint p = me->position().toPoint();
            SPCPntBoxMouseUp(me->button(), p.x(), p.y());
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::NetConnectClick(int tag)
{
    if (!ComData)
        return;
    if (tag == 0) {
        NetConnect();
        return;
    }
    if (frmTrend && frmTrend->Measuring) {
        ComData->NotifyMessage(QStringLiteral("Now ROIMCS Measuring"), QStringLiteral("ROIMCS Measure"), 'I');
        return;
    }
    NetUnconnect();
    std::memset(ComData->McaSetup.LinkFlags, '0', sizeof ComData->McaSetup.LinkFlags);
}

void TMainForm::NetConnect()
{
    if (!ComData)
        return;
    // The connect sequence pauses for seconds: the window is painted, with the connecting state
    // and the busy cursor, before it starts.
    StatusBar1->showMessage(QString::fromLatin1(ConnectingText));
    if (ComData->Seams.BusyCursor)
        ComData->Seams.BusyCursor(true);
    repaint();
    const int r = ComData->ConnectMca();
    if (ComData->Seams.BusyCursor)
        ComData->Seams.BusyCursor(false);
    if (r != 0) {
        StatusBar1->clearMessage();
        DataTimer.stop();
        win::CurrentPrompter().MessageBox(win::MsgIcon::None, QCoreApplication::applicationName(), Msg(28),
                                          win::BtnOk);
        SetConnectState(4);
        return;
    }
    // The periodic read runs on the link thread; its results come back queued to this thread.
    ComData->StartReader([this](const TReadCycle &cycle) {
        QMetaObject::invokeMethod(this, [this, cycle] { ReadDelivered(cycle); }, Qt::QueuedConnection);
    });
    DataTimer.setInterval(UsableReadInterval(ComData->McaSetup.ReadInterval));
    DataTimer.start();
    StatusBar1->showMessage(QStringLiteral("Connect NETWORK MCA"));
    SetConnectState(5);
}

void TMainForm::NetUnconnect()
{
    if (!ComData)
        return;
    DataTimer.stop();
    SetConnectState(4);
    ComData->DisconnectMca();
    StatusBar1->showMessage(QStringLiteral("Unconnect NETWORK MCA"));
}

void TMainForm::DataTimerTimer()
{
    // Hands the next read to the link thread; a tick while one is in progress is skipped.
    if (ComData)
        ComData->RequestRead();
}

void TMainForm::ReadDelivered(const TReadCycle &cycle)
{
    if (!ComData)
        return;
    const int r = ComData->ApplyDeliveredRead(cycle);
    if (ComData->ErrorBeep) {
        if (r == -1)
            StatusBar1->showMessage(QStringLiteral("data read"));
        else if (r == -2)
            StatusBar1->showMessage(QStringLiteral("status read"));
    } else if (r < 0) {
        StatusBar1->showMessage(QString::fromLatin1(NoReplyText)); // an instrument gone quiet is said
    }
    UpdateDispItem(5);
}

void TMainForm::Jobcon1Click()
{
    if (!JobconForm)
        return;
    JobconForm->GroupBox3->setTitle(Msg(32));
    for (std::size_t i = 0; i < JobconForm->MsgText.size(); ++i)
        JobconForm->MsgText[i] = Msg(33 + int(i));
    JobconForm->show();
}

void TMainForm::SetMeasCtrlEnabled(bool enabled, int which)
{
    for (const char *name : {"ConfigC1"})
        SetBuiltEnabled(Menu(name), enabled);
    for (const char *name : {"ReadSpectrum1", "WriteViewSpectrum1", "DisplayMEM1", "MCAtoMEM1"})
        SetBuiltEnabled(Action(name), enabled);
    SetBuiltEnabled(Menu("MCAStart1"), enabled);
    for (QObject *o : std::initializer_list<QObject *>{btnOpStart, Action("MCAStopP1"), Action("MCAClear1"), Button15,
                                                       Button16, Button17})
        SetBuiltEnabled(o, enabled);
    if (which == 1)
        SetBuiltEnabled(Action("Jobcon1"), enabled);
    else
        SetBuiltEnabled(Menu("MeasureM1"), enabled);
    SetBuiltEnabled(Action("Unconnect1"), enabled);
}

void TMainForm::SetConnectState(int state)
{
    if (state == 3) {
        for (int i = 1; i <= 6; ++i)
            SetWidgetColour(SlotButtons[i], QPalette::WindowText, qRgb(0, 0, 0));
        return;
    }
    if (state != 4 && state != 5)
        return;
    const bool connected = state == 5;
    SetBuiltEnabled(Action("Connect1"), !connected);
    for (QObject *o : std::initializer_list<QObject *>{Action("Unconnect1"), Button16, Button15, btnOpStart,
                                                       Menu("MCAStart1"), Action("MCAStopP1")})
        SetBuiltEnabled(o, connected);
    // The ROI-MCS window's run button follows with that window.
    SetBuiltEnabled(Action("IPAddress1"), !connected);
    SetBuiltEnabled(Action("ChangeStatus1"), !connected);
}

} // namespace halmon
