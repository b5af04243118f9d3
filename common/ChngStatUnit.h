// ChngStatUnit.h - TChngStatDlg, the status dialog both programs show: it edits the status and
// acquisition fields of one display slot's settings record (instrument number, mode, memory size,
// time unit, stop mode or MCS kind, preset, dwell, live and real time, start date and time,
// energy and FWHM calibration, energy unit, comment).
//
// The dialog edits a working copy; OK writes back only the fields whose control the user changed,
// and only those of the mode selected, so an unchanged OK leaves every byte of the record as it
// was. Empty or unreadable fields keep their value.
#pragma once

#include "SlotSettings.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hal {

struct ChngStatOptions {
    SlotSettings *Slots = nullptr;  // the program's display slot records
    int SlotCount = 0;
    SlotSettings *Setup = nullptr;  // the program's settings record; mirrors slot SetupSlot
    int SetupSlot = 1;
    std::array<QString, 10> TimeUnitNames; // "10μs" .. "255sec" by index
};

class TChngStatDlg : public QDialog {
    Q_OBJECT
public:
    explicit TChngStatDlg(const ChngStatOptions &options, QWidget *parent = nullptr);

    int16_t Slot = 0;                 // the display slot edited; set by the caller
    SlotSettings Work;                // working copy of the edited fields
    uint8_t Accepted = 0;             // 1 when closed with OK
    std::array<QString, 4> PresetTexts; // Label5/Label6 captions: PHA (0, 1), MCS (2, 3)

    // 0: the slot's fields into Work; 1: Work back into the slot and, for the mirrored slot,
    // into the settings record.
    void CopySlotStatus(int direction);

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
           *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr;
    QLineEdit *MaskEdit1 = nullptr, *MaskEdit2 = nullptr, *MaskEdit3 = nullptr, *MaskEdit4 = nullptr,
              *MaskEdit5 = nullptr, *MaskEdit6 = nullptr, *MaskEdit7 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr,
              *Edit10 = nullptr, *Edit11 = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr, *ComboBox4 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void ComboBox1Change();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SlotSettings *Record() const;
    void ShowMode(bool mcs);
    void Commit();

    ChngStatOptions Opt;
};

// The start date as shown: "%02d/%02d/%02d" for a year below 100, "%03d/..." below 1000, else
// "%04d/%02d/%02d".
QString StartDateText(const SlotSettings &s);

} // namespace hal
