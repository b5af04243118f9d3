// SetCmntUnit.h - TSetCmntDlg, the file comment asked before a binary spectrum file is saved:
// it shows the comment of one display slot and, when closed with OK, stores the edited text
// (at most 63 bytes of UTF-8, which the edit enforces as the user types) back into that slot.
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace halmon {

class TComData;

class TSetCmntDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSetCmntDlg(TComData &data, QWidget *parent = nullptr);

    int16_t Slot = 0;     // the display slot whose comment is edited; set by the caller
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
    TComData &Data;
};

} // namespace halmon
