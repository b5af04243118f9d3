// ViewMath.cpp - the arithmetic of the view commands.
#include "ViewMath.h"

#include "SlotSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hal {

namespace {
// The memory size is held to 64..MaxChannels, so even an empty memory gives a 64-channel view.
int32_t MemLimit(int32_t memSize) { return std::clamp<int32_t>(memSize, MinViewWidth, hal::MaxChannels); }
} // namespace

// Cursor 1000, width 256, memory 1024: a start of 872 would end at 1128, so it moves back to 768.
// The end is checked before the floor at 0, so a view as wide as the memory starts at 0.
ViewSpan CentreView(int32_t cursor, int32_t width, int32_t memSize)
{
    const int32_t m = MemLimit(memSize);
    ViewSpan v;
    v.Width = std::clamp(width, MinViewWidth, m);
    v.Start = cursor - v.Width / 2;
    if (v.Start + v.Width > m)
        v.Start = m - v.Width;
    v.Start = std::max(v.Start, 0);
    return v;
}

ViewSpan ExpandView(const ViewSpan &view, int32_t cursor, int32_t memSize)
{
    int32_t w = view.Width;
    // A width of 64 stays as it is. A width below 128 halves to under 64, and CentreView raises it
    // back to 64.
    if (w > MinViewWidth)
        w /= 2;
    return CentreView(cursor, w, memSize);
}

ViewSpan CompressView(const ViewSpan &view, int32_t cursor, int32_t memSize)
{
    int32_t w = view.Width;
    // Widened to 64 bits so doubling a large width cannot overflow. A width of 4096 in an 8192
    // memory becomes 8192; a width of 8192 stays.
    if (int64_t(w) * 2 <= MemLimit(memSize))
        w *= 2;
    return CentreView(cursor, w, memSize);
}

ScaleState ScaleStep(const ScaleState &scale, int direction, const VfsSteps &table)
{
    ScaleState s = scale;
    if (s.Linear) {
        // Linear steps index the 35-entry table and are held to 17..34, so the index stays in
        // range. A logarithmic scale's full scale is its decade count.
        s.VfsStep = std::clamp(s.VfsStep + direction, MinVfsStep, MaxVfsStep);
        s.FullScale = table[std::size_t(s.VfsStep)];
    } else {
        s.LogDecades = int16_t(std::clamp(s.LogDecades + direction, int(MinLogDecades), int(MaxLogDecades)));
        s.FullScale = s.LogDecades;
    }
    return s;
}

int32_t AutoVfsStep(const int32_t *counts, int32_t channels, int32_t start, int32_t width, bool pha,
                    const VfsSteps &table)
{
    int32_t first = start, count = width;
    // PHA: start 0 with width 100 becomes channels 2..99, the width losing the part below 2.
    if (pha && first < 2) {
        count += first - 2;
        first = 2;
    }
    first = std::max(first, 0);
    const int32_t end = std::min<int64_t>(int64_t(first) + std::max(count, 0), channels);
    // Starts at 0, so negative counts never raise the maximum, and an empty range takes the first
    // step whose table value exceeds 0.
    int64_t m = 0;
    for (int32_t ch = first; ch < end; ++ch)
        m = std::max<int64_t>(m, counts[ch]);
    int32_t step = MinVfsStep;
    while (step < MaxVfsStep && double(m) >= table[std::size_t(step)])
        ++step;
    return step;
}

ScrollSetup SetupScroll(int32_t vfs, int32_t divisions, double fullScaleReal, int32_t yOffset)
{
    ScrollSetup s;
    // With no divisions, or a full scale smaller than the divisions, Unit stays 0 and so does
    // every other field.
    if (divisions <= 0 || vfs / divisions <= 0)
        return s;
    s.Unit = vfs / divisions;
    // Vfs 1000 in 10 divisions, full scale 5050, offset 1234: Unit 100, Range 50, the offset
    // rounds down to 12 units (1200), Position 38.
    s.Range = int32_t(std::clamp(std::trunc(fullScaleReal / s.Unit), 0.0, 32000.0));
    const int32_t units = std::clamp(yOffset / s.Unit, 0, s.Range);
    s.YOffset = s.Unit * units;
    s.Position = s.Range - units;
    return s;
}

int32_t ScrollOffset(const ScrollSetup &scroll, int32_t position)
{
    // Position 38 above gives back 1200. A position past Range gives 0, and a negative one gives
    // Range units.
    return int32_t(int64_t(scroll.Unit) * std::clamp(scroll.Range - position, 0, scroll.Range));
}

CursorMove CursorToLeft(int32_t ch, const ViewSpan &view)
{
    CursorMove r;
    r.Cursor = std::max(ch, 0);
    r.Start = view.Start;
    if (r.Cursor < view.Start) {
        // Cursor 100 leaving a view that starts at 200 with width 256: 100 - 128 is floored, so
        // the view starts at 0.
        r.Start = std::max(r.Cursor - view.Width / 2, 0);
        r.StartMoved = true;
    }
    return r;
}

CursorMove CursorToRight(int32_t ch, const ViewSpan &view, int32_t memSize)
{
    // Held to 1..MaxChannels rather than MemLimit's floor of 64, so the last channel is memSize -
    // 1.
    const int32_t m = std::clamp(memSize, 1, hal::MaxChannels);
    CursorMove r;
    r.Cursor = std::clamp(ch, 0, m - 1);
    r.Start = view.Start;
    if (r.Cursor > view.Start + view.Width - 1) {
        r.Start = r.Cursor - view.Width / 2;
        if (r.Start + view.Width > m)
            r.Start = m - view.Width;
        r.Start = std::max(r.Start, 0);
        r.StartMoved = true;
    }
    return r;
}

std::optional<int32_t> JumpChannel(const std::string &text, float a, float b, float c)
{
    // Text such as 1e5 holds no '.', so it is read as channel 100000.
    const bool energy = text.substr(0, 16).find('.') != std::string::npos;
    const char *begin = text.c_str();
    char *end = nullptr;
    const double read = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(read))
        return std::nullopt;
    float channel = float(read);
    if (energy) {
        const float e = float(read);
        if (a != 0.0f) {
            const float d = b * b - 4.0f * a * (c - e);
            // A discriminant that is not positive is passed on without a root, as the header
            // describes.
            const float r = d > 0.0f ? std::sqrt(d) : d;
            // a = 0.001, b = 1, c = 0, energy 110: d = 1.44, r = 1.2, channel 100.
            channel = (-b + r) * 0.5f / a;
        } else {
            // a = 0, b = 2, c = 10, energy 30 gives channel 10.
            channel = (e - c) / b;
        }
    }
    if (!std::isfinite(channel))
        return std::nullopt;
    // Held to ±1e9 before truncation so the conversion to int32_t stays in range.
    return int32_t(std::trunc(std::clamp(channel, -1e9f, 1e9f)));
}

} // namespace hal
