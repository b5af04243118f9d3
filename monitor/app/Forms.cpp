// Forms.cpp - the global instances of the auto-created windows and the data module.
#include "Forms.h"

#include "ComUnit.h"
#include "Main.h"

namespace halmon {

TMainForm *MainForm = nullptr;
TComData *ComData = nullptr;
TJobconForm *JobconForm = nullptr;
TfrmEcalM *frmEcalM = nullptr;
TfrmEcalS *frmEcalS = nullptr;
TFrmNaturalCh *FrmNaturalCh = nullptr;
TfrmSetDir *frmSetDir = nullptr;
TfrmTrend *frmTrend = nullptr;

void CreateForms()
{
    MainForm = new TMainForm;
    ComData = new TComData;
    JobconForm = new TJobconForm;
    frmEcalM = new TfrmEcalM;
    frmEcalS = new TfrmEcalS;
    FrmNaturalCh = new TFrmNaturalCh;
    frmSetDir = new TfrmSetDir;
    frmTrend = new TfrmTrend;
}

void DestroyForms()
{
    delete frmTrend;
    frmTrend = nullptr;
    delete frmSetDir;
    frmSetDir = nullptr;
    delete FrmNaturalCh;
    FrmNaturalCh = nullptr;
    delete frmEcalS;
    frmEcalS = nullptr;
    delete frmEcalM;
    frmEcalM = nullptr;
    delete JobconForm;
    JobconForm = nullptr;
    delete ComData;
    ComData = nullptr;
    delete MainForm;
    MainForm = nullptr;
}

} // namespace halmon
