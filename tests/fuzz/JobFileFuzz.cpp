// JobFileFuzz.cpp - libFuzzer entry point for the job file and the job auto-save file (the same
// image): every input is read as a table, checked as the job window checks it before a run, and
// written back. Reading must stay within the bytes given and leave terminated parameters; the
// table read writes back to an image that reads to the same table.
#include "JobEngine.h"
#include "JobFile.h"
#include "SlotSettings.h"

#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const char (*Names())[12]
{
    static char names[hal::JobCommandCount][12] = {};
    if (!names[0][0])
        for (int i = 0; i < hal::JobCommandCount; ++i)
            hal::SetText(names[i], hal::JobCommandNameList[i]);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    hal::JobTable table;
    hal::ClearJobTable(table);
    hal::DecodeJobTable(reinterpret_cast<const char *>(data), size, table);
    for (const hal::JobStep &step : table)
        Check(std::memchr(step.Param, 0, sizeof step.Param) != nullptr);
    int row = -1;
    const QString reason = hal::CheckJobTable(table, Names(), &row);
    Check(reason.isEmpty() || row >= 1);
    for (const hal::JobStep &step : table)
        (void)hal::JobNameOf(Names(), step.Code);

    const QByteArray image = hal::EncodeJobTable(table);
    Check(std::size_t(image.size()) == hal::JobFileBytes);
    hal::JobTable again;
    hal::ClearJobTable(again);
    hal::DecodeJobTable(image.constData(), std::size_t(image.size()), again);
    Check(hal::EncodeJobTable(again) == image);
    return 0;
}
