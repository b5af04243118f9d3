// EcalSUnit.h - TfrmEcalS, the 2-point energy calibration window: a lower and an upper peak,
// each an energy and a channel, give a linear calibration (A = 0) stored into the display slot
// the window was opened for and into McaSetup. Created once, shown modeless, stays on top.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace halmon {

// Linear calibration through (c1, E1) and (c2, E2): B and C; false when the channels are equal.
bool TwoPointCalibration(double e1, double c1, double e2, double c2, float &b, float &c);

class TfrmEcalS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEcalS(QWidget *parent = nullptr);
    // Shows the captions the window does not take on opening in the language loaded last.
    void ApplyUiTexts();

    int16_t Slot = 0;                    // display slot to calibrate, set by the caller
    char UseMarkers = 0;                 // '1' when the caller passed markers
    std::array<int32_t, 14> MarkerCh{};  // marker channels, -1 = none

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick() { close(); }
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace halmon
