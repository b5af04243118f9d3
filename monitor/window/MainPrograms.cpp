// MainPrograms.cpp - the main window: the outside programs found in the start folder.
#include "Main.h"

#include "About.h"
#include "ComUnit.h"
#include "Forms.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "UiTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringList>

namespace halmon {

void TMainForm::DetectOutsidePrograms()
{
    if (!ComData)
        return;
    static const char *const files[ProgramCount] = {"KORVEX.EXE", "TAMLIN.EXE",  "PELWICK.EXE",   "DROSNA.EXE",
                                                    "VELBOR.EXE", "QUISTEL.EXE", "HOBRANT02.EXE", "HOBRANT.EXE"};
    static const std::vector<const char *> items[ProgramCount] = {
        {"ANAExec1"}, {"Tamlin1"}, {"Pelwick1"}, {"GFncExec1"}, {"NaIExec1"}, {"STRPExec1"}, {"PlotData21"},
        {"PlotData1", "Hard1"}};
    ProgramDir = ComData->StartDir;
    // Names are matched without regard to case: the programs keep the upper-case names of the
    // system they came from, while the file system here tells cases apart.
    QStringList present;
    // The folder is listed once, and each program name is then looked up in that list.
    QDirIterator it(ProgramDir, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext())
        present << it.next();
    bool found[ProgramCount] = {};
    for (int i = 0; i < ProgramCount; ++i) {
        ProgramFiles[i] = QString::fromLatin1(files[i]);
        ProgramPaths[i].clear();
        for (const QString &path : present) {
            // The first file whose name matches ignoring case is taken; later matches are ignored.
            if (QFileInfo(path).fileName().compare(ProgramFiles[i], Qt::CaseInsensitive) == 0) {
                ProgramPaths[i] = path;
                break;
            }
        }
        // A program not found leaves its path empty and its items as ServePrograms left them.
        found[i] = !ProgramPaths[i].isEmpty();
        if (found[i])
            for (const char *name : items[i])
                SetBuiltEnabled(Action(name), true);
    }
    // Programs 0 to 2 share one menu and 3 to 5 another; each menu is enabled when any of its
    // programs is found.
    if (found[0] || found[1] || found[2])
        SetBuiltEnabled(Menu("ANA1"), true);
    if (found[3] || found[4] || found[5])
        SetBuiltEnabled(findChild<QObject *>(QStringLiteral("NaI1")), true);
}

void TMainForm::ServePrograms()
{
    // Each program's items are enabled at start-up only when the program is found.
    for (const char *name : {"ANAExec1", "Tamlin1", "Pelwick1", "GFncExec1", "NaIExec1", "STRPExec1"})
        Serve(name, &TMainForm::OutsideProgramClick)->setEnabled(false);
    Serve("PlotData1", &TMainForm::PlotData1Click)->setEnabled(false);
    Serve("PlotData21", &TMainForm::PlotData21Click)->setEnabled(false);
    Serve("Help2", &TMainForm::Help2Click);
    Serve("About1", &TMainForm::About1Click);
}

namespace {

struct OutsideProgram {
    const char *Item;
    // Indices 6 and 7 are not in this table; PlotData uses them.
    int Index;         // in ProgramFiles / ProgramPaths
    // When Temp is null, nothing is written and the program starts with no file prepared.
    const char *Temp;  // temporary spectrum file, or null
    const char *Param; // the program's argument, or null
    const char *Fail;
};

const OutsideProgram Programs[] = {
    {"ANAExec1", 0, "AnaTemp.dat", "Memory(AnaTemp.dat)", "Can't start KORVEX!"},
    {"Tamlin1", 1, nullptr, nullptr, "Can't start TAMLIN!"},
    {"Pelwick1", 2, nullptr, nullptr, "Can't start PELWICK!"},
    {"GFncExec1", 3, "GFncTemp.dat", "GFncTemp.dat", "Can't start DROSNA!"},
    {"NaIExec1", 4, "NaiTemp.dat", "NaiTemp.dat", "Can't start VELBOR!"},
    {"STRPExec1", 5, "StrpTemp.dat", "StrpTemp.dat", "Can't start QUISTEL!"},
};

const QString PlotTemp = QStringLiteral("prttemp.dat");

} // namespace

QString TMainForm::ProgramFile(int index) const
{
    // A program not found is started by its bare file name.
    return ProgramPaths[index].isEmpty() ? ProgramFiles[index] : ProgramPaths[index];
}

bool TMainForm::WriteProgramTemp(const QString &name, const QString &failText)
{
    TComData &d = *ComData;
    // WriteTempSPCFile returns zero on success; any other value is reported with the file's native
    // path.
    if (WriteTempSPCFile(d, name) == 0)
        return true;
    const QString path = QDir::toNativeSeparators(TempSpcFilePath(d, name));
    d.NotifyMessage(failText, UiTextOf(UiText::ProgramTempNotWritten).arg(path), 'E');
    return false;
}

void TMainForm::OutsideProgramClick()
{
    if (!ComData)
        return;
    const QObject *item = sender();
    for (const OutsideProgram &p : Programs) {
        // The clicked action is identified by comparing the sender with each table entry's action.
        // A sender matching none does nothing.
        if (item != Action(p.Item))
            continue;
        TComData &d = *ComData;
        QDir::setCurrent(d.StartDir);
        // A program is not handed a file that could not be written.
        if (p.Temp && !WriteProgramTemp(QString::fromLatin1(p.Temp), QString::fromLatin1(p.Fail)))
            return;
        const QStringList args = p.Param ? QStringList{QString::fromLatin1(p.Param)} : QStringList{};
        d.OpenDocument(ProgramDir, ProgramFile(p.Index), args, QString::fromLatin1(p.Fail));
        return;
    }
}

QStringList TMainForm::PlotArguments(bool withLineMode) const
{
    const TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    const ViewParams &v = d.Views[std::size_t(slot)];
    // Linear views pass the truncated full scale and log views the decade count. For example,
    // Linear 1, FullScale 1000.7, Start 0, Width 1024 and RoiDisplay 1 give
    // "L=1,V=0,1000,C=0,1024,R=1".
    const int32_t scale = v.Linear != 0 ? int32_t(std::trunc(d.FullScale)) : d.McaSetup.LogDecades;
    QString view = QStringLiteral("L=%1,V=0,%2,C=%3,%4,R=%5")
                       .arg(v.Linear)
                       .arg(scale)
                       .arg(v.Start)
                       .arg(v.Width)
                       .arg(d.Slots[std::size_t(slot)].RoiDisplay);
    // The line-mode variant appends ",S=" and the setup's line mode to the same view string.
    if (withLineMode)
        view += QStringLiteral(",S=%1").arg(d.McaSetup.LineMode);
    // The first argument is the temp file's full path followed by its bare name in parentheses;
    // the second is the view string.
    return {TempSpcFilePath(d, PlotTemp) + QLatin1Char('(') + PlotTemp + QLatin1Char(')'), view};
}

QString TMainForm::PlotCommandLine(bool withLineMode) const
{
    return PlotArguments(withLineMode).join(QLatin1Char(' '));
}

void TMainForm::PlotData(bool withLineMode)
{
    if (!ComData)
        return;
    const QString fail = withLineMode ? QStringLiteral("Can't start Plot Data!") : QStringLiteral("Can't start Plot Data2!");
    if (!WriteProgramTemp(PlotTemp, fail))
        return;
    // Index 7 serves the line-mode plot and index 6 the other. Both start only after the temp file
    // was written.
    ComData->OpenDocument(ProgramDir, ProgramFile(withLineMode ? 7 : 6), PlotArguments(withLineMode), fail);
}

void TMainForm::Help2Click()
{
    if (!ComData)
        return;
    hal::OpenHelpDocument(ComData->StartDir, QStringLiteral("HALMON.PDF"),
                          {QStringLiteral("Can't start Help!"), UiTextOf(UiText::HelpNotFound),
                           UiTextOf(UiText::HelpNotOpened)});
}

void TMainForm::About1Click()
{
    if (!ComData)
        return;
    // The box is filled with the current texts and the link, calculation and ping version texts
    // from ComData, then shown modally through the current prompter.
    TAboutBox box(this);
    box.setWindowTitle(Msg(121));
    box.Label3->setText(Msg(122));
    box.lblMENSURA->setText(ComData->CalcVersionText);
    box.lblVODOZID->setText(ComData->LinkVersionText);
    box.lblSONDAR->setText(ComData->PingVersionText);
    box.ProductName->setText(QStringLiteral("HALMON") + QStringLiteral(".EXE"));
    box.Version->setText(QStringLiteral("1.1.0.3"));
    box.lblDate->setText(QStringLiteral("26/Oct/2005"));
    box.lblWinVers->setText(QStringLiteral("for Windows 2000/XP"));
    win::CurrentPrompter().ExecModal(box);
}

} // namespace halmon
