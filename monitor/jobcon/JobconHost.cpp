// JobconHost.cpp - the monitor's side of the job interpreter.
#include "JobconHost.h"

#include "ComUnit.h"
#include "Forms.h"
#include "JobconUnit.h"
#include "Main.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SetDirUnit.h"
#include "Win.h"

#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>

namespace halmon {

TJobconHost::TJobconHost(TJobconForm &form) : Form(form) {}

TJobconHost::~TJobconHost() = default;

bool TJobconHost::Connected() { return ComData && ComData->LinkOpen && ComData->Connected; }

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
    if (ComData)
        ComData->StartMeas(preset);
}

void TJobconHost::StopMeas()
{
    if (!ComData)
        return;
    ComData->StopMeas();
    ComData->Slots[1].Running = 0;
    ComData->McaSetup.Running = 0;
}

void TJobconHost::ClearMeas()
{
    if (ComData)
        ComData->ClearMeas(1);
}

void TJobconHost::SetClearMode(int type)
{
    if (ComData)
        ComData->SetClearMode(type);
}

bool TJobconHost::ReadStatus(int32_t &shownTime)
{
    if (!ComData)
        return false;
    ComData->ReadStatus(1);
    const hal::SlotSettings &s = ComData->Slots[1];
    shownTime = (s.Mode == 1 && s.StopMode == 1) ? s.LiveTime : s.RealTime;
    return s.Running != 0;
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
    if (ComData)
        ComData->ReadAllData();
}

bool TJobconHost::ImageOption() { return ComData && ComData->McaSetup.ImageWrite == '1'; }

void TJobconHost::RedrawSpectrum()
{
    if (MainForm)
        MainForm->RedrawSPC();
}

bool TJobconHost::WriteSpectrum(const QString &path, bool text)
{
    if (!ComData)
        return false;
    if (text)
        return ComData->WriteTextFile(path, 1, 1, 1, 1, 0, hal::MemoryChannels(ComData->Slots[1])) == 0;
    return ComData->WriteJobSpectrum(path) == 0;
}

bool TJobconHost::SavePicture(const QString &path) { return MainForm && MainForm->SaveSPCImage(path); }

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
    if (ComData)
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
    // A program started by the job runs on by itself; the main window comes back at once.
    StepAside(false);
    Form.RunStopped();
}

} // namespace halmon
