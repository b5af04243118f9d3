// SettingsFilesTest.cpp - the controller's settings files in temporary folders: HALMULTI.INF
// against golden bytes made independently of the code, its round trip, short, damaged, foreign
// and unreadable files, the monitor's HALMONnn.INF as mkinf writes it, saves into a read-only
// folder, and the marker STOPREAD.TMP with links and other planted files.
#include "ComDataUnit.h"
#include "PlainUserAccess.h"
#include "Prompter.h"
#include "SpcFileTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

using namespace halmulti;

namespace {

const QString Multi = QStringLiteral("HALMULTI");
const QString Monitor = QStringLiteral("HALMON");
constexpr int ReconnectAt = 208;

using spctest::ReadAll;

void WriteAll(const QString &path, const QByteArray &bytes) { ASSERT_TRUE(spctest::WriteAll(path, bytes)); }

// The defaults' file, made by a script from the documented layout (fixtures/README.md).
QByteArray Golden()
{
    return ReadAll(QStringLiteral(HAL_SOURCE_DIR "/tests/multi/core/fixtures/HALMULTI_default.INF"));
}
const QString GoldenDir = QStringLiteral("/golden/start/folder");

int RecordAt(int slot) { return 1024 + 512 * slot; }

// Text into a fixed field of the image: its bytes, then zeros to the end of the field.
void Put(QByteArray &image, int at, int width, const QByteArray &text)
{
    image.replace(at, width, text.left(width) + QByteArray(std::max<qsizetype>(0, width - text.size()), '\0'));
}

std::unique_ptr<TComData> StartedData(const QString &startDir)
{
    auto d = std::make_unique<TComData>();
    d->StartDir = startDir;
    for (int slot = 0; slot < SlotCount; ++slot)
        d->InitSlotDefaults(slot);
    return d;
}

// Everything the settings files reach, as bytes, to show what a load changed.
QByteArray State(const TComData &d)
{
    QByteArray out;
    for (const auto &s : d.Slots) {
        const auto h = hal::EncodeHeader(s);
        out.append(reinterpret_cast<const char *>(h.data()), qsizetype(h.size()));
    }
    out.append(reinterpret_cast<const char *>(d.ConnRecords.data()), qsizetype(sizeof d.ConnRecords));
    out.append(QByteArray::number(d.CurSlot));
    return out;
}

int RunMkinf(const std::vector<std::string> &args)
{
    std::vector<char *> argv{const_cast<char *>(MKINF_PROGRAM)};
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, MKINF_PROGRAM, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ExpectOneBox(const win::ScriptedPrompter &p, const char *caption, const char *text = "The error occurred!")
{
    ASSERT_EQ(p.Asked.size(), 1u);
    EXPECT_EQ(p.Asked[0].Kind, "message");
    EXPECT_EQ(p.Asked[0].Icon, win::MsgIcon::Warning);
    EXPECT_EQ(p.Asked[0].Title, QString::fromLatin1(caption));
    if (text) {
        EXPECT_EQ(p.Asked[0].Text, QString::fromLatin1(text));
    }
    EXPECT_EQ(p.Asked[0].Buttons, unsigned(win::BtnOk));
}

class SettingsFiles : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const char *name) const { return Dir.filePath(QString::fromLatin1(name)); }
    win::ScriptedPrompter Prompter;
};

} // namespace

TEST_F(SettingsFiles, FirstStartWritesTheDefaultsAsTheGoldenFileAndAsksNothing)
{
    ASSERT_EQ(Golden().size(), 10752);
    // The save paths are the start folder of the moment the defaults are set; the golden file's
    // is a fixed one.
    auto d = StartedData(GoldenDir);
    d->StartDir = Dir.path();
    EXPECT_EQ(d->LoadInfFile(Multi, 0), TComData::InfMissing);
    EXPECT_EQ(ReadAll(Path("HALMULTI.INF")), Golden());
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("HALMULTI.INF")});

    auto e = StartedData(Dir.path());
    QFile::remove(Path("HALMULTI.INF"));
    EXPECT_EQ(e->LoadInfFile(Multi, 0), TComData::InfMissing);
    const QByteArray bytes = ReadAll(Path("HALMULTI.INF"));
    ASSERT_EQ(bytes.size(), 10752);
    for (int k = 0; k < SlotCount; ++k)
        EXPECT_EQ(bytes.mid(RecordAt(k), 128), Dir.path().toUtf8() + QByteArray(128 - Dir.path().toUtf8().size(), 0));
    EXPECT_TRUE(Prompter.Asked.empty());
}

TEST_F(SettingsFiles, RoundTripKeepsEveryByteAsHeld)
{
    QByteArray image = Golden();
    std::minstd_rand random(11);
    for (int i = 1021; i < 1024; ++i) // VerticalScroll and the two padding bytes
        image[i] = char(random());
    for (int k = 0; k < SlotCount; ++k) {
        Put(image, RecordAt(k), 128, "/data/ü/" + QByteArray::number(k));
        Put(image, RecordAt(k) + 128, 16, "R" + QByteArray::number(k));
        Put(image, RecordAt(k) + 144, 64, QString::fromUtf8("Probe %1 – µ").arg(k).toUtf8());
        image[RecordAt(k) + ReconnectAt] = (k == 2 || k == 5) ? '1' : '0';
        for (int i = 209; i < 512; ++i)
            image[RecordAt(k) + i] = char(random());
    }
    image[52] = 3; // McaModel
    WriteAll(Path("HALMULTI.INF"), image);

    auto d = StartedData(QStringLiteral("/elsewhere"));
    d->StartDir = Dir.path();
    ASSERT_EQ(d->LoadInfFile(Multi, 0), TComData::InfRead);
    EXPECT_EQ(d->Slots[0].McaModel, 3);
    EXPECT_EQ(d->Slots[1].McaModel, 0); // the header is slot 0's only
    EXPECT_STREQ(d->ConnRecords[7].SavePath, "/data/ü/7");
    EXPECT_EQ(QString::fromUtf8(d->ConnRecords[7].FileComment), QString::fromUtf8("Probe 7 – µ"));
    EXPECT_EQ(d->ConnRecords[5].Reconnect, '1');
    EXPECT_EQ(d->ConnRecords[6].Reconnect, '0');
    ASSERT_EQ(d->SaveInfFile(Multi, 0), 0);
    EXPECT_EQ(ReadAll(Path("HALMULTI.INF")), image);
    EXPECT_TRUE(Prompter.Asked.empty());
}

TEST_F(SettingsFiles, ReaderBoundsTheTextsAndIgnoresTheReconnectFlagsOfSlots0_17And18)
{
    QByteArray image = Golden();
    for (int k = 0; k < SlotCount; ++k)
        image[RecordAt(k) + ReconnectAt] = '1';
    image.replace(RecordAt(4), 128, QByteArray(128, 'p'));                               // no NUL
    image.replace(RecordAt(4) + 128, 16, QByteArray(14, 'n') + QByteArray("é"));         // no NUL, é cut
    image.replace(RecordAt(4) + 144, 64, QByteArray(64, 'c'));                           // no NUL
    image[864] = '1'; // McsKind written as a character by older programs
    WriteAll(Path("HALMULTI.INF"), image);

    auto d = StartedData(Dir.path());
    ASSERT_EQ(d->LoadInfFile(Multi, 0), TComData::InfRead);
    for (int k = 0; k < SlotCount; ++k)
        EXPECT_EQ(d->ConnRecords[k].Reconnect, (k == 0 || k == 17 || k == 18) ? '0' : '1') << k;
    EXPECT_STREQ(d->ConnRecords[4].SavePath, "");          // a cut path would name another folder
    EXPECT_EQ(std::string(d->ConnRecords[4].FileName), std::string(14, 'n'));
    EXPECT_EQ(std::string(d->ConnRecords[4].FileComment), std::string(63, 'c'));
    EXPECT_STREQ(d->ConnRecords[3].SavePath, "/golden/start/folder");
    EXPECT_EQ(d->Slots[0].McsKind, 1);
}

// A short file (an older program's, or one cut short after its signature) is read as far as it
// goes, the rest keeping the values in memory. The user is told which file and what kept its
// defaults, and the file as it was is kept as HALMULTI.INF.bad before the save writes the whole
// file over it.
TEST_F(SettingsFiles, ShortFileIsReadAsFarAsItGoesSaidAndKeptAsideBeforeTheSave)
{
    QByteArray image = Golden();
    image[52] = 3;                       // McaModel
    image[694] = 2;                      // Mode MCS
    image[700] = 0;                      // StopMode real time: beyond the first cut
    for (int k = 0; k < SlotCount; ++k) {
        Put(image, RecordAt(k), 128, "/short/" + QByteArray::number(k));
        Put(image, RecordAt(k) + 128, 16, "N" + QByteArray::number(k));
        Put(image, RecordAt(k) + 144, 64, "comment " + QByteArray::number(k));
        image[RecordAt(k) + ReconnectAt] = '1';
    }
    const QString path = Path("HALMULTI.INF");
    const QString bad = Path("HALMULTI.INF.bad");
    const auto expectSaidAndKept = [&](const QByteArray &cut, const QString &notHeld, TComData &d) {
        ASSERT_EQ(Prompter.Asked.size(), 1u);
        ExpectOneBox(Prompter, "Open INF[0]. File load", nullptr);
        EXPECT_EQ(Prompter.Asked[0].Text,
                  QStringLiteral("The error occurred!\n\n%1 holds only %2 of the 10752 bytes of a settings file: %3 "
                                 "took their default values.\nThe file as it is will be kept as %4 before the "
                                 "settings are saved over it.")
                      .arg(path)
                      .arg(cut.size())
                      .arg(notHeld, bad));
        EXPECT_EQ(ReadAll(path), cut); // still in its place until a save
        EXPECT_FALSE(QFileInfo::exists(bad));
        Prompter.Asked.clear();
        EXPECT_EQ(d.SaveInfFile(Multi, 0), 0);
        EXPECT_TRUE(Prompter.Asked.empty());
        EXPECT_EQ(ReadAll(bad), cut);
        EXPECT_EQ(ReadAll(path).size(), 10752);
        // Kept once: a later save writes over the new file only.
        EXPECT_EQ(d.SaveInfFile(Multi, 0), 0);
        EXPECT_EQ(ReadAll(bad), cut);
        QFile::remove(bad);
    };
    {
        WriteAll(path, image.left(700));
        auto d = StartedData(Dir.path());
        const QByteArray records(reinterpret_cast<const char *>(d->ConnRecords.data()), sizeof d->ConnRecords);
        ASSERT_EQ(d->LoadInfFile(Multi, 0), TComData::InfRead);
        EXPECT_EQ(d->Slots[0].McaModel, 3);
        EXPECT_EQ(d->Slots[0].Mode, 2);
        EXPECT_EQ(d->Slots[0].StopMode, 1);
        EXPECT_EQ(d->Slots[0].Lld, 300);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(d->ConnRecords.data()), sizeof d->ConnRecords), records);
        expectSaidAndKept(image.left(700),
                          QStringLiteral("the settings from StopMode on and the connection records of slots 0 to 18"), *d);
    }
    {
        WriteAll(path, image.left(RecordAt(2) + 150)); // inside record 2's comment
        auto d = StartedData(Dir.path());
        ASSERT_EQ(d->LoadInfFile(Multi, 0), TComData::InfRead);
        EXPECT_EQ(d->Slots[0].StopMode, 0);
        EXPECT_STREQ(d->ConnRecords[1].FileComment, "comment 1");
        EXPECT_EQ(d->ConnRecords[1].Reconnect, '1');
        EXPECT_STREQ(d->ConnRecords[2].SavePath, "/short/2");
        EXPECT_STREQ(d->ConnRecords[2].FileName, "N2");
        EXPECT_STREQ(d->ConnRecords[2].FileComment, "kivo:");
        EXPECT_EQ(d->ConnRecords[2].Reconnect, 0);
        EXPECT_EQ(d->ConnRecords[3].SavePath, Dir.path());
        expectSaidAndKept(image.left(RecordAt(2) + 150), QStringLiteral("the connection records of slots 2 to 18"), *d);
    }
    {
        // Cut just after the signature: the instrument records are lost from the file, not unseen.
        WriteAll(path, image.left(300));
        auto d = StartedData(Dir.path());
        ASSERT_EQ(d->LoadInfFile(Multi, 0), TComData::InfRead);
        expectSaidAndKept(image.left(300),
                          QStringLiteral("the settings from RoiHigh on and the connection records of slots 0 to 18"), *d);
    }
    {
        // A whole file is read without a word.
        WriteAll(path, image);
        auto d = StartedData(Dir.path());
        ASSERT_EQ(d->LoadInfFile(Multi, 0), TComData::InfRead);
        EXPECT_TRUE(Prompter.Asked.empty());
        EXPECT_EQ(d->SaveInfFile(Multi, 0), 0);
        EXPECT_FALSE(QFileInfo::exists(bad));
    }
}

// A file that cannot be read is refused and changes nothing in memory; it goes aside as
// HALMULTI.INF.bad (replacing an older one) before anything can be saved over it, and the message
// names both files. The next save then writes the settings in memory.
TEST_F(SettingsFiles, UnreadableOrForeignFileIsRefusedAndMovedAsideBeforeAnySave)
{
    std::minstd_rand random(5);
    QByteArray noise(10752, 0);
    for (char &c : noise)
        c = char(random());
    QByteArray otherMaker = Golden();
    Put(otherMaker, 0, 50, "Elsewhere");
    const struct {
        const char *Name;
        QByteArray Bytes;
        bool Unreadable;
        const char *Why;
    } cases[] = {
        {"noise", noise, false, "it holds no settings of this program"},
        {"another maker's header", otherMaker, false, "it holds no settings of this program"},
        {"empty", QByteArray(), false, "it is empty"},
        {"30 bytes", noise.left(30), false, "it holds no settings of this program"},
        {"the signature alone", QByteArray("Orvane"), false, "it holds no settings of this program"},
        {"unreadable", Golden(), true, "it cannot be opened (Permission denied)"},
    };
    const QString path = Path("HALMULTI.INF");
    const QString bad = Path("HALMULTI.INF.bad");
    WriteAll(bad, "an older unreadable file");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(path);
        WriteAll(path, c.Bytes);
        if (c.Unreadable) {
            ASSERT_TRUE(QFile::setPermissions(path, {}));
        }
        auto d = StartedData(Dir.path());
        d->Slots[0].Lld = 123; // the settings in memory are not the file's
        const QByteArray before = State(*d);
        win::ScriptedPrompter prompter;
        {
            const PlainUserAccess plain;
            ASSERT_TRUE(plain.Active());
            EXPECT_EQ(d->LoadInfFile(Multi, 0), TComData::InfRefused);
        }
        ExpectOneBox(prompter, "Open INF[0]. File load", nullptr);
        EXPECT_EQ(prompter.Asked[0].Text, QStringLiteral("The error occurred!\n\n%1 could not be read: %2.\nIt was moved to "
                                                         "%3. The program starts with the default settings.")
                                              .arg(path, QString::fromLatin1(c.Why), bad));
        EXPECT_EQ(State(*d), before);
        EXPECT_FALSE(QFileInfo::exists(path));
        QFile::setPermissions(bad, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_EQ(ReadAll(bad), c.Bytes);
        // The exit's save writes what is in memory; the file put aside stays.
        EXPECT_EQ(d->SaveInfFile(Multi, 0), 0);
        EXPECT_EQ(ReadAll(path).size(), 10752);
        EXPECT_EQ(ReadAll(bad), c.Bytes);
        EXPECT_EQ(prompter.Asked.size(), 1u);
    }
}

// When the unreadable file cannot be moved aside, that is said, and no save replaces it until it
// can be moved.
TEST_F(SettingsFiles, AnUnreadableFileThatCannotBeMovedAsideIsNeverSavedOver)
{
    const QString path = Path("HALMULTI.INF");
    WriteAll(path, "not a settings file");
    ASSERT_TRUE(QDir().mkpath(Path("HALMULTI.INF.bad/kept"))); // a folder in the way
    auto d = StartedData(Dir.path());
    EXPECT_EQ(d->LoadInfFile(Multi, 0), TComData::InfRefused);
    ExpectOneBox(Prompter, "Open INF[0]. File load", nullptr);
    EXPECT_TRUE(Prompter.Asked[0].Text.startsWith(
        QStringLiteral("The error occurred!\n\n%1 could not be read: it holds no settings of this program.\nIt could "
                       "not be moved to %2 (")
            .arg(path, Path("HALMULTI.INF.bad"))))
        << Prompter.Asked[0].Text.toStdString();
    EXPECT_TRUE(Prompter.Asked[0].Text.endsWith(QStringLiteral("), so the settings will not be saved over it.")));

    Prompter.Asked.clear();
    EXPECT_EQ(d->SaveInfFile(Multi, 0), -2);
    ExpectOneBox(Prompter, "Open INF. File write", nullptr);
    EXPECT_TRUE(Prompter.Asked[0].Text.contains(QStringLiteral("the settings were not saved over it")));
    EXPECT_EQ(ReadAll(path), QByteArray("not a settings file"));

    // Moved at the next save once the way is free.
    ASSERT_TRUE(QDir(Path("HALMULTI.INF.bad")).removeRecursively());
    Prompter.Asked.clear();
    EXPECT_EQ(d->SaveInfFile(Multi, 0), 0);
    EXPECT_TRUE(Prompter.Asked.empty());
    EXPECT_EQ(ReadAll(Path("HALMULTI.INF.bad")), QByteArray("not a settings file"));
    EXPECT_EQ(ReadAll(path).size(), 10752);
}

TEST_F(SettingsFiles, AValueNoSavedSpectrumCouldHoldRefusesEitherFileNamingItAndTheField)
{
    const struct {
        const char *Field;
        int At, Value; // a little-endian int16 at this header offset
    } cases[] = {{"PhaChannels 1000", 54, 1000}, {"Mode 7", 694, 7}, {"McsKind 300", 864, 300}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Field);
        QByteArray multi = Golden(), monitor = Golden().left(1024);
        for (QByteArray *image : {&multi, &monitor}) {
            (*image)[c.At] = char(c.Value & 0xFF);
            (*image)[c.At + 1] = char(c.Value >> 8);
        }
        WriteAll(Path("HALMULTI.INF"), multi);
        WriteAll(Path("HALMON07.INF"), monitor);
        auto d = StartedData(Dir.path());
        const QByteArray before = State(*d);
        for (const auto &[stem, slot, name] :
             {std::tuple{Multi, 0, "HALMULTI.INF"}, std::tuple{Monitor, 7, "HALMON07.INF"}}) {
            win::ScriptedPrompter prompter;
            EXPECT_EQ(d->LoadInfFile(stem, slot), TComData::InfInvalid);
            ExpectOneBox(prompter, "Open INF[0]. File load", nullptr);
            ASSERT_FALSE(prompter.Asked.empty());
            EXPECT_TRUE(prompter.Asked[0].Text.contains(Path(name))) << prompter.Asked[0].Text.toStdString();
            EXPECT_TRUE(prompter.Asked[0].Text.contains(QString::fromLatin1(c.Field)))
                << prompter.Asked[0].Text.toStdString();
        }
        EXPECT_EQ(State(*d), before);
        // Moved aside, as any HALMULTI.INF that cannot be taken, so that no save destroys it.
        EXPECT_EQ(ReadAll(Path("HALMULTI.INF.bad")), multi);
        EXPECT_EQ(ReadAll(Path("HALMON07.INF")), monitor);
    }
}

TEST_F(SettingsFiles, MonitorSettingsFileIsReadIntoItsSlotOnlyAndNeverWritten)
{
    ASSERT_EQ(RunMkinf({Path("HALMON03.INF").toStdString(), "IpAddress=127.0.0.9", "McaModel=3", "Mode=2",
                        "McsDwell=2", "McsDwellUnit=3"}),
              0);
    const QByteArray written = ReadAll(Path("HALMON03.INF"));
    ASSERT_EQ(written.size(), 1024);
    QByteArray oldKind = written;
    oldKind[864] = '1'; // McsKind as a character
    WriteAll(Path("HALMON04.INF"), oldKind);
    QByteArray foreign = written;
    Put(foreign, 0, 50, "Elsewhere");
    WriteAll(Path("HALMON06.INF"), foreign);

    auto d = StartedData(Dir.path());
    d->CurSlot = 4;
    const QByteArray before = State(*d);
    ASSERT_EQ(d->LoadInfFile(Monitor, 3), TComData::InfRead);
    const hal::SlotSettings &s = d->Slots[3];
    EXPECT_STREQ(s.IpAddress, "127.0.0.9");
    EXPECT_EQ(s.McaModel, 3);
    EXPECT_EQ(s.Mode, 2);
    EXPECT_EQ(s.McsDwell, 2);
    EXPECT_EQ(s.McsDwellUnit, 3);
    EXPECT_EQ(s.Lld, 66);       // the monitor's defaults, not the controller's
    EXPECT_EQ(s.LinkWait, 64);
    // Nothing but slot 3's record changed.
    d->Slots[3] = StartedData(Dir.path())->Slots[3];
    EXPECT_EQ(State(*d), before);

    ASSERT_EQ(d->LoadInfFile(Monitor, 4), TComData::InfRead);
    EXPECT_EQ(d->Slots[4].McsKind, 1);
    EXPECT_TRUE(Prompter.Asked.empty());

    const QByteArray stillBefore = State(*d);
    EXPECT_EQ(d->LoadInfFile(Monitor, 5), TComData::InfMissing); // missing: the slot stays, nothing asked
    EXPECT_TRUE(Prompter.Asked.empty());
    EXPECT_EQ(d->LoadInfFile(Monitor, 6), TComData::InfRefused);
    ExpectOneBox(Prompter, "Open INF[0]. File load");
    EXPECT_EQ(State(*d), stillBefore);

    // The controller never writes an instrument's file.
    for (int slot : {3, 5, 6})
        EXPECT_EQ(d->SaveInfFile(Monitor, slot), 0);
    EXPECT_EQ(ReadAll(Path("HALMON03.INF")), written);
    EXPECT_EQ(ReadAll(Path("HALMON06.INF")), foreign);
    EXPECT_FALSE(QFileInfo::exists(Path("HALMON05.INF")));
}

TEST_F(SettingsFiles, MkinfWritesTheControllersFileWithTheReconnectFlags)
{
    ASSERT_EQ(RunMkinf({"--multi", Path("HALMULTI.INF").toStdString(), "Reconnect=2,5"}), 0);
    const QByteArray bytes = ReadAll(Path("HALMULTI.INF"));
    ASSERT_EQ(bytes.size(), 10752);
    EXPECT_EQ(bytes.left(1024), Golden().left(1024));
    for (int k = 0; k < SlotCount; ++k) {
        EXPECT_EQ(bytes[RecordAt(k) + ReconnectAt], (k == 2 || k == 5) ? '1' : '0') << k;
        EXPECT_EQ(bytes.mid(RecordAt(k), Dir.path().toUtf8().size() + 1), Dir.path().toUtf8() + '\0') << k;
    }
    auto d = StartedData(Dir.path());
    ASSERT_EQ(d->LoadInfFile(Multi, 0), TComData::InfRead);
    EXPECT_EQ(d->ConnRecords[5].Reconnect, '1');

    for (const char *bad : {"Reconnect=17", "Reconnect=0", "Reconnect=2,,3", "Reconnect=", "Mode=2"})
        EXPECT_EQ(RunMkinf({"--multi", Path("bad.INF").toStdString(), bad}), 2) << bad;
    // Each field's range as the usage states it, its ends taken and the values beyond refused.
    for (const char *bad : {"Mode=3", "Mode=0", "McaModel=4", "LinkActive=2", "McsDwell=0", "McsDwell=10",
                            "McsDwellUnit=8", "McsDwellUnit=-1", "IpAddress=255.255.255.255",
                            "IpAddress=224.0.0.1", "IpAddress=no.such.host"})
        EXPECT_EQ(RunMkinf({Path("bad.INF").toStdString(), bad}), 2) << bad;
    EXPECT_FALSE(QFileInfo::exists(Path("bad.INF")));
    for (const char *edge : {"McaModel=0", "McaModel=3", "Mode=1", "LinkActive=0", "McsDwell=1", "McsDwell=9",
                             "McsDwellUnit=0", "McsDwellUnit=7"})
        EXPECT_EQ(RunMkinf({Path("edge.INF").toStdString(), edge}), 0) << edge;
}

TEST_F(SettingsFiles, MkinfTakesNoDashArgumentForAFileOrASetting)
{
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    // --help and -h answer with the usage (0), any other dash argument is refused (2): neither
    // is taken for a file name or a setting.
    const std::vector<std::pair<std::vector<std::string>, int>> asks = {
        {{"--help"}, 0}, {{"-h"}, 0}, {{"--multi", "--help"}, 0}, {{"--multi", "M.INF", "-v"}, 2},
        {{"F.INF", "--help"}, 0}, {{"F.INF", "-x"}, 2}};
    for (const auto &[args, code] : asks)
        EXPECT_EQ(RunMkinf(args), code) << args.back();
    QDir::setCurrent(old);
    EXPECT_TRUE(QDir(Dir.path()).isEmpty());
}

TEST_F(SettingsFiles, SaveIntoAReadOnlyFolderIsReportedAndKeepsTheOldFile)
{
    auto d = StartedData(Dir.path());
    ASSERT_EQ(d->SaveInfFile(Multi, 0), 0);
    const QByteArray old = ReadAll(Path("HALMULTI.INF"));
    d->Slots[0].Lld = 1234;
    d->ConnRecords[2].Reconnect = '1';
    ASSERT_EQ(::chmod(QFile::encodeName(Dir.path()).constData(), 0555), 0);
    int result = 0;
    {
        const PlainUserAccess plain;
        ASSERT_TRUE(plain.Active());
        result = d->SaveInfFile(Multi, 0);
    }
    ::chmod(QFile::encodeName(Dir.path()).constData(), 0755);
    EXPECT_EQ(result, -2);
    // The text stands, with the file and why under it.
    ExpectOneBox(Prompter, "Open INF. File write", nullptr);
    EXPECT_EQ(Prompter.Asked[0].Text, QStringLiteral("The error occurred!\n\n%1 could not be written: Permission denied.\n"
                                                     "The file there was left as it was.")
                                          .arg(Path("HALMULTI.INF")));
    EXPECT_EQ(ReadAll(Path("HALMULTI.INF")), old);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("HALMULTI.INF")});
}

// ---- STOPREAD.TMP ------------------------------------------------------------------------------

namespace {

mode_t ModeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

TEST_F(SettingsFiles, StopReadMarkerIsCreatedHoldingStopAndItsWriteBitsSet)
{
    auto d = StartedData(Dir.path());
    const QString path = Path("STOPREAD.TMP");
    ASSERT_TRUE(d->SetStopReadReadOnly());
    ASSERT_TRUE(d->SetStopReadReadOnly());
    EXPECT_EQ(ReadAll(path), "STOP");
    EXPECT_TRUE(S_ISREG(ModeOf(path)));
    EXPECT_EQ(ModeOf(path) & 0222, 0u);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("STOPREAD.TMP")});

    ASSERT_TRUE(d->SetStopReadWritable());
    EXPECT_NE(ModeOf(path) & S_IWUSR, 0u);
    EXPECT_EQ(ReadAll(path), "STOP");

    QFile::remove(path);
    ASSERT_TRUE(d->SetStopReadWritable()); // a missing marker is made writable
    EXPECT_EQ(ReadAll(path), "STOP");
    EXPECT_NE(ModeOf(path) & S_IWUSR, 0u);

    WriteAll(path, "other"); // an existing marker keeps what it holds
    ASSERT_TRUE(d->SetStopReadReadOnly());
    EXPECT_EQ(ReadAll(path), "other");
    EXPECT_EQ(ModeOf(path) & 0222, 0u);
    EXPECT_TRUE(Prompter.Asked.empty());
}

TEST_F(SettingsFiles, StopReadMarkerIsNeverMadeThroughALinkOrOnAnotherKindOfFile)
{
    auto d = StartedData(Dir.path());
    const QString marker = Path("STOPREAD.TMP");
    const QString target = Path("precious.dat");
    WriteAll(target, "precious");
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    const mode_t targetMode = ModeOf(target);
    const struct {
        const char *Name;
        std::function<bool()> Plant;
    } cases[] = {
        {"link to a file", [&] { return QFile::link(target, marker); }},
        {"dangling link", [&] { return QFile::link(Path("made-through-link"), marker); }},
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(marker).constData(), 0644) == 0; }},
        {"folder", [&] { return QDir().mkdir(marker); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(marker);
        QDir().rmdir(marker);
        ASSERT_TRUE(c.Plant());
        const mode_t planted = ModeOf(marker);
        for (bool readOnly : {true, false}) {
            win::ScriptedPrompter prompter;
            EXPECT_FALSE(readOnly ? d->SetStopReadReadOnly() : d->SetStopReadWritable());
            ExpectOneBox(prompter, "STOPREAD.TMP", nullptr);
            EXPECT_EQ(ModeOf(marker), planted);
        }
        EXPECT_EQ(ReadAll(target), "precious");
        EXPECT_EQ(ModeOf(target), targetMode);
        EXPECT_FALSE(QFileInfo::exists(Path("made-through-link")));
    }
}

TEST_F(SettingsFiles, StopReadMarkerInAReadOnlyFolderIsReported)
{
    auto d = StartedData(Dir.path());
    ASSERT_EQ(::chmod(QFile::encodeName(Dir.path()).constData(), 0555), 0);
    bool done = true;
    {
        const PlainUserAccess plain;
        ASSERT_TRUE(plain.Active());
        done = d->SetStopReadReadOnly();
    }
    ::chmod(QFile::encodeName(Dir.path()).constData(), 0755);
    EXPECT_FALSE(done);
    ExpectOneBox(Prompter, "STOPREAD.TMP", nullptr);
    EXPECT_FALSE(QFileInfo::exists(Path("STOPREAD.TMP")));
}
