// SetIPUnit.h - TSetIPDlg, the instrument's IP address and the network traffic level (which sets
// the link pause). The menu handler reads the address text, the result flag and the pause.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace halmon {

class TSetIPDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSetIPDlg(QWidget *parent = nullptr);

    uint8_t Accepted = 0; // 1 after OK

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QLineEdit *IPMaskEdit = nullptr, *PortMaskEdit = nullptr;
    QComboBox *cmbNetTrafic = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    // The address shown in the mask, each field left-aligned.
    void SetAddress(const QString &address);
    // The link pause (ms) of the selected traffic level.
    int SelectedPause() const;
    void SelectPause(int pauseMs);

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
};

// The address of the mask text "a.b.c.d" as "%d.%d.%d.%d" (blanks and leading zeros dropped);
// empty when a field is blank or above 255.
std::optional<QString> ParseIpAddress(const QString &maskText);

} // namespace halmon
