// KEVUnit.h - TfrmKev, the three-letter energy unit shown beside the energy readout.
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace halmon {

class TComData;

class TfrmKev : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKev(TComData &data, QWidget *parent = nullptr);

    uint8_t Accepted = 0;
    QLineEdit *MaskEdit1 = nullptr; // three letters
    QLabel *Label1 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    // OK needs three letters; it stores them as the energy unit of McaSetup.
    void OKBtnClick();
    void CancelBtnClick();
    void FormCloseQuery();

private:
    TComData &Data;
};

} // namespace halmon
