// TrendPageRecord.h - the record of one ROI-MCS page (the Monitor page of a measurement, or a
// series loaded from a data file) and its 1024-byte on-disk form, the short-block layout of the
// binary spectrum header. ROIMCS.INF is this image; a ROI-MCS step spectrum file starts with it.
//
// Only the fields the ROI-MCS window interprets are named. Every other byte of the image (the
// spectrum-header fields the window does not use, reserved words) lives in `Image`, is filled
// with its defaults by TrendDefaults and survives a read and a write unchanged. Nothing read is
// validated here: users range-check what bounds a loop or indexes.
#pragma once

#include "SlotSettings.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace hal {

constexpr std::size_t TrendRecordSize = 1024;
constexpr int TrendRois = 16;            // ROIs recorded by a ROI-MCS measurement
constexpr int TrendMaxSteps = 16384;     // values held per ROI series
constexpr int TrendMaxCount = 8192;      // steps of one measurement
constexpr int TrendMaxPreset = 65000;    // preset of one step, in time units

struct TrendPageRecord {
    char Signature[50] = {};
    int16_t McaNumber = 1;
    int16_t RoiMode = 0;                 // 0 NET, 1 GROSS
    int16_t Points = 1024;               // plotted steps: RoundUpSize(Count)
    uint16_t Preset = 0;                 // 1..65000 time units per step
    uint16_t Count = 0;                  // 1..8192 steps
    int16_t WindowTop = 0, WindowLeft = 0;
    int16_t StopMode = 0;                // 0 the step preset counts real time, 1 live time
    int16_t StartYear = 0, StartMonth = 0, StartDay = 0;
    int16_t StartHour = 0, StartMinute = 0, StartSecond = 0;
    std::array<int16_t, RoiCount> RoiLow{};
    std::array<int16_t, RoiCount> RoiHigh{};   // a ROI exists when above 0
    std::array<int16_t, RoiCount> RoiColor{};  // palette index
    int16_t Mode = 1;
    int16_t TimeUnit = 0;                // 0..3 = 1, 10, 100, 255 s per unit
    int16_t Running = 0;
    int32_t PresetTime = 1000;           // preset sent to the instrument
    int32_t LiveTime = 0, RealTime = 0;  // s, of the last step
    int16_t VerticalScale = 99;          // 99 = start in logarithmic scale
    int16_t PointsCopy = 1024;
    int16_t RoiDisplay = 1;
    int16_t GridOn = 1;
    int16_t AutoScale = 1;               // 1 = automatic linear full scale
    char ClearMode = '0';                // '0' Continue, other Clear
    char SavePath[64] = {};              // up to 63 bytes
    char LineMode = '0';                 // '1' lines, '0' dots
    int16_t SelectedRoi = 1;             // 1..16
    int32_t TickInterval = 300;          // 0.1 ms
    int16_t McaSave = 0;                 // 1 = save every step's spectrum
    std::array<uint8_t, 11> Colors{};    // palette indices: trace, background, grid, cursor, marker x2 pages, 10
    char RightButtonMode = '0';          // '2' = the right button steps the cursor
    int16_t LogDecades = 6;              // 1..11
    char FileName[16] = {};              // up to 15 bytes
    std::array<uint8_t, TrendRecordSize> Image{}; // the bytes of the fields above are not used
};

// The record of a new page: named fields at their defaults, the other bytes of the image at the
// defaults of the short-block layout. `signature` is the maker signature text.
TrendPageRecord TrendDefaults(std::string_view signature);

std::array<uint8_t, TrendRecordSize> EncodeTrendRecord(const TrendPageRecord &r);
// Reads the 1024-byte image; false (record unchanged) when fewer bytes are given.
bool DecodeTrendRecord(const uint8_t *data, std::size_t size, TrendPageRecord &r);

// Unit factor of a TimeUnit index: 0..3 -> 1, 10, 100, 255; anything else 1.
int TrendUnitFactor(int timeUnit);

} // namespace hal
