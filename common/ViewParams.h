// ViewParams.h - the per-slot view record of both programs' spectrum windows.
#pragma once

#include <cstdint>

namespace hal {

struct ViewParams {
    int32_t Start = 0;          // first channel shown
    int32_t Width = 0;          // channels shown, 64..8192
    int32_t Linear = 0;         // 1 linear, 0 logarithmic
    int32_t Vfs = 0;            // linear full scale in counts, or decades
    int32_t Cursor = 0;         // cursor channel
    int32_t YOffset = 0;        // count at the bottom edge of the linear view
    double FullScaleReal = 0;   // full scale for the vertical scroll bar
    int32_t ScrollDivisions = 0;
};

} // namespace hal
