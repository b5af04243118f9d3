// Forms.cpp - the global instances of the controller's windows and data module.
#include "Forms.h"

#include "FormsRegistry.h"

#include "ComDataUnit.h"
#include "JobconUnit.h"
#include "Main.h"
#include "MainUnit.h"
#include "NetCheckUnit.h"
#include "StatusUnit.h"

namespace halmulti {

// These stay null until CreateForms runs; the entry routine's termination handler checks frmMain
// for null before closing it.
TfrmMain *frmMain = nullptr;
TComData *ComData = nullptr;
TfrmStatusPanel *frmStatusPanel = nullptr;
TMainForm *MainForm = nullptr;
TfrmNetCheck *frmNetCheck = nullptr;
TfrmJobcon *frmJobcon = nullptr;

namespace {
hal::TFormsRegistry Registry;
}

// The entry routine calls this once the application object exists and before it connects to
// frmMain's Closed signal and shows it, so frmMain must be set by here.
void CreateForms()
{
    Registry.Create(frmMain);
    Registry.Create(ComData);
    Registry.Create(frmStatusPanel);
    Registry.Create(MainForm);
    Registry.Create(frmNetCheck);
    Registry.Create(frmJobcon);
}

// The entry routine calls this after the event loop ends and after frmMain->FormClose(), so the
// windows still exist while that close runs.
void DestroyForms() { Registry.DestroyAll(); }

} // namespace halmulti
