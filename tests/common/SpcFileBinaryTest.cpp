// SpcFileBinaryTest.cpp - the binary spectrum file codec: the full layout against a golden file,
// the raw layout (recognised by size, fields moved from their old offsets), the short-block step
// files, the header-layout test for every channel count, year and mode fix-ups, refused files.
#include "SpcFile.h"
#include "SpcFileTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace spctest;

namespace {

// Passes "Orvane" as the expected signature. fileSize defaults to the buffer length. A larger
// fileSize stands for a file whose size names a layout while fewer bytes are at hand, as in the
// refused-files test.
hal::SpcReadResult Decode(const std::vector<uint8_t> &b, const hal::SlotSettings &base, std::int64_t fileSize = -1)
{
    return hal::DecodeSpcFile(b.data(), b.size(), fileSize < 0 ? std::int64_t(b.size()) : fileSize, base, "Orvane");
}

// The golden bytes are copied into a vector so they compare directly with the encoder's output.
std::vector<uint8_t> Fixture()
{
    const QByteArray f = ReadAll(FixturePath("spc_every_field.dat"));
    return {f.begin(), f.end()};
}

// A full-layout PHA file: signature, the given channel count and ascending counts.
std::vector<uint8_t> FullFile(int channels, int mode = 1)
{
    // A 1024-byte header, then 4 bytes per channel: 64 channels give 1280 bytes.
    std::vector<uint8_t> b(1024 + 4 * std::size_t(channels), 0);
    PutText(b, 0, "Orvane");
    Put16(b, 54, channels); // PhaChannels
    Put16(b, 694, mode);
    Put16(b, 888, channels); // McsChannels
    // Channel i holds i+1, so a check like Counts[511] == 512 proves the count landed at the right
    // index.
    for (int i = 0; i < channels; ++i)
        Put32(b, 1024 + 4 * std::size_t(i), i + 1);
    return b;
}

// A binary step file of the ROI-MCS monitor, byte by byte as its step writer lays it out.
std::vector<uint8_t> StepFile(int channels, char clearMode, int mcsChannelsAt887 = 0)
{
    // Same size rule as FullFile. The difference is the header: McsChannels is read from offset
    // 887, one byte before the full layout's 888, and byte 864 holds a clear-mode character.
    std::vector<uint8_t> b(1024 + 4 * std::size_t(channels), 0);
    PutText(b, 0, "Orvane");
    Put16(b, 50, 1);           // McaNumber
    Put16(b, 54, channels);    // Points replaced by the step's channel count
    Put16(b, 56, 60);          // Preset of one step, read as Reserved1[0]
    PutF(b, 68, 0.5f);         // EnergyB
    Put16(b, 80, 2024);
    Put16(b, 82, 3);
    Put16(b, 84, 15);
    Put16(b, 88, 10);
    Put16(b, 90, 20);
    Put16(b, 92, 30);
    Put16(b, 694, 1);          // Mode
    Put32(b, 712, 55);         // LiveTime
    Put32(b, 716, 60);         // RealTime
    Put16(b, 730, 99);
    PutText(b, 774, "Kivo:");
    // Only the low byte at 864 is set; the tests read it back as McsKind '1'.
    b[864] = uint8_t(clearMode);
    PutText(b, 871, "0000");
    Put16(b, 887, mcsChannelsAt887);
    b[895] = '0';
    PutText(b, 896, "/data/steps");    // SavePath, not interpreted
    b[960] = '1';                      // LineMode
    Put16(b, 961, 3);                  // SelectedRoi -> CurrentRoi
    PutText(b, 963, "0000");
    Put32(b, 967, 300);                // TickInterval -> ReadInterval
    Put32(b, 971, 1000);
    Put16(b, 975, 1);                  // McaSave -> AdcStep
    // Colour bytes 0 to 9, then 10 at byte 987.
    for (int i = 0; i < 11; ++i)
        b[977 + std::size_t(i)] = uint8_t(i == 10 ? 10 : i); // colours, not interpreted
    b[989] = '2';                      // RightButtonMode -> RightButtonFunc
    Put16(b, 991, 6);                  // LogDecades
    PutText(b, 1007, "run7");          // step file name, not interpreted
    // Descending counts 1000 − i, so channel 255 holds 745.
    for (int i = 0; i < channels; ++i)
        Put32(b, 1024 + 4 * std::size_t(i), 1000 - i);
    return b;
}

} // namespace

TEST(SpcFileBinary, EveryFieldEncodesToTheGoldenFileAndDecodesBack)
{
    const auto golden = Fixture();
    // 1024 + 4·64 = 1280 bytes, one 64-channel PHA file.
    ASSERT_EQ(golden.size(), 1024u + 4 * 64);
    const auto record = EveryFieldRecord();
    const auto counts = EveryFieldCounts();
    EXPECT_EQ(hal::EncodeSpcFile(record, counts.data()), golden);

    // The base's Pad {1, 2} differs from the record. SameRecord only passes if decoding a full
    // header overwrote every field.
    hal::SlotSettings base; // a different base: nothing of it may survive a full header
    base.Pad = {1, 2};
    const auto r = Decode(golden, base);
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Layout, hal::SpcLayout::Full);
    EXPECT_TRUE(SameRecord(r.Settings, record));
    EXPECT_EQ(r.Channels, 64);
    EXPECT_EQ(r.Counts, counts);
}

// Counts are written for PHA's PhaChannels or for MCS's McsChannels, whichever the mode selects.
TEST(SpcFileBinary, FileSizeFollowsTheMemorySizeOfTheMode)
{
    auto s = EveryFieldRecord();
    const auto counts = EveryFieldCounts();
    s.PhaChannels = 2048;
    // 1024 + 4·2048 = 9216.
    EXPECT_EQ(hal::EncodeSpcFile(s, counts.data()).size(), 9216u); // 2048-channel PHA
    s.Mode = 2;
    EXPECT_EQ(hal::EncodeSpcFile(s, counts.data()).size(), 1024u + 4 * 1024); // MCS: McsChannels
    s.McsChannels = 60000;
    // 60000 is capped at 8192 channels: 1024 + 32768 = 33792 bytes.
    EXPECT_EQ(hal::EncodeSpcFile(s, counts.data()).size(), 1024u + 4 * 8192); // never above 8192
}

TEST(SpcFileBinary, RawSizesArePowersOfTwoFrom16To8192Channels)
{
    // Valid raw sizes are 1024 + 4n for n a power of two from 16 to 8192. Sizes that map to 0:
    // 1024 (no counts), 1087 (one byte short of 16 channels), 17409 (one byte over 4096), 17404
    // (4095 channels), 66560 (16384 channels), and 1216 (48 channels, not a power of two).
    const std::pair<std::int64_t, int> cases[] = {
        {1088, 16}, {1152, 32}, {1280, 64}, {1536, 128}, {2048, 256}, {3072, 512}, {5120, 1024},
        {9216, 2048}, {17408, 4096}, {33792, 8192}, {0, 0}, {1024, 0}, {1087, 0}, {17409, 0},
        {17404, 0}, {66560, 0}, {1024 + 4 * 48, 0}};
    for (auto [size, n] : cases)
        EXPECT_EQ(hal::RawSpcChannels(size), n) << size;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raw.dat"));
    ASSERT_TRUE(WriteAll(path, QByteArray(17408, '\0')));
    int n = -1;
    EXPECT_TRUE(hal::CheckRawSpcFileSize(path, n));
    EXPECT_EQ(n, 4096);
    // A missing file gives false and also sets n back to 0, overwriting the 4096 from the earlier
    // call.
    EXPECT_FALSE(hal::CheckRawSpcFileSize(dir.filePath(QStringLiteral("missing.dat")), n));
    EXPECT_EQ(n, 0);
}

TEST(SpcFileBinary, RawFileOf17408BytesIsReadAnd17409IsRefused)
{
    QTemporaryDir dir;
    std::vector<uint8_t> b(17408, 0);
    // The signature differs from "Orvane", so only the 17408-byte size makes this a raw
    // 4096-channel file.
    PutText(b, 0, "OldMaker");
    for (int i = 0; i < 4096; ++i)
        Put32(b, 1024 + 4 * std::size_t(i), i * 3);
    const QString ok = dir.filePath(QStringLiteral("old.dat"));
    ASSERT_TRUE(WriteAll(ok, ToBytes(b)));
    const auto r = hal::ReadSpcFile(ok, EveryFieldRecord(), "Orvane");
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Layout, hal::SpcLayout::Raw);
    // The header is all zeros, so Mode 0 is read as PHA and the channel count comes from the file
    // size.
    EXPECT_EQ(r.Settings.Mode, 1);           // 0 read as PHA
    EXPECT_EQ(r.Settings.PhaChannels, 4096); // 0 in the header: the size decides
    EXPECT_EQ(r.Channels, 4096);
    EXPECT_EQ(r.Counts[4095], 4095 * 3);

    // One byte more gives 17409, which is no raw size. Since the signature also fails, the file is
    // refused with a reason.
    b.push_back(0);
    const QString bad = dir.filePath(QStringLiteral("old1.dat"));
    ASSERT_TRUE(WriteAll(bad, ToBytes(b)));
    const auto refused = hal::ReadSpcFile(bad, EveryFieldRecord(), "Orvane");
    EXPECT_EQ(refused.Status, hal::SpcReadStatus::NotSpcFile);
    EXPECT_FALSE(refused.Reason.empty());
}

TEST(SpcFileBinary, RawLayoutFieldsComeFromTheirOldOffsets)
{
    std::vector<uint8_t> b(1024 + 4 * 256, 0);
    Put16(b, 50, 7);              // McaNumber
    Put16(b, 54, 256);            // PhaChannels
    Put16(b, 694, 1);             // Mode
    PutText(b, 774, "old comment");
    PutF(b, 840, 4.5f);           // PeakSensitivity
    Put16(b, 852, 9);             // PeakMax
    Put16(b, 856, 11);            // PeakFilter
    PutF(b, 860, 0.75f);          // FwhmA
    Put16(b, 864, 2);             // McsKind
    Put16(b, 866, 70);            // Lld
    Put16(b, 868, 3900);          // Uld
    // Only the low byte of Zero is stored at 870. The base's 0x010B keeps its high byte 0x01 and
    // takes 0x34, giving 0x0134.
    b[870] = 0x34;                // low byte of Zero
    PutText(b, 871, "10.0.0.9");  // IpAddress
    // The raw layout puts McsChannels at 887, while FullFile writes it at 888.
    Put16(b, 887, 512);           // McsChannels
    Put16(b, 889, 4);             // McsDwellUnit
    Put32(b, 891, 321);           // PresetSweeps
    Put16(b, 895, 0x31);          // JobPathDialog
    Put16(b, 961, 1);             // LineMode
    PutText(b, 963, "0110");      // LinkFlags
    Put32(b, 969, 20);            // ReadInterval
    Put32(b, 973, 900);           // RefreshInterval
    for (int i = 0; i < 10; ++i)
        Put16(b, 977 + 2 * std::size_t(i), 10 + i); // ColorIndex
    b[997] = '1';                 // RefreshBeep
    b[998] = '3';                 // RightButtonFunc
    b[999] = '1';                 // ClearConfirm
    b[1001] = '1';                // LinkActive
    b[1002] = '1';                // ImageWrite
    Put16(b, 1005, 150);          // LinkTimeout
    Put32(b, 1009, 5);            // SweepFactor
    Put16(b, 1013, 2000);         // Thresh
    b[1015] = '1';                // VerticalScroll
    b[1016] = 0x11;               // Pad
    b[1017] = 0x22;

    const auto base = EveryFieldRecord(); // Zero 267 = 0x010B: its high byte must survive
    const auto r = Decode(b, base);
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
    ASSERT_EQ(r.Layout, hal::SpcLayout::Raw);
    const auto &s = r.Settings;
    EXPECT_EQ(s.McaNumber, 7);
    EXPECT_EQ(s.PhaChannels, 256);
    EXPECT_EQ(hal::GetText(s.Comment), "old comment");
    EXPECT_FLOAT_EQ(s.PeakSensitivity, 4.5f);
    EXPECT_EQ(s.PeakMax, 9);
    EXPECT_EQ(s.PeakFilter, 11);
    EXPECT_FLOAT_EQ(s.FwhmA, 0.75f);
    EXPECT_EQ(s.McsKind, 2);
    EXPECT_EQ(s.Lld, 70);
    EXPECT_EQ(s.Uld, 3900);
    EXPECT_EQ(s.Zero, 0x0134);
    EXPECT_EQ(hal::GetText(s.IpAddress), "10.0.0.9");
    EXPECT_EQ(s.McsChannels, 512);
    EXPECT_EQ(s.McsDwellUnit, 4);
    EXPECT_EQ(s.PresetSweeps, 321);
    EXPECT_EQ(s.JobPathDialog, 0x31);
    EXPECT_EQ(s.LineMode, 1);
    EXPECT_EQ(std::string(s.LinkFlags, 4), "0110");
    EXPECT_EQ(s.ReadInterval, 20);
    EXPECT_EQ(s.RefreshInterval, 900);
    EXPECT_EQ(s.ColorIndex[0], 10);
    EXPECT_EQ(s.ColorIndex[9], 19);
    EXPECT_EQ(s.RefreshBeep, '1');
    EXPECT_EQ(s.RightButtonFunc, '3');
    EXPECT_EQ(s.ClearConfirm, '1');
    EXPECT_EQ(s.LinkActive, '1');
    EXPECT_EQ(s.ImageWrite, '1');
    EXPECT_EQ(s.LinkTimeout, 150);
    EXPECT_EQ(s.SweepFactor, 5);
    EXPECT_EQ(s.Thresh, 2000);
    EXPECT_EQ(s.VerticalScroll, '1');
    EXPECT_EQ(s.Pad[0], 0x11);
    EXPECT_EQ(s.Pad[1], 0x22);
    // Not in the raw layout: kept from the base record.
    EXPECT_EQ(hal::GetText(s.Signature), "Orvane");
    EXPECT_FLOAT_EQ(s.FwhmB, base.FwhmB);
    EXPECT_EQ(s.CurrentRoi, base.CurrentRoi);
    EXPECT_EQ(s.AdcStep, base.AdcStep);
    EXPECT_EQ(s.LogDecades, base.LogDecades);
    EXPECT_EQ(s.LinkWait, base.LinkWait);
    // There is no signature, so the year is left at the header's 0 and not turned into 1900.
    EXPECT_EQ(s.StartYear, 0); // the year fix-up belongs to signed files only
}

TEST(SpcFileBinary, StartYearBelow1900GainsTheCentury)
{
    // Any stored year below 1900 gets 1900 added: 98 → 1998, 0 → 1900, 1899 → 3799. Years of 1900
    // and above are kept.
    const std::pair<int, int> years[] = {{98, 1998}, {0, 1900}, {1899, 3799}, {1900, 1900}, {2005, 2005}};
    for (auto [stored, read] : years) {
        auto b = FullFile(64);
        Put16(b, 80, stored);
        const auto r = Decode(b, hal::SlotSettings{});
        ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok);
        EXPECT_EQ(r.Settings.StartYear, read) << stored;
    }
}

TEST(SpcFileBinary, OlderMcsRecordTakesItsMcsFieldsFromThePhaFields)
{
    // Mode 99 is outside PHA and MCS. It is read as Mode 0, and the MCS fields are taken from the
    // PHA fields at 54, 696 and 704, so McsChannels becomes 512, McsDwellUnit 3 and PresetSweeps
    // 600.
    auto b = FullFile(512, 99);
    Put16(b, 54, 512);    // PhaChannels
    Put16(b, 696, 3);     // PhaTimeUnit
    Put32(b, 704, 600);   // PresetTime
    Put16(b, 888, 4096);  // McsChannels, overwritten
    Put16(b, 890, 1);     // McsDwellUnit, overwritten
    Put32(b, 892, 5);     // PresetSweeps, overwritten
    const auto r = Decode(b, hal::SlotSettings{});
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Settings.Mode, 0);
    EXPECT_EQ(r.Settings.McsChannels, 512);
    EXPECT_EQ(r.Settings.McsDwellUnit, 3);
    EXPECT_EQ(r.Settings.PresetSweeps, 600);
    EXPECT_EQ(r.Channels, 512);
    EXPECT_EQ(r.Counts[511], 512);

    // A Mode of 0 is read as PHA (Mode 1), and its 128 channels come from PhaChannels.
    auto zero = FullFile(128, 0);
    const auto z = Decode(zero, hal::SlotSettings{});
    ASSERT_EQ(z.Status, hal::SpcReadStatus::Ok);
    EXPECT_EQ(z.Settings.Mode, 1);
    EXPECT_EQ(z.Channels, 128);
}

TEST(SpcFileBinary, ShortBlockStepFileIsRead)
{
    // A 256-channel step file with '1' at 864, decoded over the full-valued base so that fields
    // the block skips can be compared with the base.
    const auto b = StepFile(256, '1');
    const auto base = EveryFieldRecord();
    const auto r = Decode(b, base);
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
    EXPECT_EQ(r.Layout, hal::SpcLayout::ShortBlock);
    const auto &s = r.Settings;
    EXPECT_EQ(s.Mode, 1);
    EXPECT_EQ(s.PhaChannels, 256);
    EXPECT_EQ(r.Channels, 256);
    EXPECT_EQ(r.Counts[0], 1000);
    EXPECT_EQ(r.Counts[255], 745);
    // Counts runs past Channels; entries after the last channel read as 0.
    EXPECT_EQ(r.Counts[256], 0);
    EXPECT_EQ(s.StartYear, 2024);
    EXPECT_EQ(s.StartSecond, 30);
    EXPECT_EQ(s.LiveTime, 55);
    EXPECT_EQ(s.RealTime, 60);
    EXPECT_EQ(s.McsKind, '1');         // the clear-mode character lands in McsKind's low byte
    EXPECT_EQ(s.Lld, 0);
    EXPECT_EQ(hal::GetText(s.IpAddress), "0000");
    EXPECT_EQ(s.McsChannels, 0);
    EXPECT_EQ(s.LineMode, '1');
    EXPECT_EQ(s.CurrentRoi, 3);
    EXPECT_EQ(s.ReadInterval, 300);
    EXPECT_EQ(s.RefreshInterval, 1000);
    EXPECT_EQ(s.AdcStep, 1);
    EXPECT_EQ(s.RightButtonFunc, '2');
    EXPECT_EQ(s.LogDecades, 6);
    // Bytes the short block does not interpret leave the base's fields alone.
    EXPECT_EQ(s.ColorIndex, base.ColorIndex);
    EXPECT_EQ(s.JobPathDialog, base.JobPathDialog);
    EXPECT_EQ(0, std::memcmp(s.Reserved10, base.Reserved10, sizeof s.Reserved10));
    EXPECT_EQ(s.LinkWait, base.LinkWait);
    EXPECT_EQ(s.LinkTimeout, base.LinkTimeout);
    EXPECT_EQ(s.Thresh, base.Thresh);
    EXPECT_EQ(s.Pad, base.Pad);
}

TEST(SpcFileBinary, HeaderLayoutIsToldApartForEveryChannelCount)
{
    // Eight channel counts, from 64 to 8192. A full header with kind 0 to 2 at 864 and the count
    // at 888 must never read as a short block. Step files with '0' or '1', with or without a count
    // at 887, always must.
    for (int n = 64; n <= 8192; n *= 2) {
        for (int kind = 0; kind <= 2; ++kind) {
            auto full = FullFile(64);
            Put16(full, 864, kind);
            Put16(full, 888, n);
            Put16(full, 890, 6);
            EXPECT_FALSE(hal::IsShortBlockHeader(full.data())) << n << " kind " << kind;
        }
        for (char mode : {'0', '1'}) {
            EXPECT_TRUE(hal::IsShortBlockHeader(StepFile(64, mode, n).data())) << n;
            EXPECT_TRUE(hal::IsShortBlockHeader(StepFile(64, mode, 0).data()));
        }
        // Neither a clear-mode character nor a kind at 864: McsChannels' position decides.
        auto other = StepFile(64, 'x', n);
        EXPECT_TRUE(hal::IsShortBlockHeader(other.data())) << n;
        auto otherFull = FullFile(64);
        otherFull[864] = 'x';
        Put16(otherFull, 888, n);
        EXPECT_FALSE(hal::IsShortBlockHeader(otherFull.data())) << n;
    }
}

TEST(SpcFileBinary, RefusedFilesSayWhy)
{
    struct Case {
        const char *Name;
        std::vector<uint8_t> Bytes;
        hal::SpcReadStatus Status;
    };
    auto badCount = FullFile(64);
    Put16(badCount, 54, 100);
    auto hugeCount = FullFile(64);
    Put16(hugeCount, 54, 65535);
    auto zeroCount = FullFile(64);
    Put16(zeroCount, 54, 0);
    auto wrongSignature = FullFile(64);
    PutText(wrongSignature, 0, "Orvanf");
    // 1283 bytes fails both the signature and every raw size, so the file is NotSpcFile rather
    // than a raw file.
    wrongSignature.resize(wrongSignature.size() + 3); // 1283 bytes: no raw-layout size either
    auto truncatedHeader = FullFile(64);
    // 600 bytes is signed but shorter than the 1024-byte header, which gives ShortHeader.
    truncatedHeader.resize(600);
    const Case cases[] = {
        {"empty", {}, hal::SpcReadStatus::NotSpcFile},
        {"short non-spectrum", std::vector<uint8_t>(20, 'A'), hal::SpcReadStatus::NotSpcFile},
        {"wrong signature", wrongSignature, hal::SpcReadStatus::NotSpcFile},
        {"truncated header", truncatedHeader, hal::SpcReadStatus::ShortHeader},
        {"channel count 100", badCount, hal::SpcReadStatus::BadChannelCount},
        {"channel count 65535", hugeCount, hal::SpcReadStatus::BadChannelCount},
        {"channel count 0", zeroCount, hal::SpcReadStatus::BadChannelCount},
    };
    // Every refusal must carry a reason and leave Counts empty.
    for (const Case &c : cases) {
        const auto r = Decode(c.Bytes, hal::SlotSettings{});
        EXPECT_EQ(r.Status, c.Status) << c.Name;
        EXPECT_FALSE(r.Reason.empty()) << c.Name;
        EXPECT_TRUE(r.Counts.empty()) << c.Name;
    }
    // A raw-layout file size with fewer header bytes at hand than the header needs.
    const auto prefix = Decode(std::vector<uint8_t>(100, 0), hal::SlotSettings{}, 17408);
    EXPECT_EQ(prefix.Status, hal::SpcReadStatus::ShortHeader);
}

TEST(SpcFileBinary, MissingCountsReadAsZeroAndExtraBytesAreIgnored)
{
    auto shortData = FullFile(256);
    // 1066 bytes: counts 1 to 10 complete and two bytes of the eleventh. The partial count is read
    // as 0, and Channels still comes from the header's 256.
    shortData.resize(1024 + 4 * 10 + 2); // ten whole counts and half of the eleventh
    const auto r = Decode(shortData, hal::SlotSettings{});
    ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok);
    EXPECT_EQ(r.Channels, 256);
    EXPECT_EQ(r.Counts[9], 10);
    EXPECT_EQ(r.Counts[10], 0);

    auto longer = FullFile(64);
    // 100 trailing 0xFF bytes after the 64 counts are ignored, so Counts[64] stays 0.
    for (int i = 0; i < 100; ++i)
        longer.push_back(0xFF);
    const auto l = Decode(longer, hal::SlotSettings{});
    ASSERT_EQ(l.Status, hal::SpcReadStatus::Ok);
    EXPECT_EQ(l.Counts[63], 64);
    EXPECT_EQ(l.Counts[64], 0);
}

TEST(SpcFileBinary, NameRulesActOnTheLastPathComponent)
{
    // Save names keep any last extension and add ".dat" only when there is none. Bitmap names
    // replace the last extension with ".bmp". Dots in folder names ("run.2") play no part.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"/data/spec", "/data/spec.dat", "/data/spec.bmp"},
        {"/data/spec.dat", "/data/spec.dat", "/data/spec.bmp"},
        {"/data/run.2/spec", "/data/run.2/spec.dat", "/data/run.2/spec.bmp"},
        {"/data/run.2/a.b.dat", "/data/run.2/a.b.dat", "/data/run.2/a.b.bmp"},
        {"/data/Cs137.run1", "/data/Cs137.run1", "/data/Cs137.bmp"},
    };
    for (auto [chosen, save, bitmap] : cases) {
        EXPECT_EQ(hal::SpcSaveName(QString::fromLatin1(chosen)), QString::fromLatin1(save));
        EXPECT_EQ(hal::SpcBitmapName(QString::fromLatin1(chosen)), QString::fromLatin1(bitmap));
    }
}

TEST(SpcFileBinary, WriteReplacesAWholeOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.dat"));
    // 40000 bytes of 'z' beforehand. Matching the 1280-byte fixture afterwards proves the old file
    // was truncated, not overwritten in place.
    ASSERT_TRUE(WriteAll(path, QByteArray(40000, 'z')));
    const auto counts = EveryFieldCounts();
    ASSERT_TRUE(hal::WriteSpcFile(path, EveryFieldRecord(), counts.data()));
    const QByteArray fixture = ReadAll(FixturePath("spc_every_field.dat"));
    EXPECT_EQ(ReadAll(path), fixture);
    // Writing into a folder that does not exist returns false.
    EXPECT_FALSE(hal::WriteSpcFile(dir.filePath(QStringLiteral("no/such/dir/s.dat")), EveryFieldRecord(),
                                   counts.data()));
}
