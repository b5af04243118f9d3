// TextFile.h - the text spectrum file (".asc"), the comma-separated report of one spectrum that
// other software reads. Both programs, the job steps and the ROI-MCS step files write it, so the
// bytes are fixed: lines end with CR LF, numbers are printed with fixed widths.
//
//   header (optional)   banner, an empty line, "Report,<date>", "MCA Data File,<name>",
//                       "Comment,<text>", "Date,<start>", the times and mode line,
//                       "Spectrum Data,Start ch,<first>,End ch,<end - 1>"
//   one-column data     "  chn  ,  data" and "%4d,%8d" per channel (without channel numbers:
//                       no title and "%8d" per channel)
//   ten-column data     "  chn  ," and ", %9d" column titles, then rows of ten cells that start
//                       at a multiple of 10: "%4d," and cells "%9d" joined by ',', 11 spaces for
//                       the channels before the first; one more line end after the last channel
//
// The reader takes the form written with header, one column and channel numbers. It accepts LF
// as well as CR LF, bounds the channel count by 8192, starts from a zeroed spectrum (channels a
// short file does not reach stay 0) and returns its result only when the whole file passed.
#pragma once

#include "CodeMaps.h"
#include "SlotSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hal {

struct TextFileOptions {
    bool Header = true;          // write the report header lines
    bool OneColumn = true;       // one channel per line, else rows of ten
    bool ChannelNumbers = true;  // write the channel column and the title line
    int First = 0;               // first channel written
    int End = 0;                 // one past the last channel written (at most 8192 are written)
};

// "PHA" for Mode 1; for Mode 2 "MCSS", "MCSR", "RMCS" by McsKind 0..2; empty for anything else.
std::string TextModeName(const SlotSettings &s);
// Dead time in percent from the record's times: (real - live) * 100 / real in single precision,
// 0 when the real time is 0, limited to 0..100 and truncated.
int TextDeadTime(const SlotSettings &s);

// The file's text. `spectrum` holds MaxChannels counts; `fileName` is the name without its
// directory; `reportTime` stamps the report line; `deadTime` is the percent printed.
// The name a text spectrum file is saved under: the extension of the last component replaced
// by ".asc", or ".asc" added when it has none.
QString AscSaveName(const QString &path);

std::string EncodeTextSpectrum(const SlotSettings &s, const int32_t *spectrum, const TextFileOptions &o,
                               std::string_view fileName, const DateTimeParts &reportTime, int deadTime);
// Encodes and writes through a temporary file and a rename; false when any step failed (the old
// file is then intact). The file name line takes the last component of `path`.
bool WriteTextSpectrum(const QString &path, const SlotSettings &s, const int32_t *spectrum, const TextFileOptions &o,
                       const DateTimeParts &reportTime, int deadTime);

enum class TextReadStatus {
    Ok,
    OpenFailed,  // the file could not be opened or read
    BadFormat,   // not the one-column form with header and channel numbers, or a bad channel count
};

// What is wrong with a file refused as BadFormat.
enum class TextFormatProblem {
    None,
    ShortHeader,  // the file ends inside the eight header lines (Detail: the first line missing, 1..8)
    NoEndCh,      // the spectrum data line has no "End ch"
    EndChRange,   // "End ch" is outside 0..8191 (Detail: its value)
    TenColumns,   // the data are in rows of ten
    NoComma,      // a data line has no ',' (Detail: its channel)
};

struct TextReadResult {
    TextReadStatus Status = TextReadStatus::OpenFailed;
    std::string Reason;            // why the file was refused; empty on success
    TextFormatProblem Problem = TextFormatProblem::None;
    int Detail = 0;                // the number the problem is about
    SlotSettings Settings;         // the base record with the file's comment, dates, times, mode, size
    std::vector<int32_t> Counts;   // MaxChannels entries
    int Channels = 0;              // "End ch" + 1, 1..8192
};

// Largest file prefix the reader looks at; a valid file of 8192 channels is far smaller.
constexpr std::size_t TextFileMaxUsefulBytes = 4u << 20;

TextReadResult DecodeTextSpectrum(std::string_view text, const SlotSettings &base);
TextReadResult ReadTextSpectrum(const QString &path, const SlotSettings &base);

// The lines of a text file's bytes without their line ends (CR LF or LF). A last line without a
// line end counts; bytes that end with a line end have no empty last line.
QList<QByteArray> SplitTextLines(const QByteArray &bytes);

} // namespace hal
