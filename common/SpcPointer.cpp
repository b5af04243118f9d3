// SpcPointer.cpp - pointer-to-channel mapping and the cursor step.
#include "SpcPointer.h"

#include <algorithm>
#include <cmath>

namespace hal {

int32_t PointerChannel(int x, int width, int32_t viewStart, int32_t viewWidth, int32_t memSize)
{
    // width - 3 is the divisor: a plot of fewer than 4 pixels has no channel columns.
    if (width < 4 || x < 0 || x >= width - 2 || viewWidth < 1 || memSize < 1)
        return -1;
    const int32_t start = std::max(viewStart, 0);
    const double ch = double(start) + std::trunc(double(viewWidth) / double(width - 3) * double(x));
    return int32_t(std::min(ch, double(memSize - 1)));
}

CursorStepResult CursorStep(int x, int width, int32_t viewStart, int32_t viewWidth, int32_t cursor, int32_t memSize)
{
    CursorStepResult r;
    int32_t s = std::max(viewStart, 0);
    int32_t c = cursor;
    r.Cursor = c;
    r.Start = s;
    if (viewWidth < 1 || memSize < 1)
        return r;
    const int32_t n = viewWidth;
    const int32_t m = memSize;
    const double k = double(width - 2) / double(n);
    const double px = std::trunc(double(c - s) * k);
    if (double(x) < px || x < 5) {
        c = std::max(c - 1, 0);
        if (c < s) {
            s = std::max(c - n / 2, 0);
            r.StartMoved = true;
        }
        r.Stepped = true;
    }
    if (double(x) > px || x > width - 6) {
        c = std::min(c + 1, m - 1);
        if (c > s + n - 1) {
            if (s + n > m - 1) {
                s = m - 1 - n;
            } else {
                s = c - n / 2;
                if (s + n > m - 1)
                    s = m - n;
            }
            s = std::max(s, 0); // a view as wide as the memory would start below channel 0
            r.StartMoved = true;
        }
        r.Stepped = true;
    }
    r.Cursor = c;
    r.Start = s;
    return r;
}

} // namespace hal
