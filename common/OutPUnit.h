// OutPUnit.h - TfrmOutPDlg, the output options of a text spectrum file: header lines, one column
// or rows of ten, channel numbers, and the compress rates (shown only where a caller asks for
// them; no writer uses them). The monitor starts with one column ticked; the controller's
// spectrum window with rows of ten and the compress group shown.
#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace hal {

// The state the dialog starts in.
struct OutPOptions {
    int32_t OneRowList = 1;  // 1 = "one Row list" ticked
    uint8_t ShowCompress = 1;
};

class TfrmOutPDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOutPDlg(QWidget *parent = nullptr, const OutPOptions &options = {});

    uint8_t Accepted = 0;       // 1 when closed with "Ok"
    int32_t Header = 1;         // 1 = write the header lines
    int32_t OneRowList = 1;     // 1 = one column, 0 = rows of ten
    int32_t ChannelNumbers = 1; // 1 = write channel numbers
    int32_t XRate = 1, YRate = 1; // compress rates 1..64
    uint8_t ShowCompress = 1;   // 1 = show the "Compress Rate" group

    QCheckBox *chkbxHead = nullptr, *chkbxRow = nullptr, *chkbxChn = nullptr;
    QComboBox *cmbbxXCmp = nullptr, *cmbbxYCmp = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    void FormShow();
    void BtnCntrl(QObject *sender);
    void chkbxHeadClick() { Header = Checked(chkbxHead); }
    void chkbxRowClick() { OneRowList = Checked(chkbxRow); }
    void chkbxChnClick() { ChannelNumbers = Checked(chkbxChn); }
    void cmbbxXCmpChange(int index) { XRate = index + 1; }
    void cmbbxYCmpChange(int index) { YRate = index + 1; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    static int32_t Checked(const QCheckBox *box);
};

} // namespace hal
