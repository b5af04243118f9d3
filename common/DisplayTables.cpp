// DisplayTables.cpp - the palette, full-scale and name tables of both data modules.
#include "DisplayTables.h"

#include "SlotSettings.h"

#include <cmath>

namespace hal {

void FillPalette(std::array<int32_t, PaletteSize> &palette)
{
    palette = {0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF, 0x000000, 0x000080,
               0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0x808080, 0xC0C0C0, 0x808080};
}

void FillVfsTable(std::array<double, VfsStepCount> &table)
{
    // Integer division groups the steps in threes.
    static const double mantissa[3] = {1, 2, 5};
    for (int k = 0; k < int(table.size()); ++k)
        table[k] = mantissa[k % 3] * std::pow(10.0, k / 3 - 4);
}

void FillVfsNames(char (&names)[VfsNameCount][VfsNameWidth])
{
    static const char *texts[VfsNameCount] = {"50", "100", "200", "500", "1K", "2K", "5K", "10K", "20K",
                                              "50K", "100K", "200K", "500K", "1M", "2M", "5M", "10M", "20M"};
    // The labels have at most four characters ("100K"), within the six-character rows.
    for (int i = 0; i < VfsNameCount; ++i)
        SetText(names[i], texts[i]);
}

void FillModeNames(std::array<QString, 4> &names)
{
    // The fourth mode has an empty name.
    names = {QStringLiteral("PHA"), QStringLiteral("MCA"), QStringLiteral("ROIMCS"), QString()};
}

void FillDwellUnitNames(std::span<QString, DwellUnitCount> names)
{
    // The texts are UTF-8 bytes ("μ" takes two) and are decoded as UTF-8, so the micro sign comes
    // out as one character.
    static const char *texts[DwellUnitCount] = {"10μs", "100μs", "1ms", "10ms", "100ms", "1sec", "10sec", "EXT"};
    for (int i = 0; i < DwellUnitCount; ++i)
        names[i] = QString::fromUtf8(texts[i]);
}

} // namespace hal
