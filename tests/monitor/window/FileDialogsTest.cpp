// Every file dialog of the monitor, opened from its command on the real windows: the filter each
// one is handed, tried on a real file dialog over a folder of typical files, must show the files
// of its kind (a filter the dialog cannot read shows folders only).
#include "MainFormFixture.h"

#include "DialogFilter.h"
#include "JobconUnit.h"
#include "SetCmntUnit.h"
#include "TrendUnit.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFileDialog>
#include <QListView>

using namespace halmon;

namespace {

// The names a real (non-native) file dialog lists in `dir` under the first entry of `filter`.
QStringList ListedFiles(const QString &dir, const QString &filter)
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
        return !names.isEmpty();
    }, 3000);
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
        const QStringList listed = ListedFiles(folder.path(), asked.Text);
        EXPECT_TRUE(listed.contains(QString::fromLatin1(d.Shown))) << d.Command << ": " << listed.join(", ").toStdString();
        EXPECT_FALSE(listed.contains(QStringLiteral("notes.xyz"))) << d.Command;
    }
}

} // namespace
