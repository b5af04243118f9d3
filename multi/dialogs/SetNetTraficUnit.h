// SetNetTraficUnit.h - TSetNetTraficDlg, the network traffic level: seven entries from slowest to
// fastest. The caller selects the entry before showing the dialog and reads it back when the
// dialog was accepted; the control window maps entries to link pauses.
#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;

namespace halmulti {

class TSetNetTraficDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int EntryCount = 7;

    explicit TSetNetTraficDlg(QWidget *parent = nullptr);

    uint8_t Accepted = 0;

    QLabel *Label3 = nullptr;
    QComboBox *cmbNetTrafic = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace halmulti
