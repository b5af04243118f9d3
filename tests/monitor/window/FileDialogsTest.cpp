// Every file dialog of the monitor, opened from its command on the real windows: the filter each
// one is handed, tried on a real file dialog over a folder of typical files, must show the files
// of its kind (a filter the dialog cannot read shows folders only).
#include "MainFormFixture.h"

#include "DialogFilter.h"
#include "EcalMUnit.h"
#include "Forms.h"
#include "JobconUnit.h"
#include "PeakFUnit.h"
#include "SaveFileDialog.h"
#include "SetCmntUnit.h"
#include "TrendUnit.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFileDialog>
#include <QListView>

#include <sys/stat.h>

using namespace halmon;

namespace {

// The names a real (non-native) file dialog lists in `dir` under the first entry of `filter`, once
// it lists `expected` (or after a wait as long as a busy machine may need).
QStringList ListedFiles(const QString &dir, const QString &filter, const QString &expected)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(filter);
    dialog.setDirectory(dir);
    dialog.show();
    auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
    if (!list)
        return {QStringLiteral("<no list>")};
    QStringList names;
    // The folder is read in the background: wait until every file of the folder was judged.
    WaitFor([&] {
        names.clear();
        const QModelIndex root = list->rootIndex();
        for (int r = 0; r < list->model()->rowCount(root); ++r)
            names << list->model()->index(r, 0, root).data().toString();
        return names.contains(expected);
    }, 20000);
    QTest::qWait(50);
    names.clear();
    const QModelIndex root = list->rootIndex();
    for (int r = 0; r < list->model()->rowCount(root); ++r)
        names << list->model()->index(r, 0, root).data().toString();
    names.sort();
    return names;
}

TEST(DialogFilter, DesignPairsBecomeDialogEntries)
{
    const struct {
        const char *Pairs, *Dialog;
    } cases[] = {
        {"Roi File(*.roi)|*.roi|All(*.*)|*.*", "Roi File(*.roi) (*.roi *.ROI);;All(*.*) (*)"},
        {"ROIMCS data (*.RMC)|*.RMC|dat(*.dat)|*.dat", "ROIMCS data (*.RMC) (*.RMC *.rmc);;dat(*.dat) (*.dat *.DAT)"},
        {"Two|*.a;*.b", "Two (*.a *.A *.b *.B)"},
        {"Name only|", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hal::DialogFilter(QString::fromLatin1(c.Pairs)), QString::fromLatin1(c.Dialog)) << c.Pairs;
}

class FileDialogs : public MainFormFixture {};

TEST_F(FileDialogs, EveryFileDialogShowsTheFilesOfItsKind)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quissa, '0');
    StartForms(int(mcasim::Model::Quissa));
    Prompter.Asked.clear();

    const struct {
        const char *Command, *Shown;
        std::function<void()> Open;
    } dialogs[] = {
        {"File > Read", "spectrum.dat", [] { MainForm->Action("ReadSpectrum1")->trigger(); }},
        {"File > Write > View spectrum", "spectrum.dat",
         [this] {
             win::ScriptedPrompter::Answer comment; // the comment dialog first: OK
             comment.Fill = [](QDialog &d) { dynamic_cast<TSetCmntDlg &>(d).OKBtn->click(); };
             Prompter.Push(comment);
             MainForm->Action("WriteViewSpectrum1")->trigger();
         }},
        {"File > ASCII File Read", "spectrum.asc", [] { MainForm->Action("ASCIIFileRead")->trigger(); }},
        {"File > Write > ASCII File Write", "spectrum.asc", [] { MainForm->Action("FileWriteASCI1")->trigger(); }},
        {"ROI > ROI Read", "peaks.roi", [] { MainForm->Action("ROIRead1")->trigger(); }},
        {"ROI > ROI Write", "peaks.roi", [] { MainForm->Action("ROIWrite1")->trigger(); }},
        {"Calc > Addition > Read File", "SPECTRUM.DAT", [] { MainForm->Action("ReadFile1")->trigger(); }},
        {"ROI-MCS File Read", "trend.RMC", [] { frmTrend->FileRead1Click(); }},
        {"ROI-MCS File Write", "trend.RMC", [] { frmTrend->FileWrite1Click(); }},
        {"Job Load", "run.job", [] { JobconForm->Load1Click(); }},
        {"Job Save", "run.job", [] { JobconForm->Save1Click(); }},
    };
    QTemporaryDir folder;
    for (const char *name : {"spectrum.dat", "SPECTRUM.DAT", "spectrum.asc", "peaks.roi", "trend.RMC", "run.job", "notes.xyz"})
        QFile(folder.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    for (const auto &d : dialogs) {
        const std::size_t before = Prompter.Asked.size();
        d.Open(); // answered with no file: nothing is read or written
        ASSERT_GT(Prompter.Asked.size(), before) << d.Command;
        const auto &asked = Prompter.Asked.back();
        ASSERT_TRUE(asked.Kind == "open" || asked.Kind == "save") << d.Command << ": " << asked.Kind.toStdString();
        EXPECT_FALSE(asked.Text.contains(QLatin1Char('|'))) << d.Command << ": " << asked.Text.toStdString();
        const QStringList listed = ListedFiles(folder.path(), asked.Text, QString::fromLatin1(d.Shown));
        EXPECT_TRUE(listed.contains(QString::fromLatin1(d.Shown))) << d.Command << ": " << listed.join(", ").toStdString();
        EXPECT_FALSE(listed.contains(QStringLiteral("notes.xyz"))) << d.Command;
    }
}

// The writes that save under another name than the one chosen (an extension added or replaced)
// ask before they replace the file they write, not the one named in the dialog; the ROI write,
// which asks its own question about that file, has a dialog that does not ask too.
TEST_F(FileDialogs, WritesAskAboutTheFileTheyReplace)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quissa, '0');
    StartForms(int(mcasim::Model::Quissa));
    QTemporaryDir folder;
    TfrmPeakFind peakFind;
    const struct {
        const char *Command, *Typed, *Written;
        std::function<void()> Open;
    } writes[] = {
        {"ROI-MCS File Write", "trend", "trend.RMC", [] { frmTrend->FileWrite1Click(); }},
        {"Job Save", "run.txt", "run.job", [] { JobconForm->Save1Click(); }},
        {"Calibration table write", "points", "points.txt", [] { frmEcalM->WriteTextFile1Click(); }},
        {"Peak search parameters save", "search", "search.pfd", [&peakFind] { peakFind.Button1Click(2); }},
    };
    for (const auto &w : writes) {
        const QString written = folder.filePath(QString::fromLatin1(w.Written));
        QFile old(written);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // No: the dialog again, then Cancel; the old file stays.
        Prompter.Answers.clear();
        Prompter.Asked.clear();
        Prompter.PushInput(folder.filePath(QString::fromLatin1(w.Typed)));
        Prompter.PushButton(win::BtnNo);
        w.Open();
        ASSERT_EQ(Prompter.Asked.size(), 3u) << w.Command;
        EXPECT_FALSE(Prompter.Asked[0].AsksReplace) << w.Command;
        EXPECT_EQ(Prompter.Asked[1].Kind, "message") << w.Command;
        EXPECT_EQ(Prompter.Asked[1].Text, hal::ReplaceQuestion(written)) << w.Command;
        EXPECT_EQ(Prompter.Asked[2].Kind, "save") << w.Command;
        QFile kept(written);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old") << w.Command;
        kept.close();
        // Yes replaces it.
        Prompter.PushInput(folder.filePath(QString::fromLatin1(w.Typed)));
        Prompter.PushButton(win::BtnYes);
        Prompter.PushButton(win::BtnYes); // a confirmation the write itself may ask (the job compile)
        w.Open();
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_NE(kept.readAll(), "old") << w.Command;
    }

    // The ROI write asks its own question about "<name>.roi" (its dialog does not ask as well);
    // No shows the dialog again, as every other save does.
    const QString roi = folder.filePath(QStringLiteral("peaks.roi"));
    QFile old(roi);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    Prompter.Answers.clear();
    Prompter.Asked.clear();
    Prompter.PushInput(folder.filePath(QStringLiteral("peaks")));
    Prompter.PushButton(win::BtnNo);
    MainForm->Action("ROIWrite1")->trigger();
    ASSERT_EQ(Prompter.Asked.size(), 3u);
    EXPECT_FALSE(Prompter.Asked[0].AsksReplace);
    EXPECT_EQ(Prompter.Asked[1].Kind, "message");
    EXPECT_EQ(Prompter.Asked[1].Text, MainForm->Msg(80));
    EXPECT_EQ(Prompter.Asked[2].Kind, "save");
    QFile kept(roi);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    kept.close();

    // A symbolic link at the name that points nowhere (here into another folder) is asked about
    // as an existing file, and OK replaces the link itself: nothing is written where it points.
    QTemporaryDir elsewhere;
    const QString link = folder.filePath(QStringLiteral("linked.roi"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("target.roi")), link));
    Prompter.Answers.clear();
    Prompter.Asked.clear();
    Prompter.PushInput(link);
    Prompter.PushButton(win::BtnOk);
    MainForm->Action("ROIWrite1")->trigger();
    ASSERT_EQ(Prompter.Asked.size(), 2u);
    EXPECT_EQ(Prompter.Asked[1].Text, MainForm->Msg(80));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).size(), 600);
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("target.roi"))));
}

// A spectrum or ROI file that is not a regular file (a FIFO, a folder) is refused at once; the
// message keeps its text and names the file and why under it.
TEST_F(FileDialogs, AReadOfAFileThatIsNotRegularNamesItAndWhy)
{
    CopyLanguageFile();
    WriteInf(mcasim::Model::Quissa, '0');
    StartForms(int(mcasim::Model::Quissa));
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("spectrum.dat"));
    const QString dir = folder.filePath(QStringLiteral("peaks.roi"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(dir));
    const struct {
        const char *Command;
        QString Path, Why;
        std::function<void()> Open;
    } reads[] = {
        {"File > Read", fifo, QStringLiteral("it is not a regular file (a device, a FIFO or a socket)"),
         [] { MainForm->Action("ReadSpectrum1")->trigger(); }},
        {"ROI > ROI Read", dir, QStringLiteral("it is a folder"), [] { MainForm->Action("ROIRead1")->trigger(); }},
    };
    for (const auto &r : reads) {
        Prompter.Answers.clear();
        Prompter.Asked.clear();
        Prompter.PushInput(r.Path);
        r.Open();
        ASSERT_FALSE(Prompter.Asked.empty()) << r.Command;
        EXPECT_EQ(Prompter.Asked.back().Text,
                  MainForm->Msg(78) + QStringLiteral("\n\n%1: %2.").arg(r.Path, r.Why)) << r.Command;
    }
}

} // namespace
