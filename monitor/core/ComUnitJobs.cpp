// ComUnitJobs.cpp - TComData: the spectrum files and the auto-save file of the job interpreter, and
// the file writer thread they go through.
#include "ComUnit.h"

#include "JobFile.h"
#include "PathUtil.h"
#include "SpcFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace halmon {

int TComData::WriteJobSpectrum(const QString &path) { return hal::WriteFileNow(JobSpectrumWrite(path)).Written ? 0 : -1; }

hal::FileWrite TComData::JobSpectrumWrite(const QString &path) const
{
    // The live slot is the GUI thread's own (the link threads hand their reads over to it), so the
    // copy is taken without waiting for a transaction that holds the link.
    hal::SlotSettings s = Slots[1];
    s.VerticalScroll = 0;
    return hal::SpcFileWrite(path, s, Spectra[1].data());
}

int TComData::ReadJobSpectrum(const QString &path)
{
    hal::SpcReadResult r = hal::ReadSpcFile(path, Slots[0], hal::GetText(McaSetup.Signature));
    if (r.Status != hal::SpcReadStatus::Ok)
        return -1;
    const char scroll = Slots[0].VerticalScroll;
    Slots[0] = r.Settings;
    Slots[0].VerticalScroll = scroll;
    Slots[0].ColorIndex = McaSetup.ColorIndex;
    std::copy(r.Counts.begin(), r.Counts.begin() + std::min<std::size_t>(r.Counts.size(), hal::MaxChannels),
              Spectra[0].begin());
    return 0;
}

QString TComData::JobAutoSaveFile() const
{
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    return hal::JobAutoSavePath(StartDir, program.isEmpty() ? QStringLiteral("HALMON") : QFileInfo(program).fileName(),
                                McaNo);
}

hal::TFileWriter &TComData::FileWriter()
{
    if (!Writer)
        Writer = std::make_unique<hal::TFileWriter>();
    return *Writer;
}

void TComData::FinishFileWrites()
{
    if (!Writer)
        return;
    const QString left = hal::FinishFileWrites(*Writer);
    if (!left.isEmpty())
        NotifyMessage(QStringLiteral("Ending Processing"), left, 'E');
}

} // namespace halmon
