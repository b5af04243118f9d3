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
    if (request <= 0)
        return; // none, or one being served while its failure is told
    // Still pending for the job while it prints and while a failure is told: the job's next row
    // waits for it.
    ComData->PrintRequest = -1;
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
    if (ComData && ComData->PrintRequest == -1)
        ComData->PrintRequest = 0;
}

} // namespace halmon
