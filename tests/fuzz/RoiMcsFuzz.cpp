// RoiMcsFuzz.cpp - libFuzzer entry point for the ROI-MCS readers: ROIMCS.INF (the page record
// image) and the RMC text file. The record reader refuses short images and leaves the record
// as it was; an accepted record writes back to the bytes it read. The text reader may refuse
// anything; what it accepts holds at most the steps and ROIs a run can have, one row per step.
#include "RoiMcsFile.h"
#include "TrendPageRecord.h"

#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const hal::TrendPageRecord defaults = hal::TrendDefaults("Orvane");
    hal::TrendPageRecord page = defaults;
    if (!hal::DecodeTrendRecord(data, size, page)) {
        Check(size < hal::TrendRecordSize);
        Check(hal::EncodeTrendRecord(page) == hal::EncodeTrendRecord(defaults));
    } else {
        const auto image = hal::EncodeTrendRecord(page);
        hal::TrendPageRecord again = defaults;
        Check(hal::DecodeTrendRecord(image.data(), image.size(), again));
        Check(hal::EncodeTrendRecord(again) == image);
        (void)hal::TrendUnitFactor(page.TimeUnit);
    }

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const hal::RoiMcsReadResult r = hal::DecodeRoiMcsFile(bytes);
    if (r.Status == hal::RoiMcsReadStatus::Ok) {
        Check(r.Data.Rois >= 0 && r.Data.Rois <= hal::TrendRois);
        Check(r.Data.Count >= 0 && r.Data.Count <= hal::TrendMaxSteps);
        Check(r.Data.Rows.size() == std::size_t(r.Data.Count));
    }
    return 0;
}
