// SpcFileFuzz.cpp - libFuzzer entry point for the spectrum and settings file readers: every input
// is fed to the binary reader (as a whole file, and as a prefix of a file of a raw-layout size),
// to the text reader and to the settings file reader. A reader may refuse anything; it must never
// read out of bounds, what a spectrum reader accepts must hold a valid channel count and a full
// spectrum, and a settings file it accepts writes back to the same bytes.
#include "SpcFile.h"
#include "TextFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

hal::SlotSettings Base()
{
    hal::SlotSettings s;
    hal::SetText(s.Signature, "Orvane");
    s.Mode = 1;
    s.PhaChannels = 4096;
    s.Zero = 0x1234;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const hal::SlotSettings base = Base();
    for (std::int64_t fileSize : {std::int64_t(size), std::int64_t(17408)}) {
        const hal::SpcReadResult r = hal::DecodeSpcFile(data, size, fileSize, base, "Orvane");
        if (r.Status == hal::SpcReadStatus::Ok) {
            Check(r.Channels >= 64 && r.Channels <= hal::MaxChannels);
            Check(r.Counts.size() == std::size_t(hal::MaxChannels));
            Check(hal::MemoryChannels(r.Settings) == r.Channels);
            // What was accepted writes out again without trouble.
            Check(hal::EncodeSpcFile(r.Settings, r.Counts.data()).size() == 1024 + 4 * std::size_t(r.Channels));
        } else {
            Check(!r.Reason.empty());
        }
    }

    const hal::TextReadResult t =
        hal::DecodeTextSpectrum(std::string_view(reinterpret_cast<const char *>(data), size), base);
    if (t.Status == hal::TextReadStatus::Ok) {
        Check(t.Channels >= 1 && t.Channels <= hal::MaxChannels);
        Check(t.Counts.size() == std::size_t(hal::MaxChannels));
        hal::TextFileOptions o;
        o.End = t.Channels;
        const std::string again = hal::EncodeTextSpectrum(t.Settings, t.Counts.data(), o, "f.asc", {}, 0);
        Check(!again.empty());
    } else {
        Check(!t.Reason.empty());
    }

    hal::SlotSettings settings = base;
    const bool accepted = hal::DecodeSettingsFile(data, size, settings);
    Check(accepted == (size >= sizeof settings.Signature && std::memcmp(data, "Orvane", 7) == 0));
    if (accepted && size >= hal::SpcHeaderSize) {
        const auto again = hal::EncodeHeader(settings);
        Check(std::equal(again.begin(), again.end(), data));
    }
    return 0;
}
