// MainJobs.cpp - the main window: the job window and the requests it hands to this window.
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"

#include <QStatusBar>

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

// The printed reports belong to MainReports.cpp; until they are linked in here, a request is
// taken and acknowledged in the status bar so that the job goes on.
void TMainForm::HardCopyJob() { StatusBar1->showMessage(QStringLiteral("Hard copy")); }

void TMainForm::PrintROIData(int roi) { StatusBar1->showMessage(QStringLiteral("ROI report %1").arg(roi)); }

} // namespace halmon
