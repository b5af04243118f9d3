// Entry.cpp - the controller's entry routine.
#include "Entry.h"

#include "Application.h"
#include "Forms.h"
#include "MainUnit.h"
#include "ProgramArguments.h"
#include "ProgramIcon.h"

namespace halmulti {

namespace {

const hal::ProgramUsage HalmultiUsage = {
    "halmulti", "",
    "The controller of up to 16 network MCAs. It takes no argument.\n"
    "The files it writes by itself go to the current folder: the settings file\n"
    "HALMULTI.INF, the marker file STOPREAD.TMP and the job auto-save halmulti.TMP; the\n"
    "instruments' settings files HALMONnn.INF that the monitor wrote are read from there.\n"
    "Saved spectra go to the save path (the current folder unless one is set).\n"};

} // namespace

int HalmultiMain(int argc, char **argv)
{
    // Before the application: an option needs no display and leaves no file behind.
    if (const int code = hal::HandleDashArguments(argc, argv, HalmultiUsage, stdout, stderr); code >= 0)
        return code;
    if (const int code = hal::CheckDesktopSession(HalmultiUsage, stderr); code >= 0)
        return code;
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
    const int code = hal::RunEventLoop(app);
    // A close that did not pass through the window (the session ending) still saves and ends
    // the link before the windows go.
    frmMain->FormClose();
    DestroyForms();
    return code;
}

} // namespace halmulti
