// AsciiSpectrumTest.cpp - the controller's text spectrum writer: the bytes against the shared
// encoder (the slot's comment, start date, times and mode), the count of channels written, and
// failures that leave an older file intact.
#include "ComDataUnit.h"
#include "FileSizeLimit.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace halmulti;

namespace {

// Every slot is first given its defaults, then slot 4 becomes an MCS slot with fixed times, a
// comment, a start date and counts ch * 3 - 100, which are negative below channel 34. The
// connection record's file comment is set too, so the checks can show that the file takes the
// slot's comment and not that one.
std::unique_ptr<TComData> McsData(const QString &startDir)
{
    auto d = std::make_unique<TComData>();
    d->StartDir = startDir;
    for (int slot = 0; slot < SlotCount; ++slot)
        d->InitSlotDefaults(slot);
    hal::SlotSettings &s = d->Slots[4];
    s.Mode = 2;
    s.McsKind = 1;
    s.McsChannels = 1024;
    s.LiveTime = 7;
    s.RealTime = 20;
    s.PresetTime = 50;
    hal::SetText(s.Comment, "beam on");
    hal::SetText(d->ConnRecords[4].FileComment, "not this one");
    hal::SetStartDate(s, {.Year = 2026, .Month = 3, .Day = 4, .Hour = 5, .Minute = 6, .Second = 7});
    for (int ch = 0; ch < hal::MaxChannels; ++ch)
        d->Spectra[4][std::size_t(ch)] = ch * 3 - 100;
    return d;
}

// Gives an empty array when the file cannot be opened.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The report line carries the local time of the write; both sides take it from the file.
std::string WithoutReportLine(std::string text)
{
    // Removes the text from "Report," up to its CRLF and keeps the CRLF. If no CRLF follows, find
    // gives npos and erase clamps the count, so the rest of the text goes.
    const auto at = text.find("Report,");
    if (at != std::string::npos)
        text.erase(at, text.find("\r\n", at) - at);
    return text;
}

} // namespace

TEST(MultiAsciiSpectrum, WritesTheSlotsRecordAndCountsAndReturnsTheChannelCount)
{
    QTemporaryDir dir;
    auto d = McsData(dir.path());
    const QString path = dir.filePath(QStringLiteral("RUN1.#04"));
    // One path serves every case, so each write replaces the one before it.
    struct Case { bool header, oneColumn, numbers; int first, end, written; };
    // The end is exclusive, so 5..33 gives 28 channels. 8000..9000 counts only the 192 channels up
    // to the spectrum's end. A first channel past the end gives 0.
    for (const Case c : {Case{true, true, true, 0, 1024, 1024}, Case{false, false, true, 5, 33, 28},
                         Case{true, true, false, 8000, 9000, 192}, Case{true, true, true, 10, 3, 0}}) {
        ASSERT_EQ(d->WriteAsciiSpectrum(path, 4, c.header, c.oneColumn, c.numbers, c.first, c.end), c.written)
            << c.first << ".." << c.end;
        hal::TextFileOptions o{.Header = c.header, .OneColumn = c.oneColumn, .ChannelNumbers = c.numbers,
                               .First = c.first, .End = c.end};
        // The expected bytes come from the shared encoder with the same options, file name and
        // dead time, so the file body is not spelled out here.
        const std::string expected = hal::EncodeTextSpectrum(d->Slots[4], d->Spectra[4].data(), o, "RUN1.#04", {},
                                                             hal::TextDeadTime(d->Slots[4]));
        EXPECT_EQ(WithoutReportLine(FileBytes(path).toStdString()), WithoutReportLine(expected))
            << c.first << ".." << c.end;
    }
    // The file left over is the one from the last case, which has a header but no channels.
    const std::string text = FileBytes(path).toStdString();
    // A dead time of 65 matches (real 20 - live 7) / 20.
    for (const char *line : {"MCA Data File,RUN1.#04\r\n", "Comment,beam on\r\n", "Date,2026/03/04,05:06:07\r\n",
                             "Live Time,7,Real Time,20,Preset time,50,Dead Time,65,(%),Mode,MCSR\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(MultiAsciiSpectrum, AFileThatCannotBeWrittenGivesMinusOneAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    auto d = McsData(dir.path());
    // The first write fails on a missing folder. The second fails because slot 19 lies past the
    // last slot, 18.
    EXPECT_EQ(d->WriteAsciiSpectrum(dir.filePath(QStringLiteral("missing/RUN.#04")), 4, true, true, true, 0, 1024), -1);
    EXPECT_EQ(d->WriteAsciiSpectrum(dir.filePath(QStringLiteral("RUN.#04")), 19, true, true, true, 0, 1024), -1);

    const QString path = dir.filePath(QStringLiteral("OLD.#04"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier run");
    old.close();
    {
        // The limit holds only inside this block.
        FileSizeLimit full(4096); // the 1024-channel file needs far more
        EXPECT_EQ(d->WriteAsciiSpectrum(path, 4, true, true, true, 0, 1024), -1);
    }
    EXPECT_EQ(FileBytes(path), QByteArray("earlier run"));
    // The failed writes leave no other file behind, not even RUN.#04.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("OLD.#04")});
}
