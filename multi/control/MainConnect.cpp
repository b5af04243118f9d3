// MainConnect.cpp - TfrmMain: the lamps, connecting and disconnecting instruments, and the group
// commands. Their link traffic runs on the link thread, one command at a time in the order the
// user gave them; this window keeps painting meanwhile and applies each result when it comes.
#include "MainUnit.h"

#include "ComDataUnit.h"
#include "ControlSteps.h"
#include "LinkWorker.h"
#include "Main.h"
#include "NetCheckUnit.h"
#include "Prompter.h"

#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace halmulti {

namespace {

QString AddressOf(const hal::SlotSettings &s) { return QString::fromStdString(hal::GetText(s.IpAddress)); }

bool Connected(int slot) { return ComData->Slots[std::size_t(slot)].LinkActive != '0'; }

QString SlotName(int slot)
{
    return QStringLiteral("MCA#%1 (%2)").arg(slot).arg(AddressOf(ComData->Slots[std::size_t(slot)]));
}

// Slot numbers as short as they go: "2,5-7".
QString SlotList(std::vector<int> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    QString list;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        list += (list.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(numbers[i]);
        if (j > i)
            list += QStringLiteral("-") + QString::number(numbers[j]);
        i = j + 1;
    }
    return list;
}

} // namespace

TfrmMain::~TfrmMain()
{
    if (Link)
        Link->Stop();
}

// ---- the command queue ---------------------------------------------------------------------------

void TfrmMain::Enqueue(Op op, bool first)
{
    if (!Link)
        return;
    if (first)
        Ops.push_front(std::move(op));
    else
        Ops.push_back(std::move(op));
    if (!OpRunning)
        RunNextOp();
}

void TfrmMain::RunNextOp()
{
    if (Ops.empty())
        ConnectsQueued = ConnectsRun = 0; // the next connects count from one again
    if (OpRunning || Ops.empty() || !Link)
        return;
    OpRunning = true;
    Op op = std::move(Ops.front());
    Ops.pop_front();
    op([this] {
        OpRunning = false;
        // Ops end inside a link result: the next one starts from the event loop, so that what it
        // may ask (a settings file it cannot read, the marker) is not asked from inside one.
        QTimer::singleShot(0, this, [this] { RunNextOp(); });
    });
}

void TfrmMain::Tell(const QString &title, const QString &text)
{
    Notices.Tell([this, title, text] {
        std::optional<win::StderrPrompter> closing; // nobody is left to click
        if (ShutDownDone)
            closing.emplace();
        win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, title, text, win::BtnOk);
    });
}

void TfrmMain::StartLink()
{
    if (Link)
        return;
    Steps = std::make_unique<TControlLink>(ComData->ReadSpectra, ComData->BlockBuffers, Seams);
    Link = std::make_unique<hal::TLinkWorker>();
    const uint16_t port = ComData->LinkPort;
    const int16_t timeout = ComData->Slots[0].LinkTimeout;
    // The link thread's progress reaches this window in order with the results, and not after
    // the link thread has ended.
    Steps->Progress = [this, toWindow = Link->Messenger()](const TProgress &p) {
        toWindow([this, p] { ShowProgress(p); });
    };
    TControlLink *steps = Steps.get();
    Link->Post([steps, port, timeout] { steps->OpenLink(port, timeout); });
}

void TfrmMain::ShowProgress(const TProgress &p)
{
    if (ProgressWhat.isEmpty() || !StatusBar1)
        return;
    // " Start: Preset 3/16", and where that does not fit the narrow window " Start 3/16"; the
    // instrument in the tip.
    const QString step = QString::fromLatin1(p.Step);
    // A command to one instrument (one sent again) names it instead.
    const QString count = p.Count == 1 ? QStringLiteral("MCA#%1").arg(p.Slot) : QStringLiteral("%1/%2").arg(p.Index).arg(p.Count);
    const QString brief = QStringLiteral(" %1 %2").arg(ProgressWhat, count);
    const QString text = step.isEmpty() || step == ProgressWhat ? brief
                                                                 : QStringLiteral(" %1: %2 %3").arg(ProgressWhat, step, count);
    const QString full = text + QStringLiteral(" (%1)").arg(p.Count == 1 ? AddressOf(ComData->Slots[std::size_t(p.Slot)])
                                                                     : SlotName(p.Slot));
    ShowStatusFitting({full, text, brief});
    ProgressShown = StatusBar1->currentMessage();
}

void TfrmMain::StopLink()
{
    DataTimer.stop();
    if (!Link)
        return;
    Ops.clear();
    // A connect or command under way on a silent instrument ends after its current transaction
    // and sends nothing more.
    Steps->GiveUp();
    // The shut-down makes the marker read-only once, after this.
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
        if (ComData->Slots[std::size_t(slot)].LinkActive == '1')
            CloseSlot(slot);
    TControlLink *steps = Steps.get();
    Link->Post([steps] { steps->CloseLink(); });
    // The commands and the polling step under way end first; nothing else is asked.
    Link->Finish();
    Link.reset();
    Steps.reset();
    OpRunning = PollRunning = false;
    while (BusyDepth > 0)
        Busy(false, QString());
    while (NetCheckShown > 0)
        ShowNetCheck(false);
}

std::vector<TSlotPlan> TfrmMain::ConnectedPlans() const
{
    std::vector<TSlotPlan> plans;
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
        if (Connected(slot))
            plans.push_back(PlanOf(slot));
    return plans;
}

TSlotPlan TfrmMain::PlanOf(int slot) const
{
    TSlotPlan p;
    p.Slot = slot;
    p.Settings = ComData->Slots[std::size_t(slot)];
    p.ZeroGain = ZeroGainFlags[std::size_t(slot)] == 1;
    return p;
}

void TfrmMain::ErrBeep()
{
    if (ErrorBeep == 1 && Seams.Beep)
        Seams.Beep(0);
}

void TfrmMain::Busy(bool busy, const QString &text)
{
    if (busy) {
        if (BusyDepth++ == 0 && Seams.BusyCursor)
            Seams.BusyCursor(true);
        if (!text.isEmpty() && StatusBar1)
            StatusBar1->showMessage(text);
    } else if (BusyDepth > 0 && --BusyDepth == 0 && Seams.BusyCursor) {
        Seams.BusyCursor(false);
    }
}

void TfrmMain::ShowNetCheck(bool show)
{
    if (show) {
        if (NetCheckShown++ == 0 && frmNetCheck) {
            // The lamps stay in reach while it is shown.
            frmNetCheck->KeepClearOf(frameGeometry());
            frmNetCheck->show();
        }
    } else if (NetCheckShown > 0 && --NetCheckShown == 0 && frmNetCheck) {
        frmNetCheck->hide();
    }
}

// ---- lamps, connect and disconnect -------------------------------------------------------------------

void TfrmMain::lblDblClick(int k)
{
    if (k < FirstInstrument || k > LastSlot || TogglePending[std::size_t(k)] || !Link)
        return;
    DataTimer.stop();
    const bool connecting = ComData->ConnRecords[std::size_t(k)].Reconnect != '1' && !Connected(k);
    if (connecting) {
        ShowNetCheck(true);
        ++ConnectsQueued;
    }
    ToggleSlotConnection(k);
    Enqueue([this, connecting](std::function<void()> done) {
        if (connecting)
            ShowNetCheck(false);
        bool any = false;
        for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
            any = any || ComData->ConnRecords[std::size_t(slot)].Reconnect == '1';
        if (any) {
            TControlLink *steps = Steps.get();
            Link->Post([steps] { steps->ResetBlocks(); });
            PolledSlot = 1;
            DataTimer.start();
        }
        done();
    });
}

void TfrmMain::ToggleSlotConnection(int slot)
{
    if (slot < FirstInstrument || slot > LastSlot)
        return;
    TogglePending[std::size_t(slot)] = true;
    Enqueue([this, slot](std::function<void()> done) {
        if (slot <= LastInstrument)
            PaintLamp(slot, false);
        if (!Connected(slot)) {
            ConnectSlot(slot, done);
            return;
        }
        DisconnectSlot(slot);
        // The display keeps the instrument's last spectrum with the times of its pass: what was
        // read stays shown, and a write of it holds both.
        if (ComData->WorkShown == 1)
            RedrawWorkPanels();
        AfterToggle(slot);
        TogglePending[std::size_t(slot)] = false;
        done();
    });
}

void TfrmMain::ConnectSlot(int slot, std::function<void()> done)
{
    if (ComData->LoadInfFile(QStringLiteral("HALMON"), slot) == TComData::InfInvalid) {
        // The instrument's settings file holds a value that neither the instrument nor a saved
        // spectrum could take (the load said which): it is not connected with other settings.
        ComData->Slots[std::size_t(slot)].LinkActive = '0';
        ComData->ConnRecords[std::size_t(slot)].Reconnect = '0';
        TogglePending[std::size_t(slot)] = false;
        AfterToggle(slot);
        done();
        return;
    }
    hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
    s.LinkActive = '0'; // the loaded value is not trusted
    Silence.Reset(slot);
    ZeroGainFlags[std::size_t(slot)] = (s.McaModel == 2 || s.McaModel == 3) ? 1 : 0;
    // Several connects in a row (the start-up's) say which of how many this is.
    ++ConnectsRun;
    const int of = std::max(ConnectsQueued, ConnectsRun);
    const QString ping = of > 1 ? QStringLiteral(" Ping %1/%2:").arg(ConnectsRun).arg(of) : QStringLiteral(" Ping:");
    const QString pingFull = ping + AddressOf(s);
    Busy(true, QString());
    ShowStatusFitting({pingFull, ping.chopped(1)});
    const TSlotPlan plan = PlanOf(slot);
    TControlLink *steps = Steps.get();
    Link->Post<TConnectResult>([steps, plan] { return steps->Connect(plan); },
                               [this, done](const TConnectResult &r) {
                                   Busy(false, QString());
                                   TogglePending[std::size_t(r.Slot)] = false;
                                   const QString failure = ApplyConnect(r);
                                   // The next command goes on while a failure is told.
                                   done();
                                   if (!failure.isEmpty())
                                       Tell(QStringLiteral("Network connect"), failure);
                               });
}

void TfrmMain::CloseSlot(int slot)
{
    TControlLink *steps = Steps.get();
    Link->Post([steps, slot] { steps->Disconnect(slot); });
    hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
    if (s.LinkActive == '1' && StatusBar1)
        StatusBar1->showMessage(QStringLiteral(" Kill:") + AddressOf(s));
    s.LinkActive = '0';
    s.LinkFlags[1] = '0';
    ComData->ConnRecords[std::size_t(slot)].Reconnect = '0';
    Missed[std::size_t(slot)] = TGroup::None;
    bool any = false;
    for (int k = FirstInstrument; k <= LastSlot; ++k)
        any = any || ComData->Slots[std::size_t(k)].LinkActive != '0';
    if (!any)
        ComData->LinkOpen = 0;
}

int TfrmMain::DisconnectSlot(int slot)
{
    CloseSlot(slot);
    ComData->SetStopReadReadOnly();
    return 0;
}

QString TfrmMain::ApplyConnect(const TConnectResult &r)
{
    const auto k = std::size_t(r.Slot);
    hal::SlotSettings &s = ComData->Slots[k];
    // The about box names the libraries that served: a connect that did not ping or did not
    // connect leaves the texts of the ones before it.
    if (!r.PingVersion.empty())
        ComData->PingVersionText = QString::fromStdString(r.PingVersion);
    if (r.Result == 0)
        ComData->LinkVersionText = QString::fromStdString(r.LinkVersion);
    for (int i = 0; i < r.Negatives; ++i)
        ErrBeep();
    const QString address = AddressOf(s);
    if (r.Result == 0) {
        s.LinkFlags[1] = '1';
        s.LinkActive = '1';
        ComData->ConnRecords[k].Reconnect = '1';
        // Nothing of this instrument is read yet: the display, and a save before the first
        // polling pass, hold no counts rather than the start-up pattern.
        ComData->Spectra[k].fill(0);
        ComData->SpectraStatus[k] = {};
        DataTimer.setInterval(std::max<int32_t>(s.ReadInterval, 10));
        ComData->LinkOpen = 1;
        if (MainForm)
            MainForm->LoadSlotView(r.Slot);
        ShowStatus(QStringLiteral(" Connect:") + address);
    } else {
        s.LinkFlags[1] = '0';
        s.LinkActive = '0';
        ComData->ConnRecords[k].Reconnect = '0';
        ComData->Spectra[k].fill(0);
        ComData->SpectraStatus[k] = {};
        if (ComData->WorkShown == 1)
            RedrawWorkPanels();
        ShowStatus(QStringLiteral(" Failed:") + address);
    }
    // Slot 0 takes the pause and the reading interval of the instrument connected last.
    ComData->Slots[0].LinkWait = s.LinkWait;
    ComData->Slots[0].ReadInterval = s.ReadInterval;
    AfterToggle(r.Slot);
    if (r.Result == 0)
        return {};
    QString text = address + QStringLiteral(":接続できません!!");
    if (!r.Refused.empty())
        text = address + QStringLiteral(": the instrument refused the %1; not connected.")
                             .arg(QString::fromStdString(r.Refused));
    else if (r.NoReply)
        text = address + QStringLiteral(": the instrument did not answer; not connected.");
    else if (r.Exception)
        text = address + QStringLiteral(": the network failed while connecting; not connected.");
    return text;
}

void TfrmMain::AfterToggle(int slot)
{
    if (slot >= FirstInstrument && slot <= LastInstrument)
        PaintLamp(slot, ComData->Slots[std::size_t(slot)].LinkActive == '1');
    for (int k = FirstInstrument; k <= LastInstrument; ++k)
        FillStatusRow(k);
    FillWorkLabels(ComData->WorkFirstSlot);
}

void TfrmMain::ReconnectAllSlots()
{
    Enqueue(
        [this](std::function<void()> done) {
            ComData->LinkOpen = 0;
            const std::vector<TSlotPlan> plans = ConnectedPlans();
            for (const TSlotPlan &p : plans) {
                ComData->Slots[std::size_t(p.Slot)].LinkActive = '0';
                ComData->ConnRecords[std::size_t(p.Slot)].Reconnect = '0';
            }
            Busy(true, QString());
            ShowStatus(QStringLiteral(" Reconnect"));
            TControlLink *steps = Steps.get();
            Link->Post<TReconnectResult>([steps, plans] { return steps->ReconnectAll(plans); },
                                         [this, done](const TReconnectResult &r) {
                                             Busy(false, QString());
                                             EndStatus(QStringLiteral(" Reconnect"));
                                             ApplyReconnect(r);
                                             done();
                                         });
        },
        true);
}

void TfrmMain::ApplyReconnect(const TReconnectResult &r)
{
    for (const auto &[slot, open] : r.Reopened) {
        hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
        const char flag = open ? '1' : '0';
        s.LinkFlags[1] = flag;
        s.LinkActive = flag;
        ComData->ConnRecords[std::size_t(slot)].Reconnect = flag;
        if (open)
            ComData->LinkOpen = 1;
        if (slot <= LastInstrument)
            PaintLamp(slot, open);
    }
    if (r.Exception)
        ShowStatusFitting({QStringLiteral(" The network failed: not every instrument could be reopened"),
                           QStringLiteral(" Network failed")});
}

// ---- group commands ------------------------------------------------------------------------------------

void TfrmMain::SendDiscriminators(int slot, int which)
{
    if (slot < FirstInstrument || slot > LastSlot)
        return;
    Enqueue([this, slot, which](std::function<void()> done) {
        const TSlotPlan plan = PlanOf(slot);
        TControlLink *steps = Steps.get();
        Link->Post<TGroupResult>(
            [steps, plan, which] {
                TGroupResult r;
                try {
                    if (steps->SendDiscriminator(plan, which) < 0)
                        ++r.Negatives;
                } catch (...) {
                    r.Exception = true;
                }
                return r;
            },
            [this, done](const TGroupResult &r) {
                BeepOrReconnect(r);
                done();
            });
    });
}

QString TfrmMain::GroupName(TGroup kind)
{
    switch (kind) {
    case TGroup::Start: return QStringLiteral("Start");
    case TGroup::Stop: return QStringLiteral("Stop");
    case TGroup::Clear: return QStringLiteral("Clear");
    case TGroup::ClearMode: return QStringLiteral("Clear mode");
    case TGroup::None: break;
    }
    return {};
}

void TfrmMain::RunGroup(TGroup kind, GroupUnit unit, std::function<void(const TGroupResult &)> before,
                        std::function<void(const TGroupResult &)> after, bool restartPolling, int only)
{
    if (only != 0)
        MissedQueued[std::size_t(only)] = true;
    Enqueue([=, this](std::function<void()> done) {
        if (only != 0) {
            // Sent again only while still owed: a later command of the user, or this one having
            // reached the instrument meanwhile, ends the debt.
            MissedQueued[std::size_t(only)] = false;
            if (Missed[std::size_t(only)] != kind || !Connected(only)) {
                done();
                return;
            }
        }
        std::vector<TSlotPlan> plans = ConnectedPlans();
        if (only != 0)
            std::erase_if(plans, [only](const TSlotPlan &p) { return p.Slot != only; });
        const QString name = GroupName(kind);
        Busy(true, QString());
        ProgressWhat = name;
        ProgressShown = QStringLiteral(" ") + name;
        ShowStatus(ProgressShown);
        TControlLink *steps = Steps.get();
        Link->Post<TGroupResult>([steps, plans, unit] { return unit(*steps, plans); },
                                 [=, this](const TGroupResult &r) {
                                     ProgressWhat.clear();
                                     Busy(false, QString());
                                     // The progress is over with the command.
                                     EndStatus(ProgressShown);
                                     if (before)
                                         before(r);
                                     // A command sent again to one instrument leaves the round robin
                                     // where it is.
                                     ApplyGroup(kind, r, restartPolling && only == 0);
                                     done();
                                     if (after)
                                         after(r);
                                 });
    });
}

void TfrmMain::EndStatus(const QString &text)
{
    if (StatusBar1 && !text.isEmpty() && StatusBar1->currentMessage() == text)
        ShowStatus(QString());
}

void TfrmMain::ShowSilent(const QString &text, std::vector<int> silent)
{
    ShowStatus(text);
    SilentShown = StatusBar1 ? StatusBar1->currentMessage() : QString();
    SilentSlots = std::move(silent);
}

void TfrmMain::HeardAgain(int slot)
{
    if (SilentSlots.empty() || std::erase(SilentSlots, slot) == 0 || !SilentSlots.empty())
        return;
    EndStatus(SilentShown);
}

void TfrmMain::EndOwed()
{
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot) {
        if (Missed[std::size_t(slot)] == TGroup::None)
            continue;
        Missed[std::size_t(slot)] = TGroup::None;
        ShowStartDate(slot);
    }
}

void TfrmMain::StartAllSlots()
{
    EndOwed();
    StartSlots(0);
}

void TfrmMain::StartSlots(int only)
{
    const auto stamp = [this](const TGroupResult &r) {
        for (int slot : r.Done)
            MemoryChangedAt[std::size_t(slot)] = PollSteps;
        // Each run began when its instrument answered its start.
        for (const auto &[slot, when] : r.Started) {
            ComData->StampStartDate(slot, when);
            ShowStartDate(slot);
        }
    };
    // A refused preset is told once the next command may go on.
    const auto tell = [this](const TGroupResult &r) {
        if (r.Refused.empty())
            return;
        QString text;
        for (const auto &[slot, what] : r.Refused)
            text += SlotName(slot) + QStringLiteral(": the instrument refused the %1; it was not started.\n")
                                         .arg(QString::fromStdString(what));
        Tell(QStringLiteral("Data Start"), text.trimmed());
    };
    RunGroup(TGroup::Start, [](TControlLink &l, const std::vector<TSlotPlan> &p) { return l.StartAll(p); }, stamp, tell,
             true, only);
}

void TfrmMain::StopAllSlots()
{
    EndOwed();
    // Instruments not connected are not acquiring; the others once their stop is answered.
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
        if (!Connected(slot))
            ComData->Slots[std::size_t(slot)].Running = 0;
    StopSlots(0);
}

void TfrmMain::StopSlots(int only)
{
    RunGroup(
        TGroup::Stop, [](TControlLink &l, const std::vector<TSlotPlan> &p) { return l.StopAll(p); },
        [this](const TGroupResult &r) {
            for (int slot : r.Done) {
                ComData->Slots[std::size_t(slot)].Running = 0;
                MemoryChangedAt[std::size_t(slot)] = PollSteps;
            }
        },
        {}, true, only);
}

void TfrmMain::ClearAllSlots()
{
    EndOwed();
    ClearSlots(0);
}

void TfrmMain::ClearSlots(int only)
{
    RunGroup(
        TGroup::Clear, [](TControlLink &l, const std::vector<TSlotPlan> &p) { return l.ClearAll(p); },
        [this](const TGroupResult &r) {
            for (int slot : r.Done)
                MemoryChangedAt[std::size_t(slot)] = PollSteps;
        },
        {}, true, only);
}

QString TfrmMain::MissedNote(int slot) const
{
    if (slot < 0 || slot >= MainSlots)
        return {};
    switch (Missed[std::size_t(slot)]) {
    case TGroup::Start: return QStringLiteral("not started");
    case TGroup::Stop: return QStringLiteral("not stopped");
    case TGroup::Clear: return QStringLiteral("not cleared");
    case TGroup::ClearMode:
    case TGroup::None: break;
    }
    return {};
}

void TfrmMain::SendMissed(int slot)
{
    const auto k = std::size_t(slot);
    if (Missed[k] == TGroup::None || MissedQueued[k] || !Connected(slot))
        return;
    // Checked again when its turn comes (RunGroup).
    switch (Missed[k]) {
    case TGroup::Start: StartSlots(slot); break;
    case TGroup::Stop: StopSlots(slot); break;
    case TGroup::Clear: ClearSlots(slot); break;
    default: break;
    }
}

void TfrmMain::SetClearModeAllSlots(int type)
{
    RunGroup(TGroup::ClearMode,
             [type](TControlLink &l, const std::vector<TSlotPlan> &p) { return l.SetClearModeAll(p, type); }, {}, {},
             false);
}

bool TfrmMain::BeepOrReconnect(const TGroupResult &r)
{
    for (int i = 0; i < r.Negatives; ++i)
        ErrBeep();
    // A link error ends the command: every instrument is closed and opened again.
    if (r.Exception)
        ReconnectAllSlots();
    return r.Exception;
}

void TfrmMain::ApplyGroup(TGroup kind, const TGroupResult &r, bool restartPolling)
{
    if (BeepOrReconnect(r))
        return;
    if (restartPolling)
        PolledSlot = 1;
    // Instruments the command found silent are said here, and marked in the status panel until
    // they answer again; the polling does not say them again. One that answered some of the
    // command's commands is not silent: it only did not get the command.
    // Start, Stop and Clear: an instrument they did not reach owes the latest of them until it is
    // sent again; one they reached owes nothing any more.
    const bool owed = kind == TGroup::Start || kind == TGroup::Stop || kind == TGroup::Clear;
    const auto heard = [&r](int slot) { return std::find(r.Heard.begin(), r.Heard.end(), slot) != r.Heard.end(); };
    for (int slot : r.Done) {
        Silence.Heard(slot, true);
        HeardAgain(slot);
        if (owed)
            Missed[std::size_t(slot)] = TGroup::None;
    }
    std::vector<int> silent;
    for (int slot : r.NoReply) {
        if (heard(slot)) {
            Silence.Heard(slot, true);
        } else {
            Silence.Lost(slot);
            silent.push_back(slot);
        }
        if (owed)
            Missed[std::size_t(slot)] = kind;
    }
    for (const std::vector<int> *told : {&r.Done, &r.NoReply})
        for (int slot : *told) {
            RefreshStatusTimes(slot);
            ShowStartDate(slot);
        }
    if (owed)
        FillWorkLabels(ComData->WorkFirstSlot);
    if (r.NoReply.empty())
        return;
    // " Stop: no reply 2,5-7"; where that is too long for the narrow window, how many, and the
    // list in the status bar's tip.
    // Instruments that answered part of it are named as not reached ("not started") when no
    // instrument was silent.
    const QString label = GroupName(kind);
    const bool partial = silent.empty() && owed;
    const QString what = partial ? MissedNote(r.NoReply.front()) : QStringLiteral("no reply");
    const QString full = QStringLiteral(" %1: %2 %3").arg(label, what, SlotList(r.NoReply));
    ShowStatusFitting({full, QStringLiteral(" %1: %2 %3").arg(label).arg(r.NoReply.size()).arg(what)});
    SilentShown = StatusBar1 ? StatusBar1->currentMessage() : QString();
    SilentSlots = r.NoReply;
}

void TfrmMain::measBtnCntrl(int tag)
{
    switch (tag) {
    case 0:
        // The status refresh runs on after every Start.
        Timer1.start();
        StartAllSlots();
        break;
    case 1:
        StopAllSlots();
        break;
    case 2:
        if (win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, QStringLiteral("Data Clear"),
                                              QStringLiteral("Selected MCA Clear OK?"),
                                              win::BtnOk | win::BtnCancel) != win::BtnCancel)
            ClearAllSlots();
        break;
    default:
        break;
    }
}


} // namespace halmulti
