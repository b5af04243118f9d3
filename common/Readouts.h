// Readouts.h - the texts of the spectrum windows' readouts around the spectrum plot (channel range,
// cursor, full scale, times, ROI areas, mode, memory size, time unit, preset, start time) as pure
// functions of the settings and view records, so each format is tested without a window.
#pragma once

#include "SlotSettings.h"
#include "ViewParams.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace hal {

// "%8.2f" of energy = A*c*c + B*c + C, computed in single precision with c as a real number.
QString EnergyText(const hal::SlotSettings &s, int32_t channel);

// A count readout: the decimal count followed by " Cnt".
QString CountText(int32_t count);

// A value of the full-scale readout: below 1000 as a decimal, below 1,000,000 as value x 0.001
// with 3 significant digits and "K", otherwise value x 0.000001 the same way and "M".
QString ScaledScaleValue(int64_t value);

// The full-scale corner text of a view. `verticalScroll` is McaSetup's VerticalScroll ('1' = the
// scroll panel is shown), `autoScale` McaSetup's AutoScale; `vfsStep` indexes VfsNames from 17.
QString VfsText(const ViewParams &view, char verticalScroll, int16_t autoScale, int32_t vfsStep,
                const char (&vfsNames)[18][6]);

// The two rows of the times corner. The row of the preset basis (live time when StopMode is not
// 0) is highlighted; MCS shows only the first row, labelled with sweeps.
struct TimesTexts {
    QString Label1, Value1;      // row at y = 8
    QString Label2, Value2;      // row at y = 20; empty in MCS
    bool HasRow2 = false;
    bool LiveBasis = false;      // true: row 1 is highlighted, else row 2
};
// The controller shows both rows in either mode: PHA "LT:" and "RT:", MCS "SCh:" (real time) and
// "Swp:" (live time, the sweeps done).
enum class TimesLayout { Monitor, Controller };
TimesTexts TimesText(const hal::SlotSettings &s, TimesLayout layout = TimesLayout::Monitor);

// Acquisition mode label: "PHA", or the MCS kind; nullopt leaves the label as it was.
std::optional<QString> ModeText(const hal::SlotSettings &s);

// Memory size and time unit labels.
QString MemSizeText(const hal::SlotSettings &s);
QString TimeUnitText(const hal::SlotSettings &s);

// The preset the gauge shows: PHA PresetTime x unit factor, MCS PresetSweeps x SweepFactor.
int64_t PresetValue(const hal::SlotSettings &s);

// "YYYY/MM/DD hh:mm:ss" of the record's start time.
QString StartTimeText(const hal::SlotSettings &s);

// Net and gross area texts of ROI `roi` of a spectrum of 8192 channels, truncated; "0" and "0"
// when the ROI is not set (RoiNetArea).
struct RoiAreaTexts {
    QString Net, Gross;
};
RoiAreaTexts RoiAreas(const int32_t *spectrum, const hal::SlotSettings &s, int roi);

// Integer preset read from a label text the way the gauge reads it: a leading decimal number,
// 0 when the text does not begin with one.
int64_t LeadingInteger(const QString &text);

} // namespace hal

// The monitor names these as its own.
namespace halmon {
using hal::EnergyText;
using hal::CountText;
using hal::ScaledScaleValue;
using hal::VfsText;
using hal::TimesTexts;
using hal::TimesText;
using hal::TimesLayout;
using hal::ModeText;
using hal::MemSizeText;
using hal::TimeUnitText;
using hal::PresetValue;
using hal::StartTimeText;
using hal::RoiAreaTexts;
using hal::RoiAreas;
using hal::LeadingInteger;
} // namespace halmon
