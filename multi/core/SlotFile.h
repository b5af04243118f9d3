// SlotFile.h - one instrument's spectrum file as the batch save and the job's WRITE write it,
// in two halves: the copy, taken on the GUI thread from the data module, and the file made from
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

// "MCA#n (address)": an instrument as messages name it.
QString InstrumentName(const TComData &d, int slot);

// The copy of `slot` (1..18). Channels 0 and 1 take the live and real time (the MCS progress and
// real time) in PHA mode, and in every mode with `timesInEveryMode`. A slot without a completed
// pass since its connect keeps the record's times as held.
TSlotFileCopy CopySlotForFile(const TComData &d, int slot, bool timesInEveryMode);

// The copy's file at `path` for the file writer: a binary spectrum file, or with `text` a text
// spectrum file with header, one column and channel numbers over the slot's memory, its report
// line stamped now. Written through a temporary file and a rename: a file not written leaves an
// older file of that name intact.
hal::FileWrite SlotFileWrite(const QString &path, const TSlotFileCopy &copy, bool text);

// A text spectrum file of `counts` (MaxChannels of them) described by `record`, channels first ..
// end - 1; the report line takes the local time. False when not written.
bool WriteSlotText(const QString &path, const hal::SlotSettings &record, const int32_t *counts, bool header,
                   bool oneColumn, bool channelNumbers, int first, int end);

} // namespace halmulti
