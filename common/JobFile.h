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
// The older, shorter form the controller still reads: 100 records of 34 bytes (int16 code,
// 32 parameter bytes, NUL-terminated when shorter).
constexpr std::size_t LegacyJobStepBytes = 34;
constexpr std::size_t LegacyJobFileBytes = LegacyJobStepBytes * JobRows; // 3,400

// How a file's size is taken: any size as the start of a table image (the monitor), or only the
// table image's exact size and the legacy form's (the controller).
enum class JobLoadPolicy { AnySize, ExactSizes };

// Every row code -1 (empty) with an empty parameter: the table before a load fills it.
void ClearJobTable(JobTable &table);

// The 25,800-byte image of the table.
QByteArray EncodeJobTable(const JobTable &table);
// Fills the table from the first `size` bytes of an image: whole records, then the leading
// fields of a partial record (a code of two bytes, the parameter bytes present). Rows the image
// does not reach are left as they are. A parameter without a NUL in its 256 bytes is cut to 255.
void DecodeJobTable(const char *data, std::size_t size, JobTable &table);

// Fills the whole table from a legacy image of `size` bytes; rows the image does not reach are
// empty.
void DecodeLegacyJobTable(const char *data, std::size_t size, JobTable &table);

// Reads a job file: the table is cleared (ClearJobTable) and filled from at most 25,800 bytes,
// or, under ExactSizes, from a file of exactly 25,800 bytes or of the legacy 3,400.
// -1 when the file cannot be opened, -2 when ExactSizes refuses its size (the table is then
// unchanged; `size` gets the file's size), else 0.
int LoadJobFile(const QString &path, JobTable &table, JobLoadPolicy policy = JobLoadPolicy::AnySize,
                qint64 *size = nullptr);
// Writes the table image, replacing a whole old file; false when the file could not be written
// (an old file is then intact; `why` gets the reason).
bool SaveJobFile(const QString &path, const JobTable &table, QString *why = nullptr);
// The file a job save writes for the name chosen: its extension, if any, replaced by ".job".
QString JobSaveName(const QString &chosen);

// The monitor's per-instrument auto-save file: the program's base name and the instrument number
// ("%02d") with ".TMP", in `dir` (the start folder: the program's own folder is read-only once
// installed). HALMON and instrument 3 give <dir>/HALMON03.TMP.
QString JobAutoSavePath(const QString &dir, const QString &programName, int mcaNo);

// Name to code: the first of the first 21 names equal to `text` byte by byte gives its position;
// any other text, "END" included, gives 0.
// The controller's auto-save file: the program's base name with ".TMP", in `dir` (the start
// folder). HALMULTI gives <dir>/HALMULTI.TMP.
QString ProgramAutoSavePath(const QString &dir, const QString &programName);

int16_t JobCodeOf(const char (*names)[12], const QByteArray &text);
// Code to name: codes 1..21 give the name at that position, any other code "END".
QByteArray JobNameOf(const char (*names)[12], int code);

} // namespace hal
