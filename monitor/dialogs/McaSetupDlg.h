// McaSetupDlg.h - TfrmMCASetup, how the instrument acquires: mode (PHA or MCS), memory size,
// presets and their units, MCS kind, dwell, sweeps and sweep factor, and the discriminators LLD,
// ULD and ZERO. It reads the live slot record and, on OK, writes every accepted value into it
// and into McaSetup; the menu handler then acts on the instrument.
#pragma once

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace halmon {

class TComData;

// A radio group with an item index like the design's radio groups (-1: none selected).
struct TRadioGroup {
    QGroupBox *Box = nullptr;
    QButtonGroup *Buttons = nullptr;
    int ItemIndex() const;
    void SetItemIndex(int index);
};

class TfrmMCASetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMCASetup(TComData &data, QWidget *parent = nullptr);

    uint8_t Accepted = 0; // 1 after OK
    int16_t McaNo = 1;    // the instrument number shown; set by the caller

    TRadioGroup MCAModeGrp, StopModeGrp, SetupModeGrp;
    QComboBox *MemSizCmb = nullptr, *TUnitComb = nullptr;
    QLineEdit *PresetMask = nullptr, *DowelMask = nullptr, *PSweepMask = nullptr, *edtSweepS = nullptr,
              *edtLLD = nullptr, *edtULD = nullptr, *edtZERO = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label10 = nullptr, *Label11 = nullptr,
           *lblLLD = nullptr, *lblULD = nullptr, *lblZERO = nullptr, *PortLbl = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void MCAModeGrpClick();
    void OKBtnClick();
    void CancelBtnClick();
    // Commits the values when accepted; never refuses closing.
    bool FormCloseQuery();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyModeLayout(int mode);
    bool HasMcs() const;

    TComData &Data;
};

} // namespace halmon
