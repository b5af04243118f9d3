// JobconRunTest.cpp - whole jobs run by the job window's timers against the simulated instrument:
// the spectrum files a job writes (through the file writer thread), and the print requests the
// main window serves.
#include "CompletionWatch.h"
#include "JobconHost.h"
#include "JobconUnit.h"
#include "MainFormFixture.h"
#include "PathUtil.h"
#include "PlainUserAccess.h"
#include "PrintPage.h"
#include "SpcFile.h"
#include "TrendUnit.h"
#include "WriteGate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QListWidget>
#include <QRegularExpression>
#include <QTableWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

using namespace halmon;

namespace {

class JobconRun : public MainFormFixture {
protected:
    hal::TRecordingSink Sink; // the main window's printed reports, when a test hands it over

    void StartInstrument()
    {
        CopyLanguageFile();
        WriteInf(mcasim::Model::Quenta, '1', [](hal::SlotSettings &s) {
            s.PhaChannels = 512;
            s.ReadInterval = 2;
            s.RefreshInterval = 20;
            s.StopMode = 0;
            s.PhaTimeUnit = 0;
        });
        StartForms(0);
        ASSERT_EQ(ComData->Connected, 1);
        MainForm->Jobcon1Click();
        ASSERT_TRUE(JobconForm->isVisible());
    }
    void SetJob(const std::vector<std::pair<const char *, const char *>> &rows)
    {
        JobconForm->AllClearButtonClick();
        for (std::size_t i = 0; i < rows.size(); ++i)
            JobconForm->Grid.At(int(i) + 1) = {QString::fromLatin1(rows[i].first), QString::fromLatin1(rows[i].second)};
        JobconForm->Grid.At(int(rows.size()) + 1).Command = QStringLiteral("END");
        JobconForm->ShowGrid();
    }
};

TEST_F(JobconRun, ALoopOfAcquisitionsWritesOneSpectrumFilePerPass)
{
    StartInstrument();
    SetJob({{"LOOP", "3"}, {"CLEAR", ""}, {"ACQUIRE", "3"}, {"WAIT", "-1"}, {"WRITE", "D$$$.DAT"}, {"NEXT", ""}});
    JobconForm->StartButtonClick();
    ASSERT_TRUE(JobconForm->Running());
    EXPECT_EQ(ComData->JobRunning, 1);
    EXPECT_FALSE(JobconForm->CntrlGrid->isEnabled());

    std::vector<std::vector<int32_t>> reported; // the instrument's memory when each file appeared
    const auto fileName = [this](std::size_t pass) {
        return Dir.filePath(QStringLiteral("D$$$%1.DAT").arg(pass, 5, 10, QLatin1Char('0')));
    };
    ASSERT_TRUE(WaitFor(
        [&] {
            if (QFile::exists(fileName(reported.size() + 1)))
                reported.push_back(Sim.Counts(Inst));
            if (JobconForm->Engine().CheckTimerOn)
                Sim.AdvanceClock(0.5); // the acquisition runs on while the job waits for its end
            return !JobconForm->Running();
        },
        60000));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(ComData->JobRunning, 0);
    EXPECT_TRUE(JobconForm->StartButton->isEnabled());
    EXPECT_TRUE(WaitFor([] { return JobconForm->CntrlGrid->isEnabled(); })); // a few turns later

    for (std::size_t pass = 1; pass <= 3; ++pass) {
        const hal::SpcReadResult r =
            hal::ReadSpcFile(fileName(pass), ComData->McaSetup, hal::GetText(ComData->McaSetup.Signature));
        ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << pass << " " << r.Reason;
        EXPECT_EQ(r.Channels, 512);
        EXPECT_EQ(r.Settings.Mode, 1);
        EXPECT_EQ(r.Settings.VerticalScroll, 0);
        EXPECT_GE(r.Settings.RealTime, 3); // the preset was reached
        EXPECT_EQ(r.Counts[0], r.Settings.LiveTime);
        EXPECT_EQ(r.Counts[1], r.Settings.RealTime);
        const std::vector<int32_t> &mem = reported[pass - 1];
        int64_t total = 0;
        for (int ch = 2; ch < 512; ++ch) {
            EXPECT_EQ(r.Counts[std::size_t(ch)], mem[std::size_t(ch)]) << "pass " << pass << " channel " << ch;
            total += r.Counts[std::size_t(ch)];
        }
        EXPECT_GT(total, 0);
    }
}

TEST_F(JobconRun, PrintRequestsAreServedByTheMainWindowAndALostLinkEndsTheJob)
{
    StartInstrument();
    SetJob({{"HCOPY", ""}, {"PRINTROI", "2"}, {"WAIT", "-1"}});
    JobconForm->StartButtonClick();
    ASSERT_TRUE(WaitFor([] { return JobconForm->Engine().StepIndex >= 2; }, 10000));
    ASSERT_TRUE(WaitFor([] { return ComData->PrintRequest == 0; }, 10000));
    EXPECT_EQ(ComData->PrintRoiNumber, 2);
    ASSERT_TRUE(JobconForm->Running());

    Prompter.PushButton(win::BtnOk);
    ComData->Connected = 0; // the link went down
    ASSERT_TRUE(WaitFor([] { return !JobconForm->Running(); }, 10000));
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_TRUE(Prompter.Asked.back().Text.contains(QStringLiteral("lost")));
    EXPECT_EQ(ComData->JobRunning, 0);
}

TEST_F(JobconRun, PrintRoiOfAPhaRoiFromChannelZeroListsAndSumsTheCountsFromChannelTwo)
{
    StartInstrument();
    MainForm->ReportSink = &Sink;
    ComData->Slots[1].RoiLow[1] = 0, ComData->Slots[1].RoiHigh[1] = 100;
    SetJob({{"CLEAR", ""}, {"ACQUIRE", "3"}, {"WAIT", "-1"}, {"PRINTROI", "1"}});
    JobconForm->StartButtonClick();
    ASSERT_TRUE(WaitFor(
        [this] {
            if (JobconForm->Engine().CheckTimerOn)
                Sim.AdvanceClock(0.5);
            return !JobconForm->Running() && ComData->PrintRequest == 0 && !Sink.Texts.empty();
        },
        30000));
    QStringList lines;
    for (const QString &l : Sink.Lines(93))
        lines << l.mid(5);
    const int title = int(lines.indexOf(QRegularExpression(QStringLiteral("^ROI No\\. 1 .*"))));
    ASSERT_GE(title, 0) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[title].startsWith(QStringLiteral("ROI No. 1    Lch:   0    Hch: 100    Gross:")));
    const qint64 gross =
        lines[title].section(QStringLiteral("Gross:"), 1).section(QStringLiteral("Net:"), 0, 0).trimmed().toLongLong();
    // Rows 0 .. 100 after the column header; channels 0 and 1 (the times) are blank.
    ASSERT_GE(lines.size(), title + 13);
    EXPECT_TRUE(lines[title + 2].startsWith(QStringLiteral("   0") + QString(18, u' ')));
    qint64 sum = 0;
    for (int row = 0; row <= 10; ++row) {
        const QString text = lines[title + 2 + row];
        ASSERT_EQ(text.left(4).trimmed().toInt(), row * 10) << text.toStdString();
        for (int k = 0; k < 10; ++k)
            sum += text.mid(4 + 9 * k, 9).trimmed().toLongLong();
    }
    EXPECT_EQ(gross, sum);
    EXPECT_GT(sum, 0); // the source's first line lies at channel 75
}

// A WRITE reads the whole memory into the live slot; the periodic read takes it up from there,
// so a PRINTROI after it lists what the file holds, also when no pass of the periodic read came
// between the CLEAR and the WRITE (here the data reading time is a minute).
TEST_F(JobconRun, APrintRoiAfterAWriteListsTheCountsTheFileHolds)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '1', [](hal::SlotSettings &s) {
        s.PhaChannels = 512;
        s.ReadInterval = 60000;
        s.RefreshInterval = 20;
        s.StopMode = 0;
        s.PhaTimeUnit = 0;
    });
    StartForms(0);
    ASSERT_EQ(ComData->Connected, 1);
    MainForm->Jobcon1Click();
    MainForm->ReportSink = &Sink;
    ComData->Slots[1].RoiLow[1] = 2, ComData->Slots[1].RoiHigh[1] = 100;
    SetJob({{"CLEAR", ""}, {"ACQUIRE", "3"}, {"WAIT", "-1"}, {"WRITE", "r3.dat"}});
    JobconForm->StartButtonClick();
    ASSERT_TRUE(WaitFor(
        [this] {
            if (JobconForm->Engine().CheckTimerOn)
                Sim.AdvanceClock(0.5);
            return !JobconForm->Running();
        },
        30000));
    ASSERT_TRUE(WaitFor([] { return ComData->FileWriter().Pending() == 0; }));
    const hal::SpcReadResult file = hal::ReadSpcFile(Dir.filePath(QStringLiteral("r3.dat")), ComData->McaSetup,
                                                     hal::GetText(ComData->McaSetup.Signature));
    ASSERT_EQ(file.Status, hal::SpcReadStatus::Ok) << file.Reason;
    const qint64 written = std::accumulate(file.Counts.begin() + 2, file.Counts.begin() + 101, qint64(0));
    ASSERT_GT(written, 0);
    // A pass of the periodic read (blocks 1 and 0) after the WRITE.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(WaitFor([] { return ComData->RequestRead(); }));

    SetJob({{"PRINTROI", "1"}});
    JobconForm->StartButtonClick();
    ASSERT_TRUE(WaitFor([this] { return !JobconForm->Running() && ComData->PrintRequest == 0 && !Sink.Texts.empty(); },
                        10000));
    QStringList lines;
    for (const QString &l : Sink.Lines(93))
        lines << l.mid(5);
    const int title = int(lines.indexOf(QRegularExpression(QStringLiteral("^ROI No\\. 1 .*"))));
    ASSERT_GE(title, 0) << lines.join(u'\n').toStdString();
    const qint64 gross =
        lines[title].section(QStringLiteral("Gross:"), 1).section(QStringLiteral("Net:"), 0, 0).trimmed().toLongLong();
    EXPECT_EQ(gross, written);
}

// A job's hard copy is its own print whatever the job printed before: its PDF file is named and
// titled as the hard copy, not after the ROI report printed just before it.
TEST_F(JobconRun, AHardCopyAfterARoiReportIsNamedAndTitledAsTheHardCopy)
{
    StartInstrument();
    const QString folder = Dir.filePath(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    hal::PrintToPdfFolder(folder);
    struct BackToTheSystemsPrinter {
        ~BackToTheSystemsPrinter() { hal::PrintToPdfFolder(QString()); }
    } back;
    ComData->Slots[1].RoiLow[2] = 100, ComData->Slots[1].RoiHigh[2] = 120;
    SetJob({{"PRINTROI", "2"}, {"HCOPY", ""}});
    JobconForm->StartButtonClick();
    const auto files = [&folder] { return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); };
    ASSERT_TRUE(WaitFor([&] { return !JobconForm->Running() && ComData->PrintRequest == 0 && files().size() == 2; },
                        20000))
        << files().join(u' ').toStdString();
    const QStringList names = files();
    ASSERT_TRUE(names[0].startsWith(QStringLiteral("Hard_Copy_Print"))) << names.join(u' ').toStdString();
    ASSERT_TRUE(names[1].startsWith(QStringLiteral("ROI_Info"))) << names.join(u' ').toStdString();
    // The title in each file's information.
    for (const auto &[name, title] : {std::pair{names[0], "Hard Copy Print"}, std::pair{names[1], "ROI Info"}}) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {QDir(folder).filePath(name)});
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Title:\\s+") + QString::fromLatin1(title) +
                                                    QStringLiteral("\\n"))))
            << name.toStdString() << ":\n" << out.toStdString();
    }
}

TEST_F(JobconRun, APrintThatFailsIsSaidAsAFailedWriteIs)
{
    StartInstrument();
    // PDF files cannot be made: the folder's parent is a file, as is the WRITE row's.
    QFile blocker(Dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    hal::PrintToPdfFolder(Dir.filePath(QStringLiteral("blocker/pdf")));
    struct BackToTheSystemsPrinter {
        ~BackToTheSystemsPrinter() { hal::PrintToPdfFolder(QString()); }
    } back;
    ComData->Slots[1].RoiLow[2] = 100, ComData->Slots[1].RoiHigh[2] = 120;
    SetJob({{"HCOPY", ""}, {"PRINTROI", "2"}, {"WRITE", "blocker/D.DAT"}});
    JobconForm->StartButtonClick();
    ASSERT_TRUE(WaitFor([] { return !JobconForm->Running() && ComData->PrintRequest == 0; }, 20000));
    ASSERT_TRUE(WaitFor(
        [this] {
            return std::count_if(Prompter.Asked.begin(), Prompter.Asked.end(),
                                 [](const auto &q) { return q.Kind == QStringLiteral("message"); }) >= 3;
        },
        10000));
    auto said = [this](const char *what) {
        const auto q = std::find_if(Prompter.Asked.begin(), Prompter.Asked.end(), [what](const auto &a) {
            return a.Kind == QStringLiteral("message") && a.Text.contains(QString::fromLatin1(what));
        });
        EXPECT_NE(q, Prompter.Asked.end()) << what;
        return q == Prompter.Asked.end() ? win::ScriptedPrompter::Question{} : *q;
    };
    const auto write = said("could not write the spectrum file");
    for (const char *print : {"could not print the hard copy", "could not print the ROI report"}) {
        const auto q = said(print);
        EXPECT_EQ(q.Title, write.Title) << print;
        EXPECT_EQ(q.Icon, write.Icon) << print;
        EXPECT_TRUE(q.Text.contains(Dir.filePath(QStringLiteral("blocker/pdf/")))) << q.Text.toStdString();
    }
}

} // namespace

TEST_F(JobconRun, ASilentInstrumentEndsAWaitingJobNamingItAndAWriteWithoutReplyWritesNothing)
{
    StartInstrument();
    JobconForm->JobHost().SilentLimitMs = 1000;
    mcasim::Fault silence;
    silence.Kind = mcasim::FaultKind::Silence;
    silence.Count = -1;
    Sim.InjectFault(Inst, silence);
    QTest::qWait(600); // a periodic read under way ends
    ComData->Spectra[1][300] = 4242;
    SetJob({{"WRITE", "S.DAT"}, {"WAIT", "-1"}});
    QTest::mouseClick(JobconForm->StartButton, Qt::LeftButton);
    ASSERT_TRUE(JobconForm->Running());
    ASSERT_TRUE(WaitFor([] { return !JobconForm->Running(); }, 20000));

    // The read before the WRITE got no reply: nothing written, the live spectrum kept, said.
    EXPECT_TRUE(QDir(Dir.path()).entryList({QStringLiteral("S*.DAT")}).isEmpty());
    EXPECT_EQ(ComData->Spectra[1][300], 4242);
    const auto said = [this](const QString &part) {
        return std::any_of(Prompter.Asked.begin(), Prompter.Asked.end(),
                           [&](const auto &q) { return q.Text.contains(part); });
    };
    EXPECT_TRUE(said(QStringLiteral("S.DAT was not written")));
    // The wait for the end of the acquisition gave up when the status reads kept failing.
    EXPECT_TRUE(said(QStringLiteral("MCA#1 (127.0.0.2) has not answered for 1 s")));
    EXPECT_EQ(ComData->JobRunning, 0);
}

TEST_F(JobconRun, AJobDoesNotStartWhileRoiMcsMeasures)
{
    StartInstrument();
    MainForm->Action("DispROIMCS")->trigger();
    hal::TrendPageRecord &p = frmTrend->Pages[0];
    p.Preset = 100;
    p.Count = 2;
    p.StopMode = 0;
    p.TimeUnit = 0;
    p.McaSave = 0;
    hal::SetText(p.FileName, "r.dat");
    frmTrend->tbtnRUNClick();
    ASSERT_TRUE(frmTrend->Measuring);
    SetJob({{"ACQUIRE", "5"}});
    QTest::mouseClick(JobconForm->StartButton, Qt::LeftButton);
    EXPECT_FALSE(JobconForm->Running());
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Title, "Other tasks are measuring.");
    Prompter.PushButton(win::BtnNo);
    frmTrend->tbtnSTOPClick();
}

// A lossy network: the whole-memory read before each WRITE asks a lost or broken reply again, so
// under any reply fault at 2 % of the replies every WRITE of 4096 channels (16 blocks and a status)
// is written and holds the instrument's final counts, and nothing is said. Duplicated replies are
// tried at the program's default link pause: the link waits that pause after each send and each
// reply, so a copy arrives before the next block is asked for and is dropped. Without any pause a
// copy may arrive after the next request, and then it cannot be told from that block's reply
// (replies carry no block number): on a busy machine it may be taken.
TEST_F(JobconRun, WritesOnALossyLinkAskFailedRepliesAgainAndHoldTheFinalCounts)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quenta, '1', [](hal::SlotSettings &s) {
        s.PhaChannels = 4096;
        s.ReadInterval = 2;
        s.RefreshInterval = 20;
        s.StopMode = 0;
        s.PhaTimeUnit = 0;
        s.LinkTimeout = 60;
    });
    StartForms(0);
    ASSERT_EQ(ComData->Connected, 1);
    MainForm->Jobcon1Click();
    SetJob({{"CLEAR", ""}, {"ACQUIRE", "2"}, {"WAIT", "-1"}});
    JobconForm->StartButtonClick();
    ASSERT_TRUE(WaitFor(
        [&] {
            if (JobconForm->Engine().CheckTimerOn)
                Sim.AdvanceClock(0.5);
            return !JobconForm->Running();
        },
        30000));
    ASSERT_FALSE(Sim.State(Inst).Acquiring);
    const std::vector<int32_t> final = Sim.Counts(Inst);

    TComData defaults;
    defaults.SetDefaults();
    const int32_t defaultPause = defaults.McaSetup.LinkWait;
    ASSERT_GT(defaultPause, 0);
    struct Case { const char *Name; mcasim::Fault Fault; int32_t Pause = 0; };
    const auto fault = [](mcasim::FaultKind kind, int bytes = 0) {
        mcasim::Fault f;
        f.Kind = kind;
        f.Count = -1;
        f.Bytes = bytes;
        f.Probability = 0.02;
        return f;
    };
    const Case cases[] = {
        {"silence", fault(mcasim::FaultKind::Silence)},
        {"past the time-out", mcasim::PastTimeout(60, 0.5, 0, 0.02)},
        {"late reply", fault(mcasim::FaultKind::LateReply)},
        {"duplicate", fault(mcasim::FaultKind::Duplicate), defaultPause},
        {"empty", fault(mcasim::FaultKind::Empty)},
        {"short", fault(mcasim::FaultKind::Short, 100)},
        {"oversize", fault(mcasim::FaultKind::Oversize, 1100)},
        {"other address", fault(mcasim::FaultKind::OtherAddress)},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ComData->McaSetup.LinkWait = c.Pause;
        ComData->SetLinkWait();
        Sim.InjectFault(Inst, c.Fault);
        const int first = n + 1;
        std::vector<std::pair<QByteArray, QByteArray>> rows;
        for (int k = 0; k < 6; ++k)
            rows.push_back({"WRITE", QStringLiteral("F%1.DAT").arg(++n).toLatin1()});
        std::vector<std::pair<const char *, const char *>> job;
        for (const auto &r : rows)
            job.push_back({r.first.constData(), r.second.constData()});
        SetJob(job);
        JobconForm->StartButtonClick();
        ASSERT_TRUE(WaitFor([] { return !JobconForm->Running(); }, 60000));
        Sim.ClearFaults(Inst);
        ASSERT_TRUE(WaitFor([] { return ComData->FileWriter().Pending() == 0; }));
        for (int k = first; k <= n; ++k) {
            const QString path = Dir.filePath(QStringLiteral("F%1.DAT").arg(k));
            const hal::SpcReadResult r = hal::ReadSpcFile(path, ComData->McaSetup, hal::GetText(ComData->McaSetup.Signature));
            ASSERT_EQ(r.Status, hal::SpcReadStatus::Ok) << k << " " << r.Reason;
            ASSERT_EQ(r.Channels, 4096);
            EXPECT_TRUE(std::equal(r.Counts.begin() + 2, r.Counts.begin() + 4096, final.begin() + 2)) << k;
        }
    }
    EXPECT_TRUE(std::none_of(Prompter.Asked.begin(), Prompter.Asked.end(),
                             [](const auto &q) { return q.Kind == QStringLiteral("message"); }));
}

// A WRITE's files go through the file writer thread: the row after a WRITE starts only once its
// file is written (a READ of it reads it), and the files hold the bytes the synchronous writers
// write from the same live record and counts.
TEST_F(JobconRun, AWritesNextRowWaitsForItsFileWhichHoldsWhatTheSynchronousWritersWrite)
{
    StartInstrument();
    auto gate = std::make_shared<WriteGate>();
    ComData->FileWriter().WriteOne = [gate](const hal::FileWrite &f) {
        if (f.Path.endsWith(QLatin1String("D.DAT")))
            gate->Pass();
        return hal::WriteFileNow(f);
    };
    SetJob({{"CLEAR", ""}, {"ACQUIRE", "2"}, {"WAIT", "-1"}, {"WRITE", "D.DAT"}, {"READ", "D.DAT"}, {"WRITE", "D.ASC"}});
    JobconForm->StartButtonClick();
    ASSERT_TRUE(WaitFor(
        [&] {
            if (JobconForm->Engine().CheckTimerOn)
                Sim.AdvanceClock(0.5);
            return gate->Arrived.load();
        },
        30000));
    // Three step ticks, driven here: the READ row must not start while the file is held.
    for (int tick = 0; tick < 3; ++tick) {
        QCoreApplication::processEvents();
        JobconForm->JobconTimerTimer();
    }
    EXPECT_TRUE(JobconForm->Running());
    EXPECT_EQ(JobconForm->Engine().StepIndex, 4); // the READ row waits for the file
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("D.DAT"))));
    gate->Open();
    ASSERT_TRUE(WaitFor([] { return !JobconForm->Running(); }, 20000));
    EXPECT_EQ(ComData->FileWriter().Pending(), 0); // END came after the last WRITE's file
    EXPECT_TRUE(std::none_of(Prompter.Asked.begin(), Prompter.Asked.end(),
                             [](const auto &q) { return q.Kind == QStringLiteral("message"); }));

    // The READ after the WRITE read the spectrum the WRITE wrote.
    EXPECT_TRUE(std::equal(ComData->Spectra[1].begin(), ComData->Spectra[1].begin() + 512, ComData->Spectra[0].begin()));
    const auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // The instrument stopped at its preset: the live slot still holds what the WRITE rows took.
    hal::SlotSettings s = ComData->Slots[1];
    s.VerticalScroll = 0;
    ASSERT_TRUE(hal::WriteSpcFile(Dir.filePath(QStringLiteral("sync.dat")), s, ComData->Spectra[1].data()));
    EXPECT_EQ(read(Dir.filePath(QStringLiteral("D.DAT"))), read(Dir.filePath(QStringLiteral("sync.dat"))));
    const QByteArray text = read(Dir.filePath(QStringLiteral("D.ASC")));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Report,(\\d+)/(\\d+)/(\\d+),(\\d+):(\\d+):(\\d+)")).match(QString::fromLatin1(text));
    ASSERT_TRUE(m.hasMatch()) << text.left(300).toStdString();
    hal::DateTimeParts when;
    int16_t *parts[] = {&when.Year, &when.Month, &when.Day, &when.Hour, &when.Minute, &when.Second};
    for (int i = 0; i < 6; ++i)
        *parts[i] = int16_t(m.captured(i + 1).toInt());
    hal::TextFileOptions o;
    o.End = 512;
    ASSERT_TRUE(hal::WriteTextSpectrum(Dir.filePath(QStringLiteral("sync.asc")), ComData->Slots[1],
                                       ComData->Spectra[1].data(), o, when, std::clamp(ComData->DeadTime, 0, 100)));
    EXPECT_EQ(text, read(Dir.filePath(QStringLiteral("sync.asc"))).replace("sync.asc", "D.ASC"));
}

// Each failure is told from the event loop, not inside the writer's outcome, and the next row
// waits until it was read.
TEST_F(JobconRun, AWriteIntoAReadOnlyFolderIsSaidByItsNameAndWhyAndTheJobGoesOn)
{
    StartInstrument();
    CompletionWatch watch;
    bool nextRowRanMeanwhile = false;
    watch.WhileOpen = [this, &nextRowRanMeanwhile] {
        for (int i = 0; i < 20; ++i)
            QTest::qWait(10);
        nextRowRanMeanwhile = nextRowRanMeanwhile || QFile::exists(Dir.filePath(QStringLiteral("D2.DAT")));
    };
    // The writer thread checks permissions as a user's process would, also when the test runs as root.
    ComData->FileWriter().WriteOne = [](const hal::FileWrite &f) {
        PlainUserAccess plain;
        return hal::WriteFileNow(f);
    };
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("ro")));
    ASSERT_TRUE(QFile::setPermissions(Dir.filePath(QStringLiteral("ro")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    SetJob({{"WRITE", "ro/D.DAT"}, {"WRITE", "ro/D.ASC"}, {"WRITE", "D2.DAT"}});
    JobconForm->StartButtonClick();
    ASSERT_TRUE(WaitFor([] { return !JobconForm->Running(); }, 20000));
    QStringList said;
    for (const auto &q : watch.Asked)
        if (q.Kind == QStringLiteral("message"))
            said << q.Text;
    EXPECT_EQ(said, (QStringList{QStringLiteral("The job could not write the spectrum file %1.\nPermission denied").arg(Dir.filePath("ro/D.DAT")),
                                 QStringLiteral("The job could not write the spectrum file %1.\nPermission denied").arg(Dir.filePath("ro/D.ASC"))}));
    EXPECT_EQ(watch.OpenedInsideCompletion, 0);
    EXPECT_FALSE(nextRowRanMeanwhile);
    EXPECT_TRUE(QDir(Dir.filePath(QStringLiteral("ro"))).isEmpty());
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("D2.DAT"))));
    QFile::setPermissions(Dir.filePath(QStringLiteral("ro")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Closing the program writes the files still queued; one that hangs past the bound is named with
// those behind it, and the program ends all the same.
TEST_F(JobconRun, TheCloseWritesTheQueuedFilesAndNamesOneThatHangs)
{
    StartInstrument();
    auto gate = std::make_shared<WriteGate>();
    auto ended = std::make_shared<std::atomic<bool>>(false); // the hung thread has written its batch
    hal::TFileWriter &writer = ComData->FileWriter();
    writer.CloseBoundMs = 300;
    writer.WriteOne = [gate, ended](const hal::FileWrite &f) {
        if (f.Path.endsWith(QLatin1String("hang.dat")))
            gate->Pass();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a busy disk
        const hal::FileWriteOutcome o = hal::WriteFileNow(f);
        if (f.Path.endsWith(QLatin1String("behind.dat")))
            *ended = true;
        return o;
    };
    for (const char *name : {"a.dat", "b.dat"})
        writer.Write(hal::BytesFileWrite(Dir.filePath(QString::fromLatin1(name)), "counts"), {});
    writer.Write({hal::BytesFileWrite(Dir.filePath(QStringLiteral("hang.dat")), "counts"),
                  hal::BytesFileWrite(Dir.filePath(QStringLiteral("behind.dat")), "counts")},
                 {});
    Prompter.PushButton(win::BtnOk); // "Does it end a program"
    MainForm->close();
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("a.dat"))));
    EXPECT_TRUE(QFile::exists(Dir.filePath(QStringLiteral("b.dat"))));
    ASSERT_FALSE(Prompter.Asked.empty());
    EXPECT_EQ(Prompter.Asked.back().Title, QStringLiteral("Ending Processing"));
    EXPECT_TRUE(Prompter.Asked.back().Text.endsWith(
        hal::FilesByFolderText({Dir.filePath(QStringLiteral("hang.dat")), Dir.filePath(QStringLiteral("behind.dat"))})))
        << Prompter.Asked.back().Text.toStdString();
    gate->Open();
    EXPECT_TRUE(WaitFor([ended] { return ended->load(); }));
}
