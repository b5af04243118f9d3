// Forms.h - the program's auto-created windows and data module, one global instance each,
// created by the entry routine in a fixed order (the main window first, so it becomes the
// application's main window) and freed in reverse order.
#pragma once

#include "EcalMUnit.h"
#include "EcalSUnit.h"
#include "JobconUnit.h"
#include "NatChUnit.h"
#include "SetDirUnit.h"
#include "TrendUnit.h"

namespace halmon {

class TMainForm;
class TComData;
using hal::TFrmNaturalCh; // shared with the controller

extern TMainForm *MainForm;
extern TComData *ComData;
extern TJobconForm *JobconForm;
extern TfrmEcalM *frmEcalM;
extern TfrmEcalS *frmEcalS;
extern TFrmNaturalCh *FrmNaturalCh;
extern TfrmSetDir *frmSetDir;
extern TfrmTrend *frmTrend;

// Creates the windows and the data module in the order MainForm, ComData, JobconForm, frmEcalM,
// frmEcalS, FrmNaturalCh, frmSetDir, frmTrend; Destroy frees them in reverse order.
void CreateForms();
void DestroyForms();

} // namespace halmon
