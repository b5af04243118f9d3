// Readouts.cpp - readout texts of the spectrum windows.
#include "Readouts.h"

#include "RoiArea.h"

#include <cmath>

namespace hal {

// The cursor channel is turned into a float before the polynomial, so the whole sum is single
// precision. For example, A = 0, B = 0.5, C = 1 and channel 100 give 0.5×100 + 1 = 51, shown as "
// 51.00".
QString EnergyText(const hal::SlotSettings &s, int32_t channel)
{
    const float c = float(channel);
    const float e = s.EnergyA * c * c + s.EnergyB * c + s.EnergyC;
    return QString::asprintf("%8.2f", double(e));
}

QString CountText(int32_t count) { return QString::number(count) + QStringLiteral(" Cnt"); }

namespace {

// General format with 3 significant digits, as the readouts show fractional thousands.
QString General3(double v) { return QString::number(v, 'g', 3); }

} // namespace

// Each branch rounds to three significant digits. For example, 1500 gives "1.5K" and 2,345,678
// gives 2.345678, shown as "2.35M". A negative value falls into the first branch and prints as a
// plain decimal.
QString ScaledScaleValue(int64_t value)
{
    if (value < 1000)
        return QString::number(value);
    if (value < 1000000)
        return General3(double(value) * 0.001) + QStringLiteral("K");
    return General3(double(value) * 0.000001) + QStringLiteral("M");
}

QString VfsText(const ViewParams &view, char verticalScroll, int16_t autoScale, int32_t vfsStep,
                const char (&vfsNames)[18][6])
{
    // A logarithmic view shows only "LOG", and none of the other arguments are used.
    if (view.Linear == 0)
        return QStringLiteral("VFS : LOG");
    // Without the scroll panel, the text names the selected step instead of the numbers. Steps
    // 17..34 map to the 18 names at indices 0..17. A step outside that range leaves only "VFS : ",
    // plus "(AUTO)" when it applies.
    if (verticalScroll != '1') {
        QString text = QStringLiteral("VFS : ");
        if (vfsStep >= 17 && vfsStep <= 34)
            text += QString::fromLatin1(hal::GetText(vfsNames[vfsStep - 17]).c_str());
        if (autoScale == 1)
            text += QStringLiteral("(AUTO)");
        return text;
    }
    // Here the full scale is divided as an integer before formatting, so a Vfs of 1500 shows "1K".
    // The range in parentheses uses ScaledScaleValue's fractional form: a YOffset of 200 gives
    // "VFS: 1K (200-1.7K)".
    const int64_t t = view.Vfs;
    QString text = QStringLiteral("VFS: ");
    if (t < 1000)
        text += QString::number(t);
    else if (t < 1000000)
        text += General3(double(t / 1000)) + QStringLiteral("K");
    else
        text += General3(double(t / 1000000)) + QStringLiteral("M");
    const int64_t o = view.YOffset;
    text += QStringLiteral(" (") + ScaledScaleValue(o) + QStringLiteral("-") + ScaledScaleValue(o + t) +
            QStringLiteral(")");
    return text;
}

TimesTexts TimesText(const hal::SlotSettings &s, TimesLayout layout)
{
    TimesTexts t;
    // The highlight follows StopMode in every layout.
    t.LiveBasis = s.StopMode != 0;
    const bool pha = s.Mode == 1;
    // The controller's MCS layout shows real time in row 1 and live time in row 2. The monitor's
    // MCS layout shows only the live time, as sweeps, in row 1.
    if (layout == TimesLayout::Controller && !pha) {
        t.Label1 = QStringLiteral("SCh:");
        // Each value is right-aligned in 8 columns and followed by three spaces.
        t.Value1 = QString::asprintf("%8ld   ", long(s.RealTime));
        t.Label2 = QStringLiteral("Swp:");
        t.Value2 = QString::asprintf("%8ld   ", long(s.LiveTime));
        t.HasRow2 = true;
        return t;
    }
    t.Label1 = pha ? QStringLiteral("LT:") : QStringLiteral("Swp:");
    t.Value1 = QString::asprintf("%8ld   ", long(s.LiveTime));
    t.HasRow2 = pha;
    if (pha) {
        t.Label2 = QStringLiteral("RT:");
        t.Value2 = QString::asprintf("%8ld   ", long(s.RealTime));
    }
    return t;
}

std::optional<QString> ModeText(const hal::SlotSettings &s)
{
    // Any Mode other than 1 is treated as MCS. McsKind then picks the label, and an unknown kind
    // leaves the label untouched.
    if (s.Mode == 1)
        return QStringLiteral("PHA");
    switch (s.McsKind) {
    case 0: return QStringLiteral("MCSS");
    case 1: return QStringLiteral("MCSR");
    case 2: return QStringLiteral("RMCS");
    default: return std::nullopt;
    }
}

QString MemSizeText(const hal::SlotSettings &s)
{
    return QString::number(s.Mode == 1 ? s.PhaChannels : s.McsChannels);
}

QString TimeUnitText(const hal::SlotSettings &s)
{
    // Codes with no entry, such as PHA unit 5, give an empty label.
    if (s.Mode == 1) {
        switch (s.PhaTimeUnit) {
        case 0: return QStringLiteral("1s");
        case 1: return QStringLiteral("10s");
        case 2: return QStringLiteral("100s");
        case 3: return QStringLiteral("255s");
        case 4: return QStringLiteral("10ms");
        case 6: return QStringLiteral("1sec");
        default: return QString();
        }
    }
    switch (s.McsDwellUnit) {
    case -1: return QStringLiteral("1us");
    case 0: return QStringLiteral("10us");
    case 1: return QStringLiteral("100us");
    case 2: return QStringLiteral("1ms");
    case 3: return QStringLiteral("10ms");
    case 4: return QStringLiteral("100ms");
    case 5: return QStringLiteral("1s");
    case 6: return QStringLiteral("10s");
    case 7: return QStringLiteral("EXT.");
    default: return QString();
    }
}

int64_t PresetValue(const hal::SlotSettings &s)
{
    // PHA units 1..3 scale the preset time; units 0, 4, 6 and any others count as factor 1. For
    // example, unit 2 and PresetTime 30 give 3000. Widening to 64 bits before the multiply keeps
    // large products from overflowing.
    if (s.Mode == 1) {
        int64_t factor = 1;
        switch (s.PhaTimeUnit) {
        case 1: factor = 10; break;
        case 2: factor = 100; break;
        case 3: factor = 255; break;
        default: break;
        }
        return int64_t(s.PresetTime) * factor;
    }
    // MCS: for example, 50 sweeps × SweepFactor 10 give 500.
    return int64_t(s.PresetSweeps) * s.SweepFactor;
}

QString StartTimeText(const hal::SlotSettings &s)
{
    return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", s.StartYear, s.StartMonth, s.StartDay, s.StartHour,
                             s.StartMinute, s.StartSecond);
}

RoiAreaTexts RoiAreas(const int32_t *spectrum, const hal::SlotSettings &s, int roi)
{
    const TRoiArea a = RoiNetArea(spectrum, s, roi);
    // std::trunc rounds toward zero, so 12.9 shows "12" and -3.7 shows "-3".
    return {QString::asprintf("%ld", long(std::trunc(a.Net))), QString::asprintf("%ld", long(std::trunc(a.Gross)))};
}

int64_t LeadingInteger(const QString &text)
{
    bool ok = false;
    const QString t = text.trimmed();
    int end = 0;
    // An optional sign, then digits. The count of 18 includes the sign, so at most 18 characters
    // are parsed, which stays within int64. "  +42abc" gives 42, while "abc" or a lone "-" parses
    // nothing and gives 0.
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    while (end < t.size() && t[end].isDigit() && end < 18)
        ++end;
    const int64_t v = t.left(end).toLongLong(&ok);
    return ok ? v : 0;
}

} // namespace hal
