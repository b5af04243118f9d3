// RefrshUnit.h - TRefreshIntDlg, the display refresh interval and the instrument's data reading
// time, both in ms. OK writes the refresh interval into McaSetup and hands the reading time back
// in NewReadInterval; the menu handler applies both.
#pragma once

#include <QDialog>
#include <cstdint>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace halmon {

class TComData;

class TRefreshIntDlg : public QDialog {
    Q_OBJECT
public:
    explicit TRefreshIntDlg(TComData &data, QWidget *parent = nullptr);

    uint8_t Accepted = 0;
    int32_t NewReadInterval = 0; // ms; McaSetup's value until OK reads the field

    QFrame *Bevel1 = nullptr;
    QLabel *Label1 = nullptr, *Label3 = nullptr;
    QLineEdit *ReadMaskEdit = nullptr, *DispMaskEdit = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();
    bool FormCloseQuery();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TComData &Data;
};

} // namespace halmon
