// Entry.cpp - the controller's entry routine.
#include "Entry.h"

#include "Application.h"
#include "Forms.h"
#include "MainUnit.h"
#include "ProgramIcon.h"

namespace halmulti {

int HalmultiMain(int argc, char **argv)
{
    hal::THalApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("HALMULTI"));
    QApplication::setWindowIcon(hal::ProgramIcon(QStringLiteral(":/icons/halmulti.svg")));
    CreateForms();
    hal::InstallTerminationHandler([] {
        if (frmMain)
            frmMain->CloseWithoutQuestion();
        else
            QCoreApplication::quit();
    });
    // The program ends with the control window, whatever other windows are still open.
    QObject::connect(frmMain, &TfrmMain::Closed, &app, [] { QCoreApplication::exit(0); });
    frmMain->show();
    const int code = app.exec();
    // A close that did not pass through the window (the session ending) still saves and ends
    // the link before the windows go.
    frmMain->FormClose();
    DestroyForms();
    return code;
}

} // namespace halmulti
