// SlotFile.h - one instrument's spectrum file as the batch save, the job's WRITE and the
// spectrum window's writes and copies make it, and the rule of what they may write; the file in
// two halves: the copy, taken on the GUI thread from the data module, and the file made from
// that copy alone, which the file writer thread writes (FileWriter.h).
//
// The copy is one moment: the counts of the pass the display spectrum holds, with the status read
// at the start of that same pass (running state, live and real time, or the MCS progress) in the
// record's times and, where the file carries them, in channels 0 and 1. The status read at the
// start of the next pass belongs to counts not read yet and stays out of the file.
#pragma once

#include "ComDataUnit.h"
#include "FileWriter.h"

#include <QString>

namespace halmulti {

struct TSlotFileCopy {
    int Slot = 0;
    hal::SlotSettings Record;   // the slot's record with the times of the pass below
    Spectrum Counts{};          // the display spectrum of that pass
};

// "MCA#n (address)": an instrument as messages name it ("MCA#n" without an address).
QString InstrumentName(const TComData &d, int slot);

// Every write and copy of an instrument's spectrum (the batch save, the job's WRITE, the spectrum
// window's files and clipboard copies) holds a pass read since the instrument's memory last
// changed: since its connect (which empties the display spectrum) and since its last start, stop,
// clear or end of the preset (`passSinceChange`: the last completed pass began after that; the
// control window's polling knows it). Otherwise the slot is named and nothing of it is written.
// Why `slot` may not be written now ("no spectrum read yet since ..."), empty when it may.
QString SpectrumNotHeld(const TComData &d, int slot, bool passSinceChange);

// The slot's record with the status of the pass its display spectrum holds (running state, live
// and real time, or the MCS progress): the times that go with those counts, wherever they are
// shown or written. A connected slot without a completed pass since its connect holds no counts
// (its display spectrum is empty): its times are 0. A slot not connected that has none keeps the
// record's times.
hal::SlotSettings PassRecord(const TComData &d, int slot);

// The copy of `slot` (1..18): the display spectrum with PassRecord. Channels 0 and 1 take the
// live and real time in PHA mode, as the instrument's memory holds them there; with
// `timesInEveryMode` (the binary batch save) the MCS progress and real time too. The display
// spectrum itself keeps the counts as measured.
TSlotFileCopy CopySlotForFile(const TComData &d, int slot, bool timesInEveryMode);

// The copy's file at `path` for the file writer: a binary spectrum file, or with `text` a text
// spectrum file with header, one column and channel numbers over the slot's memory, its report
// line stamped now. Written through a temporary file and a rename: a file not written leaves an
// older file of that name intact.
hal::FileWrite SlotFileWrite(const QString &path, const TSlotFileCopy &copy, bool text);

// A text spectrum file of `counts` (MaxChannels of them) described by `record`, channels first ..
// end - 1; the report line takes the local time; written now.
hal::FileWriteOutcome WriteSlotText(const QString &path, const hal::SlotSettings &record, const int32_t *counts, bool header,
                   bool oneColumn, bool channelNumbers, int first, int end);

} // namespace halmulti
