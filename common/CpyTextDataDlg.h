// CpyTextDataDlg.h - TfrmCopyTextData, the channel-range dialog both programs show: one or two
// numbers (a start and an end channel, a ROI number range, or one channel or energy). Callers
// set the captions, the option for a decimal point in the first field and, for one value, hide
// the second field with SetSingleValue.
#pragma once

#include <QDialog>
#include <cstdint>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hal {

class NumericEditGuard;

class TfrmCopyTextData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCopyTextData(QWidget *parent = nullptr);

    uint8_t Accepted = 0;   // 1 when closed with OK
    int32_t StartValue = 0; // the number of Edit1 after OK; kept when Edit1 holds none
    int32_t EndValue = 0;   // the number of Edit2 after OK; kept when Edit2 holds none
    uint8_t AllowPoint = 0; // 1: Edit1 takes a decimal point (set before showing)

    // One value: Edit2 and Label2 hidden, Edit1 takes up to `maxChars` characters.
    void SetSingleValue(int maxChars);

    QFrame *Bevel1 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    NumericEditGuard *Guard1 = nullptr;
};

} // namespace hal
