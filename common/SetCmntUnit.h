// SetCmntUnit.h - TSetCmntDlg, the file comment asked before a binary spectrum file is saved:
// it shows the comment of one slot record and, when closed with OK, stores the edited text (at
// most 63 bytes of UTF-8, which the edit enforces as the user types) back into that record. The
// monitor names the slot in Slot; the controller's dialog follows its selected instrument
// (the CurSlot it is given).
#pragma once

#include "SlotSettings.h"

#include <QDialog>
#include <cstdint>
#include <span>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hal {

class TSetCmntDlg : public QDialog {
    Q_OBJECT
public:
    // `slots` are the records by slot number; with `curSlot` the dialog edits the record that
    // *curSlot names when it is shown and closed, and Slot is not used.
    explicit TSetCmntDlg(std::span<SlotSettings> records, const int32_t *curSlot = nullptr, QWidget *parent = nullptr);
    // A data module's records (its Slots).
    template <class Data>
        requires requires(Data &d) { std::span<SlotSettings>(d.Slots); }
    explicit TSetCmntDlg(Data &data, QWidget *parent = nullptr) : TSetCmntDlg(std::span<SlotSettings>(data.Slots), nullptr, parent)
    {
    }

    int16_t Slot = 0;     // the slot whose comment is edited; set by the caller
    uint8_t Accepted = 0; // 1 after OK

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    SlotSettings &Record() const;
    std::span<SlotSettings> Records;
    const int32_t *CurSlot;
};

} // namespace hal
