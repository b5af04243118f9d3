// MainAcquire.cpp - the main window: acquisition commands, connection and the periodic read.
#include "Main.h"
#include "MainWidgets.h"

#include "ComUnit.h"
#include "Forms.h"
#include "Prompter.h"
#include "UiTexts.h"
#include "Win.h"

#include <algorithm>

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
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

namespace halmon {

namespace {

constexpr int MinReadInterval = 1;       // ms; 0 would poll the instrument in a busy loop
constexpr int MaxReadInterval = 60000;   // ms
constexpr int DefaultReadInterval = 10;  // ms, the settings default
// The longest wait of a write for the pass read after a stop: a few passes at the data reading
// time, at least this long.
constexpr int MinPassWaitMs = 20000;
constexpr int PassWaitPasses = 3;

// Status bar texts of the link's states, in the language shown.
QString ConnectingText() { return UiTextOf(UiText::LinkConnecting); }
QString NoReplyText() { return UiTextOf(UiText::LinkNoReply); }
QString ConnectedText() { return UiTextOf(UiText::LinkConnected); }

} // namespace

// ---- acquisition ---------------------------------------------------------------------------

int TMainForm::UsableReadInterval(int ms)
{
    if (ms <= 0)
        return DefaultReadInterval;
    return std::clamp(ms, MinReadInterval, MaxReadInterval);
}

template <class R>
void TMainForm::CommandOnLink(std::function<R()> transact, std::function<void(const R &)> apply)
{
    if (CommandsPending++ == 0 && ComData->Seams.BusyCursor)
        ComData->Seams.BusyCursor(true);
    QPointer<TMainForm> self(this);
    ComData->CommandThread().Post<R>(std::move(transact), [self, apply = std::move(apply)](const R &r) {
        if (!self || !ComData)
            return;
        if (--self->CommandsPending == 0 && ComData->Seams.BusyCursor)
            ComData->Seams.BusyCursor(false);
        apply(r);
    });
}

void TMainForm::SetClearModeOnLink(int tag)
{
    TComData *d = ComData;
    if (!d->Connected)
        return;
    CommandOnLink<TCommandResult>([d, tag] { return d->TransactClearMode(tag); },
                                  [](const TCommandResult &r) { ComData->ApplyCommand(r); });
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
    TComData *data = &d;
    // A write waiting for the counts after a stop gives way to the next command.
    EndPassWait();
    switch (command) {
    case 1:
        d.StopAsked();
        CommandOnLink<TCommandResult>([data] { return data->TransactStop(); }, [this](const TCommandResult &r) {
            ComData->DeadTime = 0;
            ComData->ApplyCommand(r);
            ComData->StopDone(r);
            MeasDone(1, true, r.Result);
        });
        break;
    case 2:
        if (d.Slots[std::size_t(slot)].ClearConfirm == '1' && !d.ConfirmMessage(Msg(29), Msg(30), 'W'))
            return;
        if (d.CurSlot != 1 || !d.Connected) {
            // A stored or calculated slot, or no instrument: the memory only.
            MeasDone(2, false, d.ClearMeas(d.CurSlot));
            break;
        }
        CommandOnLink<TCommandResult>([data] { return data->TransactClear(); },
                                      [this](const TCommandResult &r) { MeasDone(2, true, ComData->ApplyClear(r)); });
        break;
    case 3: {
        ShowPresetProgress(0);
        if (d.Slots[std::size_t(slot)].PresetTime < 1) {
            win::CurrentPrompter().MessageBox(win::MsgIcon::None, QCoreApplication::applicationName(), Msg(31),
                                              win::BtnOk);
            return;
        }
        const int32_t preset = d.McaSetup.Mode == 1 ? d.McaSetup.PresetTime : d.McaSetup.PresetSweeps;
        CommandOnLink<TCommandResult>([data, plan = d.StartPlan(preset)] { return data->TransactStart(plan); },
                                      [this](const TCommandResult &r) {
                                          const int result = ComData->ApplyStart(r);
                                          UpdateDispItem(11);
                                          MeasDone(3, true, result);
                                      });
        break;
    }
    default:
        break;
    }
}

void TMainForm::MeasDone(int command, bool liveSlot, int result)
{
    // A command the instrument did not answer is said, whatever the beep setting.
    if (result < 0)
        StatusBar1->showMessage(NoReplyText());
    if (command != 2 || liveSlot)
        NoteReply(result >= 0);
}

void TMainForm::ManualButtonClick(QObject *sender)
{
    if (!sender || !ComData)
        return;
    switch (sender->property("Tag").toInt()) {
    case 3:
        SetClearModeOnLink(0);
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
    SetClearModeOnLink(tag);
    MeasCommand(3);
}

void TMainForm::ClearModeCntrl(int tag)
{
    if (!ComData)
        return;
    SetClearModeOnLink(tag);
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
    EndPassWait();
    if (tag == 0) {
        NetConnect();
        return;
    }
    if (ConnectRunning) {
        // The connect under way is given up: it ends after the transaction in progress, and its
        // outcome shows the unconnected state.
        ComData->AbandonConnect();
        std::memset(ComData->McaSetup.LinkFlags, '0', sizeof ComData->McaSetup.LinkFlags);
        return;
    }
    if (frmTrend && frmTrend->Measuring) {
        ComData->NotifyMessage(QStringLiteral("Now ROIMCS Measuring"), QStringLiteral("ROIMCS Measure"), 'I');
        return;
    }
    NetUnconnect();
    std::memset(ComData->McaSetup.LinkFlags, '0', sizeof ComData->McaSetup.LinkFlags);
}

void TMainForm::NetConnect(std::function<void()> then)
{
    if (!ComData || ConnectRunning) {
        if (then)
            then();
        return;
    }
    // The connect sequence pauses for seconds on the link thread; meanwhile the window paints,
    // shows the connecting state and the busy cursor, and the instrument's commands are disabled.
    ConnectRunning = true;
    AfterConnect = std::move(then);
    DataTimer.stop();
    StatusBar1->showMessage(ConnectingText());
    if (ComData->Seams.BusyCursor)
        ComData->Seams.BusyCursor(true);
    SetConnectState(4);
    ShowLinkState();
    ComData->ConnectOnLink([this](int r) { ConnectFinished(r); });
}

void TMainForm::ConnectFinished(int r)
{
    ConnectRunning = false;
    NoReply = false;
    if (ComData->Seams.BusyCursor)
        ComData->Seams.BusyCursor(false);
    auto then = std::move(AfterConnect);
    AfterConnect = nullptr;
    if (r == ConnectAbandoned) {
        // The user's disconnect: no message, the state it asked for.
        DataTimer.stop();
        SetConnectState(4);
        StatusBar1->showMessage(QStringLiteral("Unconnect NETWORK MCA"));
        ShowLinkState();
    } else if (r != 0) {
        StatusBar1->clearMessage();
        SetConnectState(4);
        ShowLinkState();
        win::CurrentPrompter().MessageBox(win::MsgIcon::None, QCoreApplication::applicationName(), Msg(28),
                                          win::BtnOk);
    } else {
        // The periodic read runs on the link thread; its results come back queued to this thread.
        ComData->StartReader([this](const TReadCycle &cycle) { ReadDelivered(cycle); });
        DataTimer.setInterval(UsableReadInterval(ComData->McaSetup.ReadInterval));
        DataTimer.start();
        StatusBar1->showMessage(ConnectedText());
        SetConnectState(5);
        ShowLinkState();
        UpdateDispItem(5);
    }
    if (then)
        then();
}

void TMainForm::NetUnconnect()
{
    if (!ComData)
        return;
    EndPassWait();
    DataTimer.stop();
    SetConnectState(4);
    ComData->DisconnectMca();
    NoReply = false;
    StatusBar1->showMessage(QStringLiteral("Unconnect NETWORK MCA"));
    ShowLinkState();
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
        StatusBar1->showMessage(NoReplyText()); // an instrument gone quiet is said
    }
    if (r < 0)
        NoteReply(false);
    else if (cycle.Read && cycle.Generation == ComData->ReadGeneration && ComData->Connected)
        NoteReply(true);
    UpdateDispItem(5);
    if (PassWaiter && !ComData->FreshPassWanted()) {
        auto then = std::move(PassWaiter);
        PassWaiter = nullptr;
        PassWaitLimit.stop();
        if (StatusBar1->currentMessage() == UiTextOf(UiText::LivePassWait))
            StatusBar1->clearMessage();
        then();
    }
}

void TMainForm::AfterFreshPass(int slot, std::function<void()> then)
{
    EndPassWait();
    if (!ComData || slot != 1 || !ComData->Connected || !ComData->FreshPassWanted()) {
        then();
        return;
    }
    PassWaiter = std::move(then);
    const int blocks = std::max(1, ComData->LiveChannels() / BlockWords);
    const int interval = UsableReadInterval(ComData->McaSetup.ReadInterval);
    PassWaitLimit.setSingleShot(true);
    PassWaitLimit.start(std::max(MinPassWaitMs, PassWaitPasses * blocks * interval));
    StatusBar1->showMessage(UiTextOf(UiText::LivePassWait));
}

void TMainForm::EndPassWait()
{
    if (!PassWaiter)
        return;
    PassWaiter = nullptr;
    PassWaitLimit.stop();
    if (StatusBar1->currentMessage() == UiTextOf(UiText::LivePassWait))
        StatusBar1->clearMessage();
}

void TMainForm::PassWaitOver()
{
    if (!PassWaiter)
        return;
    const int seconds = (PassWaitLimit.interval() + 999) / 1000;
    PassWaiter = nullptr;
    StatusBar1->showMessage(UiTextOf(UiText::LivePassNotRead).arg(seconds));
}

void TMainForm::NoteReply(bool replied)
{
    if (!replied) {
        NoReply = true;
    } else if (NoReply) {
        // The first good reply takes the message back.
        NoReply = false;
        if (StatusBar1->currentMessage() == NoReplyText())
            StatusBar1->showMessage(ConnectedText());
    }
    ShowLinkState();
}

void TMainForm::ShowLinkState()
{
    if (!LinkStateLbl)
        return;
    // Before the data module exists (the window is built first) nothing is connected.
    UiText state = UiText::StateUnconnected;
    if (ConnectRunning)
        state = UiText::StateConnecting;
    else if (!ComData || !ComData->Connected)
        state = UiText::StateUnconnected;
    else if (NoReply)
        state = UiText::StateNoReply;
    else
        state = ComData->Slots[1].Running != 0 ? UiText::StateAcquiring : UiText::StateStopped;
    LinkStateLbl->setText(UiTextOf(state));
    // The note that the connect succeeded is news only until the instrument acquires.
    if (state == UiText::StateAcquiring && StatusBar1->currentMessage() == ConnectedText())
        StatusBar1->clearMessage();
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
    // While the connect sequence runs, neither it nor any instrument command can be given again.
    const bool connected = state == 5 && !ConnectRunning;
    SetBuiltEnabled(Action("Connect1"), !connected && !ConnectRunning);
    for (QObject *o : std::initializer_list<QObject *>{Button16, Button15, btnOpStart, Menu("MCAStart1"),
                                                       Action("MCAStopP1")})
        SetBuiltEnabled(o, connected);
    // A connect under way can be given up.
    SetBuiltEnabled(Action("Unconnect1"), connected || ConnectRunning);
    // The ROI-MCS window's run button follows with that window.
    SetBuiltEnabled(Action("IPAddress1"), !connected && !ConnectRunning);
    SetBuiltEnabled(Action("ChangeStatus1"), !connected && !ConnectRunning);
}

} // namespace halmon
