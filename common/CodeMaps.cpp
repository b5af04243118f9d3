// CodeMaps.cpp - code maps, rounding, log transform, speed classes, stamps and file opening.
#include "CodeMaps.h"

#include "RegularFile.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace hal {
namespace {

// A value from 0 to N - 1 is read as an index and gives its table value; any other value is
// searched for and gives its index; otherwise the fallback. For example, MemSizeCode(2) is 2048,
// MemSizeCode(2048) is 2 and MemSizeCode(3000) is -1.
template <class T, std::size_t N> T MapBothWays(T v, const T (&values)[N], T otherwise)
{
    if (v >= 0 && std::size_t(v) < N)
        return values[v];
    for (std::size_t i = 0; i < N; ++i)
        if (values[i] == v)
            return T(i);
    return otherwise;
}

} // namespace

int UnitFactor(int unit)
{
    switch (unit) {
    case 1: return 10;
    case 2: return 100;
    case 3: return 255;
    default: return 1;
    }
}

ClearModePair ClearModes(int type)
{
    switch (type) {
    case 1: return {1, 0};
    case 2: return {0, 1};
    case 3: return {1, 1};
    default: return {0, 0};
    }
}

int32_t UsableLinkWait(int32_t ms) { return ms < 0 ? 0 : ms > 1000 ? 1000 : ms; }
// A time-out of 0 or below gets 110 ms.
int32_t UsableLinkTimeout(int16_t ms) { return ms <= 0 ? 110 : std::min<int32_t>(ms, MaxLinkTimeout); }
int32_t UsableDwellDigit(int16_t d) { return (d >= 1 && d <= 9) ? d : 1; }

int16_t MemSizeCode(int16_t v)
{
    static const int16_t sizes[] = {512, 1024, 2048, 4096, 8192};
    return MapBothWays<int16_t>(v, sizes, -1);
}

int16_t BlockSizeCode(int16_t v)
{
    static const int16_t sizes[] = {64, 128, 256, 512};
    return MapBothWays<int16_t>(v, sizes, -1);
}

namespace {
// One table shared by WaitCode, PauseOfTrafficLevel and TrafficLevelOfPause; the index is the
// traffic level.
constexpr int TrafficPauses[] = {8, 16, 24, 32, 64, 128, 192};
}

int WaitCode(int v)
{
    // WaitCode(3) is 32, WaitCode(32) is 3, and WaitCode(10) is 0.
    return MapBothWays<int>(v, TrafficPauses, 0);
}

int PauseOfTrafficLevel(int level)
{
    return TrafficPauses[(level >= 0 && level < int(std::size(TrafficPauses))) ? level : 0];
}

int TrafficLevelOfPause(int pauseMs)
{
    for (int i = 0; i < int(std::size(TrafficPauses)); ++i)
        if (TrafficPauses[i] == pauseMs)
            return i;
    return 0;
}

int16_t McsKindNumber(int16_t stored)
{
    // The characters '0' and '1' (codes 48 and 49) become 0 and 1; stored numbers such as 2 pass
    // through unchanged.
    if (stored == '0' || stored == '1')
        return int16_t(stored - '0');
    return stored;
}

int16_t RoundUpSize(int size)
{
    const int16_t s = int16_t(size);
    if (s <= 64)
        return 64;
    // Doubling from 128 finds the first power not below s; for example, 300 gives 512 and 8193
    // gives 16384.
    for (int16_t p = 128; p <= 8192; p = int16_t(p * 2))
        if (s <= p)
            return p;
    return 16384;
}

double LogScale(int a, double offset, double divisor, double factor)
{
    if (a <= 0)
        return 0.0;
    // For example, a = 100, divisor ln 10, offset 0 and factor 1 give (4.605 / 2.303 - 0) * 1 =
    // 2.0.
    return (std::log(double(a)) / divisor - offset) * factor;
}

int CpuClass(int mhz)
{
    // For example, a 1500 MHz processor is class 1000, and PauseForClass(1000) gives a 32 ms
    // pause.
    if (mhz < 400) return 400;
    if (mhz < 700) return 600;
    if (mhz < 1000) return 800;
    if (mhz < 1800) return 1000;
    if (mhz < 2000) return 1200;
    if (mhz < 2400) return 1400;
    return 1600;
}

int PauseForClass(int c)
{
    // Classes 400..599 (a processor below 400 MHz) take the pause of the slowest class.
    if (c < 600) return 8;
    if (c < 800) return 16;
    if (c < 1000) return 24;
    if (c < 1200) return 32;
    if (c < 1400) return 64;
    if (c < 1600) return 128;
    return 192;
}

std::string FormatDateTime(const DateTimeParts &p)
{
    return std::to_string(p.Year) + "/" + std::to_string(p.Month) + "/" + std::to_string(p.Day) + " " +
           std::to_string(p.Hour) + ":" + std::to_string(p.Minute) + ":" + std::to_string(p.Second);
}

std::string NowText(DateTimeParts *parts)
{
    timeval tv{};
    // gettimeofday supplies the milliseconds that time() lacks, and localtime_r fills a local
    // struct instead of shared static storage.
    gettimeofday(&tv, nullptr);
    tm local{};
    const time_t secs = tv.tv_sec;
    localtime_r(&secs, &local);
    DateTimeParts p;
    p.Year = int16_t(local.tm_year + 1900);
    p.Month = int16_t(local.tm_mon + 1);
    p.Day = int16_t(local.tm_mday);
    p.Hour = int16_t(local.tm_hour);
    p.Minute = int16_t(local.tm_min);
    p.Second = int16_t(local.tm_sec);
    // The milliseconds go to `parts` only; FormatDateTime leaves them out of the text.
    p.Millisecond = int16_t(tv.tv_usec / 1000);
    if (parts)
        *parts = p;
    return FormatDateTime(p);
}

int OpenFile(const std::string &path, char mode)
{
    // O_CLOEXEC keeps the descriptor from passing to child processes started by exec.
    int flags = O_CLOEXEC;
    switch (mode) {
    case 'R': case 'r': return files::OpenRegularFile(path.c_str());
    // W has no O_CREAT, so it fails on a missing file.
    case 'W': case 'w': flags |= O_RDWR | O_TRUNC; break;
    case 'C': case 'c': flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case 'A': case 'a': flags |= O_RDWR | O_APPEND; break;
    default: return -1;
    }
    // The 0644 mode only takes effect when C creates the file.
    const int fd = ::open(path.c_str(), flags, 0644);
    return fd < 0 ? -1 : fd;
}

int OpenFileRead(const std::string &path) { return OpenFile(path, 'R'); }

int OpenFileWrite(const std::string &path, int force)
{
    struct stat st {};
    // Any stat failure counts as a missing file, so the C mode is chosen.
    const bool exists = ::stat(path.c_str(), &st) == 0;
    return OpenFile(path, (force != 0 || !exists) ? 'C' : 'W');
}

} // namespace hal
