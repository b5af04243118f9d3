// JobFile.h - the job file (".job") and the job auto-save file: the raw little-endian image of the
// job table, 100 records of 258 bytes (int16 code, 256-byte NUL-terminated parameter), no header.
// Both programs read and write it; the name rules for commands live here too.
#pragma once

#include "JobTable.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace hal {

constexpr std::size_t JobStepBytes = 258;
constexpr std::size_t JobFileBytes = JobStepBytes * JobRows; // 25,800

// Every row code -1 (empty) with an empty parameter: the table before a load fills it.
void ClearJobTable(JobTable &table);

// The 25,800-byte image of the table.
QByteArray EncodeJobTable(const JobTable &table);
// Fills the table from the first `size` bytes of an image: whole records, then the leading
// fields of a partial record (a code of two bytes, the parameter bytes present). Rows the image
// does not reach are left as they are. A parameter without a NUL in its 256 bytes is cut to 255.
void DecodeJobTable(const char *data, std::size_t size, JobTable &table);

// Reads a job file: the table is cleared (ClearJobTable) and filled from at most 25,800 bytes.
// -1 when the file cannot be opened (the table is then unchanged), else 0.
int LoadJobFile(const QString &path, JobTable &table);
// Writes the table image, replacing a whole old file; false when the file could not be written
// (an old file is then intact).
bool SaveJobFile(const QString &path, const JobTable &table);

// The monitor's per-instrument auto-save file: the program's base name and the instrument number
// ("%02d") with ".TMP", in `dir` (the start folder: the program's own folder is read-only once
// installed). HALMON and instrument 3 give <dir>/HALMON03.TMP.
QString JobAutoSavePath(const QString &dir, const QString &programName, int mcaNo);

// Name to code: the first of the first 21 names equal to `text` byte by byte gives its position;
// any other text, "END" included, gives 0.
int16_t JobCodeOf(const char (*names)[12], const QByteArray &text);
// Code to name: codes 1..21 give the name at that position, any other code "END".
QByteArray JobNameOf(const char (*names)[12], int code);

} // namespace hal
