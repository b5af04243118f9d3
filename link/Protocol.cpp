// Protocol.cpp - command encoders and reply decoders of the network MCAs.
#include "Protocol.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace halnet {

void WriteCommand(char (&buffer)[CommandBufferSize], char letter, const char *argument)
{
    // Byte 0 is left for the '$' that FrameCommand writes.
    buffer[1] = letter;
    std::size_t length = 0;
    if (argument) {
        // The argument is cut to MaxCommandArgument characters, so its NUL lands at byte 46 at
        // most, inside the 48-byte buffer.
        length = std::min(std::strlen(argument), MaxCommandArgument);
        std::memcpy(buffer + 2, argument, length);
    }
    buffer[2 + length] = '\0';
}

void WriteCommand(char (&buffer)[CommandBufferSize], char letter, int32_t argument)
{
    char text[12];
    // Eleven characters hold any int32_t in decimal with its sign, so the 12-byte text is never
    // cut.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(argument));
    WriteCommand(buffer, letter, text);
}

std::size_t FrameCommand(char (&buffer)[CommandBufferSize])
{
    buffer[0] = '$';
    // The text runs from byte 1 to its NUL (a NUL letter ends it at once, as in a C string).
    const std::size_t end = 1 + strnlen(buffer + 1, CommandBufferSize - 3);
    // Example: letter 'n' with text "1" gives end = 1 + 2 = 3, so ';' goes at 3 and NUL at 4, and
    // the result is 4 for "$n1;". The strnlen limit of 45 keeps the ';' and the NUL inside the
    // buffer.
    buffer[end] = ';';
    buffer[end + 1] = '\0';
    return end + 1;
}

int32_t MemorySizeCode(int32_t channels, bool fullResolution)
{
    switch (channels) {
    case 512: case 1024: case 2048: case 4096: case 8192: case 16384: case 32768:
        // For example, 1024 channels give 8, and 32768 gives 256 & 0xFF = 0. At full resolution
        // every size gives 32, which is 4096 / 128.
        return fullResolution ? 32 : (channels / 128) & 0xFF;
    default:
        return -1;
    }
}

int32_t DwellCode(int32_t unit, int32_t digit)
{
    if ((unit == 0 && digit == 0) || unit == 8)
        return 0;
    // For example, unit 3 with digit 5 gives 128 + 48 + 5 = 181. Unit 0 with a non-zero digit is
    // not the no-dwell case: unit 0 with digit 4 gives 132.
    return 128 + 16 * unit + digit;
}

std::size_t ExpectedReplyLength(char letter, int32_t blockSize)
{
    if (letter == 'I')
        return StatusLength;
    // A block is blockSize × 64 words of 4 bytes each. The size is clamped to 1..255, so 16 gives
    // 4096 bytes and 0 is treated as 1, giving 256.
    if (letter == 'R')
        return static_cast<std::size_t>(std::clamp(blockSize, 1, 255)) * 256;
    return 0;
}

int16_t StateFromFlag(uint8_t flag, int16_t current)
{
    if (flag == 'A')
        return 1;
    if (flag == 'D')
        return 0;
    return current;
}

static uint32_t BigEndian24(const uint8_t *p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
static uint32_t BigEndian16(const uint8_t *p) { return uint32_t(p[0]) << 8 | p[1]; }

int16_t DeadPercent(int32_t real, int32_t live)
{
    if (real == 0)
        return 0;
    // Computed in double so that real × 100 cannot overflow. For example, real 200 and live 150
    // give 25, while live above real gives a negative value that is clamped to 0.
    const double percent = (double(real) - double(live)) * 100.0 / double(real);
    return static_cast<int16_t>(std::clamp(percent, 0.0, 100.0));
}

PhaStatus DecodePhaStatus(const uint8_t *reply, int16_t state)
{
    PhaStatus s;
    s.Real = static_cast<int32_t>(BigEndian24(reply + 2));
    s.Live = static_cast<int32_t>(BigEndian24(reply + 5));
    s.DeadPercent = DeadPercent(s.Real, s.Live);
    s.State = StateFromFlag(reply[0], state);
    return s;
}

McsStatus DecodeMcsStatus(const uint8_t *reply, int32_t count, int32_t position, bool stopped, int16_t state)
{
    McsStatus s{count, count, position, state};
    // At position -1 (no sweep running), count and position stay as they were and only the state
    // flag is read.
    if (position != -1) {
        // 32-bit integer arithmetic on the unsigned fields, as the instruments' firmware counts.
        const int32_t sweep = reply[2], length = int32_t(BigEndian16(reply + 3));
        const int32_t sweeps = reply[5], remaining = int32_t(BigEndian16(reply + 6));
        s.Count = length * sweeps;
        s.Position = length - remaining;
        if (reply[0] == 'A' || stopped) {
            // Example: sweep 2, length 100, 2 sweeps and 40 remaining give Count = 200, Position =
            // 60 and Progress = 2 × 100 − 200 + 60 + 1 = 61.
            s.Progress = sweep * length - s.Count + s.Position + 1;
            if (reply[0] != 'A')
                s.Count = s.Position - s.Count + 1;
        } else {
            // When done without a stop, the progress is reported as the whole count, length ×
            // sweeps.
            s.Progress = s.Count;
        }
    }
    s.State = StateFromFlag(reply[0], state);
    if (reply[0] == 'D')
        s.Position = -1;
    return s;
}

void CopyBlock(const uint8_t *reply, std::size_t length, int32_t *destination, std::size_t words)
{
    // Copies only as many bytes as both the reply and the destination hold. For example, a
    // 100-byte reply into 64 words copies 100 bytes and zeros the other 156.
    const std::size_t bytes = std::min(length, words * sizeof(int32_t));
    std::memcpy(destination, reply, bytes);
    std::memset(reinterpret_cast<uint8_t *>(destination) + bytes, 0, words * sizeof(int32_t) - bytes);
}

int32_t ZeroGainCorrect(int32_t *spectrum, int32_t shift, int32_t memorySize)
{
    constexpr int n = SpectrumChannels;
    spectrum[0] = 0;
    spectrum[1] = 0;
    if (shift < 0) {
        // A negative shift moves counts down. It runs in ascending order so each source is read
        // before it is overwritten, and the top -shift channels are cleared afterwards.
        for (int i = 0; i <= n - 1 + shift; ++i)
            spectrum[i] = spectrum[i - shift];
        std::fill(spectrum + n + shift, spectrum + n, 0);
    } else if (shift > 0) {
        // A positive shift moves counts up, in descending order for the same reason, and then
        // clears the first shift channels.
        for (int j = n - 1; j >= shift; --j)
            spectrum[j] = spectrum[j - shift];
        std::fill(spectrum, spectrum + shift, 0);
    }
    int factor;
    switch (memorySize) {
    case 512: factor = 8; break;
    case 1024: factor = 4; break;
    case 2048: factor = 2; break;
    case 4096: return 0;
    default: return -1;
    }
    // Output channel k sums input channels k × factor through (k + 1) × factor − 1, all at or
    // above k. Writing in place therefore never overwrites an input still to be read; for example,
    // 512 outputs with factor 8 cover all 4096 inputs.
    for (int k = 0; k * factor < n; ++k) {
        int64_t sum = 0;
        for (int c = k * factor; c < (k + 1) * factor; ++c)
            sum += spectrum[c];
        // The stored value is the sum plus 0.5 truncated toward zero; for an exact integer sum that
        // is the sum itself, or one more when the sum is negative.
        if (sum < 0)
            ++sum;
        spectrum[k] = static_cast<int32_t>(
            std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    // Channels from memorySize up to 4095 are cleared, so only the compressed spectrum remains.
    std::fill(spectrum + memorySize, spectrum + n, 0);
    return shift;
}

int32_t HostSwapsBytes()
{
    // 100 fits in the low byte, so the first stored byte equals 100 exactly when the host stores
    // the least significant byte first.
    const uint16_t probe = 100;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 100 ? 0 : 1;
}

int32_t ReverseBytes(int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    // Example: 0x11223344 becomes 0x44332211. Working on the unsigned value keeps the shifts free
    // of sign extension.
    return static_cast<int32_t>((u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24));
}

int16_t ReverseBytes(int16_t value)
{
    const auto u = static_cast<uint16_t>(value);
    return static_cast<int16_t>(static_cast<uint16_t>((u >> 8) | (u << 8)));
}

} // namespace halnet
