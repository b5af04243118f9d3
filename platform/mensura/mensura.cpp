/*
 * mensura.cpp - the C exports: argument checks, record access and the hand-over between the
 * filter/finder, the calibrator and the tables. Results are built in temporaries and written to
 * the caller's memory only when the call succeeds.
 */
#include "mensura.h"

#include "Basic.h"
#include "Calibrator.h"
#include "Numerics.h"
#include "PeakFinder.h"
#include "Tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

using namespace mensura;

namespace {

constexpr const char* VersionText = "Mensura 1.0.0 (peak search, energy calibration, areas)";

// Valid channel indices are 0 to Channels - 1.
bool InRange(int32_t ch) { return ch >= 0 && ch < Channels; }

// A fixed text field as a string; nullopt when it holds no NUL within its size.
std::optional<std::string> FieldText(const char* field, size_t size)
{
    // A length equal to the field size means no NUL was found inside it.
    const size_t len = strnlen(field, size);
    if (len == size)
        return std::nullopt;
    return std::string(field, len);
}

// "*" (no file chosen) and empty names read nothing.
bool UsablePath(const std::optional<std::string>& p) { return p && !p->empty() && (*p)[0] != '*'; }

// Validates the caller's search parameters and converts them. Stop is clipped to the last channel
// of the given spectrum length, e.g. Channels 1024 with StopCh 4000 gives Stop 1023, and Start
// must then lie below Stop. MaxPeaks is capped at MENSURA_MAX_PEAKS.
std::optional<FinderSettings> SettingsFrom(const PeakFindParams& p)
{
    FinderSettings s;
    if (p.Channels < 16 || p.Channels > Channels || !InRange(p.StartCh) || !InRange(p.StopCh))
        return std::nullopt;
    s.Channels = p.Channels;
    s.Start = p.StartCh;
    s.Stop = std::min(p.StopCh, p.Channels - 1);
    if (s.Start >= s.Stop)
        return std::nullopt;
    if (!std::isfinite(p.Sensitivity) || p.Sensitivity <= 0.0f || p.Sensitivity > 1e4f)
        return std::nullopt;
    if (p.Fwhm < 1 || p.Fwhm > 1000 || p.FilterWidth < 0 || p.FilterWidth > 1000 || p.Recognize < 0 ||
        p.Recognize > 1000 || p.MaxPeaks < 1)
        return std::nullopt;
    s.Sensitivity = p.Sensitivity;
    s.Fwhm = p.Fwhm;
    s.FilterWidth = p.FilterWidth;
    s.Recognize = p.Recognize;
    s.MaxPeaks = std::min<int>(p.MaxPeaks, MENSURA_MAX_PEAKS);
    return s;
}

bool FiniteNonNegative(float v) { return std::isfinite(v) && v >= 0.0f; }

// The last search, by the whole spectrum and every setting: a calibration of each type and a
// search in the same run look at the same spectrum with the same settings, and a search takes
// milliseconds to tens of milliseconds. A copy of the counts, not a checksum, decides, so a
// changed spectrum is always searched again; callers on several threads share it under a lock.
std::vector<Peak> SearchPeaks(const int32_t* spectrum, const FinderSettings& s)
{
    // These statics are shared by all callers, and the mutex guards every read and write of them.
    static std::mutex lock;
    static std::vector<int32_t> lastCounts;
    static FinderSettings lastSettings;
    static std::vector<Peak> lastPeaks;
    const size_t n = static_cast<size_t>(s.Channels);
    {
        const std::lock_guard<std::mutex> hold(lock);
        // A hit needs the same length, equal settings and all n counts equal; the cached peaks are
        // then returned as a copy.
        if (lastCounts.size() == n && lastSettings == s && std::equal(lastCounts.begin(), lastCounts.end(), spectrum))
            return lastPeaks;
    }
    // The search runs without the lock, so two threads can search at once, and whichever finishes
    // last leaves its result in the cache.
    std::vector<Peak> peaks = FindPeaks(spectrum, s);
    const std::lock_guard<std::mutex> hold(lock);
    lastCounts.assign(spectrum, spectrum + n);
    lastSettings = s;
    lastPeaks = peaks;
    return peaks;
}

} // namespace

extern "C" {

MENSURA_API int32_t Mensura_Ver(char* text)
{
    if (!text)
        return -1;
    // snprintf cuts the text to MENSURA_VERSION_SIZE - 1 characters and always ends it with a NUL.
    std::snprintf(text, MENSURA_VERSION_SIZE, "%s", VersionText);
    return 0;
}

MENSURA_API float CalcAreaNet(const int32_t* spectrum, int32_t left, int32_t right, float* gross,
                              float* net, float* third)
{
    return CalcAreaNetFrom(spectrum, 0, left, right, gross, net, third);
}

MENSURA_API float CalcAreaNetFrom(const int32_t* spectrum, int32_t first, int32_t left, int32_t right,
                                  float* gross, float* net, float* third)
{
    // Needs first <= left <= right, all within the spectrum. On -1 none of the outputs is written.
    if (!spectrum || !gross || !net || !InRange(first) || !InRange(left) || !InRange(right) || left < first ||
        left > right)
        return -1.0f;
    const RoiArea a = AreaNet(spectrum, left, right, first);
    *gross = static_cast<float>(a.Gross);
    *net = static_cast<float>(a.Net);
    // The background output is optional; a null third skips only that store.
    if (third)
        *third = static_cast<float>(a.Background);
    return static_cast<float>(a.Net);
}

MENSURA_API float CalcFwhmCal(const int32_t* spectrum, int32_t first, int32_t last)
{
    if (!spectrum || !InRange(first) || !InRange(last) || first > last)
        return -1.0f;
    return static_cast<float>(FwhmOfRange(spectrum, first, last));
}

MENSURA_API int32_t CalcSmooth(int32_t* spectrum, int32_t points, int32_t count)
{
    // Only 3-, 5-, 7- and 9-point smoothing is accepted, over 1 to Channels channels.
    if (!spectrum || (points != 3 && points != 5 && points != 7 && points != 9) || count < 1 ||
        count > Channels)
        return -1;
    SmoothBinomial(spectrum, points, count);
    return 0;
}

MENSURA_API int32_t CalcKaikiSquare(const float* channels, const float* energies, int32_t n,
                                    float* coefficients)
{
    // Fits energy as a quadratic in channel with every weight set to 1, and returns the
    // coefficients highest power first: c[2], c[1], c[0].
    if (!channels || !energies || !coefficients || n < 0 || n > MENSURA_ENG_LINES)
        return -1;
    std::vector<double> x, y, w;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(channels[i]) || !std::isfinite(energies[i]))
            return -1;
        x.push_back(channels[i]);
        y.push_back(energies[i]);
        w.push_back(1.0);
    }
    double c[3] = {0, 0, 0};
    // A FitPolynomial result below 1 is treated as failure; coefficients is not touched.
    if (FitPolynomial(x, y, w, 2, c) < 1)
        return -1;
    const float out[3] = {static_cast<float>(c[2]), static_cast<float>(c[1]), static_cast<float>(c[0])};
    if (!std::isfinite(out[0]) || !std::isfinite(out[1]) || !std::isfinite(out[2]))
        return -1;
    std::memcpy(coefficients, out, sizeof out);
    return 0;
}

MENSURA_API int32_t CalcEngCalib(const int32_t* spectrum, EngCalibParams* params,
                                 const char* engTablePath, float* coefficients)
{
    if (!spectrum || !params || !engTablePath || !coefficients)
        return -1;
    PeakFindParams p;
    // Copies the search parameters out of the Params field of the CalibWorkArea layout at params,
    // byte-wise rather than through a cast.
    std::memcpy(&p, reinterpret_cast<const char*>(params) + offsetof(CalibWorkArea, Params), sizeof p);
    const std::optional<FinderSettings> s = SettingsFrom(p);
    if (!s || !FiniteNonNegative(p.EngDiff) || (p.CalibType != 1 && p.CalibType != 2) ||
        !std::isfinite(p.KnownCh) || !std::isfinite(p.KnownEnergy))
        return -1;
    std::vector<float> table;
    // An unreadable energy table is reported as -2, before any search is done.
    if (ReadEngTable(engTablePath, MENSURA_ENG_LINES, table) != EngReadStatus::Ok)
        return -2;
    const std::vector<EngLine> lines = UsableLines(table);

    const std::vector<Peak> peaks = SearchPeaks(spectrum, *s);
    CalibSettings cs;
    cs.Type = p.CalibType;
    cs.Tolerance = p.EngDiff;
    cs.KnownCh = p.KnownCh;
    cs.KnownEnergy = p.KnownEnergy;
    cs.First = s->Start;
    cs.Last = s->Stop;
    const CalibOutcome r = CalibrateEnergy(peaks, lines, cs);
    // A negative Points value from the calibrator is passed through unchanged as the error code.
    if (r.Points < 0)
        return r.Points;
    const float out[3] = {static_cast<float>(r.Cal.A), static_cast<float>(r.Cal.B), static_cast<float>(r.Cal.C)};
    if (!std::isfinite(out[0]) || !std::isfinite(out[1]) || !std::isfinite(out[2]))
        return -4;
    std::memcpy(coefficients, out, sizeof out);
    // "Type N" with a single digit plus its NUL fits the 8 bytes. It is written to the CalibText
    // field only after the coefficients were stored.
    char text[8] = {};
    std::snprintf(text, sizeof text, "Type %d", r.TypeRan);
    std::memcpy(reinterpret_cast<char*>(params) + offsetof(CalibWorkArea, CalibText), text, sizeof text);
    return r.Points;
}

// Works on a copy of the block and writes it back in one memcpy at the end, so the caller's block
// is unchanged when the call returns -1. Isotope and energy tables that cannot be read do not fail
// the call; they only leave peaks unnamed.
MENSURA_API int32_t CalcControlPeakFind(const int32_t* spectrum, PeakFindBlock* block)
{
    if (!spectrum || !block)
        return -1;
    PeakFindBlock b;
    std::memcpy(&b, block, sizeof b);
    const std::optional<FinderSettings> s = SettingsFrom(b.Params);
    if (!s || !FiniteNonNegative(b.Params.IsoDiff) || !FiniteNonNegative(b.Params.EngDiff))
        return -1;

    std::vector<Peak> peaks = SearchPeaks(spectrum, *s);

    EnergyCalibration cal;
    // When any coefficient is not finite, cal keeps its default value.
    if (std::isfinite(b.Coefficients[0]) && std::isfinite(b.Coefficients[1]) && std::isfinite(b.Coefficients[2]))
        cal = {b.Coefficients[0], b.Coefficients[1], b.Coefficients[2]};
    std::vector<IsoLine> iso;
    const auto isoPath = FieldText(b.IsoPath, sizeof b.IsoPath);
    if (UsablePath(isoPath))
        iso = ReadIsoTable(isoPath->c_str());
    std::vector<EngLine> lines;
    const auto engPath = FieldText(b.EngPath, sizeof b.EngPath);
    std::vector<float> table;
    if (UsablePath(engPath) && ReadEngTable(engPath->c_str(), MENSURA_ENG_LINES, table) == EngReadStatus::Ok)
        lines = UsableLines(table);

    const int n = static_cast<int>(peaks.size());
    // Every result array is cleared, so entries past the new peak count keep nothing from an
    // earlier call.
    std::memset(b.RoiLeft, 0, sizeof b.RoiLeft);
    std::memset(b.RoiRight, 0, sizeof b.RoiRight);
    std::memset(b.RoiColor, 0, sizeof b.RoiColor);
    std::memset(b.PeakCh, 0, sizeof b.PeakCh);
    std::memset(b.NetCounts, 0, sizeof b.NetCounts);
    std::memset(b.BackCounts, 0, sizeof b.BackCounts);
    std::memset(b.Error, 0, sizeof b.Error);
    std::memset(b.FwhmCh, 0, sizeof b.FwhmCh);
    std::memset(b.Flag, 0, sizeof b.Flag);
    // IsoIndex -1 marks a peak with no isotope entry.
    for (int k = 0; k < MENSURA_MAX_PEAKS; ++k)
        b.IsoIndex[k] = -1;
    for (int k = 0; k < n; ++k) {
        const Peak& p = peaks[k];
        b.PeakCh[k] = static_cast<float>(p.Centroid);
        b.NetCounts[k] = static_cast<float>(p.Net);
        b.BackCounts[k] = static_cast<float>(p.Background);
        // Error is relative, NetErr / Net, and is 0 when the net area is not positive.
        b.Error[k] = static_cast<float>(p.Net > 0.0 ? p.NetErr / p.Net : 0.0);
        b.FwhmCh[k] = static_cast<float>(p.Fwhm);
        // With Sensitivity 3, Net 50 and NetErr 20, 50 < 60, so the peak is flagged -1. A matching
        // energy line below may overwrite this flag.
        const bool weak = p.Net < s->Sensitivity * p.NetErr;
        b.Flag[k] = weak ? -1 : 0;
        // Energies only mean something under a rising calibration.
        if (!(cal.Slope(p.Centroid) > 0.0))
            continue;
        const double e = cal.At(p.Centroid);
        // The nearest entry, however far: the report decides whether it names the peak.
        double bestIso = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < iso.size(); ++i)
            if (std::isfinite(iso[i].Energy) && std::fabs(e - iso[i].Energy) < bestIso) {
                bestIso = std::fabs(e - iso[i].Energy);
                b.IsoIndex[k] = static_cast<int32_t>(i);
            }
        // The search starts at the EngDiff tolerance, so only lines within it match. Because of
        // <=, an equally close later line wins, and its 1-based place replaces the flag.
        double bestLine = b.Params.EngDiff;
        for (const EngLine& l : lines)
            if (std::fabs(e - l.Energy) <= bestLine) {
                bestLine = std::fabs(e - l.Energy);
                b.Flag[k] = l.Place;
            }
    }
    // ROI table entry 0 carries no ROI, so peak k (from 1) is ROI k.
    const int rois = std::min(n, MENSURA_MAX_PEAKS - 1);
    // Colours cycle through 0..6.
    for (int k = 1; k <= rois; ++k) {
        b.RoiLeft[k] = peaks[k - 1].Left;
        b.RoiRight[k] = peaks[k - 1].Right;
        b.RoiColor[k] = (k - 1) % 7;
    }
    // MaxPeaks is overwritten with the number of ROI entries used, entry 0 included: 5 peaks give
    // 6, and no peaks give 0. The caller sees this value because the block is written back.
    b.Params.MaxPeaks = rois > 0 ? rois + 1 : 0;
    b.PeakCount = n;
    double fa = 0.0, fb = 0.0;
    // The two FWHM coefficients come from the found peaks under the calibration.
    FitFwhmCalibration(peaks, cal, fa, fb);
    b.FwhmCoef[0] = static_cast<float>(fa);
    b.FwhmCoef[1] = static_cast<float>(fb);
    std::memcpy(block, &b, sizeof b);
    return n;
}

MENSURA_API int32_t FileEngRead(const char* path, float* table, int32_t n)
{
    // A null argument is reported as cannot open, and a count outside 1..MENSURA_ENG_LINES as
    // cannot read.
    if (!path || !table)
        return MENSURA_ENG_CANNOT_OPEN;
    if (n < 1 || n > MENSURA_ENG_LINES)
        return MENSURA_ENG_CANNOT_READ;
    std::vector<float> values;
    switch (ReadEngTable(path, n, values)) {
    case EngReadStatus::CannotOpen:
        return MENSURA_ENG_CANNOT_OPEN;
    case EngReadStatus::CannotRead:
        return MENSURA_ENG_CANNOT_READ;
    case EngReadStatus::Ok:
        break;
    }
    // Exactly n values are copied, since the reader stops at n.
    std::copy(values.begin(), values.end(), table);
    return 0;
}

MENSURA_API int32_t FileEngWrite(const char* path, const float* table, int32_t n)
{
    // An empty path is rejected like a null one. A failed write returns -2.
    if (!path || !table || !*path || n < 1 || n > MENSURA_ENG_LINES)
        return -1;
    return WriteEngTable(path, table, n) ? 0 : -2;
}

} // extern "C"
