// FileWriterTest.cpp - the file writer thread both programs share: batches written off the GUI
// thread in the order handed over, from the copies taken at the call, byte for byte as the
// synchronous writers write them; one outcome per file, failures named, nothing reported before
// its write returned; a close that finishes what was handed over and gives up on a write that
// hangs.
#include "FileWriter.h"

#include "EventLoopWait.h"
#include "PathUtil.h"
#include "PlainUserAccess.h"
#include "ReplaceFile.h"
#include "SpcFile.h"
#include "SpcFileTestSupport.h"
#include "WriteGate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <unistd.h>

namespace {

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class FileWriterTest : public ::testing::Test {
protected:
    int Argc = 0;
    QCoreApplication App{Argc, nullptr};
    QTemporaryDir Dir;
    QString Path(const char *name) const { return Dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(FileWriterTest, WritesBatchesInOrderOffTheGuiThreadFromTheCopiesTakenAtTheCall)
{
    const auto gui = std::this_thread::get_id();
    hal::TFileWriter writer;
    std::atomic<bool> offGui = true;
    writer.WriteOne = [&](const hal::FileWrite &f) {
        offGui = offGui && std::this_thread::get_id() != gui;
        return hal::WriteFileNow(f);
    };
    hal::SlotSettings s = spctest::EveryFieldRecord();
    std::vector<int32_t> counts = spctest::EveryFieldCounts();
    hal::TextFileOptions o;
    o.End = hal::MemoryChannels(s);
    const hal::DateTimeParts when{2026, 3, 4, 5, 6, 7};

    std::vector<std::vector<hal::FileWriteOutcome>> delivered;
    const auto keep = [&](const std::vector<hal::FileWriteOutcome> &r) { delivered.push_back(r); };
    writer.Write({hal::SpcFileWrite(Path("a.dat"), s, counts.data()),
                  hal::TextSpectrumWrite(Path("a.asc"), s, counts.data(), o, when, 12)},
                 keep);
    // What the program holds changes at once; the files keep what it held at the call.
    const hal::SlotSettings before = s;
    const std::vector<int32_t> countsBefore = counts;
    s.LiveTime += 100;
    std::fill(counts.begin(), counts.end(), -1);
    ASSERT_TRUE(QDir().mkpath(Path("taken.dat"))); // a folder holds the name
    writer.Write({hal::BytesFileWrite(Path("taken.dat"), "x"), hal::BytesFileWrite(Path("b.bin"), "bytes")}, keep);
    EXPECT_EQ(writer.Pending(), 4);
    EXPECT_EQ(writer.PendingFiles(), (QStringList{Path("a.dat"), Path("a.asc"), Path("taken.dat"), Path("b.bin")}));

    SpinUntil([&] { return delivered.size() == 2; });
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(writer.Pending(), 0);
    EXPECT_TRUE(offGui);
    ASSERT_EQ(delivered[0].size(), 2u);
    ASSERT_EQ(delivered[1].size(), 2u);
    EXPECT_EQ(delivered[0][0].Path, Path("a.dat"));
    EXPECT_TRUE(delivered[0][0].Written && delivered[0][1].Written);
    EXPECT_EQ(delivered[1][0].Path, Path("taken.dat"));
    EXPECT_FALSE(delivered[1][0].Written);
    EXPECT_FALSE(delivered[1][0].Reason.isEmpty());
    EXPECT_TRUE(delivered[1][1].Written); // a failure does not hold the files after it
    EXPECT_EQ(Read(Path("b.bin")), QByteArray("bytes"));

    // Byte for byte what the synchronous writers write from the same record and counts.
    ASSERT_TRUE(hal::WriteSpcFile(Path("sync.dat"), before, countsBefore.data()));
    ASSERT_TRUE(hal::WriteTextSpectrum(Path("sync.asc"), before, countsBefore.data(), o, when, 12));
    EXPECT_EQ(Read(Path("a.dat")), Read(Path("sync.dat")));
    // The text names its own file in its "MCA Data File" line.
    EXPECT_EQ(Read(Path("a.asc")), Read(Path("sync.asc")).replace("sync.asc", "a.asc"));
}

TEST_F(FileWriterTest, NothingIsReportedBeforeItsWriteReturnedAndARefusedFolderIsNamed)
{
    hal::TFileWriter writer;
    WriteGate gate;
    writer.WriteOne = [&](const hal::FileWrite &f) {
        gate.Pass();
        PlainUserAccess plain; // the writer thread's own capabilities, as a user's
        return hal::WriteFileNow(f);
    };
    ASSERT_TRUE(QDir().mkpath(Path("ro")));
    ASSERT_TRUE(QFile::setPermissions(Path("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    std::vector<hal::FileWriteOutcome> outcomes;
    bool done = false;
    writer.Write(hal::BytesFileWrite(Path("ro/s.dat"), "counts"), [&](const hal::FileWriteOutcome &o) {
        outcomes.push_back(o);
        done = true;
    });
    SpinUntil([&] { return gate.Arrived.load(); });
    SpinUntil([] { return false; }, 50); // the event loop runs on meanwhile
    EXPECT_FALSE(done);
    EXPECT_EQ(writer.Pending(), 1);
    gate.Open();
    SpinUntil([&] { return done; });
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].Path, Path("ro/s.dat"));
    EXPECT_FALSE(outcomes[0].Written);
    EXPECT_FALSE(QFileInfo::exists(Path("ro/s.dat")));
    QFile::setPermissions(Path("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FileWriterTest, TheCloseWritesWhatWasHandedOverAndWritesLaterFilesAtOnce)
{
    hal::TFileWriter writer;
    writer.WriteOne = [](const hal::FileWrite &f) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a slow disk
        return hal::WriteFileNow(f);
    };
    int delivered = 0;
    for (int i = 0; i < 5; ++i)
        writer.Write(hal::BytesFileWrite(Dir.filePath(QStringLiteral("f%1").arg(i)), "data"),
                     [&](const hal::FileWriteOutcome &o) { delivered += o.Written ? 1 : 0; });
    EXPECT_EQ(writer.Finish(), QStringList());
    EXPECT_EQ(delivered, 5); // the outcomes came before the close ended
    EXPECT_EQ(writer.Pending(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Read(Dir.filePath(QStringLiteral("f%1").arg(i))), QByteArray("data"));
    writer.Write(hal::BytesFileWrite(Path("late"), "late"), [&](const hal::FileWriteOutcome &o) { delivered += o.Written; });
    EXPECT_EQ(delivered, 6);
    EXPECT_EQ(Read(Path("late")), QByteArray("late"));
}

TEST_F(FileWriterTest, TheCloseGivesUpOnAWriteThatHangsAndNamesItWithTheFilesBehindIt)
{
    auto gate = std::make_shared<WriteGate>(); // outlives the writer: the hung thread still holds it
    std::atomic<bool> returned = false; // the abandoned thread has written its last file
    QStringList left;
    {
        hal::TFileWriter writer;
        writer.CloseBoundMs = 100;
        writer.WriteOne = [gate, &returned](const hal::FileWrite &f) {
            if (f.Path.endsWith(QLatin1String("hang")))
                gate->Pass();
            const hal::FileWriteOutcome o = hal::WriteFileNow(f);
            if (f.Path.endsWith(QLatin1String("after")))
                returned = true;
            return o;
        };
        bool firstSaid = false;
        writer.Write(hal::BytesFileWrite(Path("first"), "1"), [&](const hal::FileWriteOutcome &o) { firstSaid = o.Written; });
        writer.Write({hal::BytesFileWrite(Path("hang"), "2"), hal::BytesFileWrite(Path("after"), "3")}, {});
        writer.Write(hal::BytesFileWrite(Path("queued"), "4"), {});
        SpinUntil([&] { return gate->Arrived.load(); });
        QElapsedTimer t;
        t.start();
        left = writer.Finish();
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_TRUE(firstSaid);
    }
    EXPECT_EQ(left, (QStringList{Path("hang"), Path("after"), Path("queued")}));
    gate->Open(); // the abandoned thread finishes its batch and ends by itself
    SpinUntil([&] { return returned.load(); });
    EXPECT_EQ(Read(Path("after")), QByteArray("3"));
    EXPECT_FALSE(QFileInfo::exists(Path("queued"))); // dropped with the close
}

// A write that hangs half done (its hidden temporary file made, its sync not returning) leaves no
// temporary file behind when the close gives up on it: the close removes it, and when the write
// returns at last it fails without touching the file it was to replace.
TEST_F(FileWriterTest, TheCloseRemovesTheTemporaryFileOfAWriteThatHangs)
{
    static WriteGate *hung = nullptr;
    auto gate = std::make_shared<WriteGate>(); // outlives the writer: the hung thread still holds it
    hung = gate.get();
    const QString path = Path("HALMON01.INF");
    ASSERT_TRUE(hal::SaveFileReplacing(path, QByteArray("old")));
    const auto listed = [&] { return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden); };
    std::atomic<bool> returned = false, written = true;
    files::SyncToDisk = +[](int fd) {
        hung->Pass();
        return ::fsync(fd);
    };
    {
        hal::TFileWriter writer;
        writer.CloseBoundMs = 100;
        writer.WriteOne = [&returned, &written](const hal::FileWrite &f) {
            const hal::FileWriteOutcome o = hal::WriteFileNow(f);
            written = o.Written;
            returned = true;
            return o;
        };
        writer.Write(hal::BytesFileWrite(path, "new"), {});
        SpinUntil([&] { return gate->Arrived.load(); });
        ASSERT_EQ(listed().size(), 2); // the file and the temporary one
        EXPECT_EQ(writer.Finish(), QStringList{path});
        EXPECT_EQ(listed(), QStringList{QStringLiteral("HALMON01.INF")});
    }
    gate->Open();
    SpinUntil([&] { return returned.load(); });
    files::SyncToDisk = &::fsync;
    EXPECT_FALSE(written.load());
    EXPECT_EQ(Read(path), QByteArray("old"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("HALMON01.INF")});
}

// A close that gave up has named the hung files: their outcome, when the write returns later,
// is delivered to nobody, though the writer lives on and event loops run (a message box opened
// right after the close).
TEST_F(FileWriterTest, AnOutcomeTheCloseGaveUpOnIsNeverDelivered)
{
    auto gate = std::make_shared<WriteGate>();
    hal::TFileWriter writer;
    writer.CloseBoundMs = 100;
    writer.WriteOne = [gate](const hal::FileWrite &f) {
        gate->Pass();
        return hal::WriteFileNow(f);
    };
    bool delivered = false;
    // Held by the batch's completion until it runs or is dropped.
    auto token = std::make_shared<int>(0);
    writer.Write(hal::BytesFileWrite(Path("hang"), "1"), [&delivered, token](const hal::FileWriteOutcome &) { delivered = true; });
    SpinUntil([&] { return gate->Arrived.load(); });
    EXPECT_EQ(writer.Finish(), QStringList{Path("hang")});
    gate->Open();
    SpinUntil([&] { return token.use_count() == 1; });
    QCoreApplication::processEvents();
    EXPECT_EQ(Read(Path("hang")), QByteArray("1"));
    EXPECT_FALSE(delivered);
}

} // namespace

// The files not written, each with why, under their folders in the order they came; the ones
// written are left out.
TEST(FailedFilesText, ListsEachFileNotWrittenWithWhyUnderItsFolder)
{
    using hal::FileWriteOutcome;
    const std::vector<FileWriteOutcome> outcomes = {
        {"/data/a/RUN.#01", false, "No space left on device"},
        {"/data/b/RUN.#02", true, {}},
        {"/data/b/RUN.#03", false, "Permission denied"},
        {"/data/a/RUN.#04", false, "No space left on device"},
        {"RUN.#05", false, {}},
    };
    EXPECT_EQ(hal::FailedFilesText(outcomes), "/data/a:\n"
                                              "    RUN.#01: No space left on device\n"
                                              "    RUN.#04: No space left on device\n"
                                              "/data/b:\n"
                                              "    RUN.#03: Permission denied\n"
                                              "RUN.#05: not written");
    EXPECT_EQ(hal::FailedFilesText({outcomes[1]}), "");
}
