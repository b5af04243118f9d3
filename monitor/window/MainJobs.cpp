// MainJobs.cpp - the main window: the job window and the requests it hands to this window.
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"
#include "UiTexts.h"

namespace halmon {

void TMainForm::ServeJobs() { Serve("Jobcon1", &TMainForm::Jobcon1Click); }

void TMainForm::ServeJobPrints()
{
    if (!ComData || ComData->JobRunning == 0)
        return;
    const int32_t request = ComData->PrintRequest;
    ComData->PrintRequest = 0;
    QString why;
    if (request == 1)
        why = HardCopyJob();
    else if (request == 2)
        why = PrintROIData(ComData->PrintRoiNumber);
    // Said as the job says a spectrum file it could not write.
    if (!why.isEmpty())
        ComData->NotifyMessage(QStringLiteral("Jobcon"),
                               UiTextOf(UiText::JobNotPrinted)
                                   .arg(UiTextOf(request == 1 ? UiText::JobHardCopy : UiText::JobRoiReport), why),
                               'E');
}

} // namespace halmon
