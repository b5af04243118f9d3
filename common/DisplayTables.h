// DisplayTables.h - the display tables both programs' data modules hold: the colour palette, the
// 1-2-5 full-scale steps and their labels, the acquisition mode names and the names of the MCS
// dwell units. Each data module keeps its own copy in its fields and fills it with these.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>

namespace hal {

constexpr int PaletteSize = 17;
constexpr int VfsStepCount = 35;    // full-scale steps 0 (0.0001) .. 34 (20,000,000)
constexpr int VfsFirstNamed = 17;   // the first step with a label ("50")
constexpr int VfsNameCount = VfsStepCount - VfsFirstNamed;
constexpr int VfsNameWidth = 6;
constexpr int DwellUnitCount = 8;   // the time unit names 0..7, indexed by the MCS dwell unit

// 0x00RRGGBB: blue, red, fuchsia, lime, aqua, yellow, white, black, navy, maroon, purple, green,
// teal, olive, gray, silver, gray.
void FillPalette(std::array<int32_t, PaletteSize> &palette);
// Step k = {1, 2, 5}[k mod 3] * 10^(k/3 - 4).
void FillVfsTable(std::array<double, VfsStepCount> &table);
// "50", "100", ... "20M" for the steps 17..34.
void FillVfsNames(char (&names)[VfsNameCount][VfsNameWidth]);
// "PHA", "MCA", "ROIMCS", "".
void FillModeNames(std::array<QString, 4> &names);
// "10μs", "100μs", "1ms", "10ms", "100ms", "1sec", "10sec", "EXT"; each program adds its own
// names after these.
void FillDwellUnitNames(std::span<QString, DwellUnitCount> names);

} // namespace hal
