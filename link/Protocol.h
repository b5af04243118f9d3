// Protocol.h - the wire format of the network MCAs, as pure functions over byte buffers.
//
// Commands are one ASCII datagram each: '$', a command letter, an optional signed decimal argument
// (no leading zeros or blanks), ';'. No NUL, no line end. The instrument answers each with one
// datagram; replies carry no identifier, so the link matches them only by sender and by order.
//
// Replies:
//  - most commands: any non-empty datagram is the acknowledgement; its bytes are not read.
//  - "I" (status), 8 bytes: byte 0 'A' acquiring / 'D' done, byte 1 unused, then either
//      PHA: real time in bytes 2..4, live time in bytes 5..7 (24-bit big-endian, seconds), or
//      MCS: sweep number B2 (byte 2), sweep length W (3..4, big-endian), sweep count B5 (byte 5),
//           remaining length V (6..7, big-endian).
//  - "R n" (block read): BlockSize x 64 signed 32-bit counts in host byte order (least significant
//      byte first on every instrument), block n from channel (n - 1) x BlockSize x 64. In PHA mode
//      words 0 and 1 of block 1 carry the real and live times instead of channels 0 and 1.
//
// The instruments that acquire at full resolution always take 4096 channels in PHA; the library
// shifts (software zero) and compresses those spectra to the size that was asked for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace halnet {

constexpr int MaxModules = 32;
constexpr std::size_t CommandBufferSize = 48;
constexpr std::size_t MaxCommandArgument = 44; // '$', letter, ';' and the NUL take the other 4 bytes
constexpr std::size_t MaxReply = 65280;
constexpr std::size_t StatusLength = 8;
constexpr int SpectrumChannels = 4096;         // the zero/gain correction works on this many

// Writes the letter at byte 1 and the argument text from byte 2, NUL-terminated; the caller
// guarantees that the argument has at most MaxCommandArgument characters.
void WriteCommand(char (&buffer)[CommandBufferSize], char letter, const char *argument = nullptr);
void WriteCommand(char (&buffer)[CommandBufferSize], char letter, int32_t argument);
// Frames the command written by WriteCommand: '$' at byte 0, ';' and NUL after the text.
// Returns the datagram length (without the NUL).
std::size_t FrameCommand(char (&buffer)[CommandBufferSize]);

// The "M" argument: channels / 128 as one byte (32768 -> 0); 32 (4096 channels) whatever the size
// when the instrument acquires at full resolution for the library to compress. -1 for a size the
// instruments do not have.
int32_t MemorySizeCode(int32_t channels, bool fullResolution);
// The "v" argument: 0 for no dwell (unit and digit 0) or external dwell (unit 8), else
// 128 + 16 x unit + digit.
int32_t DwellCode(int32_t unit, int32_t digit);

// The length a reply to the command letter must have: StatusLength for "I", blockSize x 256 for
// "R"; 0 when any length is an acknowledgement.
std::size_t ExpectedReplyLength(char letter, int32_t blockSize);

// State flag of a status reply: 1 for 'A', 0 for 'D', the current state for anything else.
int16_t StateFromFlag(uint8_t flag, int16_t current);

struct PhaStatus {
    int32_t Real = 0;        // s
    int32_t Live = 0;        // s
    int16_t DeadPercent = 0; // 0..100
    int16_t State = 0;
};
// reply: at least StatusLength bytes.
PhaStatus DecodePhaStatus(const uint8_t *reply, int16_t state);
// (real - live) x 100 / real, truncated and limited to 0..100; 0 when real is 0.
int16_t DeadPercent(int32_t real, int32_t live);

// What an MCS status reply makes of the progress count and the sweep position.
struct McsStatus {
    int32_t Progress = 0;
    int32_t Count = 0;     // new McsCount
    int32_t Position = 0;  // new McsPosition; -1 = no sweep in progress
    int16_t State = 0;
};
// reply: at least StatusLength bytes. count, position, state: the record's values before the
// reply; stopped: a stop command was the last of start/stop.
McsStatus DecodeMcsStatus(const uint8_t *reply, int32_t count, int32_t position, bool stopped, int16_t state);

// Copies a block reply into words destination words: the bytes that arrived, zeros for the rest.
void CopyBlock(const uint8_t *reply, std::size_t length, int32_t *destination, std::size_t words);

// Software zero shift and compression of a 4096-channel PHA spectrum, in place and in one pass.
// Clears channels 0 and 1 (they held the times), shifts by shift channels (-255..256; vacated
// channels become 0), then compresses to memorySize channels (512, 1024 or 2048) by summing
// adjacent channels and clears the channels above. Returns 0 for 4096 (no compression), -1 for a
// size it cannot compress to (the shift stays applied), else shift.
int32_t ZeroGainCorrect(int32_t *spectrum, int32_t shift, int32_t memorySize);

// 1 when the host stores multi-byte numbers most significant byte first, else 0.
int32_t HostSwapsBytes();
int32_t ReverseBytes(int32_t value);
int16_t ReverseBytes(int16_t value);

} // namespace halnet
