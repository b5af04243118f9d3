// Forms.cpp - the global instances and the shells of the windows still to be built.
#include "Forms.h"

#include "ComUnit.h"
#include "Main.h"

namespace halmon {

// Each pointer is null before CreateForms runs and again after DestroyForms.
TMainForm *MainForm = nullptr;
TComData *ComData = nullptr;
TJobconForm *JobconForm = nullptr;
TfrmEcalM *frmEcalM = nullptr;
TfrmEcalS *frmEcalS = nullptr;
TFrmNaturalCh *FrmNaturalCh = nullptr;
TfrmSetDir *frmSetDir = nullptr;
TfrmTrend *frmTrend = nullptr;

// The object names repeat the global and member names, so a search by object name finds each
// window and the group.
TJobconForm::TJobconForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("JobconForm"));
    // GroupBox3 is parented to the dialog, so Qt frees it with the dialog.
    GroupBox3 = new QGroupBox(this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
}
TfrmEcalM::TfrmEcalM(QWidget *parent) : QDialog(parent) { setObjectName(QStringLiteral("frmEcalM")); }
TfrmEcalS::TfrmEcalS(QWidget *parent) : QDialog(parent) { setObjectName(QStringLiteral("frmEcalS")); }
TfrmSetDir::TfrmSetDir(QWidget *parent) : QDialog(parent) { setObjectName(QStringLiteral("frmSetDir")); }
TfrmTrend::TfrmTrend(QWidget *parent) : QDialog(parent) { setObjectName(QStringLiteral("frmTrend")); }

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
    // Each delete is followed by nulling its pointer, so code running later sees null rather than
    // a freed object; ComData goes after every dialog and before MainForm.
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
