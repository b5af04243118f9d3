// CalcUnit.cpp - TCalcModule: its life cycle, FWHM, peak channel ("G Method") and smoothing, and
// the helpers all its operations share (messages).
#include "CalcUnit.h"

#include "CFormat.h"
#include "PeakReport.h"
#include "Prompter.h"
#include "RoiArea.h"
#include "UiTexts.h"
#include "mensura.h"

#include <QStringList>

#include <algorithm>

namespace halmon {

const std::array<float, 20> DefaultEngTable = {122.06f, 136.47f, 165.86f, 661.66f, 898.04f,
                                               1173.24f, 1332.5f, 1836.06f};

unsigned CalcMessage(win::MsgIcon icon, const QString &text, unsigned buttons)
{
    QString title;
    switch (icon) {
    case win::MsgIcon::Warning: title = UiTextOf(UiText::BoxWarning); break;
    case win::MsgIcon::Critical: title = UiTextOf(UiText::BoxError); break;
    case win::MsgIcon::Question: title = UiTextOf(UiText::BoxConfirm); break;
    default: title = UiTextOf(UiText::BoxInformation); break;
    }
    return win::CurrentPrompter().MessageBox(icon, title, text, buttons ? buttons : unsigned(win::BtnYes));
}

QString EcalMessage(const QString &text)
{
    return UiTextOf(UiText::EcalHeading) + QStringLiteral("\n\n") + text;
}

TCalcModule::TCalcModule(QObject *owner)
    : QObject(owner), SpecAStore(std::make_unique<Spectrum>()), SpecBStore(std::make_unique<Spectrum>()),
      SpecA(*SpecAStore), SpecB(*SpecBStore)
{
    SpecA.fill(0);
    SpecB.fill(0);
}

TCalcModule::~TCalcModule() = default;

void BoundRoi(int32_t &lo, int32_t &hi)
{
    lo = std::clamp<int32_t>(lo, 0, hal::MaxChannels - 1);
    hi = std::clamp<int32_t>(hi, 0, hal::MaxChannels - 1);
}

bool CountedRoi(const hal::SlotSettings &h, int32_t &lo, int32_t &hi)
{
    BoundRoi(lo, hi);
    return hal::CountedRange(hal::FirstCountChannel(h), lo, hi);
}

// The current ROI of a header as far as it holds counts, its edges held within the memory: false
// when it is not set (right edge 0) or holds no count channel. A ROI from channel 0 or 1 is set;
// in a PHA spectrum its sums start at channel 2.
static bool CurrentCountedRoi(const hal::SlotSettings &h, int &r, int32_t &lo, int32_t &hi)
{
    r = h.CurrentRoi;
    lo = hi = 0;
    if (r < 1 || r >= hal::RoiCount)
        return false;
    lo = h.RoiLow[std::size_t(r)];
    hi = h.RoiHigh[std::size_t(r)];
    return hi > 0 && CountedRoi(h, lo, hi);
}

float TCalcModule::Fwhm()
{
    int r;
    int32_t lo, hi;
    if (!CurrentCountedRoi(Header, r, lo, hi)) {
        CalcMessage(win::MsgIcon::Warning, MsgText[0]);
        return -1.0f;
    }
    const float x = CalcFwhmCal(SpecA.data(), lo, hi);
    // The library gives -1 when the range holds no peak whose half height it can find.
    if (!(x >= 0.0f)) {
        CalcMessage(win::MsgIcon::Warning,
                    hal::CFormat("** FWHM **\n\nROI No.  = %d\nThe ROI holds no peak: no FWHM to give.", r));
        return -1.0f;
    }
    CalcMessage(win::MsgIcon::Information,
                hal::CFormat("** FWHM **\n\nROI No.  = %d\nFWHM(ch) = %-8.2f", r, double(x)));
    return x;
}

float Centroid(const Spectrum &s, int32_t lo, int32_t hi)
{
    float s1 = 0.0f, s0 = 0.0f;
    for (int32_t ch = lo; ch <= hi; ++ch) {
        const float count = float(s[std::size_t(ch)]);
        s1 += float(ch) * count;
        s0 += count;
    }
    return s0 == 0.0f ? 0.0f : s1 / s0;
}

QString PeakChText(const Spectrum &s, int roi, int32_t lo, int32_t hi, float centroid)
{
    const QString dots = UiTextOf(UiText::PeakChEllipsis);
    int32_t start = lo, end = hi;
    if (hi - lo + 1 > 11) {
        start = std::max<int32_t>(lo, int32_t(centroid - 5.0f));
        end = start + 10;
    }
    end = std::min<int32_t>(end, hal::MaxChannels - 1);
    QString t = QStringLiteral("Roi No. = %1\r\r").arg(roi);
    if (start > lo)
        t += QStringLiteral("%1 [ch] ").arg(lo) + dots + QStringLiteral("\r");
    for (int32_t ch = start; ch <= end; ++ch)
        t += hal::CFormat("%4d [ch] = %8ld [cts]\r", ch, long(s[std::size_t(ch)]));
    if (end < hi)
        t += dots + QStringLiteral(" %1 [ch]\r").arg(hi);
    t += QStringLiteral("\r");
    t += QStringLiteral("Calculated by G Method (%1 - %2 [ch])\r").arg(lo).arg(hi);
    t += QStringLiteral("Peak [ch] = ") + hal::CFormat("%7.2f [ch]", double(centroid));
    return t;
}

float TCalcModule::PeakCh()
{
    int r;
    int32_t lo, hi;
    if (!CurrentCountedRoi(Header, r, lo, hi)) {
        CalcMessage(win::MsgIcon::Warning, MsgText[0]);
        return -1.0f;
    }
    const float c = Centroid(SpecA, lo, hi);
    CalcMessage(win::MsgIcon::Information, QStringLiteral("** Peak Ch **\n\n") + PeakChText(SpecA, r, lo, hi, c));
    return c;
}

int TCalcModule::Smooth(int16_t points)
{
    const int32_t channels = int32_t(Header.PhaChannels);
    // Words 0 and 1 of a PHA spectrum hold the live and real times, not counts: the windows of
    // the lowest channels see channel 2's count in their place, and the times come back after.
    const bool times = Header.Mode == 1 && channels > 2;
    const int32_t live = SpecA[0], real = SpecA[1];
    if (times)
        SpecA[0] = SpecA[1] = SpecA[2];
    const int r = CalcSmooth(SpecA.data(), points, channels);
    if (times) {
        SpecA[0] = live;
        SpecA[1] = real;
    }
    return r;
}

} // namespace halmon
