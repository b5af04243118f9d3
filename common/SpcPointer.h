// SpcPointer.h - the arithmetic between the paint box and the channels of the displayed view:
// which channel a pointer position stands for, and the one-channel cursor step of the right
// button. Plain functions, so the mapping is tested without a window.
#pragma once

#include <cstdint>

namespace hal {

// Channel under pointer column x of a plot `width` pixels wide that shows `viewWidth` channels
// from `viewStart`; `memSize` is the displayed slot's memory size (at most 8192). Valid columns
// are 0 <= x < width - 2; the channel is viewStart + trunc(viewWidth / (width - 3) * x), held at
// memSize - 1. -1 for a column outside that range, and for every column of a plot narrower than
// 4 pixels (no column maps there). A view start below 0 counts as 0.
int32_t PointerChannel(int x, int width, int32_t viewStart, int32_t viewWidth, int32_t memSize);

// Result of a cursor step: the new cursor and view start; StartMoved when the view scrolled.
struct CursorStepResult {
    int32_t Cursor = 0;
    int32_t Start = 0;
    bool StartMoved = false;
    bool Stepped = false; // the cursor was stepped (down, up, or both)
};

// The right button in cursor-step mode: a click at column x left of the cursor's column (or
// within 5 pixels of the left edge) steps the cursor down one channel, right of it (or within 6
// pixels of the right edge) up one channel, scrolling the view when the cursor leaves it. The
// cursor's column is trunc((cursor - start) * (width - 2) / viewWidth). The cursor stays within
// 0 .. memSize - 1 and the view start never goes below 0.
CursorStepResult CursorStep(int x, int width, int32_t viewStart, int32_t viewWidth, int32_t cursor, int32_t memSize);

} // namespace hal

// The monitor names these as its own.
namespace halmon {
using hal::PointerChannel;
using hal::CursorStepResult;
using hal::CursorStep;
} // namespace halmon
