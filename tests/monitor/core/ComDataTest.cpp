// ComDataTest.cpp - the data module without an instrument: defaults and tables, the settings
// file in a temporary start directory, processor and platform detection, the message routines
// through a scripted prompter, code maps, file opening, outside programs and the fine clock.
#include "ComUnit.h"
#include "CpuInfo.h"
#include "FileSizeLimit.h"
#include "LanguageFile.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SpcFile.h"
#include "UiTexts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace halmon;

namespace {

// Builds a TComData on the heap and applies SetDefaults to it, so each test starts from the
// default tables and settings record; later checks compare against hal::EncodeHeader of this
// record.
std::unique_ptr<TComData> MakeData()
{
    auto d = std::make_unique<TComData>();
    d->SetDefaults();
    return d;
}

// A path that cannot be opened reads as an empty QByteArray, so a missing file shows up in the
// caller as a failed comparison rather than as an error here.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Truncate matters because the short-file loop rewrites the same path after a save has grown it to
// 1024 bytes; without it the old tail would stay. A failed ASSERT ends only this helper, not the
// calling test.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The expected bytes of a settings file written from the defaults, read from a fixture under the
// source tree named by the HAL_SOURCE_DIR macro.
QByteArray Golden()
{
    return ReadAll(QStringLiteral(HAL_SOURCE_DIR) + QStringLiteral("/tests/common/fixtures/HALMON_default.INF"));
}

} // namespace

TEST(ComDataDefaults, SlotsStartWithRampsAndAnEmptyLiveSlot)
{
    auto d = std::make_unique<TComData>();
    // Slot 7 is dirtied before SetDefaults so the later check shows that SetDefaults leaves that
    // slot as it was.
    d->Spectra[7][5] = 42;
    d->SetDefaults();
    // Ramp slots hold slot number plus channel: slot 0 channel 8191 is 8191, slot 3 channel 10 is
    // 13, slot 6 channel 8191 is 8197; slot 1, the live slot, starts at zero.
    EXPECT_EQ(d->Spectra[0][0], 0);
    EXPECT_EQ(d->Spectra[0][8191], 8191);
    EXPECT_EQ(d->Spectra[3][10], 13);
    EXPECT_EQ(d->Spectra[6][8191], 6 + 8191);
    EXPECT_EQ(d->Spectra[1][100], 0);
    EXPECT_EQ(d->Spectra[7][5], 42); // the overlap slot is left alone
    // CurSlot starts at the live slot, and slots 0 to 6 each hold a copy of the setup record,
    // compared through the encoded header bytes.
    EXPECT_EQ(d->CurSlot, 1);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(hal::EncodeHeader(d->Slots[k]), hal::EncodeHeader(d->McaSetup)) << k;
}

TEST(ComDataDefaults, TablesHoldTheirValues)
{
    auto d = MakeData();
    // The last check relies on VfsNames starting at table index 17, so VfsNames[21 - 17] names
    // VfsTable[21], 1000, as 1K, and VfsNames[34 - 17] names 20000000 as 20M.
    EXPECT_DOUBLE_EQ(d->VfsTable[0], 0.0001);
    EXPECT_DOUBLE_EQ(d->VfsTable[17], 50);
    EXPECT_DOUBLE_EQ(d->VfsTable[20], 500);
    EXPECT_DOUBLE_EQ(d->VfsTable[21], 1000);
    EXPECT_DOUBLE_EQ(d->VfsTable[34], 20000000);
    EXPECT_STREQ(d->VfsNames[21 - 17], "1K");
    EXPECT_STREQ(d->VfsNames[34 - 17], "20M");
    EXPECT_EQ(d->Palette[8], 0x000080);
    EXPECT_EQ(d->Palette[15], 0xC0C0C0);
    EXPECT_EQ(d->ModeNames[2], "ROIMCS");
    EXPECT_EQ(d->TimeUnitNames[0], QString::fromUtf8("10μs"));
    EXPECT_EQ(d->TimeUnitNames[7], "EXT");
    EXPECT_STREQ(d->JobCommandNames[0], "ACQUIRE");
    EXPECT_STREQ(d->JobCommandNames[17], "MEM,RLT Clr");
    EXPECT_STREQ(d->JobCommandNames[21], "END");
    // Ln10 is the natural logarithm of 10.
    EXPECT_NEAR(d->Ln10, 2.302585, 1e-6);
}

TEST(ComDataSettingsFile, PathJoinsTheStartDirectoryAndTheTwoDigitNumber)
{
    TComData d;
    // A trailing slash on StartDir is not doubled ("/data/" gives "/data/HALMON12.INF"), the
    // number is padded to two digits, and a relative directory stays relative.
    const std::tuple<const char *, int, const char *> table[] = {
        {"/", 1, "/HALMON01.INF"}, {"/tmp", 1, "/tmp/HALMON01.INF"}, {"/data/", 12, "/data/HALMON12.INF"},
        {"rel", 3, "rel/HALMON03.INF"}};
    for (auto [dir, n, expected] : table) {
        d.StartDir = QString::fromLatin1(dir);
        EXPECT_EQ(d.InfFilePath(QStringLiteral("HALMON"), n), QString::fromLatin1(expected));
    }
}

TEST(ComDataSettingsFile, MissingFileIsCreatedWithTheDefaultsAndTheDetectedTimingStaysInMemory)
{
    QTemporaryDir dir;
    auto d = MakeData();
    d->StartDir = dir.path();
    win::ScriptedPrompter prompter;
    // With no HALMON01.INF in the empty directory, LoadInf still returns 0 and writes one from the
    // defaults, with no prompt.
    EXPECT_EQ(d->LoadInf(QStringLiteral("HALMON"), 1), 0);
    const QString path = dir.filePath(QStringLiteral("HALMON01.INF"));
    // The written file must match the fixture byte for byte on any machine, while the link timing
    // checked below depends on this machine's processor, so that timing lives only in McaSetup and
    // not in the file.
    EXPECT_EQ(ReadAll(path), Golden());
    std::string vendor;
    int mhz = 0, pause = 0;
    // LoadInf must have set LinkTimeout to the processor class and LinkWait to the pause that
    // DetectCpu reports here.
    const int cpuClass = d->DetectCpu(vendor, mhz, pause);
    EXPECT_EQ(d->McaSetup.LinkTimeout, cpuClass);
    EXPECT_EQ(d->McaSetup.LinkWait, pause);
    EXPECT_TRUE(prompter.Asked.empty());
}

TEST(ComDataSettingsFile, SavedRecordIsReadBackWhole)
{
    QTemporaryDir dir;
    auto d = MakeData();
    d->StartDir = dir.path();
    // Fields are changed across the whole record, including a reserved byte, the pad and a small
    // float, so a round trip that dropped or moved any region would change the encoded header.
    d->McaSetup.McaNumber = 12;
    hal::SetText(d->McaSetup.IpAddress, "192.168.0.7");
    hal::SetText(d->McaSetup.Comment, "comment");
    d->McaSetup.RoiLow[99] = 100;
    d->McaSetup.RoiHigh[99] = 200;
    d->McaSetup.Reserved10[5] = 'q';
    d->McaSetup.Pad = {1, 2};
    d->McaSetup.EnergyA = 1.5e-6f;
    ASSERT_EQ(d->SaveInf(QStringLiteral("HALMON"), 12), 0);
    const auto saved = hal::EncodeHeader(d->McaSetup);

    auto e = MakeData();
    e->StartDir = dir.path();
    ASSERT_EQ(e->LoadInf(QStringLiteral("HALMON"), 12), 0);
    EXPECT_EQ(hal::EncodeHeader(e->McaSetup), saved);
    // The saved file is exactly the 1024-byte header.
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("HALMON12.INF"))).size(), 1024);
}

// A short file (an older program's, or one cut short after its signature) is read as far as it
// goes and the rest keeps the defaults; the message names the file and the first setting that
// kept its default, and the file as it was is kept as .bad before the save writes the whole
// header over it. A longer file is replaced whole, without a word.
TEST(ComDataSettingsFile, ShortFileLeavesDefaultsSaysSoAndIsKeptAsideBeforeTheSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HALMON02.INF"));
    const QString bad = path + QStringLiteral(".bad");
    hal::SlotSettings s;
    hal::SetText(s.Signature, hal::SettingsSignature);
    s.McaNumber = 2;
    s.McaModel = 3;
    s.Mode = 2;
    s.McsChannels = 4096;
    const auto b = hal::EncodeHeader(s);
    // image holds the full 1024-byte header; each case writes only its first c.Size bytes.
    const QByteArray image(reinterpret_cast<const char *>(b.data()), 1024);
    const struct {
        int Size;
        const char *FirstDefault;
    } cases[] = {{700, "StopMode"}, {900, "Reserved10"}, {1023, "Pad"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Size);
        WriteAll(path, image.left(c.Size));
        auto d = MakeData();
        d->StartDir = dir.path();
        win::ScriptedPrompter prompter;
        d->LoadInf(QStringLiteral("HALMON"), 2);
        // McaModel and Mode lie before byte 700, so every cut reads them from the file.
        EXPECT_EQ(d->McaSetup.McaModel, 3);
        EXPECT_EQ(d->McaSetup.Mode, 2);
        // Fields past the cut keep the SetDefaults values; each check is limited to cuts that end
        // before its field, since a longer cut reads the field from s, whose value need not match
        // that default.
        if (c.Size < 704) {
            EXPECT_EQ(d->McaSetup.PresetTime, 1000); // not in the file: default kept
        }
        if (c.Size < 1013) {
            EXPECT_EQ(d->McaSetup.LinkTimeout, 110);
        }
        ASSERT_EQ(prompter.Asked.size(), 1u);
        EXPECT_EQ(prompter.Asked[0].Title, "Open Inf. File load");
        EXPECT_EQ(prompter.Asked[0].Text,
                  QStringLiteral("The error occurred!\n\n%1 holds only %2 of the 1024 bytes of a settings file: the "
                                 "settings from %3 on took their default values.\nThe file as it is will be kept as "
                                 "%4 before the settings are saved over it.")
                      .arg(path)
                      .arg(c.Size)
                      .arg(QString::fromLatin1(c.FirstDefault), bad));
        // Loading alone neither changes the short file nor makes the .bad copy; the copy is made
        // only when SaveInf runs, before it writes the full header.
        EXPECT_EQ(ReadAll(path), image.left(c.Size));
        EXPECT_FALSE(QFileInfo::exists(bad));
        ASSERT_EQ(d->SaveInf(QStringLiteral("HALMON"), 2), 0);
        // The save adds no second message.
        EXPECT_EQ(prompter.Asked.size(), 1u);
        EXPECT_EQ(ReadAll(bad), image.left(c.Size));
        EXPECT_EQ(QFileInfo(path).size(), 1024);
        // Removing .bad lets the next case check again that loading alone creates none.
        ASSERT_TRUE(QFile::remove(bad));
    }

    // Through a symbolic link, the file it names is what is kept, as that is what the save replaces.
    {
        const QString target = dir.filePath(QStringLiteral("mine.INF"));
        WriteAll(target, image.left(700));
        QFile::remove(path);
        // path is now a symbolic link to target, so the save writes through it: .bad keeps
        // target's short content and target grows to 1024 bytes.
        ASSERT_TRUE(QFile::link(target, path));
        auto d = MakeData();
        d->StartDir = dir.path();
        win::ScriptedPrompter prompter;
        d->LoadInf(QStringLiteral("HALMON"), 2);
        ASSERT_EQ(d->SaveInf(QStringLiteral("HALMON"), 2), 0);
        EXPECT_EQ(ReadAll(bad), image.left(700));
        EXPECT_EQ(QFileInfo(target).size(), 1024);
        ASSERT_TRUE(QFile::remove(bad));
        ASSERT_TRUE(QFile::remove(path));
    }

    // Grow the file past 1024 bytes: read without a word, and a save leaves exactly the header.
    WriteAll(path, image + QByteArray(3000, 'z'));
    auto d = MakeData();
    d->StartDir = dir.path();
    win::ScriptedPrompter prompter;
    d->LoadInf(QStringLiteral("HALMON"), 2);
    // A file longer than the header is taken without a message and is not copied to .bad; the save
    // then cuts it to the 1024-byte header.
    EXPECT_TRUE(prompter.Asked.empty());
    ASSERT_EQ(d->SaveInf(QStringLiteral("HALMON"), 2), 0);
    EXPECT_EQ(QFileInfo(path).size(), 1024);
    EXPECT_FALSE(QFileInfo::exists(bad));
}

// In the Japanese interface the messages about a settings file are Japanese throughout: the
// first line, the reason and the refused field's text.
TEST(ComDataSettingsFile, TheSettingsFileMessagesFollowTheLanguage)
{
    QTemporaryDir dir;
    // The Japanese language file is copied under the name LoadLanguageFile looks for in the given
    // directory list; its extra texts then replace the English messages.
    ASSERT_TRUE(QFile::copy(QStringLiteral(HAL_DATA_DIR "/HALMNJPN.LNG"), dir.filePath(QStringLiteral("HALMNLNG.LNG"))));
    const LanguageFileResult language = LoadLanguageFile({dir.path()});
    ASSERT_EQ(language.Result, LanguageFileResult::Outcome::Loaded);
    SetUiTexts(language.ExtraTexts);
    const struct English {
        // A failed ASSERT returns from the test body, which still runs this destructor, so the
        // English texts are back for the tests that follow.
        ~English() { SetUiTexts({}); } // also when a check below fails
    } english;
    const QString path = dir.filePath(QStringLiteral("HALMON01.INF"));
    // Mode 7 is refused by the loader, which gives the first case its message.
    hal::SlotSettings refused = MakeData()->McaSetup;
    refused.Mode = 7;
    const auto image = hal::EncodeHeader(refused);
    const struct {
        const char *What;
        QByteArray Bytes;
        const char *Said;
    } cases[] = {
        {"a refused mode", QByteArray(reinterpret_cast<const char *>(image.data()), 1024),
         "Mode 7 は 1 (PHA) でも 2 (MCS) でもありません"},
        {"a foreign file", QByteArray(1024, 'x'), "このプログラムの設定ファイルではありません"},
        {"a short file", QByteArray(reinterpret_cast<const char *>(image.data()), 600), "バイトしかありません"},
    };
    // Each case must give one message that opens with the Japanese first line, holds the Japanese
    // reason and has no English first line anywhere.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        WriteAll(path, c.Bytes);
        auto d = MakeData();
        d->StartDir = dir.path();
        win::ScriptedPrompter prompter;
        d->LoadInf(QStringLiteral("HALMON"), 1);
        ASSERT_EQ(prompter.Asked.size(), 1u);
        const QString text = prompter.Asked[0].Text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("エラーが発生しました!\n\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.Said))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("The error occurred!"))) << text.toStdString();
        // Removing the file and any .bad copy lets the next case start from only its own bytes.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".bad"));
    }
}

TEST(ComDataSettingsFile, UnwritableDirectoryIsReportedAndGivesMinus2)
{
    QTemporaryDir dir;
    auto d = MakeData();
    // A StartDir inside a folder that does not exist makes the save fail: SaveInf returns -2 with
    // a critical write message naming the path and the system's reason.
    d->StartDir = dir.filePath(QStringLiteral("missing/folder"));
    win::ScriptedPrompter prompter;
    EXPECT_EQ(d->SaveInf(QStringLiteral("HALMON"), 1), -2);
    ASSERT_EQ(prompter.Asked.size(), 1u);
    EXPECT_EQ(prompter.Asked[0].Title, "Open Inf. File write");
    // The text stands, and names the file and why under it.
    EXPECT_EQ(prompter.Asked[0].Text,
              QStringLiteral("The error occurred!\n\n%1 could not be written: No such file or directory.\nThe file "
                             "there was left as it was.")
                  .arg(d->InfFilePath(QStringLiteral("HALMON"), 1)));
    EXPECT_EQ(prompter.Asked[0].Icon, win::MsgIcon::Critical);
}

// A settings file that cannot be taken (a folder or FIFO in its place, another maker's header, a
// cut file) keeps the defaults and is set aside, with a message naming it and why; the next save
// writes a proper file beside what was set aside.
TEST(ComDataSettingsFile, AnUnreadableFileIsSetAsideNamingItAndWhyAndTheSaveWritesBesideIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HALMON05.INF"));
    const QString bad = path + QStringLiteral(".bad");
    // A fixed seed gives the same random bytes on every run.
    std::minstd_rand random(7);
    QByteArray foreign(1024, 0);
    for (char &c : foreign)
        c = char(random() & 0xFF);
    hal::SlotSettings other; // a header of another maker: all fields plausible, another signature
    hal::SetText(other.Signature, "Elsewhere");
    other.McaModel = 2;
    const auto otherBytes = hal::EncodeHeader(other);
    struct Case {
        const char *Name;
        std::function<void()> Make;
        QByteArray Kept; // what the ".bad" file holds afterwards (null: a folder or FIFO)
        const char *Why;
    } const cases[] = {
        {"random bytes", [&] { WriteAll(path, foreign); }, foreign, "it holds no settings of this program"},
        {"another header",
         [&] { WriteAll(path, QByteArray(reinterpret_cast<const char *>(otherBytes.data()), qsizetype(otherBytes.size()))); },
         QByteArray(reinterpret_cast<const char *>(otherBytes.data()), qsizetype(otherBytes.size())),
         "it holds no settings of this program"},
        {"a cut file", [&] { WriteAll(path, "Orvane"); }, QByteArray("Orvane"), "it holds no settings of this program"},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(path)); }, QByteArray(), "it cannot be opened (is a folder)"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }, QByteArray(),
         "it cannot be opened (is not a regular file)"},
    };
    // For every case the loader returns 0, shows one load message naming the path, the reason and
    // the .bad name, keeps the defaults and leaves nothing at path: what was there, even a folder
    // or FIFO, is moved to .bad.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(path);
        c.Make();
        auto d = MakeData();
        d->StartDir = dir.path();
        const auto defaults = hal::EncodeHeader(d->McaSetup);
        win::ScriptedPrompter prompter;
        EXPECT_EQ(d->LoadInf(QStringLiteral("HALMON"), 5), 0);
        ASSERT_EQ(prompter.Asked.size(), 1u);
        EXPECT_EQ(prompter.Asked[0].Title, "Open Inf. File load");
        EXPECT_EQ(prompter.Asked[0].Text, QStringLiteral("The error occurred!\n\n%1 could not be read: %2.\nIt was moved "
                                                         "to %3. The program starts with the default settings.")
                                              .arg(path, QString::fromLatin1(c.Why), bad));
        EXPECT_EQ(hal::EncodeHeader(d->McaSetup), defaults);
        EXPECT_FALSE(QFileInfo::exists(path));
        // A folder or FIFO has no bytes to compare, so only regular files are checked for their
        // content.
        if (!c.Kept.isNull()) {
            EXPECT_EQ(ReadAll(bad), c.Kept);
        }
        ASSERT_EQ(d->SaveInf(QStringLiteral("HALMON"), 5), 0);
        // The new file begins with the signature and a zero byte; the cut-file case held only the
        // six signature letters, and that alone is still refused.
        EXPECT_EQ(ReadAll(path).left(7), QByteArray("Orvane\0", 7));
        QFile::remove(bad);
        // The folder case leaves .bad as a directory, which QFile::remove does not delete; rmdir
        // covers it, and each call has no effect on the other kind.
        QDir().rmdir(bad);
    }
}

// While the file cannot be set aside, nothing is saved over it.
TEST(ComDataSettingsFile, AnUnreadableFileThatCannotBeSetAsideIsNotSavedOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HALMON06.INF"));
    WriteAll(path, "not a settings file");
    // A non-empty folder at the .bad name cannot be replaced by the move, so the unreadable file
    // stays at path.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".bad/kept"))); // a folder in the way
    auto d = MakeData();
    d->StartDir = dir.path();
    win::ScriptedPrompter prompter;
    d->LoadInf(QStringLiteral("HALMON"), 6);
    ASSERT_EQ(prompter.Asked.size(), 1u);
    EXPECT_TRUE(prompter.Asked[0].Text.contains(QStringLiteral("so the settings will not be saved over it")));
    // Since the file could not be set aside, the save refuses to write over it: -2, a second
    // message titled for writing, and the file's bytes unchanged.
    EXPECT_EQ(d->SaveInf(QStringLiteral("HALMON"), 6), -2);
    ASSERT_EQ(prompter.Asked.size(), 2u);
    EXPECT_EQ(prompter.Asked[1].Title, "Open Inf. File write");
    EXPECT_TRUE(prompter.Asked[1].Text.contains(QStringLiteral("the settings were not saved over it")));
    EXPECT_EQ(ReadAll(path), QByteArray("not a settings file"));
}

// Values a settings file could hold that neither the instrument nor a saved spectrum file takes:
// each would connect and then fail at the Start or be saved as a file that does not read back.
TEST(ComDataSettingsFile, AValueNoSavedSpectrumCouldHoldRefusesTheFileNamingItAndTheField)
{
    struct Case {
        const char *Field;
        std::function<void(hal::SlotSettings &)> Edit;
    } const cases[] = {
        {"PhaChannels 1000", [](hal::SlotSettings &s) { s.PhaChannels = 1000; }},
        {"PhaChannels 256", [](hal::SlotSettings &s) { s.PhaChannels = 256; }},
        {"PhaChannels 16384", [](hal::SlotSettings &s) { s.PhaChannels = 16384; }},
        {"McsChannels 3000", [](hal::SlotSettings &s) { s.Mode = 2; s.McsChannels = 3000; }},
        {"Mode 3", [](hal::SlotSettings &s) { s.Mode = 3; }},
        {"Mode 99", [](hal::SlotSettings &s) { s.Mode = 99; }},
        {"Mode -1", [](hal::SlotSettings &s) { s.Mode = -1; }},
        {"McsKind 3", [](hal::SlotSettings &s) { s.McsKind = 3; }},
        {"McsKind 255", [](hal::SlotSettings &s) { s.McsKind = 255; }},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HALMON01.INF"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Field);
        hal::SlotSettings bad = MakeData()->McaSetup;
        // The IP address differs from the defaults too, so the final comparison shows the whole
        // record fell back to the defaults, not only the one bad field.
        hal::SetText(bad.IpAddress, "127.0.0.9");
        c.Edit(bad);
        const auto image = hal::EncodeHeader(bad);
        // SaveFileReplacing writes the 1024 bytes directly, without SaveInf, so the loader meets
        // each bad value exactly as the case set it.
        ASSERT_TRUE(hal::SaveFileReplacing(path, QByteArray(reinterpret_cast<const char *>(image.data()), 1024)));
        auto d = MakeData();
        d->StartDir = dir.path();
        const auto defaults = hal::EncodeHeader(d->McaSetup);
        win::ScriptedPrompter prompter;
        // A refused value still gives 0 from LoadInf, with one message naming the file and the
        // field with its value, such as "PhaChannels 1000".
        EXPECT_EQ(d->LoadInf(QStringLiteral("HALMON"), 1), 0);
        ASSERT_EQ(prompter.Asked.size(), 1u);
        EXPECT_EQ(prompter.Asked[0].Title, "Open Inf. File load");
        EXPECT_TRUE(prompter.Asked[0].Text.contains(path)) << prompter.Asked[0].Text.toStdString();
        EXPECT_TRUE(prompter.Asked[0].Text.contains(QString::fromLatin1(c.Field))) << prompter.Asked[0].Text.toStdString();
        EXPECT_EQ(hal::EncodeHeader(d->McaSetup), defaults);
    }
}

// What the loader takes is driven as it is saved: every accepted record's spectrum file reads
// back in the full layout with the same mode and channel count. Mode 0 is read as PHA, as the
// spectrum reader reads it; the kind stored as a character becomes its number.
TEST(ComDataSettingsFile, WhatTheLoaderTakesSavesSpectraThatReadBackAlike)
{
    QTemporaryDir dir;
    std::minstd_rand random(11);
    // Kinds include the characters '0' and '1' beside the numbers 0 to 2.
    const std::vector<int16_t> kinds = {0, 1, 2, '0', '1'};
    int taken = 0;
    // 3 modes by 5 channel counts by 5 kinds give the 75 records counted at the end, and each must
    // load without a message.
    for (int16_t mode : {0, 1, 2})
        for (int channels : {512, 1024, 2048, 4096, 8192})
            for (int16_t kind : kinds) {
                hal::SlotSettings s = MakeData()->McaSetup;
                s.Mode = mode;
                s.McsKind = kind;
                (mode == 2 ? s.McsChannels : s.PhaChannels) = uint16_t(channels);
                // The other mode's size and the bytes around offset 887 as any value.
                (mode == 2 ? s.PhaChannels : s.McsChannels) = uint16_t(random());
                s.IpAddress[15] = char(random());
                const auto image = hal::EncodeHeader(s);
                const QString path = dir.filePath(QStringLiteral("HALMON01.INF"));
                ASSERT_TRUE(hal::SaveFileReplacing(path, QByteArray(reinterpret_cast<const char *>(image.data()), 1024)));
                auto d = MakeData();
                d->StartDir = dir.path();
                win::ScriptedPrompter prompter;
                d->LoadInf(QStringLiteral("HALMON"), 1);
                ASSERT_TRUE(prompter.Asked.empty()) << mode << " " << channels << " " << kind;
                ++taken;
                // Mode 0 comes back as 1 (PHA); a kind stored as '0' or '1' becomes 0 or 1 by
                // subtracting '0', and numeric kinds stay as they are.
                EXPECT_EQ(d->McaSetup.Mode, mode == 0 ? 1 : mode);
                EXPECT_EQ(d->McaSetup.McsKind, kind >= '0' ? kind - '0' : kind);
                // Every channel up to MaxChannels holds 5, so the encoder has counts for whatever
                // channel count the record asks for.
                std::vector<int32_t> counts(hal::MaxChannels, 5);
                const auto file = hal::EncodeSpcFile(d->McaSetup, counts.data());
                // The decoded file must report the full layout, the loaded record's mode and
                // exactly the channel count that was set for that mode.
                const hal::SpcReadResult r =
                    hal::DecodeSpcFile(file.data(), file.size(), int64_t(file.size()), hal::SlotSettings{}, "Orvane");
                ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << r.Reason;
                EXPECT_EQ(r.Layout, hal::SpcLayout::Full);
                EXPECT_EQ(r.Settings.Mode, d->McaSetup.Mode);
                EXPECT_EQ(r.Channels, channels);
            }
    EXPECT_EQ(taken, 75);
}

TEST(ComDataSettingsFile, SaveOnAFullDiskKeepsTheOldFileAndIsReported)
{
    QTemporaryDir dir;
    auto d = MakeData();
    d->StartDir = dir.path();
    // A first save with the defaults gives the old file that the failed save must leave in place.
    ASSERT_EQ(d->SaveInf(QStringLiteral("HALMON"), 1), 0);
    const QByteArray old = ReadAll(dir.filePath(QStringLiteral("HALMON01.INF")));
    d->McaSetup.McaModel = 3;
    win::ScriptedPrompter prompter;
    int r = 0;
    {
        // The braces end the FileSizeLimit right after the SaveInf call, before the old file is
        // read back.
        const FileSizeLimit full(0);
        r = d->SaveInf(QStringLiteral("HALMON"), 1);
    }
    EXPECT_EQ(r, -2);
    ASSERT_EQ(prompter.Asked.size(), 1u);
    EXPECT_EQ(prompter.Asked[0].Title, "Open Inf. File write");
    // The failed save leaves the earlier bytes unchanged, even though McaModel was changed in
    // memory.
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("HALMON01.INF"))), old);
}

TEST(ComDataServices, ParseMcaNoAcceptsOnly1To17)
{
    // Only 1 to 17 are taken; anything else, including 0, 18, a negative, text, an empty string or
    // a number too big for an int, gives 1. A leading blank is skipped and the number stops at the
    // first non-digit, so " 5" is 5 and "12abc" is 12.
    const std::pair<const char *, int> table[] = {{"1", 1}, {"17", 17}, {"0", 1}, {"18", 1}, {"abc", 1}, {"", 1},
                                                   {" 5", 5}, {"12abc", 12}, {"-3", 1}, {"99999999999", 1}};
    for (auto [text, expected] : table)
        EXPECT_EQ(ParseMcaNo(QString::fromLatin1(text)), expected) << text;
}

TEST(ComDataServices, DetectCpuFromProcessorDescriptions)
{
    struct Case {
        const char *Text;
        int Class, Mhz, Pause;
    };
    // The class follows the clock through CpuClass (3000 MHz gives 1600, 1850 gives 1200, 2000
    // gives 1400) and the pause rises with it, from 8 at 350 MHz to 192 at 3000. An unknown
    // vendor, no clock line or empty text give class 50, 0 MHz and pause 8. With two processors
    // listed, the first one's vendor and clock decide, and the 5/6 case still reports 1200 MHz.
    const Case table[] = {
        {"processor\t: 0\nvendor_id\t: GenuineIntel\ncpu MHz\t\t: 3000.000\nmodel name\t: Intel(R) Xeon\n", 1600, 3000, 192},
        {"processor : 0\nvendor_id : AuthenticAMD\ncpu MHz : 1850.5\n", 1200, 1850, 64},
        {"vendor_id : GenuineTMx86\ncpu MHz : 1200\n", 1000, 1200, 32},      // clock counted at 5/6
        {"vendor_id : GenuineIntel\ncpu MHz : 350\n", 400, 350, 8},
        {"vendor_id : SomeOtherVendor\ncpu MHz : 3000\n", 50, 0, 8},          // unknown vendor
        {"vendor_id : GenuineIntel\nmodel name : Pentium(r) Processor\n", 50, 0, 8}, // no clock: pass 1
        {"", 50, 0, 8},                                                       // nothing readable
        {"processor : 0\nvendor_id : GenuineIntel\ncpu MHz : 2000\nprocessor : 1\nvendor_id : AuthenticAMD\n", 1400, 2000, 128},
    };
    for (const Case &c : table) {
        std::string vendor;
        int mhz = -1, pause = -1;
        // The processor text comes through CpuInfoReader, so the table does not depend on the
        // machine running the test.
        EXPECT_EQ(TComData::DetectCpu(win::CpuInfoReader(c.Text), vendor, mhz, pause), c.Class) << c.Text;
        EXPECT_EQ(mhz, c.Mhz) << c.Text;
        EXPECT_EQ(pause, c.Pause) << c.Text;
    }
}

TEST(ComDataServices, CodeMapsAndRounding)
{
    // MemSizeCode maps both ways: a code gives a size and a size gives its code (512 is 0, 4096 is
    // 3); a value it does not know, such as 16384 or 5, gives -1. BlockSizeCode works the same way
    // for 256 and code 3.
    EXPECT_EQ(TComData::MemSizeCode(3), 4096);
    EXPECT_EQ(TComData::MemSizeCode(4096), 3);
    EXPECT_EQ(TComData::MemSizeCode(512), 0);
    EXPECT_EQ(TComData::MemSizeCode(16384), -1);
    EXPECT_EQ(TComData::MemSizeCode(5), -1);
    EXPECT_EQ(TComData::BlockSizeCode(256), 2);
    EXPECT_EQ(TComData::BlockSizeCode(3), 512);
    EXPECT_EQ(TComData::BlockSizeCode(100), -1);
    // WaitCode also maps both ways, 8 with code 0 and 128 with code 5; 7 also gives 0, 6 gives 192
    // and 0 gives 8.
    EXPECT_EQ(TComData::WaitCode(8), 0);
    EXPECT_EQ(TComData::WaitCode(7), 0);
    EXPECT_EQ(TComData::WaitCode(6), 192);
    EXPECT_EQ(TComData::WaitCode(128), 5);
    EXPECT_EQ(TComData::WaitCode(0), 8);
    // RoundUpSize gives the next power of two from 64 up, and negatives give 64. The input is
    // taken as int16, so 70000 becomes 70000 - 65536 = 4464 and rounds up to 8192.
    const std::pair<int, int> round[] = {{0, 64},       {64, 64},        {65, 128}, {4097, 8192},
                                         {8192, 8192}, {8193, 16384},   {-5, 64},
                                         {70000, 8192} /* taken as int16: 4464 */};
    for (auto [in, out] : round)
        EXPECT_EQ(TComData::RoundUpSize(in), out) << in;
    // The pairs sit at the class edges: 399 gives 400 and 400 gives 600, 699 is still 600 and 700
    // gives 800, 1799 gives 1000 and 1800 gives 1200; 2000 gives 1400, and 2400 and 5000 both give
    // the top class, 1600.
    const std::pair<int, int> classes[] = {{399, 400}, {400, 600}, {699, 600}, {700, 800}, {1799, 1000},
                                           {1800, 1200}, {2000, 1400}, {2400, 1600}, {5000, 1600}};
    for (auto [mhz, c] : classes)
        EXPECT_EQ(TComData::CpuClass(mhz), c) << mhz;
    // A count of 0 or below gives 0 rather than a logarithm; 1000 with ln 10 as the third argument
    // and 0 and 1 as the others gives 3, its base-10 logarithm.
    EXPECT_DOUBLE_EQ(TComData::LogScale(1, 2.0, 3.0, 4.0), -8.0);
    EXPECT_DOUBLE_EQ(TComData::LogScale(0, 2.0, 3.0, 4.0), 0.0);
    EXPECT_DOUBLE_EQ(TComData::LogScale(-7, 2.0, 3.0, 4.0), 0.0);
    EXPECT_NEAR(TComData::LogScale(1000, 0.0, std::log(10.0), 1.0), 3.0, 1e-12);
}

TEST(ComDataServices, OpenFileModes)
{
    QTemporaryDir dir;
    const std::string existing = dir.filePath(QStringLiteral("a.bin")).toStdString();
    const std::string missing = dir.filePath(QStringLiteral("b.bin")).toStdString();
    auto writeText = [](int fd, const char *t) { return ::write(fd, t, std::strlen(t)); };
    auto content = [](const std::string &p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    {
        // 'C' creates the file, and the ten digits give the append check a known start.
        int fd = TComData::OpenFile(existing, 'C');
        ASSERT_GE(fd, 0);
        writeText(fd, "0123456789");
        ::close(fd);
    }
    // On a missing file 'R', 'w' and 'A' all give -1, and the unknown mode 'Q' gives -1 even for a
    // file that exists.
    EXPECT_EQ(TComData::OpenFile(missing, 'R'), -1);
    EXPECT_EQ(TComData::OpenFile(missing, 'w'), -1);
    EXPECT_EQ(TComData::OpenFile(missing, 'A'), -1);
    EXPECT_EQ(TComData::OpenFile(existing, 'Q'), -1);

    // 'a' appends after the existing content.
    int fd = TComData::OpenFile(existing, 'a');
    ASSERT_GE(fd, 0);
    writeText(fd, "xy");
    ::close(fd);
    EXPECT_EQ(content(existing), "0123456789xy");

    fd = TComData::OpenFileRead(existing);
    ASSERT_GE(fd, 0);
    // A write through the descriptor from OpenFileRead fails.
    EXPECT_LT(writeText(fd, "no"), 0); // read only
    ::close(fd);

    fd = TComData::OpenFileWrite(existing, 0); // exists: W, emptied
    ASSERT_GE(fd, 0);
    writeText(fd, "new");
    ::close(fd);
    EXPECT_EQ(content(existing), "new");

    fd = TComData::OpenFileWrite(missing, 0); // missing: C
    ASSERT_GE(fd, 0);
    writeText(fd, "made");
    ::close(fd);
    EXPECT_EQ(content(missing), "made");
}

// One row of the message table: the prompter's scripted answer, whether a box appears and with
// which icon, and what AskMessage and ConfirmMessage return for that answer.
struct MessageCase {
    int Style;
    char Kind;
    win::MsgButton Answer;
    bool Shown;
    win::MsgIcon Icon;
    int Ask;       // AskMessage result
    bool Confirm;  // ConfirmMessage result with the same answer
};

class ComDataMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ComDataMessages, ChooseBoxIconAndResultByStyleAndKind)
{
    const MessageCase c = GetParam();
    TComData d;
    d.MessageStyle = c.Style;
    win::ScriptedPrompter p;
    p.PushButton(c.Answer);
    // When a box is shown, AskMessage offers Yes, No and Cancel; style 1 puts caption and text
    // together in the body, and the other styles use the caption as the title.
    EXPECT_EQ(d.AskMessage(QStringLiteral("Cap"), QStringLiteral("Text"), c.Kind), c.Ask);
    ASSERT_EQ(p.Asked.size(), c.Shown ? 1u : 0u);
    if (c.Shown) {
        const auto &q = p.Asked[0];
        EXPECT_EQ(q.Icon, c.Icon);
        EXPECT_EQ(q.Buttons, unsigned(win::BtnYes | win::BtnNo | win::BtnCancel));
        if (c.Style == 1) {
            EXPECT_EQ(q.Text, QStringLiteral("Cap\n\nText"));
        } else {
            EXPECT_EQ(q.Title, "Cap");
            EXPECT_EQ(q.Text, "Text");
        }
    }
    // A second answer is queued because ConfirmMessage shows a box of its own.
    p.PushButton(c.Answer);
    EXPECT_EQ(d.ConfirmMessage(QStringLiteral("Cap"), QStringLiteral("Text"), c.Kind), c.Confirm);
    if (c.Shown) {
        // ConfirmMessage offers Yes and No in style 1, and OK and Cancel otherwise.
        EXPECT_EQ(p.Asked.back().Buttons,
                  c.Style == 1 ? unsigned(win::BtnYes | win::BtnNo) : unsigned(win::BtnOk | win::BtnCancel));
    }
}

// Yes gives 1, No 0 and Cancel -1; OK in style 0 gives 0 from AskMessage yet true from
// ConfirmMessage, and Yes in style 0 confirms nothing since that box has no Yes. Style 1 shows
// Critical for 'E' and 's', Question for 'x' and Information for 'I'; style 0 shows Warning for
// 'x' and 'W', Critical for 'S' and no box for 'q'. Style 255 shows none and AskMessage gives -1.
INSTANTIATE_TEST_SUITE_P(
    Table, ComDataMessages,
    ::testing::Values(MessageCase{1, 'E', win::BtnYes, true, win::MsgIcon::Critical, 1, true},
                      MessageCase{1, 's', win::BtnNo, true, win::MsgIcon::Critical, 0, false},
                      MessageCase{1, 'x', win::BtnCancel, true, win::MsgIcon::Question, -1, false},
                      MessageCase{1, 'I', win::BtnYes, true, win::MsgIcon::Information, 1, true},
                      MessageCase{0, 'x', win::BtnYes, true, win::MsgIcon::Warning, 1, false},
                      MessageCase{0, 'W', win::BtnOk, true, win::MsgIcon::Warning, 0, true},
                      MessageCase{0, 'S', win::BtnCancel, true, win::MsgIcon::Critical, -1, false},
                      MessageCase{0, 'q', win::BtnYes, false, win::MsgIcon::None, 0, false},
                      MessageCase{255, 'E', win::BtnYes, false, win::MsgIcon::None, -1, false}),
    [](const auto &tp) {
        // The index keeps every name distinct, and the kinds in the table are all letters, so each
        // name stays a valid test name.
        return "Style" + std::to_string(tp.param.Style) + "Kind" + std::string(1, tp.param.Kind) + "_" +
               std::to_string(tp.index);
    });

TEST(ComDataServices, NotifyShowsASingleButton)
{
    TComData d;
    win::ScriptedPrompter p;
    d.MessageStyle = 1;
    // NotifyMessage shows one button: Yes in style 1 and OK in style 0.
    d.NotifyMessage(QStringLiteral("C"), QStringLiteral("T"), 'i');
    d.MessageStyle = 0;
    d.NotifyMessage(QStringLiteral("C"), QStringLiteral("T"), 'i');
    ASSERT_EQ(p.Asked.size(), 2u);
    EXPECT_EQ(p.Asked[0].Buttons, unsigned(win::BtnYes));
    EXPECT_EQ(p.Asked[1].Buttons, unsigned(win::BtnOk));
    EXPECT_EQ(d.DetectOs(), 0); // Linux answers as the NT family: message-box style
    EXPECT_EQ(d.MessageStyle, 0);
}

TEST(ComDataServices, ToggleQuickClearSetsTheConfirmFlagInSlot1AndTheSetup)
{
    TComData d;
    // ToggleQuickClear turns '0' into '1' and returns false; '1' or any other value becomes '0'
    // and returns true. The new flag is written to both Slots[1] and McaSetup.
    EXPECT_FALSE(d.ToggleQuickClear('0'));
    EXPECT_EQ(d.Slots[1].ClearConfirm, '1');
    EXPECT_EQ(d.McaSetup.ClearConfirm, '1');
    EXPECT_TRUE(d.ToggleQuickClear('1'));
    EXPECT_EQ(d.Slots[1].ClearConfirm, '0');
    EXPECT_TRUE(d.ToggleQuickClear('z'));
    EXPECT_EQ(d.McaSetup.ClearConfirm, '0');
}

TEST(ComDataServices, StampAndNowTextAgree)
{
    TComData d;
    hal::DateTimeParts p;
    // NowText fills the parts it formatted, so text and parts agree; FormatDateTime does not pad
    // any field with zeros.
    const std::string text = d.NowText(&p);
    EXPECT_EQ(text, hal::FormatDateTime(p));
    EXPECT_EQ(hal::FormatDateTime({2003, 7, 4, 9, 5, 7, 0}), "2003/7/4 9:5:7");
    // StampStartTime(3) writes the current time into slot 3 and the same year into McaSetup, and
    // leaves Reserved3 at 0.
    d.StampStartTime(3);
    EXPECT_GE(d.Slots[3].StartYear, p.Year);
    EXPECT_EQ(d.McaSetup.StartYear, d.Slots[3].StartYear);
    EXPECT_EQ(d.Slots[3].Reserved3, 0);
}

TEST(ComDataServices, FineClockAdvancesAndWaitTicksReturns)
{
    TComData d;
    const double a = d.TickCount();
    // Twenty ticks are 2 ms, so a tick is 0.1 ms; the zero and negative waits must return rather
    // than block.
    d.WaitTicks(20); // 2 ms
    d.WaitTicks(0);
    d.WaitTicks(-5);
    const double b = d.TickCount();
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a + 20); // strictly past the wait
}

class ComDataPrograms : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Script, Out;
    void SetUp() override
    {
        // The script prints each argument followed by '|' into a temporary file and then renames
        // it onto Out, so Out appears only when complete and WaitForOutput never reads it half
        // written.
        Script = Dir.filePath(QStringLiteral("record.sh"));
        Out = Dir.filePath(QStringLiteral("args.txt"));
        QFile f(Script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > \"%1.tmp\"; mv \"%1.tmp\" \"%1\"\n").arg(Out).toUtf8());
        f.close();
        // Owner execute permission lets the script start as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString WaitForOutput()
    {
        // Polls up to 500 times 10 ms, five seconds in all; if the output never appears, ReadAll
        // gives an empty string.
        for (int i = 0; i < 500 && !QFile::exists(Out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return QString::fromUtf8(ReadAll(Out));
    }
};

TEST_F(ComDataPrograms, OpenDocumentPassesParametersUnlessTheyAreExactly0)
{
    TComData d;
    win::ScriptedPrompter p;
    // A parameter of exactly "0" passes no arguments, so the script's printf prints '|' once,
    // while "00" is passed as it is.
    EXPECT_EQ(d.OpenDocument(Dir.path(), QStringLiteral("record.sh"), QStringLiteral("0"), QStringLiteral("fail")), 0);
    EXPECT_EQ(WaitForOutput(), "|"); // printf with no arguments prints the format once
    // Removing Out before each call makes WaitForOutput wait for this call's own output.
    QFile::remove(Out);
    EXPECT_EQ(d.OpenDocument(Dir.path(), QStringLiteral("record.sh"), QStringLiteral("00"), QStringLiteral("fail")), 0);
    EXPECT_EQ(WaitForOutput(), "00|");
    QFile::remove(Out);
    // Quotes group words into one argument and no shell runs, so the semicolon and rm arrive as
    // plain text.
    EXPECT_EQ(d.OpenDocument(Dir.path(), QStringLiteral("record.sh"), QStringLiteral("a \"b c\";rm"), QStringLiteral("fail")), 0);
    EXPECT_EQ(WaitForOutput(), "a|b c;rm|"); // no shell: the semicolon is just text
    EXPECT_TRUE(p.Asked.empty());

    // A document that cannot be opened gives -1 and shows the given failure text with a single OK
    // button.
    EXPECT_EQ(d.OpenDocument(Dir.path(), QStringLiteral("nothing.pdf"), QStringLiteral("0"), QStringLiteral("Can't start Help!")), -1);
    ASSERT_EQ(p.Asked.size(), 1u);
    EXPECT_EQ(p.Asked[0].Text, "Can't start Help!");
    EXPECT_EQ(p.Asked[0].Buttons, unsigned(win::BtnOk));
}

TEST_F(ComDataPrograms, RunProgramWaitsForTheProcessAndReportsFailure)
{
    TComData d;
    win::ScriptedPrompter p;
    // RunProgram returns 1 only after the script has ended, so Out is there without any polling.
    EXPECT_EQ(d.RunProgram(Script, 1, 1), 1);
    EXPECT_TRUE(QFile::exists(Out)); // already there: the call waited for the end
    // A missing program gives 0 and the message "Can't make process!".
    EXPECT_EQ(d.RunProgram(Dir.filePath(QStringLiteral("missing")), 1, 1), 0);
    ASSERT_EQ(p.Asked.size(), 1u);
    EXPECT_EQ(p.Asked[0].Text, "Can't make process!");
    // With 0 as the last argument, the same missing program gives 1 instead of 0.
    EXPECT_EQ(d.RunProgram(Dir.filePath(QStringLiteral("missing")), 1, 0), 1); // nothing launched
}
