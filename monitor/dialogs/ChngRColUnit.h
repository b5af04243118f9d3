// ChngRColUnit.h - TChngRoiColDlg, the colour of the current ROI of a display slot, chosen from
// the first eight palette colours (blue, red, fuchsia, lime, aqua, yellow, white, black).
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QPushButton;

namespace halmon {

class TComData;

class TChngRoiColDlg : public QDialog {
    Q_OBJECT
public:
    explicit TChngRoiColDlg(TComData &data, QWidget *parent = nullptr);

    uint8_t Accepted = 0;
    int16_t Slot = 1;      // the display slot; set by the caller

    QLabel *Label1 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr;
    QLabel *Swatches[8] = {}; // Label2 .. Label9
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void LabelClick(int index); // Label2Click .. Label9Click
    void OKBtnClick();
    // Stores the chosen colour when accepted; always lets the dialog close.
    bool FormCloseQuery();
    QRgb Chosen() const { return ChosenColour; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Paint(QLabel *label, QRgb colour);
    TComData &Data;
    QRgb ChosenColour = 0;
};

} // namespace halmon
