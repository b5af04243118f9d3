// SlotFile.cpp - the copy of one slot's spectrum and its binary or text file.
#include "SlotFile.h"

#include "SpcFile.h"
#include "TextFile.h"

namespace halmulti {

QString InstrumentName(const TComData &d, int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return {};
    return QStringLiteral("MCA#%1 (%2)").arg(slot).arg(QString::fromStdString(hal::GetText(d.Slots[std::size_t(slot)].IpAddress)));
}

TSlotFileCopy CopySlotForFile(const TComData &d, int slot, bool timesInEveryMode)
{
    TSlotFileCopy c;
    if (slot < 0 || slot >= SlotCount)
        return c;
    const auto k = std::size_t(slot);
    c.Slot = slot;
    c.Record = d.Slots[k];
    c.Counts = d.Spectra[k];
    const TPassStatus &pass = d.SpectraStatus[k];
    if (pass.Valid) {
        c.Record.Running = pass.Running;
        c.Record.LiveTime = pass.Live;
        if (c.Record.Mode == 1)
            c.Record.RealTime = pass.Real;
    }
    if (c.Record.Mode == 1 || timesInEveryMode) {
        c.Counts[0] = c.Record.LiveTime;
        c.Counts[1] = c.Record.RealTime;
    }
    return c;
}

namespace {

hal::TextFileOptions TextOptions(bool header, bool oneColumn, bool channelNumbers, int first, int end)
{
    hal::TextFileOptions o;
    o.Header = header;
    o.OneColumn = oneColumn;
    o.ChannelNumbers = channelNumbers;
    o.First = first;
    o.End = end;
    return o;
}

hal::DateTimeParts Now()
{
    hal::DateTimeParts now;
    hal::NowText(&now);
    return now;
}

} // namespace

bool WriteSlotText(const QString &path, const hal::SlotSettings &record, const int32_t *counts, bool header,
                   bool oneColumn, bool channelNumbers, int first, int end)
{
    return hal::WriteTextSpectrum(path, record, counts, TextOptions(header, oneColumn, channelNumbers, first, end),
                                  Now(), hal::TextDeadTime(record));
}

hal::FileWrite SlotFileWrite(const QString &path, const TSlotFileCopy &copy, bool text)
{
    if (text)
        return hal::TextSpectrumWrite(path, copy.Record, copy.Counts.data(),
                                      TextOptions(true, true, true, 0, hal::MemoryChannels(copy.Record)), Now(),
                                      hal::TextDeadTime(copy.Record));
    return hal::SpcFileWrite(path, copy.Record, copy.Counts.data());
}

} // namespace halmulti
