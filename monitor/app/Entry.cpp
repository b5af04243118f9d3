// Entry.cpp - the monitor's entry routine.
#include "Entry.h"

#include "Application.h"
#include "ComUnit.h"
#include "Forms.h"
#include "Main.h"
#include "ProgramIcon.h"
#include "Prompter.h"

namespace halmon {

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
    hal::THalApplication app(argc, argv);
    if (!AskInstrumentNumber(argc, McaNoText))
        return 0;
    QCoreApplication::setApplicationName(QStringLiteral("HALMON"));
    QApplication::setWindowIcon(hal::ProgramIcon(QStringLiteral(":/icons/halmon.svg")));
    CreateForms();
    hal::InstallTerminationHandler([] {
        if (MainForm)
            MainForm->CloseWithoutQuestion();
        else
            QCoreApplication::quit();
    });
    MainForm->show();
    const int code = app.exec();
    // A close that did not pass through the window (the session ending) still saves.
    MainForm->FormClose();
    DestroyForms();
    return code;
}

} // namespace halmon
