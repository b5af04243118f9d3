// ControllerInfFuzz.cpp - libFuzzer entry point for the controller settings file reader: every
// input is read as a HALMULTI.INF image. The reader refuses exactly the images without the
// settings signature and those whose header holds a value the settings check refuses, and must
// then change nothing; what it accepts must hold terminated texts and no reconnect flag for
// slots 0, 17 and 18, and its written image must read back to itself.
#include "ControllerInf.h"
#include "SettingsFile.h"

#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Terminated(const char *field, std::size_t width) { return std::memchr(field, 0, width) != nullptr; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace halmulti;
    static const ConnRecordTable untouchedRecords = [] {
        ConnRecordTable r{};
        for (auto &c : r)
            std::memset(c.Reserved, 0xA5, sizeof c.Reserved);
        return r;
    }();
    const hal::SlotSettings untouchedSettings{};

    hal::SlotSettings settings = untouchedSettings;
    ConnRecordTable records = untouchedRecords;
    const bool accepted = DecodeControllerInf(data, size, settings, records);
    hal::SlotSettings header{};
    const bool usable = size >= sizeof settings.Signature && std::memcmp(data, "Orvane", 7) == 0 &&
                        hal::DecodeSettingsImage(data, size, header) && hal::SettingsFault(header).empty();
    Check(accepted == usable);
    if (!accepted) {
        Check(hal::EncodeHeader(settings) == hal::EncodeHeader(untouchedSettings));
        Check(std::memcmp(&records, &untouchedRecords, sizeof records) == 0);
        return 0;
    }
    for (std::size_t k = 0; k < records.size(); ++k) {
        const ConnRecord &r = records[k];
        Check(Terminated(r.SavePath, sizeof r.SavePath) && Terminated(r.FileName, sizeof r.FileName) &&
              Terminated(r.FileComment, sizeof r.FileComment));
        if (k == 0 || k == 17 || k == 18)
            Check(r.Reconnect != '1');
    }
    const std::vector<uint8_t> image = EncodeControllerInf(settings, records);
    Check(image.size() == ControllerInfSize);
    hal::SlotSettings again{};
    ConnRecordTable againRecords{};
    Check(DecodeControllerInf(image.data(), image.size(), again, againRecords));
    Check(EncodeControllerInf(again, againRecords) == image);
    return 0;
}
