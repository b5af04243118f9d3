// Forms.h - the program's auto-created windows and data module, one global instance each,
// created by the entry routine in a fixed order (the main window first, so it becomes the
// application's main window) and freed in reverse order. The windows other than the main window
// are still plain shells.
#pragma once

#include <QGroupBox>
#include <array>

#include "NatChUnit.h"

#include <QDialog>

namespace halmon {

class TMainForm;
class TComData;

// The job window: the main window hands it its texts before each showing.
class TJobconForm : public QDialog {
    Q_OBJECT
public:
    explicit TJobconForm(QWidget *parent = nullptr);
    QGroupBox *GroupBox3 = nullptr;     // the job commands group
    std::array<QString, 14> MsgText;    // the window's prompts and messages
};
class TfrmEcalM : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEcalM(QWidget *parent = nullptr);
};
class TfrmEcalS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEcalS(QWidget *parent = nullptr);
};
class TfrmSetDir : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetDir(QWidget *parent = nullptr);
};
class TfrmTrend : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTrend(QWidget *parent = nullptr);
    bool Measuring = false; // a ROI-MCS measurement runs
};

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
