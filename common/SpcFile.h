// SpcFile.h - the binary spectrum file (".dat"): a 1024-byte spectrum header followed by one
// little-endian int32 count per channel, channel 0 first. Both programs link this codec.
//
// The reader knows three header layouts:
//   full        the current header (SlotSettings.h), recognised by the signature at offset 0;
//   short-block the ROI-MCS step files and ROIMCS.INF: offsets 0..863 as the full header, then a
//               packed block with one-byte McsKind (the step writer's clear-mode character
//               '0'/'1') and McsChannels at 887; also recognised by the signature;
//   raw         an older headerless-signature layout with alignment gaps, recognised only by the
//               file size 1024 + 4n, n a power of two from 16 to 8192.
// The count of channels is PhaChannels in PHA mode (Mode 1), else McsChannels, and must be a
// power of two from 64 to 8192. Bytes after the last count are ignored; a file with fewer counts
// than its header says leaves the missing channels 0.
//
// Reading never touches the caller's record: the header is parsed into a copy of a base record
// (the fields a layout lacks keep the base's values) and returned only when every check passed.
#pragma once

#include "SlotSettings.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hal {

// Largest file prefix the reader looks at: header and 8192 counts (also the largest raw size).
constexpr std::size_t SpcFileMaxUsefulBytes = SpcHeaderSize + 4 * std::size_t(MaxChannels);

enum class SpcLayout { Full, ShortBlock, Raw };

enum class SpcReadStatus {
    Ok,
    OpenFailed,       // the file could not be opened or read
    NotSpcFile,       // no signature and not a raw-layout size
    ShortHeader,      // the file (or the part of it given) ends inside the 1024-byte header
    BadChannelCount,  // the header's channel count is not a power of two from 64 to 8192
};

struct SpcReadResult {
    SpcReadStatus Status = SpcReadStatus::OpenFailed;
    std::string Reason;             // why the file was refused; empty on success
    std::int64_t Detail = 0;        // the number the refusal is about: the bytes of the file
                                    // (NotSpcFile, ShortHeader) or the channel count (BadChannelCount)
    SpcLayout Layout = SpcLayout::Full;
    SlotSettings Settings;          // the record to commit (valid only with Ok)
    std::vector<int32_t> Counts;    // MaxChannels entries, channels past the file's count 0
    int Channels = 0;               // channel count of the file
    int CountsRead = 0;             // channels the file holds counts for; fewer than Channels when
                                    // it ends early (the others are 0)
};

// n when `fileSize` is 1024 + 4n for n in 16, 32, ..., 8192, else 0.
int RawSpcChannels(std::int64_t fileSize);
// The same test on a file on disk; false (and n = 0) when it does not exist.
bool CheckRawSpcFileSize(const QString &path, int &n);

// True when a 1024-byte header carries the short-block layout from offset 864 on. Byte 864 is
// tested first: the step writer puts its clear-mode character '0' or '1' there, the full layout
// the low byte of McsKind (0..2). Any other byte falls back to the position of McsChannels: a
// power of two from 64 to 8192 at 887 marks the short-block layout.
bool IsShortBlockHeader(const uint8_t *header);

// Parses a file image. `data` holds the first `size` bytes of a file of `fileSize` bytes (the
// reader never needs more than SpcFileMaxUsefulBytes). `signature` is the reference text that
// marks the full and short-block layouts (compared up to its NUL).
SpcReadResult DecodeSpcFile(const uint8_t *data, std::size_t size, std::int64_t fileSize,
                            const SlotSettings &base, std::string_view signature);
// Reads and parses a file on disk.
SpcReadResult ReadSpcFile(const QString &path, const SlotSettings &base, std::string_view signature);

// The file image of a record and its spectrum (`spectrum` holds MaxChannels counts): the header,
// then MemoryChannels(s) counts.
std::vector<uint8_t> EncodeSpcFile(const SlotSettings &s, const int32_t *spectrum);
// Writes the file image through a temporary file and a rename: false when any step failed, and
// the old file is then intact; `why` (optional) then gets the system's reason.
bool WriteSpcFile(const QString &path, const SlotSettings &s, const int32_t *spectrum, QString *why = nullptr);

// The picture saved beside a spectrum file: the path up to the first '.' of its last component,
// then ".bmp".
QString SpcBitmapName(const QString &path);
// A save name whose last component has no '.' gets ".dat"; any other name is kept.
QString SpcSaveName(const QString &path);

} // namespace hal
