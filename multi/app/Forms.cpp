// Forms.cpp - the global instances of the controller's windows and data module.
#include "Forms.h"

#include "ComDataUnit.h"
#include "Main.h"
#include "MainUnit.h"
#include "NetCheckUnit.h"

namespace halmulti {

TfrmMain *frmMain = nullptr;
TComData *ComData = nullptr;
TMainForm *MainForm = nullptr;
TfrmNetCheck *frmNetCheck = nullptr;

void CreateForms()
{
    frmMain = new TfrmMain;
    ComData = new TComData;
    MainForm = new TMainForm;
    frmNetCheck = new TfrmNetCheck;
}

void DestroyForms()
{
    delete frmNetCheck;
    frmNetCheck = nullptr;
    delete MainForm;
    MainForm = nullptr;
    delete ComData;
    ComData = nullptr;
    delete frmMain;
    frmMain = nullptr;
}

} // namespace halmulti
