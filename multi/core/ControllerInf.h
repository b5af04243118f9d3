// ControllerInf.h - the controller's settings file HALMULTI.INF as bytes: slot 0's settings
// record as the 1024-byte header, then one 512-byte connection record per slot 0..18
// (10,752 bytes, little-endian). Pure functions over byte buffers, so the reader can be fed
// anything; the data module does the file handling.
//
// A connection record is the same 512 bytes in memory and in the file:
//   0   128  SavePath     folder of the slot's batch-saved files, NUL-terminated (empty: StartDir)
//   128 16   FileName     base name of the batch save, NUL-terminated (slot 0's is used)
//   144 64   FileComment  the slot's file comment, NUL-terminated
//   208 1    Reconnect    '1' while the slot's instrument is connected, else '0'
//   209 303  reserved     kept as read
#pragma once

#include "SlotSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halmulti {

constexpr int SlotCount = 19; // slots 0..18

struct ConnRecord {
    char SavePath[128] = {};     // UTF-8
    char FileName[16] = {};      // UTF-8
    char FileComment[64] = {};   // UTF-8
    char Reconnect = 0;          // '1' while the slot's instrument is connected
    uint8_t Reserved[303] = {};  // kept as read
};
using ConnRecordTable = std::array<ConnRecord, SlotCount>;

constexpr std::size_t ConnRecordSize = 512;
constexpr std::size_t ControllerInfSize = hal::SpcHeaderSize + SlotCount * ConnRecordSize; // 10,752

// The file image: slot 0's header (its last three bytes as held) and the 19 records as held.
std::vector<uint8_t> EncodeControllerInf(const hal::SlotSettings &slot0, const ConnRecordTable &records);

// Reads a file image into slot 0's record and the connection records. An image without the
// settings signature is refused (false) and changes nothing. Otherwise everything present is
// read, a short image as far as it goes field by field (the rest keeps its values), with these
// exceptions:
// - McsKind stored as the character '0' or '1' becomes 0 or 1;
// - a text field without a NUL is cut to its field at a character boundary, except SavePath,
//   which then becomes empty (a cut path would name another folder);
// - a Reconnect flag '1' of slot 0, 17 or 18 reads as '0': no lamp can show or end their
//   connection, and a job READ overwrites slot 17.
// An image whose header holds a value hal::SettingsFault refuses is refused as well (false, with
// that text in `fault` when given) and changes nothing.
bool DecodeControllerInf(const uint8_t *data, std::size_t size, hal::SlotSettings &slot0, ConnRecordTable &records,
                         std::string *fault = nullptr);

// The first slot whose connection record a file image of `size` bytes does not hold in full
// (SlotCount when it holds them all).
int FirstConnRecordNotHeld(std::size_t size);

} // namespace halmulti
