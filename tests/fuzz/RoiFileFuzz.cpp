// RoiFileFuzz.cpp - libFuzzer entry point for the ROI file reader: whatever the bytes, every ROI
// it leaves lies within the channels with its left edge not right of its right one and a colour
// of the palette, and the tables it read write back to an image that reads to the same tables.
#include "RoiFile.h"

#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const hal::SlotSettings base = [] {
        hal::SlotSettings s;
        hal::SetText(s.Signature, "Orvane");
        s.Mode = 1;
        s.PhaChannels = 4096;
        return s;
    }();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    hal::SlotSettings s = base;
    const int used = hal::DecodeRoiFile(bytes, s);
    Check(used >= 0 && used <= hal::RoiFileSize && used <= int(size));
    for (int n = 0; n < hal::RoiCount; ++n) {
        Check(s.RoiLow[n] >= 0 && s.RoiLow[n] < hal::MaxChannels);
        Check(s.RoiHigh[n] >= 0 && s.RoiHigh[n] < hal::MaxChannels);
        Check(s.RoiHigh[n] == 0 || s.RoiLow[n] <= s.RoiHigh[n]);
        Check(s.RoiColor[n] >= 0 && s.RoiColor[n] < hal::PaletteSize);
    }
    // What was read writes back to an image that reads to the same tables.
    const QByteArray image = hal::EncodeRoiFile(s);
    Check(image.size() == hal::RoiFileSize);
    hal::SlotSettings again = base;
    Check(hal::DecodeRoiFile(image, again) == hal::RoiFileSize);
    Check(again.RoiLow == s.RoiLow && again.RoiHigh == s.RoiHigh && again.RoiColor == s.RoiColor);
    return 0;
}
