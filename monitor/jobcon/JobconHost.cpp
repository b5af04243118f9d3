// JobconHost.cpp - the monitor's side of the job interpreter.
#include "JobconHost.h"

#include "ComUnit.h"
#include "Forms.h"
#include "JobconUnit.h"
#include "Main.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SetDirUnit.h"
#include "SharedTexts.h"
#include "UiTexts.h"
#include "Win.h"

#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>

namespace halmon {
namespace {

// The engine's own words for a WRITE row's file that was not written.
QString SpectrumFailText(const QString &path)
{
    return hal::SharedTextOf(hal::SharedText::JobSpectrumNotWritten).arg(path);
}

QString PictureFailText(const QString &path)
{
    return hal::SharedTextOf(hal::SharedText::JobPictureNotWritten).arg(path);
}

} // namespace

TJobconHost::TJobconHost(TJobconForm &form) : Form(form) {}

TJobconHost::~TJobconHost() = default;

template <class R> void TJobconHost::OnLink(std::function<R()> transact, std::function<void(const R &)> apply)
{
    ++Pending;
    std::weak_ptr<int> alive = Alive;
    ComData->CommandThread().Post<R>(std::move(transact), [this, alive, apply = std::move(apply)](const R &r) {
        if (alive.expired())
            return;
        --Pending;
        if (ComData)
            apply(r);
    });
}

bool TJobconHost::Connected() { return ComData && ComData->LinkOpen && ComData->Connected && !Silent; }

int TJobconHost::Mode() { return ComData ? ComData->Slots[1].Mode : 1; }

int32_t TJobconHost::StoredPreset()
{
    if (!ComData)
        return 0;
    const hal::SlotSettings &s = ComData->Slots[1];
    return s.Mode == 1 ? s.PresetTime : s.PresetSweeps;
}

void TJobconHost::StartMeas(int32_t preset)
{
    if (!ComData)
        return;
    TComData *d = ComData;
    OnLink<TCommandResult>([d, plan = d->StartPlan(preset)] { return d->TransactStart(plan); },
                           [](const TCommandResult &r) {
                               ComData->ApplyStart(r);
                               if (MainForm) {
                                   MainForm->NoteReply(r.Result >= 0);
                                   MainForm->UpdateDispItem(11);
                               }
                           });
}

void TJobconHost::StopMeas()
{
    if (!ComData)
        return;
    TComData *d = ComData;
    OnLink<TCommandResult>([d] { return d->TransactStop(); }, [](const TCommandResult &r) {
        ComData->ApplyCommand(r);
        ComData->Slots[1].Running = 0;
        ComData->McaSetup.Running = 0;
        if (MainForm)
            MainForm->NoteReply(r.Result >= 0);
    });
}

void TJobconHost::ClearMeas()
{
    if (!ComData)
        return;
    TComData *d = ComData;
    OnLink<TCommandResult>([d] { return d->TransactClear(); }, [](const TCommandResult &r) {
        ComData->ApplyClear(r);
        if (MainForm)
            MainForm->NoteReply(r.Result >= 0);
    });
}

void TJobconHost::SetClearMode(int type)
{
    if (!ComData)
        return;
    TComData *d = ComData;
    OnLink<TCommandResult>([d, type] { return d->TransactClearMode(type); },
                           [](const TCommandResult &r) { ComData->ApplyCommand(r); });
}

bool TJobconHost::ReadStatus(int32_t &shownTime)
{
    if (!ComData)
        return false;
    const hal::SlotSettings &s = ComData->Slots[1];
    auto shown = [&s] { return (s.Mode == 1 && s.StopMode == 1) ? s.LiveTime : s.RealTime; };
    if (StatusReply) {
        // The reply to the read handed over at the previous check.
        const TStatusReading r = *StatusReply;
        StatusReply.reset();
        shownTime = shown();
        // Without a reply the acquisition is taken as still running: the wait goes on until the
        // instrument answers or the link counts as lost.
        return r.State < 0 || s.Running != 0;
    }
    TComData *d = ComData;
    OnLink<TStatusReading>([d, plan = d->CurrentPlan()] { return d->TransactStatusNow(plan); },
                           [this](const TStatusReading &r) { StatusReplied(r); });
    shownTime = shown();
    return true;
}

void TJobconHost::StatusReplied(const TStatusReading &r)
{
    StatusReply = r;
    ComData->ApplyStatusReading(r);
    if (MainForm)
        MainForm->NoteReply(r.State >= 0);
    if (r.State >= 0) {
        FailingSince = -1;
        return;
    }
    if (FailingSince < 0)
        FailingSince = Ms();
    else if (Ms() - FailingSince >= SilentLimitMs)
        Silent = true;
}

QString TJobconHost::InstrumentName() const
{
    if (!ComData)
        return QString();
    return QStringLiteral("MCA#%1 (%2)")
        .arg(ComData->McaNo)
        .arg(QString::fromStdString(hal::GetText(ComData->McaSetup.IpAddress)));
}

QString TJobconHost::StartDir() { return ComData ? ComData->StartDir : QString(); }

bool TJobconHost::CheckDiskFree(const QString &path, int64_t bytes)
{
    if (frmSetDir)
        return frmSetDir->CheckDiskFree(path, bytes);
    const int64_t freeBytes = win::FreeDiskSpace(path);
    return freeBytes < 0 || freeBytes >= bytes;
}

int64_t TJobconHost::SpectrumFileBytes()
{
    return ComData ? int64_t(hal::SpcHeaderSize) + 4 * int64_t(hal::MemoryChannels(ComData->Slots[1])) : 0;
}

void TJobconHost::ReadAllData()
{
    if (!ComData || !ComData->Connected)
        return;
    ReadPending = true;
    RedrawAfterRead = false;
    WriteAfterRead.reset();
    PictureAfterRead.reset();
    TComData *d = ComData;
    OnLink<TReadAllResult>([d, plan = d->CurrentPlan()] { return d->TransactReadAll(plan); },
                           [this](const TReadAllResult &r) { ReadReplied(r); });
}

void TJobconHost::ReadReplied(const TReadAllResult &r)
{
    ReadPending = false;
    const bool read = ComData->ApplyReadAll(r) == 0;
    if (MainForm)
        MainForm->NoteReply(read);
    const auto write = std::move(WriteAfterRead);
    const auto picture = std::move(PictureAfterRead);
    WriteAfterRead.reset();
    PictureAfterRead.reset();
    if (!read) {
        // A spectrum not read whole is not written: the file would hold a part of the memory
        // under the previous times.
        if (write) {
            const QString text = QStringLiteral("%1 did not answer: the spectrum could not be read, and %2 was not written.")
                                     .arg(InstrumentName(), write->first);
            Notices.Tell([this, text] { Notify(text); });
        }
        return;
    }
    if (RedrawAfterRead)
        RedrawSpectrum();
    // The copies are taken now, with the data just read; the files follow on the writer thread.
    // They are handed over before anything is told, so that the job waits for them meanwhile.
    std::vector<hal::FileWrite> files;
    QStringList failTexts, unmade;
    if (write) {
        if (auto file = SpectrumFile(write->first, write->second)) {
            files.push_back(std::move(*file));
            failTexts << SpectrumFailText(write->first);
        } else {
            unmade << SpectrumFailText(write->first);
        }
    }
    if (picture) {
        if (auto file = MainForm ? MainForm->SpcImageWrite(*picture) : std::nullopt) {
            files.push_back(std::move(*file));
            failTexts << PictureFailText(*picture);
        } else {
            unmade << PictureFailText(*picture);
        }
    }
    if (!files.empty())
        HandOver(std::move(files), failTexts);
    for (const QString &text : unmade)
        Notices.Tell([this, text] { Notify(text); });
}

void TJobconHost::HandOver(std::vector<hal::FileWrite> files, QStringList failTexts)
{
    ++Writing;
    std::weak_ptr<int> alive = Alive;
    ComData->FileWriter().Write(
        std::move(files), [this, alive, failTexts](const std::vector<hal::FileWriteOutcome> &outcomes) {
            // The row's own words, then the system's reason the writer gave.
            QStringList failed;
            for (std::size_t i = 0; i < outcomes.size() && i < std::size_t(failTexts.size()); ++i)
                if (!outcomes[i].Written)
                    failed << failTexts[qsizetype(i)] +
                                  (outcomes[i].Reason.isEmpty() ? QString() : QStringLiteral("\n") + outcomes[i].Reason);
            if (alive.expired()) {
                // The job window has gone; what failed is still said (the close delivers the
                // last outcomes itself, outside any event loop of the writer).
                for (const QString &text : failed)
                    if (ComData)
                        ComData->NotifyMessage(QStringLiteral("Jobcon"), text, 'E');
                return;
            }
            --Writing;
            // Each failure is told from the event loop, not from inside this outcome, and holds
            // the job's next row until it was read.
            for (const QString &text : failed)
                Notices.Tell([this, text] { Notify(text); });
        });
}

std::optional<hal::FileWrite> TJobconHost::SpectrumFile(const QString &path, bool text) const
{
    if (!ComData)
        return std::nullopt;
    if (text)
        return ComData->TextFileWrite(path, 1, 1, 1, 1, 0, hal::MemoryChannels(ComData->Slots[1]));
    return ComData->JobSpectrumWrite(path);
}

bool TJobconHost::ImageOption() { return ComData && ComData->McaSetup.ImageWrite == '1'; }

void TJobconHost::RedrawSpectrum()
{
    if (ReadPending) {
        RedrawAfterRead = true;
        return;
    }
    if (MainForm)
        MainForm->RedrawSPC();
}

bool TJobconHost::WriteSpectrum(const QString &path, bool text)
{
    if (!ComData)
        return false;
    if (ReadPending) {
        WriteAfterRead = std::make_pair(path, text); // written, and any failure said, after the read
        return true;
    }
    auto file = SpectrumFile(path, text);
    if (!file)
        return false;
    std::vector<hal::FileWrite> files;
    files.push_back(std::move(*file));
    HandOver(std::move(files), {SpectrumFailText(path)}); // a failure is said when it comes back
    return true;
}

bool TJobconHost::SavePicture(const QString &path)
{
    if (ReadPending) {
        PictureAfterRead = path;
        return true;
    }
    auto file = MainForm && ComData ? MainForm->SpcImageWrite(path) : std::nullopt;
    if (!file)
        return false;
    std::vector<hal::FileWrite> files;
    files.push_back(std::move(*file));
    HandOver(std::move(files), {PictureFailText(path)});
    return true;
}

bool TJobconHost::ReadSpectrum(const QString &path) { return ComData && ComData->ReadJobSpectrum(path) == 0; }

void TJobconHost::StepAside(bool aside)
{
    // The main window steps aside while the program runs; the job window keeps painting.
    if (aside && MainForm && MainForm->isVisible() && !MainForm->isMinimized()) {
        MainForm->showMinimized();
        MainMinimised = true;
    } else if (!aside) {
        if (MainMinimised && MainForm)
            MainForm->showNormal();
        MainMinimised = false;
    }
}

bool TJobconHost::PrintPending() { return ComData && ComData->PrintRequest != 0; }

void TJobconHost::RequestPrint(int kind, std::optional<int32_t> roi)
{
    if (!ComData)
        return;
    if (roi)
        ComData->PrintRoiNumber = *roi;
    ComData->PrintRequest = kind;
}

void TJobconHost::CancelPrint()
{
    if (ComData)
        ComData->PrintRequest = 0;
}

void TJobconHost::Notify(const QString &text)
{
    if (!ComData)
        return;
    if (EndedSilent) {
        // The engine's word for the lost link: say which instrument went quiet.
        EndedSilent = false;
        ComData->NotifyMessage(QStringLiteral("Jobcon"),
                               UiTextOf(UiText::JobSilent)
                                   .arg(InstrumentName())
                                   .arg(SilentLimitMs / 1000),
                               'E');
        return;
    }
    ComData->NotifyMessage(QStringLiteral("Jobcon"), text, 'E');
}

void TJobconHost::ShowStatus(const QString &text, hal::JobColour colour)
{
    hal::ShowJobStatus(*Form.StatusLbl, text, colour);
}

void TJobconHost::ShowMode(const QString &text) { Form.MeasModeLbl->setText(text); }

void TJobconHost::ShowLoop(int32_t now, int32_t total, hal::JobColour colour)
{
    hal::ShowJobLoop(*Form.NowLoopLbl, *Form.SetLoopLbl, now, total, colour);
}

void TJobconHost::ShowPreset(int mode, int32_t preset) { (mode == 1 ? Form.Label5 : Form.Label6)->setText(QString::number(preset)); }

void TJobconHost::ShowTime(int32_t time) { Form.NowRtLbl->setText(QString::number(time)); }

void TJobconHost::ShowRow(int index)
{
    Form.StatusBar1->clearMessage();
    Form.SetCurrentRow(index + 1);
}

void TJobconHost::AcquireStarted()
{
    if (MainForm)
        MainForm->UpdateDispItem(11);
}

void TJobconHost::Stopped()
{
    EndedSilent = Silent;
    Silent = false;
    FailingSince = -1;
    // A program started by the job runs on by itself; the main window comes back at once.
    StepAside(false);
    Form.RunStopped();
}

} // namespace halmon
