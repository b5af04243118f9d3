// FileReadersTest.cpp - every reader of both programs that a user can point at a name, against
// what is not a regular file: a FIFO, a folder and a dangling symbolic link are refused at once
// with the reader's usual failure, and a symbolic link to a good file still reads. An open() of a
// FIFO waits for a writer, so each FIFO case runs under a watchdog: a reader still inside its
// open after a few seconds fails the case instead of hanging the run (FifoWatchdog.h).
#include "CalcUnit.h"
#include "CodeMaps.h"
#include "ComDataUnit.h"
#include "ComUnit.h"
#include "FifoWatchdog.h"
#include "JobFile.h"
#include "LanguageFile.h"
#include "PeakReport.h"
#include "Prompter.h"
#include "RoiFile.h"
#include "RoiMcsFile.h"
#include "SettingsFile.h"
#include "SpcFile.h"
#include "SpcFileCommands.h"
#include "SpcFileTestSupport.h"
#include "Tables.h"
#include "TextFile.h"
#include "TextLines.h"
#include "mensura.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The four kinds of non-regular entry planted under a reader's name; of these, only LinkToFile is
// expected to be read.
enum class Planted { Fifo, Folder, LinkToFile, DanglingLink };

// Gives the label used in SCOPED_TRACE, so a failure names both the reader and what was planted;
// "?" only covers values outside the four cases.
const char *Name(Planted p)
{
    switch (p) {
    case Planted::Fifo: return "FIFO";
    case Planted::Folder: return "folder";
    case Planted::LinkToFile: return "link to a good file";
    case Planted::DanglingLink: return "dangling link";
    }
    return "?";
}

hal::SlotSettings GoodSettings()
{
    hal::SlotSettings s;
    hal::SetRecordDefaults(s, {.Lld = 66, .Zero = 267, .ReadInterval = 10, .LinkWait = 64, .RoiColorCycle = true});
    hal::SetText(s.IpAddress, "127.0.0.9");
    s.PhaChannels = 1024;
    return s;
}

// Copies the bytes of any container that has data() and size() into a QByteArray, so encoded
// images can be written out with spctest::WriteAll.
QByteArray Bytes(const auto &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()));
}

// A full spectrum image of hal::MaxChannels channels, each holding 7, encoded with GoodSettings;
// several readers share it as their good file.
QByteArray SpcImage()
{
    std::vector<int32_t> counts(hal::MaxChannels, 7);
    return Bytes(hal::EncodeSpcFile(GoodSettings(), counts.data()));
}

// One reader: the name it is pointed at, the bytes of a file it takes, and the call, true when it
// took the file at `path`.
struct Reader {
    const char *What;
    QString FileName;
    // Makes the bytes written to "good-file" in the LinkToFile case; it is called once per reader.
    std::function<QByteArray()> Good;
    // Returns true only when the reader accepted the file at path; every non-link case expects
    // false.
    std::function<bool(const QString &path)> Read;
};

class FileReaders : public ::testing::Test {
protected:
    // Each case gets its own subfolder here, and all of them are removed with the fixture.
    QTemporaryDir Dir;
    // The arithmetic operand reader gets its file name from this scripted prompt instead of from a
    // parameter.
    win::ScriptedPrompter Prompter;

    // The lambdas that capture this use Prompter and Dir, so the returned list must not outlive
    // the fixture.
    std::vector<Reader> Readers()
    {
        std::vector<Reader> r;
        // Passes empty settings with hal::SettingsSignature and counts only the Ok status as
        // taking the file; shared by the spectrum file case.
        const auto spc = [](const QString &path) {
            return hal::ReadSpcFile(path, hal::SlotSettings{}, hal::SettingsSignature).Status == hal::SpcReadStatus::Ok;
        };
        r.push_back({"job file (monitor)", QStringLiteral("a.job"), [] { return hal::EncodeJobTable({}); },
                     [](const QString &path) {
                         hal::JobTable t{};
                         return hal::LoadJobFile(path, t) == 0;
                     }});
        // Same image as the monitor job file, but read under the ExactSizes policy; in both cases
        // a return of 0 means the file was taken.
        r.push_back({"job file (controller)", QStringLiteral("HALMULTI.TMP"), [] { return hal::EncodeJobTable({}); },
                     [](const QString &path) {
                         hal::JobTable t{};
                         return hal::LoadJobFile(path, t, hal::JobLoadPolicy::ExactSizes) == 0;
                     }});
        r.push_back({"spectrum file", QStringLiteral("s.dat"), SpcImage, spc});
        r.push_back({"monitor job READ", QStringLiteral("r.dat"), SpcImage, [](const QString &path) {
                         halmon::TComData d;
                         d.SetDefaults();
                         return d.ReadJobSpectrum(path) == 0;
                     }});
        r.push_back({"clipboard file", QStringLiteral("cliptemp.dat"), SpcImage, [](const QString &path) {
                         halmon::TComData d;
                         d.SetDefaults();
                         // The 6 is passed as it stands; only a return of 0 counts as taking the
                         // file.
                         return halmon::ReadClipFile(d, 6, path) == 0;
                     }});
        r.push_back({"arithmetic operand file", QStringLiteral("b.dat"), SpcImage, [this](const QString &path) {
                         halmon::TCalcModule m;
                         // The third MsgText entry is the text the module uses when it cannot open
                         // a file, so a refusal here should go through that message and not a
                         // prompt the script cannot answer.
                         m.MsgText = {QString(), QString(), QStringLiteral("Cannot open")};
                         win::ScriptedPrompter::Answer a;
                         a.Text = path;
                         // The answer must be pushed before ReadDataFile, because that call asks
                         // the prompter for the path.
                         Prompter.Push(a);
                         return m.ReadDataFile(QStringLiteral("Select")) == 0;
                     }});
        // A text spectrum of 1024 channels (o.End), each holding 3, made with the same settings
        // that the reader is given.
        r.push_back({"text spectrum file", QStringLiteral("t.asc"),
                     [] {
                         std::vector<int32_t> counts(hal::MaxChannels, 3);
                         hal::TextFileOptions o;
                         o.End = 1024;
                         return QByteArray::fromStdString(
                             hal::EncodeTextSpectrum(GoodSettings(), counts.data(), o, "t.asc", {}, 0));
                     },
                     [](const QString &path) {
                         return hal::ReadTextSpectrum(path, GoodSettings()).Status == hal::TextReadStatus::Ok;
                     }});
        r.push_back({"ROI file", QStringLiteral("a.roi"), [] { return hal::EncodeRoiFile(GoodSettings()); },
                     [](const QString &path) {
                         hal::SlotSettings s;
                         return hal::ReadRoiFile(path, s);
                     }});
        r.push_back({"ROI-MCS data file", QStringLiteral("a.RMC"),
                     [] {
                         hal::TrendPageRecord p = hal::TrendDefaults("Orvane");
                         const int32_t values[hal::TrendRois] = {};
                         // A header followed by a single step line whose ROI values are all zero,
                         // which is the smallest data file the reader should take as Ok.
                         return hal::RoiMcsHeaderText(p) + hal::RoiMcsStepLine(p, 0, values);
                     },
                     [](const QString &path) { return hal::ReadRoiMcsFile(path).Status == hal::RoiMcsReadStatus::Ok; }});
        r.push_back({"ROI-MCS settings file", QStringLiteral("ROIMCS.INF"),
                     [] { return Bytes(hal::EncodeTrendRecord(hal::TrendDefaults("Orvane"))); },
                     [](const QString &path) {
                         hal::TrendPageRecord p = hal::TrendDefaults("Orvane");
                         return hal::ReadRoiMcsSettingsFile(path, p);
                     }});
        // LoadInf returns nothing that is checked here; it is given only the folder, a base name
        // and a number, so FileName has to match the name it looks for, and success is judged by
        // the IP address it loaded.
        r.push_back({"monitor settings file", QStringLiteral("HALMON01.INF"),
                     [] { return Bytes(hal::EncodeHeader(GoodSettings())); },
                     [](const QString &path) {
                         halmon::TComData d;
                         d.SetDefaults();
                         d.StartDir = QFileInfo(path).path();
                         d.LoadInf(QStringLiteral("HALMON"), 1);
                         return hal::GetText(d.McaSetup.IpAddress) == "127.0.0.9";
                     }});
        r.push_back({"instrument settings file (controller)", QStringLiteral("HALMON05.INF"),
                     [] { return Bytes(hal::EncodeHeader(GoodSettings())); },
                     [](const QString &path) {
                         // InitSlotDefaults must come before LoadInfFile for the same slot; only
                         // InfRead counts as taking the file.
                         auto d = std::make_unique<halmulti::TComData>();
                         d->StartDir = QFileInfo(path).path();
                         d->InitSlotDefaults(5);
                         return d->LoadInfFile(QStringLiteral("HALMON"), 5) == halmulti::TComData::InfRead;
                     }});
        r.push_back({"controller settings file", QStringLiteral("HALMULTI.INF"),
                     [] {
                         halmulti::ConnRecordTable records{};
                         return Bytes(halmulti::EncodeControllerInf(GoodSettings(), records));
                     },
                     [](const QString &path) {
                         auto d = std::make_unique<halmulti::TComData>();
                         d->StartDir = QFileInfo(path).path();
                         d->InitSlotDefaults(0);
                         return d->LoadInfFile(QStringLiteral("HALMULTI"), 0) == halmulti::TComData::InfRead;
                     }});
        // Copies the shipped language file; the loader is given only a list of folders and finds
        // HALMNLNG.LNG by name inside them.
        r.push_back({"language file", QStringLiteral("HALMNLNG.LNG"),
                     [] { return spctest::ReadAll(QStringLiteral(HAL_DATA_DIR "/HALMNUSA.LNG")); },
                     [](const QString &path) {
                         return halmon::LoadLanguageFile({QFileInfo(path).path()}).Result ==
                                halmon::LanguageFileResult::Outcome::Loaded;
                     }});
        r.push_back({"isotope table (report)", QStringLiteral("mca.iso"), IsoImage, [](const QString &path) {
                         std::vector<halmon::IsoEntry> table;
                         return halmon::ReadIsotopeTable(path, table) == halmon::IsoReadStatus::Ok && table.size() == 1;
                     }});
        r.push_back({"isotope table (peak search)", QStringLiteral("mca2.iso"), IsoImage,
                     [](const QString &path) { return mensura::ReadIsoTable(QFile::encodeName(path).constData()).size() == 1; }});
        // The image comes from FileEngWrite, so it always matches the format that FileEngRead
        // expects; this needs Dir, hence the captured this.
        r.push_back({"energy table", QStringLiteral("std_mix.eng"), [this] { return EngImage(); }, [](const QString &path) {
                         float table[MENSURA_ENG_LINES] = {};
                         return FileEngRead(QFile::encodeName(path).constData(), table, MENSURA_ENG_LINES) == 0;
                     }});
        r.push_back({"calibration table and .pfd", QStringLiteral("table.txt"), [] { return QByteArray("661.7,1320\r\n"); },
                     [](const QString &path) {
                         QStringList lines;
                         return halmon::ReadTextLines(path, lines) && lines.size() == 1;
                     }});
        // Closes the descriptor when the open succeeds, so no descriptors leak across all the
        // cases.
        r.push_back({"binary file open R", QStringLiteral("any.bin"), [] { return QByteArray("x"); },
                     [](const QString &path) {
                         const int fd = hal::OpenFile(QFile::encodeName(path).toStdString(), 'R');
                         if (fd >= 0)
                             ::close(fd);
                         return fd >= 0;
                     }});
        return r;
    }

    // A 90-byte image holding one entry: the first byte set to 1, an energy float at offset 66 and
    // the name at offset 74; both isotope readers expect exactly one entry from it.
    static QByteArray IsoImage()
    {
        QByteArray b(2 + 64 + 24, '\0');
        b[0] = 1;
        const float energy = 661.7f;
        std::memcpy(b.data() + 66, &energy, sizeof energy);
        std::memcpy(b.data() + 74, "Cs-137", 6);
        return b;
    }

    QByteArray EngImage()
    {
        const float table[MENSURA_ENG_LINES] = {59.5f, 661.7f};
        const QString path = Dir.filePath(QStringLiteral("made.eng"));
        // EXPECT rather than ASSERT, so a failed write is reported and the bytes are still read
        // back.
        EXPECT_EQ(FileEngWrite(QFile::encodeName(path).constData(), table, MENSURA_ENG_LINES), 0);
        return spctest::ReadAll(path);
    }

    // Plants `what` at `folder`/`name`; the link's good file lies beside it in `folder`.
    void Plant(Planted what, const QString &folder, const QString &name, const QByteArray &good)
    {
        // The encoded name is needed because mkfifo and symlink take native byte paths.
        const QString path = QDir(folder).filePath(name);
        const QByteArray native = QFile::encodeName(path);
        switch (what) {
        case Planted::Fifo:
            // An ASSERT in this void helper only leaves Plant; the test goes on, and the reader
            // then finds nothing or only part of what was planted there.
            ASSERT_EQ(::mkfifo(native.constData(), 0644), 0);
            break;
        case Planted::Folder:
            ASSERT_TRUE(QDir(folder).mkdir(name));
            break;
        case Planted::LinkToFile: {
            const QString target = QDir(folder).filePath(QStringLiteral("good-file"));
            ASSERT_TRUE(spctest::WriteAll(target, good));
            // The relative target is resolved from the link's own folder, so the link reaches the
            // good file beside it wherever the case folder lies.
            ASSERT_EQ(::symlink("good-file", native.constData()), 0);
            break;
        }
        case Planted::DanglingLink:
            // Nothing named no-such-file is ever created, so opening through this link fails.
            ASSERT_EQ(::symlink("no-such-file", native.constData()), 0);
            break;
        }
    }
};

TEST_F(FileReaders, RefuseWhatIsNotARegularFileWithoutWaitingAndFollowLinksToOne)
{
    // Counts the cases, so that each reader and each planted kind gets a new caseN folder; fixed
    // names like HALMON01.INF would otherwise collide between cases.
    int n = 0;
    for (const Reader &reader : Readers()) {
        // Made once per reader, before any case, so that a failure while building it is reported
        // apart from the four planted cases.
        const QByteArray good = reader.Good();
        for (Planted what : {Planted::Fifo, Planted::Folder, Planted::LinkToFile, Planted::DanglingLink}) {
            SCOPED_TRACE(std::string(reader.What) + ", " + Name(what));
            const QString folder = Dir.filePath(QStringLiteral("case%1").arg(n++));
            ASSERT_TRUE(QDir().mkpath(folder));
            Plant(what, folder, reader.FileName, good);
            const QString path = QDir(folder).filePath(reader.FileName);
            bool took = false;
            // took stays false if the reader is stopped while blocked, so a hung FIFO open fails
            // both checks.
            EXPECT_TRUE(testsupport::ReturnsUnaided(path, [&] { took = reader.Read(path); })) << "blocked in its open";
            // Only the link to a good file may be read; the FIFO, the folder and the dangling link
            // must all be refused.
            EXPECT_EQ(took, what == Planted::LinkToFile);
        }
    }
}

} // namespace
