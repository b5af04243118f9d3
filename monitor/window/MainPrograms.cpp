// MainPrograms.cpp - the main window: the outside programs found in the start folder.
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"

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
    QDirIterator it(ProgramDir, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext())
        present << it.next();
    bool found[ProgramCount] = {};
    for (int i = 0; i < ProgramCount; ++i) {
        ProgramFiles[i] = QString::fromLatin1(files[i]);
        ProgramPaths[i].clear();
        for (const QString &path : present) {
            if (QFileInfo(path).fileName().compare(ProgramFiles[i], Qt::CaseInsensitive) == 0) {
                ProgramPaths[i] = path;
                break;
            }
        }
        found[i] = !ProgramPaths[i].isEmpty();
        if (found[i])
            for (const char *name : items[i])
                SetBuiltEnabled(Action(name), true);
    }
    if (found[0] || found[1] || found[2])
        SetBuiltEnabled(Menu("ANA1"), true);
    if (found[3] || found[4] || found[5])
        SetBuiltEnabled(findChild<QObject *>(QStringLiteral("NaI1")), true);
}

void TMainForm::ServePrograms() {}

} // namespace halmon
