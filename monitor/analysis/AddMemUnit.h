// AddMemUnit.h - TAddMEMDlg, the operator and number of "MEM = MEM op k" (spectrum arithmetic
// with a constant). MClcMcaUnit's TMemClcMcaDlg adds the factor's brackets for "MEM op (k x MCA)".
#pragma once

#include <QDialog>

#include <cstdint>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace halmon {

class TAddMEMDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAddMEMDlg(QWidget *parent = nullptr);

    uint8_t Accepted = 0; // 1 after OK

    QLabel *Label1 = nullptr;
    QComboBox *ComboBox1 = nullptr; // 0 "＋", 1 "－", 2 "×", 3 "÷"
    QLineEdit *MaskEdit1 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    // Before each showing: not accepted, operator "＋".
    void FormShow();
    // OK is refused (with a beep) while the edit does not begin with a number.
    void OKBtnClick();
    void CancelBtnClick();

protected:
    QHBoxLayout *Row = nullptr; // label, operator, number
};

} // namespace halmon
