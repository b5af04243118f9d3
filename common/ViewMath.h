// ViewMath.h - the arithmetic of the view commands: horizontal zoom around the cursor, the
// vertical scale steps (decades of a logarithmic view, 1-2-5 full-scale steps of a linear one),
// the cursor moves that scroll the view, and the channel a cursor jump aims at. Plain functions,
// so every limit is tested without a window.
//
// A view never starts below channel 0, never shows fewer than MinViewWidth channels, and never
// ends beyond MaxChannels (8192).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace hal {

constexpr int32_t MinViewWidth = 64;
constexpr int16_t MinLogDecades = 1, MaxLogDecades = 11, DefaultLogDecades = 6;
constexpr int32_t MinVfsStep = 17, MaxVfsStep = 34; // "50" .. "20M"

struct ViewSpan {
    int32_t Start = 0;
    int32_t Width = 0;
};

// Centres `width` channels on the cursor within a memory of `memSize` channels and applies the
// view limits above.
ViewSpan CentreView(int32_t cursor, int32_t width, int32_t memSize);
// Halves the width (not below 64) around the cursor.
ViewSpan ExpandView(const ViewSpan &view, int32_t cursor, int32_t memSize);
// Doubles the width around the cursor while the double still fits the memory.
ViewSpan CompressView(const ViewSpan &view, int32_t cursor, int32_t memSize);

// The vertical scale of the displayed view.
struct ScaleState {
    bool Linear = true;
    int16_t LogDecades = DefaultLogDecades;
    int32_t VfsStep = MinVfsStep;
    double FullScale = 0; // the table value at VfsStep (linear) or the decades (logarithmic)
};
using VfsSteps = std::array<double, 35>;
// Magnification (step -1) and reduction (+1) within the limits of the scale type.
ScaleState ScaleStep(const ScaleState &scale, int direction, const VfsSteps &table);

// The automatic full scale of a linear view: the first step of 17..33 whose full scale exceeds
// the largest count of channels start .. start + width - 1 (34 when none does). A PHA spectrum's
// channels 0 and 1 hold its times and are left out.
int32_t AutoVfsStep(const int32_t *counts, int32_t channels, int32_t start, int32_t width, bool pha,
                    const VfsSteps &table);

// The vertical scroll of a linear view: positions of `Unit` counts (Vfs div divisions); the
// range, stored as the bar's maximum, is capped at 32000; the top of the bar is offset 0.
struct ScrollSetup {
    int32_t Unit = 0;     // 0: the view does not scroll (no unit to divide by)
    int32_t Range = 0;    // the bar's maximum
    int32_t YOffset = 0;  // the offset rounded down to a whole unit, at most Range units
    int32_t Position = 0; // Range - YOffset / Unit
};
ScrollSetup SetupScroll(int32_t vfs, int32_t divisions, double fullScaleReal, int32_t yOffset);
// The offset for a bar position: Unit x (Range - position), never negative.
int32_t ScrollOffset(const ScrollSetup &scroll, int32_t position);

// A cursor move: the new cursor and view start; StartMoved when the view scrolled.
struct CursorMove {
    int32_t Cursor = 0;
    int32_t Start = 0;
    bool StartMoved = false;
};
// The cursor moved to channel ch going left: held at 0; when it leaves the view on the left the
// view is centred on it.
CursorMove CursorToLeft(int32_t ch, const ViewSpan &view);
// The cursor moved to channel ch going right: held at the memory's last channel; when it leaves
// the view on the right the view is centred on it, never beyond the memory's end.
CursorMove CursorToRight(int32_t ch, const ViewSpan &view, int32_t memSize);

// The channel a cursor jump aims at. The text is an energy when one of its first 16 characters is
// '.', else a channel. An energy goes through the calibration energy = a*ch^2 + b*ch + c (single
// precision; a negative discriminant is used as it stands). Empty when the text holds no number
// or the energy gives no finite channel (b = 0 with a = 0, for instance). The channel is held
// within +-1e9; the cursor moves hold it to the memory.
std::optional<int32_t> JumpChannel(const std::string &text, float a, float b, float c);

} // namespace hal

// The monitor names these as its own.
namespace halmon {
using hal::MinViewWidth;
using hal::MinLogDecades;
using hal::MaxLogDecades;
using hal::DefaultLogDecades;
using hal::MinVfsStep;
using hal::MaxVfsStep;
using hal::ViewSpan;
using hal::CentreView;
using hal::ExpandView;
using hal::CompressView;
using hal::ScaleState;
using hal::VfsSteps;
using hal::ScaleStep;
using hal::AutoVfsStep;
using hal::ScrollSetup;
using hal::SetupScroll;
using hal::ScrollOffset;
using hal::CursorMove;
using hal::CursorToLeft;
using hal::CursorToRight;
using hal::JumpChannel;
} // namespace halmon
