// JobFileTest.cpp - the job file image and its load and save, the auto-save name, and the job
// editor's grid edits and grid <-> table translation.
#include "JobFile.h"
#include "JobTestSupport.h"
#include "JobGrid.h"
#include "SlotSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace hal;

namespace {

// The command name table, filled once by TestJobNames with 12-character entries; the name/code
// lookups and the grid's compile and show steps all read this one table.
const char (*const Names)[12] = TestJobNames();

// Returns an empty array when the file cannot be opened, so a failed read shows up as a size
// mismatch in the caller's checks.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT here returns only from this helper, not from the calling test, which then goes
// on to load whatever file is there.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Each record in the image is 258 bytes: a two-byte code followed by a 256-byte parameter, so 100
// records make the 25800-byte file.
TEST(JobFile, ATableRoundTripsByteForByteAndKeepsRowsAfterEnd)
{
    QTemporaryDir dir;
    QByteArray image(qsizetype(JobFileBytes), '\0');
    // Because 7 is odd, the values cycle through all 256 byte values, so NULs fall at regular
    // places inside the parameters.
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + 3) & 0xFF); // every byte distinct from its neighbours, NULs included
    const QString a = dir.filePath(QStringLiteral("a.job")), b = dir.filePath(QStringLiteral("b.job"));
    WriteAll(a, image);
    JobTable t{};
    ASSERT_EQ(LoadJobFile(a, t), 0);
    ASSERT_TRUE(SaveJobFile(b, t));
    const QByteArray back = ReadAll(b);
    // Bytes after a parameter's NUL are carried unchanged; only a parameter with no NUL in its
    // 256 bytes is cut to 255.
    ASSERT_EQ(back.size(), image.size());
    // Counts the bytes the round trip changed; at most one per record may change, and only to a
    // NUL.
    int differing = 0;
    for (qsizetype i = 0; i < image.size(); ++i)
        if (back[i] != image[i]) {
            ++differing;
            // Offset 257 within a record is the last parameter byte (2 code bytes + 256 parameter
            // bytes), where a parameter with no NUL is cut.
            EXPECT_EQ((i % 258), 257) << i;
            EXPECT_EQ(back[i], '\0');
        }
    // One changed byte per record at most, over 100 records.
    EXPECT_LE(differing, 100);

    JobTable job{};
    // Clearing sets every code to -1, so only the rows set below differ from a cleared table.
    ClearJobTable(job);
    job[0].Code = 1;
    SetText(job[0].Param, "10");
    job[1].Code = 3;
    SetText(job[1].Param, "-1");
    job[2].Code = 4;
    SetText(job[2].Param, "D.DAT");
    job[3].Code = 0;
    job[4].Code = 8; // after END: kept, never shown
    ASSERT_TRUE(SaveJobFile(a, job));
    const QByteArray bytes = ReadAll(a);
    // The whole 100-record image is written no matter where END falls.
    ASSERT_EQ(bytes.size(), 25800);
    // Each code's low byte sits at the start of its record: rows 0 to 3 at 0, 258, 516 and 774.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[258], 3);
    EXPECT_EQ(bytes[516], 4);
    EXPECT_EQ(bytes[774], 0);
    // Row 2's parameter starts at 516 + 2 = 518; "D.DAT" and its NUL take 6 bytes.
    EXPECT_EQ(bytes.mid(518, 6), QByteArray("D.DAT\0", 6));
    JobTable again{};
    ASSERT_EQ(LoadJobFile(a, again), 0);
    // Comparing the whole encoded tables shows that row 4, after END, came back too.
    EXPECT_EQ(EncodeJobTable(again), EncodeJobTable(job));
}

TEST(JobFile, ShortAndMissingFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.job"));
    // Ten bytes: code 1 stored low byte first, then eight parameter characters, with the rest of
    // the image absent.
    WriteAll(path, QByteArray("\x01\x00" "ABCDEFGH", 10));
    JobTable t{};
    // Set before loading to show that the load clears the whole table, not only the rows the file
    // covers.
    t[5].Code = 7;
    ASSERT_EQ(LoadJobFile(path, t), 0);
    EXPECT_EQ(t[0].Code, 1);
    EXPECT_STREQ(t[0].Param, "ABCDEFGH");
    for (std::size_t i = 1; i < t.size(); ++i)
        EXPECT_EQ(t[i].Code, -1) << i; // cleared before the load

    JobTable kept{};
    kept[0].Code = 9;
    // A missing file returns -1 and leaves the table as it was.
    EXPECT_EQ(LoadJobFile(dir.filePath(QStringLiteral("missing.job")), kept), -1);
    EXPECT_EQ(kept[0].Code, 9);
    // Saving into a folder that does not exist reports failure.
    EXPECT_FALSE(SaveJobFile(dir.filePath(QStringLiteral("no/such/folder/x.job")), kept));
}

TEST(JobFile, AutoSaveNamesCarryTheInstrumentNumber)
{
    // The program name's extension is dropped, its case kept, and the instrument number added as
    // two digits: 3 gives "03".
    EXPECT_EQ(JobAutoSavePath(QStringLiteral("/run"), QStringLiteral("HALMON.EXE"), 3), QStringLiteral("/run/HALMON03.TMP"));
    EXPECT_EQ(JobAutoSavePath(QStringLiteral("/run"), QStringLiteral("halmon"), 12), QStringLiteral("/run/halmon12.TMP"));
}

TEST(JobFile, TheProgramAutoSaveNameHasNoInstrumentNumber)
{
    EXPECT_EQ(ProgramAutoSavePath(QStringLiteral("/data"), QStringLiteral("halmulti")), QStringLiteral("/data/halmulti.TMP"));
    // A directory part of the program name is dropped as well as the extension, so
    // "/opt/HALMULTI.EXE" gives "HALMULTI".
    EXPECT_EQ(ProgramAutoSavePath(QStringLiteral("/data"), QStringLiteral("/opt/HALMULTI.EXE")), QStringLiteral("/data/HALMULTI.TMP"));
}

// ExactSizes accepts only the full table image or the legacy size; the legacy file here holds 100
// records in 3400 bytes, 34 each.
TEST(JobFile, ExactSizesReadTheTableImageOrTheLegacyFormAndRefuseOthers)
{
    QTemporaryDir dir;
    // The legacy form: a full 32-byte parameter ends there, a shorter one at its NUL.
    QByteArray legacy(qsizetype(LegacyJobFileBytes), '\0');
    // Writes the code low byte first and copies at most 32 parameter bytes, so a 32-byte parameter
    // gets no NUL inside its record.
    const auto record = [&](int row, int16_t code, const QByteArray &param) {
        char *p = legacy.data() + row * int(LegacyJobStepBytes);
        p[0] = char(code & 0xFF);
        p[1] = char(code >> 8);
        std::memcpy(p + 2, param.constData(), std::size_t(std::min<qsizetype>(param.size(), 32)));
    };
    // With no NUL in the record, the loader must stop at the record's end; all 32 'W's come back.
    record(0, 4, QByteArray(32, 'W'));
    record(1, 15, "0,ff");
    record(2, 0, "");
    // The last record, at 99 × 34 = 3366, shows the loader reads all 100 legacy rows.
    record(99, 7, "3");
    const QString legacyPath = dir.filePath(QStringLiteral("old.job"));
    WriteAll(legacyPath, legacy);
    JobTable t{};
    qint64 size = 0;
    // The size out-parameter reports the file's length.
    ASSERT_EQ(LoadJobFile(legacyPath, t, JobLoadPolicy::ExactSizes, &size), 0);
    EXPECT_EQ(size, 3400);
    EXPECT_EQ(t[0].Code, 4);
    EXPECT_EQ(QByteArray(t[0].Param), QByteArray(32, 'W'));
    EXPECT_EQ(t[1].Code, 15);
    EXPECT_STREQ(t[1].Param, "0,ff");
    EXPECT_EQ(t[2].Code, 0);
    EXPECT_EQ(t[99].Code, 7);
    EXPECT_STREQ(t[99].Param, "3");

    // One byte more is refused with its size, and the table stays as it was.
    WriteAll(legacyPath, legacy + QByteArray(1, '\0'));
    const JobTable before = t;
    // -2 marks a refused size, apart from -1 for a missing file; the size is still reported.
    EXPECT_EQ(LoadJobFile(legacyPath, t, JobLoadPolicy::ExactSizes, &size), -2);
    EXPECT_EQ(size, 3401);
    EXPECT_EQ(EncodeJobTable(t), EncodeJobTable(before));
    // The monitor's rule reads the start of any file.
    EXPECT_EQ(LoadJobFile(legacyPath, t), 0);

    // A full image loads byte for byte.
    JobTable full{};
    ClearJobTable(full);
    full[0].Code = 8;
    full[1].Code = 0;
    SetText(full[1].Param, "rest");
    const QString fullPath = dir.filePath(QStringLiteral("full.job"));
    ASSERT_TRUE(SaveJobFile(fullPath, full));
    JobTable back{};
    // The 25800-byte image is the other size ExactSizes accepts.
    ASSERT_EQ(LoadJobFile(fullPath, back, JobLoadPolicy::ExactSizes), 0);
    EXPECT_EQ(EncodeJobTable(back), EncodeJobTable(full));
    // A missing file still gives -1 under this policy.
    EXPECT_EQ(LoadJobFile(dir.filePath(QStringLiteral("none.job")), back, JobLoadPolicy::ExactSizes), -1);
}

TEST(JobFile, NamesAndCodes)
{
    // JobCodeOf returns the index of an exact, case-sensitive match; an unknown name gives 0, the
    // END code.
    EXPECT_EQ(JobCodeOf(Names, "ACQUIRE"), 1);
    EXPECT_EQ(JobCodeOf(Names, "R,LT no Clr"), 20);
    EXPECT_EQ(JobCodeOf(Names, "acquire"), 0); // case matters: a mistyped name ends the job
    EXPECT_EQ(JobCodeOf(Names, "END"), 0);
    EXPECT_EQ(JobNameOf(Names, 17), QByteArray("RESETBIT"));
    EXPECT_EQ(JobNameOf(Names, 0), QByteArray("END"));
    // A code with no entry, 22 here, is shown as END.
    EXPECT_EQ(JobNameOf(Names, 22), QByteArray("END"));
}

// ---- grid -----------------------------------------------------------------------------------------

std::vector<QString> Commands(const JobGrid &g, int rows)
{
    std::vector<QString> out;
    // Grid rows are numbered from 1.
    for (int r = 1; r <= rows; ++r)
        out.push_back(g.At(r).Command);
    return out;
}

using C = std::vector<QString>;

TEST(JobGrid, InsertKeepsAnEndBelowTheJob)
{
    JobGrid g;
    JobTable t{};
    // Clear empties the grid and sets the table's codes to -1.
    g.Clear(t);
    EXPECT_EQ(t[0].Code, -1);
    // Inserting into an empty grid also puts an END on the row below.
    ASSERT_TRUE(g.Insert(1, QStringLiteral("WAIT")));
    EXPECT_EQ(Commands(g, 3), (C{"WAIT", "END", ""}));

    g.At(1) = {QStringLiteral("ACQUIRE"), QStringLiteral("10")};
    ASSERT_TRUE(g.Insert(2, QStringLiteral("STOP"))); // on the END row
    EXPECT_EQ(Commands(g, 4), (C{"ACQUIRE", "STOP", "END", ""}));
    EXPECT_EQ(g.At(1).Param, QStringLiteral("10"));

    ASSERT_TRUE(g.Insert(1, QStringLiteral("CLEAR"))); // above a command: rows move down
    EXPECT_EQ(Commands(g, 5), (C{"CLEAR", "ACQUIRE", "STOP", "END", ""}));
    EXPECT_EQ(g.At(2).Param, QStringLiteral("10"));

    ASSERT_TRUE(g.Insert(7, QStringLiteral("WAIT"))); // on an empty row below END
    // Inserting below END on row 7 also puts an END on row 5, directly under the existing one, and
    // leaves row 6 empty.
    EXPECT_EQ(Commands(g, 7), (C{"CLEAR", "ACQUIRE", "STOP", "END", "END", "", "WAIT"}));
    // Rows 1 to 5 compile; the empty row 6 ends compiling, so WAIT on row 7 never reaches the
    // table.
    EXPECT_EQ(g.ToTable(t, Names), 5); // compiling stops at the first empty row
}

TEST(JobGrid, InsertIntoAFullGridMovesNothing)
{
    JobGrid g;
    for (int r = 1; r < JobGrid::Rows; ++r)
        g.At(r).Command = QStringLiteral("CLEAR");
    g.At(JobGrid::Rows).Command = QStringLiteral("END");
    // Rows 1 to 100 are all taken, so the insert is refused and nothing moves.
    EXPECT_FALSE(g.Insert(5, QStringLiteral("WAIT")));
    EXPECT_EQ(g.At(5).Command, QStringLiteral("CLEAR"));

    JobGrid h;
    h.At(1).Command = QStringLiteral("END");
    h.At(JobGrid::Rows).Command = QStringLiteral("STOP"); // row 100 taken
    // Only row 1 and row 100 are taken here; the rows between are empty, yet the insert is still
    // refused.
    EXPECT_FALSE(h.Insert(1, QStringLiteral("WAIT")));
}

TEST(JobGrid, DeleteAndChange)
{
    JobGrid g;
    g.At(1) = {QStringLiteral("ACQUIRE"), QStringLiteral("10")};
    g.At(2) = {QStringLiteral("WAIT"), QStringLiteral("-1")};
    g.At(3).Command = QStringLiteral("END");
    // Rows below move up one with their parameters; the END row can be neither deleted nor
    // changed.
    ASSERT_TRUE(g.Delete(1));
    EXPECT_EQ(Commands(g, 3), (C{"WAIT", "END", ""}));
    EXPECT_EQ(g.At(1).Param, QStringLiteral("-1"));
    EXPECT_FALSE(g.Delete(2)); // END
    EXPECT_FALSE(g.Change(2, QStringLiteral("STOP")));
    // Change replaces the command and clears the parameter.
    ASSERT_TRUE(g.Change(1, QStringLiteral("STOP")));
    EXPECT_EQ(g.At(1).Command, QStringLiteral("STOP"));
    EXPECT_TRUE(g.At(1).Param.isEmpty());

    JobGrid full;
    for (int r = 1; r <= JobGrid::Rows; ++r)
        full.At(r).Command = QString::number(r);
    // Deleting row 99 moves row 100 up and leaves row 100 empty.
    ASSERT_TRUE(full.Delete(99));
    EXPECT_EQ(full.At(99).Command, QStringLiteral("100"));
    EXPECT_TRUE(full.At(100).Command.isEmpty());
}

TEST(JobGrid, CompileAndShow)
{
    JobGrid g;
    JobTable t{};
    ClearJobTable(t);
    t[5].Code = 8; // beyond the compiled rows: kept
    g.At(1) = {QStringLiteral("ACQUIRE"), QString(300, QLatin1Char('7'))};
    g.At(2) = {QStringLiteral("acquire"), QStringLiteral("%s%d")};
    g.At(3) = {QStringLiteral("END"), QString()};
    // Rows 1 to 3 compile; the END row counts toward the three.
    EXPECT_EQ(g.ToTable(t, Names), 3);
    EXPECT_EQ(g.GridState, 1);
    EXPECT_EQ(t[0].Code, 1);
    // The 300-character parameter is cut to 255, which leaves room for a NUL in the 256-byte
    // field.
    EXPECT_EQ(std::strlen(t[0].Param), 255u);
    // The lowercase name is unknown, so it compiles to code 0, while its parameter is stored as
    // text unchanged.
    EXPECT_EQ(t[1].Code, 0);
    EXPECT_STREQ(t[1].Param, "%s%d");
    // Row 5 lies past the compiled rows and keeps its code.
    EXPECT_EQ(t[5].Code, 8);

    JobGrid shown;
    shown.At(4).Command = QStringLiteral("kept");
    t[1].Code = 16;
    SetText(t[1].Param, "0, ff, 10");
    t[2].Code = 0;
    // Fills grid rows from the table down to and including the first code 0; row 4 below it keeps
    // its text.
    shown.FromTable(t, Names);
    EXPECT_EQ(Commands(shown, 4), (C{"ACQUIRE", "OUTBIT", "END", "kept"}));
    EXPECT_EQ(shown.At(2).Param, QStringLiteral("0, ff, 10"));
    EXPECT_EQ(shown.FirstEndRow(), 3);
}

} // namespace
