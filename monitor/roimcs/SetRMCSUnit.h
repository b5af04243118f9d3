// SetRMCSUnit.h - TfrmSetROIMCS, the set-up of the next ROI-MCS measurement: preset and time unit
// of a step, number of steps, stop mode, NET or GROSS areas, clear mode, data file name and save
// folder, and whether every step's spectrum is saved. The owner fills it and commits it on OK
// (TfrmTrend::MesureParameter).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace halmon {

// The save-path question of the set-up (the path dialog in file mode). True when a folder was
// chosen: `dir` and `fileName` then hold the choice.
bool BrowseRoiMcsPath(QWidget *parent, QString &dir, QString &fileName);

class TfrmSetROIMCS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetROIMCS(QWidget *parent = nullptr);

    QLineEdit *edtPSet = nullptr, *edtMeasCnt = nullptr, *edtFName = nullptr, *edtFPath = nullptr;
    QComboBox *TUnitComb = nullptr;
    QRadioButton *rgrpRorL[2] = {}, *rgrpNetGross[2] = {}, *rgrpMDataClear[2] = {};
    QCheckBox *ckbxMCASave = nullptr;
    QPushButton *Button1 = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;
    int Accepted = 0;
    // Called with the chosen folder when the path chooser was answered (the owner stores it at
    // once, whatever the dialog's answer).
    std::function<void(const QString &dir, const QString &fileName)> PathChosen;

    void BtnCntrClick(int tag);
    void Button1Click();
    void rgrpMDataClearClick();
    static int Selected(QRadioButton *const (&group)[2]);
    static void Select(QRadioButton *const (&group)[2], int index);
};

} // namespace halmon
