// Entry.cpp - the monitor's entry routine.
#include "Entry.h"

#include "Application.h"
#include "ComUnit.h"
#include "Forms.h"
#include "Main.h"
#include "ProgramArguments.h"
#include "ProgramIcon.h"
#include "Prompter.h"

namespace halmon {

namespace {

const hal::ProgramUsage HalmonUsage = {
    "halmon", "[ARGUMENT]",
    "The spectrum monitor of one network MCA.\n"
    "  (no argument)  asks for the instrument number, 1 to 17 (\"Network MCA No.\")\n"
    "  ARGUMENT       any argument that does not begin with '-': serves instrument 1\n"
    "                 without asking (the argument's text is not read)\n"
    "The files it writes by itself go to the current folder: the instrument's settings\n"
    "file HALMONnn.INF (nn its number), the job auto-save halmonnn.TMP, ROIMCS.INF and the\n"
    "temporary spectrum files; spectra and reports go where its dialogs are told.\n"};

} // namespace

bool AskInstrumentNumber(int argc, QString &numberText)
{
    numberText = QStringLiteral("1");
    if (argc > 1)
        return true;
    QString answer = numberText;
    if (!win::CurrentPrompter().InputQuery(QStringLiteral("MCA ** App Initialyze **"), QStringLiteral("Network MCA No."),
                                           answer))
        return false;
    numberText = answer;
    return true;
}

int HalmonMain(int argc, char **argv)
{
    // Before the application: an option needs no display and leaves no file behind.
    if (const int code = hal::HandleDashArguments(argc, argv, HalmonUsage, stdout, stderr); code >= 0)
        return code;
    if (const int code = hal::CheckDesktopSession(HalmonUsage, stderr); code >= 0)
        return code;
    hal::THalApplication app(argc, argv);
    if (!AskInstrumentNumber(argc, McaNoText))
        return 0;
    QCoreApplication::setApplicationName(QStringLiteral("HALMON"));
    QApplication::setWindowIcon(hal::ProgramIcon(QStringLiteral(":/icons/halmon.svg")));
    CreateForms();
    hal::InstallTerminationHandler([] {
        if (MainForm)
            MainForm->CloseWithoutQuestion();
        // The close does not end the program by itself while a start-up message was open.
        QCoreApplication::exit(0);
    });
    MainForm->show();
    const int code = hal::RunEventLoop(app);
    // A close that did not pass through the window (the session ending) still saves.
    MainForm->FormClose();
    DestroyForms();
    return code;
}

} // namespace halmon
