// TrendMeasure.cpp - TfrmTrend: RUN and STOP of a ROI-MCS measurement, the pacing timer that
// ticks it, its hand-over with the main window (the periodic read paused, the live display fed
// by the measurement) and the set-up dialog.
#include "TrendUnit.h"

#include "ComUnit.h"
#include "Forms.h"
#include "Main.h"
#include "Notices.h"
#include "Prompter.h"
#include "SetRMCSUnit.h"
#include "UiTexts.h"
#include "Win.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <chrono>

namespace halmon {

namespace {

// What a run says as it goes and at its end, told from the event loop: it learns of it in a link's
// reply or the file writer's outcome.
hal::TNotices &RunNotices()
{
    static hal::TNotices notices;
    return notices;
}

// The instrument as the data module reaches it.
class DataModuleLink : public RoiMcsLink {
public:
    static int Map(int r) { return r == TComData::RoiMcsLinkFailed ? LinkFailed : r; }
    int StopAcquisition() override { return Map(ComData->RoiMcsStop()); }
    int KeepMemoryAtStart(int keep) override { return Map(ComData->RoiMcsKeepMemory(keep)); }
    int KeepTimesAtStart(int keep) override { return Map(ComData->RoiMcsKeepTimes(keep)); }
    int ClearMemory() override { return Map(ComData->RoiMcsClearMemory()); }
    int Preset(int channels, int32_t preset, int unit, int stopMode) override
    {
        return Map(ComData->RoiMcsPreset(channels, preset, unit, stopMode));
    }
    int Start() override { return Map(ComData->RoiMcsStart()); }
    int Status(RoiMcsStatus &s) override { return Map(ComData->RoiMcsStatus(s.State, s.Live, s.Real, s.Dead)); }
    int ReadBlock(int block, int32_t *words) override { return Map(ComData->RoiMcsReadBlock(block, words)); }
    void ZeroGain(int32_t *spectrum) override { ComData->RoiMcsZeroGain(spectrum); }
};

class SystemClock : public RoiMcsClock {
public:
    double Seconds() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    hal::DateTimeParts Now() override
    {
        hal::DateTimeParts p;
        hal::NowText(&p);
        return p;
    }
};

bool DataTimerWasActive = false;

// The live PHA memory a measurement fills: what the display, the areas and the step files hold
// (models 2 and 3 read 4096 channels and correct them down to it).
int LivePhaChannels()
{
    return std::clamp<int>(ComData->Slots[1].PhaChannels, 0, hal::MaxChannels);
}

constexpr int MeasureTickMs = 30; // the worker's interval during a measurement

} // namespace

void TfrmTrend::UseLink(RoiMcsLink *link, RoiMcsClock *clock)
{
    LinkInUse = link;
    ClockInUse = clock;
}

void TfrmTrend::SetRunButtons(bool measuring)
{
    tbtnRUN->setEnabled(!measuring && ComData && ComData->LinkOpen);
    tbtnParam->setEnabled(!measuring);
    MesureParameter1->setEnabled(!measuring);
    tbtnSTOP->setEnabled(measuring);
}

void TfrmTrend::Timer1Timer()
{
    if (!Measuring)
        SetRunButtons(false);
    RedrawTrend();
}

void TfrmTrend::tbtnRUNClick()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    if (Measuring || (Runner && Runner->Active()) || d.JobRunning != 0) {
        d.NotifyMessage(QStringLiteral("Other tasks are measuring."), QStringLiteral("Measure Start error"), 'E');
        return;
    }
    hal::TrendPageRecord &page = Pages[0];
    if (page.Preset < 1 || page.Preset > hal::TrendMaxPreset || page.Count < 1 || page.Count > hal::TrendMaxCount ||
        page.StopMode < 0 || page.StopMode > 1) {
        d.NotifyMessage(QStringLiteral("Measure Start error"), UiTextOf(UiText::RmcsRangeError), 'E');
        return;
    }
    if (!LinkInUse) {
        if (!OwnLink) {
            OwnLink = std::make_unique<DataModuleLink>();
            OwnClock = std::make_unique<SystemClock>();
        }
        LinkInUse = OwnLink.get();
        ClockInUse = OwnClock.get();
    }
    RoiMcsEvents ev;
    ev.Beep = [] {
        if (ComData && ComData->ErrorBeep)
            win::MessageBeep(0);
    };
    // A step file's warning comes with the file writer's outcome: told from the event loop.
    ev.Warn = [](const QString &caption, const QString &text) {
        RunNotices().Tell([caption, text] {
            win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, caption, text, win::BtnOk);
        });
    };
    ev.StepSpectrum = [](const int32_t *counts, int channels, const hal::DateTimeParts &start, int32_t preset) {
        std::copy_n(counts, channels, ComData->Spectra[1].begin());
        hal::SlotSettings &live = ComData->Slots[1];
        live.LiveTime = counts[0];
        live.RealTime = counts[1];
        // The display holds the step: its record (and a step's text file) carries the step's
        // start and preset.
        hal::SetStartDate(live, start);
        live.PresetTime = preset;
        if (MainForm) {
            MainForm->UpdateDispItem(5);
            if (ComData->CurSlot == 1)
                MainForm->UpdateDispItem(10); // the start date shown is the step's
            MainForm->RedrawSPC();
        }
    };
    ev.DisplayBlock = [](int block, const int32_t *words) {
        const int at = (block - 1) * BlockWords;
        if (at < 0 || at + BlockWords > hal::MaxChannels)
            return;
        std::copy_n(words, BlockWords, ComData->Spectra[1].begin() + at);
        if (block == 1) {
            ComData->Spectra[1][0] = ComData->Slots[1].LiveTime;
            ComData->Spectra[1][1] = ComData->Slots[1].RealTime;
        }
        if (MainForm && (at + BlockWords >= LivePhaChannels()))
            MainForm->RedrawSPCTrend();
    };
    ev.StatusRead = [](const RoiMcsStatus &st) {
        TComData &c = *ComData;
        c.Slots[1].LiveTime = c.McaSetup.LiveTime = st.Live;
        c.Slots[1].RealTime = c.McaSetup.RealTime = st.Real;
        c.Slots[1].Running = c.McaSetup.Running = st.State;
        c.DeadTime = st.Dead;
        if (MainForm)
            MainForm->NoteReply(true);
    };
    ev.TextStep = [](const QString &path) {
        return ComData->TextFileWrite(path, 1, 1, 1, 1, 0, LivePhaChannels());
    };
    ev.WriteFile = [](hal::FileWrite file, hal::TFileWriter::FileDone done) {
        ComData->FileWriter().Write(std::move(file), std::move(done));
    };
    Runner = std::make_unique<RoiMcsRun>(*LinkInUse, *ClockInUse, std::move(ev));
    ++RunNumber;
    CallPending = false;
    RoiMcsPlan plan;
    plan.Page = page;
    plan.Channels = LivePhaChannels();
    plan.ZeroGain = d.ZeroGainMode == 1;
    plan.StartDir = d.StartDir;
    plan.McaNo = d.McaNo;
    if (!Runner->Arm(plan, page, RoiMcsSeries[0])) {
        Measuring = false;
        d.NotifyMessage(QStringLiteral("Can't save ROIMCS Temporary file"), QStringLiteral("File save"), 'W');
        return;
    }
    Measuring = true;
    Timer1.stop();
    if (MainForm) {
        MainForm->PauseDispThread(false);
        DataTimerWasActive = MainForm->DataTimer.isActive();
        MainForm->DataTimer.stop();
        MainForm->SetMeasCtrlEnabled(false, 1);
    }
    std::fill_n(d.Spectra[1].begin(), LivePhaChannels(), 0);
    // The periodic read's buffers hold the memory before the run: they stay off the display
    // until the read has taken up the memory afresh after it.
    d.HoldLiveDisplay();
    for (int k = 1; k <= hal::TrendRois; ++k)
        if (page.RoiHigh[std::size_t(k)] > 0)
            RoiHasData[0][std::size_t(k - 1)] = 1;
    lblNowMeasCnt->setText(QStringLiteral("0"));
    for (int item = 6; item <= 9; ++item)
        ShowTrendLabel(item);
    RedrawTrend();
    if (MainForm)
        MainForm->RedrawSPC();
    SetRunButtons(true);
    pnlStatus->setText(QStringLiteral("ROIMCS measuring"));
    pnlStatus->setStyleSheet(QStringLiteral("color: red"));
    // A measurement ticks every 30 ms; the page's TickInterval is what the worker gets back after it.
    Worker.start(MeasureTickMs);
}

void TfrmTrend::RoiMcsTick()
{
    if (!Runner || !Runner->Active()) {
        Worker.stop();
        return;
    }
    // A tick whose predecessor's transaction has not come back yet waits for it.
    if (CallPending)
        return;
    PostCall(Runner->NextCall(), true);
}

void TfrmTrend::PostCall(const RoiMcsCall &call, bool applied)
{
    const uint64_t run = RunNumber;
    if (LinkInUse != OwnLink.get() || !ComData) {
        // A test's instrument is reached here, on this thread.
        RoiMcsCall c = call;
        PerformRoiMcsCall(*LinkInUse, c);
        if (applied)
            CallDone(run, c);
        return;
    }
    RoiMcsLink *link = LinkInUse;
    CallPending = applied;
    ComData->CommandThread().Post<RoiMcsCall>(
        [link, call] {
            RoiMcsCall c = call;
            PerformRoiMcsCall(*link, c);
            return c;
        },
        [this, run, applied](const RoiMcsCall &c) {
            if (applied)
                CallDone(run, c);
        });
}

void TfrmTrend::CallDone(uint64_t run, const RoiMcsCall &call)
{
    if (run != RunNumber || !Runner)
        return; // the reply of a run stopped meanwhile
    CallPending = false;
    const int before = Runner->Step();
    bool ended = false;
    try {
        ended = Runner->Apply(call);
    } catch (...) {
        // A file or link error must not leave the window measuring without ticks.
        StopRoiMcs();
        RunNotices().Tell([text = UiTextOf(UiText::RoiMcsStoppedByError).arg(Runner->TempFile())] {
            if (ComData)
                ComData->NotifyMessage(QStringLiteral("ROIMCS Measure"), text, 'E');
        });
        return;
    }
    if (Runner->Step() != before) {
        lblNowMeasCnt->setText(QString::number(Runner->Step()));
        RedrawTrend();
    }
    if (ended)
        EndRunOnMain(Runner->Result());
}

void TfrmTrend::EndRunOnMain(RoiMcsRun::Outcome outcome)
{
    StopRoiMcs();
    if (!ComData)
        return;
    const QString where = Runner ? Runner->TempFile() : QString();
    // The end comes with a link's reply: told from the event loop.
    const auto tell = [](const QString &caption, const QString &text, char kind) {
        RunNotices().Tell([caption, text, kind] {
            if (ComData)
                ComData->NotifyMessage(caption, text, kind);
        });
    };
    switch (outcome) {
    case RoiMcsRun::Outcome::Completed:
        tell(QStringLiteral("End of ROIMCS Measure"), QStringLiteral("ROIMCS Measure"), 'I');
        break;
    case RoiMcsRun::Outcome::CopyFailed:
        tell(QStringLiteral("ROIMCS Measure"), UiTextOf(UiText::RoiMcsDataNotWritten).arg(Runner->DataFile(), where), 'E');
        break;
    case RoiMcsRun::Outcome::LinkLost:
    case RoiMcsRun::Outcome::NoProgress:
        tell(QStringLiteral("ROIMCS Measure"), UiTextOf(UiText::RoiMcsNoProgress).arg(where), 'E');
        break;
    default: break; // a refused preset ends RUN without a message
    }
}

void TfrmTrend::StopRoiMcs()
{
    const bool wasRunning = Measuring;
    Measuring = false;
    Worker.stop();
    ++RunNumber;
    CallPending = false;
    if (Runner && Runner->Active())
        PostCall(Runner->Abort(), false); // the instrument stops behind the transaction under way
    if (Runner)
        Worker.setInterval(std::max(1, Runner->Plan().Page.TickInterval / 10));
    SetRunButtons(false);
    pnlStatus->setText(QString());
    pnlStatus->setStyleSheet(QString());
    Timer1.start();
    if (MainForm && wasRunning) {
        MainForm->PauseDispThread(true);
        if (DataTimerWasActive)
            MainForm->DataTimer.start();
        MainForm->SetMeasCtrlEnabled(true, 1);
    }
}

void TfrmTrend::tbtnSTOPClick()
{
    StopRoiMcs();
    if (ComData && ComData->ConfirmMessage(UiTextOf(UiText::RoiMcsSaveCaption), UiTextOf(UiText::RoiMcsSaveQuestion), 'X'))
        SaveRoiMcsData();
}

void TfrmTrend::MesureParameter()
{
    if (Measuring)
        return;
    hal::TrendPageRecord &p = Pages[0];
    TfrmSetROIMCS dlg(this);
    dlg.edtPSet->setText(QString::number(p.Preset));
    dlg.edtMeasCnt->setText(QString::number(p.Count));
    TfrmSetROIMCS::Select(dlg.rgrpNetGross, p.RoiMode);
    dlg.edtFName->setText(QString::fromStdString(hal::GetText(p.FileName)));
    const QString path = QString::fromStdString(hal::GetText(p.SavePath));
    dlg.edtFPath->setText(path);
    dlg.edtFPath->setToolTip(path);
    dlg.ckbxMCASave->setChecked(p.McaSave != 0);
    TfrmSetROIMCS::Select(dlg.rgrpRorL, p.StopMode);
    dlg.TUnitComb->setCurrentIndex(std::clamp<int>(p.TimeUnit, 0, 3));
    TfrmSetROIMCS::Select(dlg.rgrpMDataClear, 1);
    dlg.PathChosen = [&p](const QString &dir, const QString &name) {
        hal::SetText(p.SavePath, dir.toStdString());
        hal::SetText(p.FileName, name.toStdString());
    };
    win::CurrentPrompter().ExecModal(dlg);
    if (!dlg.Accepted)
        return;
    p.RoiMode = int16_t(dlg.Selected(dlg.rgrpNetGross));
    p.StopMode = int16_t(dlg.Selected(dlg.rgrpRorL));
    p.TimeUnit = int16_t(std::max(dlg.TUnitComb->currentIndex(), 0));
    // An empty or unreadable field keeps the stored value within its limits.
    auto number = [](const QLineEdit *e, int old, int high) {
        bool ok = false;
        const int v = e->text().toInt(&ok);
        return std::clamp(ok ? v : old, 1, high);
    };
    p.Preset = uint16_t(number(dlg.edtPSet, p.Preset, hal::TrendMaxPreset));
    p.Count = uint16_t(number(dlg.edtMeasCnt, p.Count, hal::TrendMaxCount));
    p.McaSave = dlg.ckbxMCASave->isChecked() ? 1 : 0;
    hal::SetText(p.FileName, dlg.edtFName->text().left(15).toStdString());
    hal::SetText(p.SavePath, dlg.edtFPath->text().left(63).toStdString());
    p.ClearMode = dlg.Selected(dlg.rgrpMDataClear) == 1 ? '1' : '0';
    Relayout = 1;
    p.Points = p.PointsCopy = hal::RoundUpSize(p.Count);
    CursorStep = p.Points / 2;
    ViewStart = 0;
    ViewWidth = p.Points;
    KeepCursorInRange();
    for (int item = 6; item <= 9; ++item)
        ShowTrendLabel(item);
    SaveRoiMcsInf();
    RedrawTrend();
}

} // namespace halmon
