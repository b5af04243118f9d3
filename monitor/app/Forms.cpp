// Forms.cpp - the global instances of the auto-created windows and the data module.
#include "Forms.h"

#include "FormsRegistry.h"

#include "ComUnit.h"
#include "Main.h"

namespace halmon {

// Each pointer stays null until CreateForms fills it, which is why the termination handler in
// Entry.cpp tests MainForm before using it.
TMainForm *MainForm = nullptr;
TComData *ComData = nullptr;
TJobconForm *JobconForm = nullptr;
TfrmEcalM *frmEcalM = nullptr;
TfrmEcalS *frmEcalS = nullptr;
TFrmNaturalCh *FrmNaturalCh = nullptr;
TfrmSetDir *frmSetDir = nullptr;
TfrmTrend *frmTrend = nullptr;

namespace {
// The registry keeps the creation order, so that DestroyAll can free the windows in reverse, the
// main window last.
hal::TFormsRegistry Registry;
}

void CreateForms()
{
    Registry.Create(MainForm);
    Registry.Create(ComData);
    Registry.Create(JobconForm);
    Registry.Create(frmEcalM);
    Registry.Create(frmEcalS);
    Registry.Create(FrmNaturalCh);
    Registry.Create(frmSetDir);
    Registry.Create(frmTrend);
}

void DestroyForms() { Registry.DestroyAll(); }

} // namespace halmon
