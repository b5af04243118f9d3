// ComDataDefaultsTest.cpp - the controller's data module without files: the slot defaults, the
// tables and test ramps of slot 0, the default save path, the start-date stamp and the
// logarithmic display transform.
#include "ComDataUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>

using namespace halmulti;

namespace {

// Gives every slot its defaults. The default start folder is the save path that the checks below
// expect.
std::unique_ptr<TComData> StartedData(const QString &startDir = QStringLiteral("/data/halmulti"))
{
    auto d = std::make_unique<TComData>();
    d->StartDir = startDir;
    for (int slot = 0; slot < SlotCount; ++slot)
        d->InitSlotDefaults(slot);
    return d;
}

// Compares the raw bytes, padding included, for types that are compared here without ==.
template <class T> bool SameBytes(const T &a, const T &b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

} // namespace

TEST(MultiComDataDefaults, Slot0FillsTheRampsTablesAndNames)
{
    auto d = StartedData();
    // After the defaults, each slot's spectrum is the ramp slot + channel.
    for (int s : {0, 1, 9, 18})
        for (int c : {0, 1, 4095, 8191})
            EXPECT_EQ(d->Spectra[s][c], s + c) << s << ' ' << c;
    // The second group of unit names repeats "1sec" and "10sec".
    const char *units[12] = {"10μs", "100μs", "1ms", "10ms", "100ms", "1sec", "10sec", "EXT",
                             "1sec", "10sec", "100sec", "255sec"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(d->TimeUnitNames[i], QString::fromUtf8(units[i])) << i;
    // Each mode text is four characters wide, except "RMCS ", which has five.
    const char *modes[8] = {"    ", "PHA ", "MCS ", "RMCS ", "Real", "Live", "MCSS", "MCSR"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(d->StatusModeTexts[i], modes[i]) << i;
    EXPECT_EQ(d->ModeNames[1], "MCA");
    EXPECT_EQ(d->ModeNames[3], "");
    EXPECT_DOUBLE_EQ(d->VfsTable[0], 0.0001);
    EXPECT_DOUBLE_EQ(d->VfsTable[17], 50);
    EXPECT_DOUBLE_EQ(d->VfsTable[34], 20000000);
    EXPECT_STREQ(d->VfsNames[0], "50");
    EXPECT_STREQ(d->VfsNames[17], "20M");
    EXPECT_EQ(d->Palette[0], 0x0000FF);
    EXPECT_EQ(d->Palette[12], 0x008080);
    EXPECT_EQ(d->Palette[16], 0x808080);
    EXPECT_STREQ(d->JobCommandNames[0], "ACQUIRE");
    EXPECT_STREQ(d->JobCommandNames[21], "END");
    // The defaults set the current slot to 1, not 0.
    EXPECT_EQ(d->CurSlot, 1);
    EXPECT_NEAR(d->Ln10, 2.302585, 1e-6);
    for (int s = 0; s < SlotCount; ++s) {
        EXPECT_STREQ(d->ConnRecords[s].SavePath, "/data/halmulti");
        EXPECT_STREQ(d->ConnRecords[s].FileName, "SAMPLE");
        EXPECT_STREQ(d->ConnRecords[s].FileComment, "kivo:");
        EXPECT_EQ(d->ConnRecords[s].Reconnect, 0);
    }
}

TEST(MultiComDataDefaults, OneSlotsDefaultsChangeOnlyThatSlotAndCurSlot)
{
    auto d = StartedData();
    // Everything in use: spectra read, tables and other slots changed, slot 5 fully filled.
    d->Spectra[5][3] = -7;
    d->Spectra[2][3] = -8;
    d->Palette[3] = 0x123456;
    d->TimeUnitNames[9] = QStringLiteral("x");
    d->Slots[4].Lld = 1;
    d->ConnRecords[6].Reconnect = '1';
    d->CurSlot = 9;
    hal::SlotSettings &five = d->Slots[5];
    // Filling every byte of slot 5 and its record with 0x5A means any byte the defaults do not
    // write still shows 0x5A afterwards.
    std::memset(static_cast<void *>(&five), 0x5A, sizeof five);
    std::memset(static_cast<void *>(&d->ConnRecords[5]), 0x5A, sizeof(ConnRecord));
    const hal::SlotSettings filled = five;
    // These snapshots are taken before the reset, so everything outside slot 5 can be checked as
    // unchanged.
    const auto spectra = d->Spectra;
    const auto settings = d->Slots;
    const auto records = d->ConnRecords;
    const auto palette = d->Palette;
    const auto units = d->TimeUnitNames;

    d->InitSlotDefaults(5);

    // CurSlot goes back from 9 to 1 even though only one slot is reset.
    EXPECT_EQ(d->CurSlot, 1);
    EXPECT_TRUE(SameBytes(d->Spectra, spectra));
    EXPECT_EQ(d->Palette, palette);
    EXPECT_EQ(d->TimeUnitNames, units);
    for (int s = 0; s < SlotCount; ++s) {
        if (s == 5)
            continue;
        // The other slots are compared through their encoded header bytes.
        EXPECT_EQ(hal::EncodeHeader(d->Slots[s]), hal::EncodeHeader(settings[s])) << s;
        EXPECT_TRUE(SameBytes(d->ConnRecords[s], records[s])) << s;
    }
    // Slot 5 holds the defaults (those of slot 4) wherever they reach, and its own bytes in the
    // fields without a default and in the signature field after its terminating zero.
    hal::SlotSettings defaults = d->Slots[4];
    // Slot 4's Lld was changed to 1 above, so the default 300 is put back before slot 4 serves as
    // the pattern.
    defaults.Lld = 300;
    const auto expected = hal::EncodeHeader(defaults), own = hal::EncodeHeader(filled),
               got = hal::EncodeHeader(d->Slots[5]);
    const std::set<std::string> noDefault = {"McaModel", "Reserved1", "Reserved2", "StartYear", "StartMonth",
                                             "StartDay", "Reserved3", "StartHour", "StartMinute", "StartSecond",
                                             "Reserved10", "ClearConfirm", "Thresh", "VerticalScroll", "Pad"};
    const auto layout = hal::HeaderLayout();
    // Each field runs from its own offset to the next entry's offset. The last entry only gives
    // the end of the field before it.
    for (std::size_t f = 0; f + 1 < layout.size(); ++f) {
        const auto &[name, at] = layout[f];
        for (std::size_t i = at; i < layout[f + 1].second; ++i) {
            const bool kept = noDefault.count(name) || (name == "Signature" && i >= 7);
            EXPECT_EQ(got[i], kept ? own[i] : expected[i]) << name << " byte " << i;
        }
    }
    EXPECT_STREQ(d->ConnRecords[5].SavePath, "/data/halmulti");
    EXPECT_STREQ(d->ConnRecords[5].FileName, "SAMPLE");
    EXPECT_STREQ(d->ConnRecords[5].FileComment, "kivo:");
    EXPECT_EQ(d->ConnRecords[5].Reconnect, 0x5A); // not touched
}

TEST(MultiComDataDefaults, StartFolderTooLongForTheFieldLeavesTheSavePathEmpty)
{
    const struct {
        QString Dir;
        bool Stored;
    } cases[] = {
        {QStringLiteral("/") + QString(126, QLatin1Char('a')), true},                          // 127 bytes
        {QStringLiteral("/") + QString(127, QLatin1Char('a')), false},                         // 128 bytes
        {QStringLiteral("/") + QString(125, QLatin1Char('a')) + QString::fromUtf8("é"), false}, // 128 bytes
        {QStringLiteral("/") + QString(124, QLatin1Char('a')) + QString::fromUtf8("é"), true},  // 127 bytes
    };
    for (const auto &c : cases) {
        auto d = StartedData(c.Dir);
        // The size printed is in QChars, not bytes.
        EXPECT_EQ(QString::fromUtf8(d->ConnRecords[3].SavePath), c.Stored ? c.Dir : QString()) << c.Dir.size();
    }
}

TEST(MultiComDataDefaults, StartDateStampsTheSlotAndLeavesReserved3)
{
    auto d = StartedData();
    // 77 is set first, so an overwrite of Reserved3 would show.
    d->Slots[7].Reserved3 = 77;
    hal::DateTimeParts before, after;
    // The tuples compare field by field in order, so the stamp must lie between the two readings
    // of the clock.
    hal::NowText(&before);
    d->StampStartDate(7);
    hal::NowText(&after);
    const hal::SlotSettings &s = d->Slots[7];
    auto key = [](int16_t y, int16_t mo, int16_t dd, int16_t h, int16_t mi, int16_t se) {
        return std::tuple(y, mo, dd, h, mi, se);
    };
    const auto stamped = key(s.StartYear, s.StartMonth, s.StartDay, s.StartHour, s.StartMinute, s.StartSecond);
    EXPECT_LE(key(before.Year, before.Month, before.Day, before.Hour, before.Minute, before.Second), stamped);
    EXPECT_LE(stamped, key(after.Year, after.Month, after.Day, after.Hour, after.Minute, after.Second));
    EXPECT_GE(s.StartYear, 2024);
    EXPECT_EQ(s.Reserved3, 77);
    // Slot 6 was not stamped and keeps year 0.
    EXPECT_EQ(d->Slots[6].StartYear, 0);
}

TEST(MultiComDataDefaults, LogScaleOfNoCountsIsZeroAndOfOneCountTheOffset)
{
    const double ln10 = std::log(10.0);
    const struct {
        int Value;
        double Expected;
    } cases[] = {{0, 0}, {-1, 0}, {-5000, 0}, {1, -2.0 * 40}, {100, (2 - 2.0) * 40}, {100000, (5 - 2.0) * 40}};
    for (auto c : cases)
        EXPECT_NEAR(TComData::LogScale(c.Value, 2.0, ln10, 40), c.Expected, 1e-9) << c.Value;
}
