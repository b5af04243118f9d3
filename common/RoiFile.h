// RoiFile.h - the ROI file (*.roi): the three ROI tables of a settings record, exactly 600 bytes,
// little-endian, no header: int16 left channels [100], right channels [100], palette indices
// [100]; element n belongs to ROI n, element 0 carries no ROI.
#pragma once

#include "DisplayTables.h"
#include "SlotSettings.h"

#include <QByteArray>
#include <QString>

namespace hal {

constexpr int RoiFileSize = 600;

QByteArray EncodeRoiFile(const SlotSettings &s);

// Reads the tables from a file image into `s`. A short image fills only the leading part of the
// tables. Then every ROI whose channels lie outside 0..8191 or whose left channel lies right of
// its right channel becomes undefined (both 0), and colours are clamped to the palette 0..16.
// Returns the bytes used.
int DecodeRoiFile(const QByteArray &bytes, SlotSettings &s);

// Reads the ROI file at `path` into `s` as DecodeRoiFile does; false, `s` unchanged, when it
// cannot be opened (a folder, a FIFO or a device of that name is not opened); `why`, when given,
// then says why.
bool ReadRoiFile(const QString &path, SlotSettings &s, QString *why = nullptr);

} // namespace hal
