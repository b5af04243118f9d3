// MainJobs.cpp - the main window: the job window and the requests it hands to this window.
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"

namespace halmon {

void TMainForm::ServeJobs() { Serve("Jobcon1", &TMainForm::Jobcon1Click); }

void TMainForm::ServeJobPrints()
{
    if (!ComData || ComData->JobRunning == 0)
        return;
    const int32_t request = ComData->PrintRequest;
    ComData->PrintRequest = 0;
    if (request == 1)
        HardCopyJob();
    else if (request == 2)
        PrintROIData(ComData->PrintRoiNumber);
}

} // namespace halmon
