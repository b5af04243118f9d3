// RoiClearUnit.h - TClearRoiDlg, the two-choice dialog both programs show (clear all ROIs or the
// current one, copy the picture or the whole window). The caller fills the three texts before
// showing it and reads Accepted and FirstChoice afterwards.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QPushButton;
class QRadioButton;

namespace hal {

class TClearRoiDlg : public QDialog {
    Q_OBJECT
public:
    explicit TClearRoiDlg(QWidget *parent = nullptr);

    QString CaptionText, FirstText, SecondText; // set by the caller before showing
    uint8_t Accepted = 0;    // 1 after OK, 0 after cancel; reset each time the dialog is shown
    uint8_t FirstChoice = 0; // 1 while the first choice is selected

    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void RadioButtonClick(QRadioButton *button);
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace hal
