// SlotFile.cpp - the copy of one slot's spectrum and its binary or text file.
#include "SlotFile.h"

#include "SpcFile.h"
#include "TextFile.h"

namespace halmulti {

// Slot 3 with an empty IpAddress is named "MCA#3". An out-of-range slot gets an empty name.
QString InstrumentName(const TComData &d, int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return {};
    const QString address = QString::fromStdString(hal::GetText(d.Slots[std::size_t(slot)].IpAddress));
    return address.isEmpty() ? QStringLiteral("MCA#%1").arg(slot) : QStringLiteral("MCA#%1 (%2)").arg(slot).arg(address);
}

QString SpectrumNotHeld(const TComData &d, int slot, bool passSinceChange)
{
    if (slot < 0 || slot >= SlotCount)
        return QStringLiteral("no such instrument");
    const auto k = std::size_t(slot);
    // A missing pass is reported before `passSinceChange` is checked. The wording depends only on
    // whether LinkActive is '1'.
    if (!d.SpectraStatus[k].Valid)
        return d.Slots[k].LinkActive == '1' ? QStringLiteral("no spectrum read yet since it was connected")
                                            : QStringLiteral("no spectrum read from it");
    if (!passSinceChange)
        return QStringLiteral("no spectrum read yet since it was last started, stopped or cleared");
    return {};
}

hal::SlotSettings PassRecord(const TComData &d, int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return {};
    const auto k = std::size_t(slot);
    hal::SlotSettings r = d.Slots[k];
    const TPassStatus &pass = d.SpectraStatus[k];
    // A valid pass supplies the running state and the live time. Its real time is used only in
    // Mode 1; otherwise the record's RealTime is kept.
    if (pass.Valid) {
        r.Running = pass.Running;
        r.LiveTime = pass.Live;
        if (r.Mode == 1)
            r.RealTime = pass.Real;
    } else if (r.LinkActive == '1') {
        r.LiveTime = 0;
        r.RealTime = 0;
    }
    return r;
}

TSlotFileCopy CopySlotForFile(const TComData &d, int slot, bool timesInEveryMode)
{
    TSlotFileCopy c;
    // An out-of-range slot returns a default copy with Slot 0.
    if (slot < 0 || slot >= SlotCount)
        return c;
    c.Slot = slot;
    c.Record = PassRecord(d, slot);
    c.Counts = d.Spectra[std::size_t(slot)];
    // Only this copy's channels 0 and 1 are overwritten; d.Spectra keeps its measured counts.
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

// The time is taken when the write is built, not when the writer thread carries it out.
hal::DateTimeParts Now()
{
    hal::DateTimeParts now;
    hal::NowText(&now);
    return now;
}

} // namespace

hal::FileWriteOutcome WriteSlotText(const QString &path, const hal::SlotSettings &record, const int32_t *counts,
                                    bool header, bool oneColumn, bool channelNumbers, int first, int end)
{
    return hal::WriteFileNow(hal::TextSpectrumWrite(path, record, counts,
                                                    TextOptions(header, oneColumn, channelNumbers, first, end), Now(),
                                                    hal::TextDeadTime(record)));
}

hal::FileWrite SlotFileWrite(const QString &path, const TSlotFileCopy &copy, bool text)
{
    // A text file spans channels 0 up to MemoryChannels of the record, which is the slot's whole
    // memory. A binary file takes the counts as copied.
    if (text)
        return hal::TextSpectrumWrite(path, copy.Record, copy.Counts.data(),
                                      TextOptions(true, true, true, 0, hal::MemoryChannels(copy.Record)), Now(),
                                      hal::TextDeadTime(copy.Record));
    return hal::SpcFileWrite(path, copy.Record, copy.Counts.data());
}

} // namespace halmulti
