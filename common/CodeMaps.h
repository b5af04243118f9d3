// CodeMaps.h - the small pure services both programs share: the code maps between setting
// indexes and values, size rounding, the logarithmic display transform, the processor speed
// classes, date and time stamps, and binary file opening by mode letter.
#pragma once

#include <cstdint>
#include <string>

namespace hal {

// Each map works both ways; the index and value ranges do not overlap.
int16_t MemSizeCode(int16_t v);   // 0..4 <-> 512..8192 channels; else -1
int16_t BlockSizeCode(int16_t v); // 0..3 <-> 64..512 channels; else -1
int WaitCode(int v);              // traffic level 0..6 <-> link pause 8..192 ms; else 0

// The same table one way at a time, for callers that hold a value of one known kind (a pause of
// 0..6 ms must not read as a level): the link pause of a traffic level 0..6 (else that of level
// 0), and the traffic level of a link pause (0 for a pause not in the table).
int PauseOfTrafficLevel(int level);
int TrafficLevelOfPause(int pauseMs);

// The MCS kind as a number 0 MCSS, 1 MCSR, 2 RMCS; older headers hold the characters '0'/'1'.
int16_t McsKindNumber(int16_t stored);

// Unit factor of a PHA preset from its time unit: 1 -> 10, 2 -> 100, 3 -> 255, else 1.
int UnitFactor(int unit);

// The (memory, real/live time) clear-mode pair of a clear type: 1 keeps the memory (1, 0), 2 the
// times (0, 1), 3 both (1, 1), any other value nothing (0, 0).
struct ClearModePair {
    int Memory = 0;
    int Times = 0;
};
ClearModePair ClearModes(int type);

// Models above 1 take the software discriminators (LLD, ULD, ZERO, THRESH).
inline bool SendsDiscriminators(int16_t model) { return model > 1; }

// The longest reply time-out in ms that the time-out setting takes, the longest the programs
// choose themselves (the speed class of the fastest processors): a silent instrument holds a
// command, and the shut-down, no longer than this.
constexpr int16_t MaxLinkTimeout = 1600;

// Link pause and reply time-out as read from a settings file, bounded where they are used: a
// negative pause means none, a time-out of 0 or below would make every reply fail, and one above
// MaxLinkTimeout becomes MaxLinkTimeout.
int32_t UsableLinkWait(int32_t ms);
int32_t UsableLinkTimeout(int16_t ms);

// The dwell digit the link accepts is 1..9; a digit outside (the old default 100 among them)
// becomes 1, the shortest dwell of the chosen unit.
int32_t UsableDwellDigit(int16_t d);

// Smallest power of two from 64 to 8192 not below `size` (taken as int16); above 8192: 16384.
int16_t RoundUpSize(int size);

// 0 for a <= 0, else (ln a / divisor - offset) * factor.
double LogScale(int a, double offset, double divisor, double factor);

// Processor clock (MHz) -> speed class, used as the link reply time-out in ms.
int CpuClass(int mhz);
// Link pause (ms) chosen for a speed class.
int PauseForClass(int cpuClass);

struct DateTimeParts {
    int16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
// The local date and time as "Y/M/D h:m:s" without leading zeros; the parts go to `parts`.
std::string NowText(DateTimeParts *parts = nullptr);
std::string FormatDateTime(const DateTimeParts &p);

// Opens `path` in binary mode by mode letter (either case): R read only; W read-write, must
// exist, emptied; C read-write, created when missing, emptied; A read-write, must exist, every
// write appended. R opens only a regular file and never waits (a FIFO or a folder of that name
// fails at once). Returns a POSIX file descriptor (close with ::close), -1 on failure or for an
// unknown letter.
int OpenFile(const std::string &path, char mode);
int OpenFileRead(const std::string &path);
// C when `force` is not 0 or the file does not exist, else W.
int OpenFileWrite(const std::string &path, int force);

} // namespace hal
