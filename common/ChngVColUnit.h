// ChngVColUnit.h - TChngVColDlg, the ten display colours of a slot record: trace, background,
// grid, cursor and overlap for the MCA slots (items 0..4) and for the work, Cal and Mem slots
// (items 5..9), each chosen from the palette's first fifteen colours.
#pragma once

#include <QDialog>
#include <QRgb>
#include <array>
#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace halmon {

class TComData;

class TChngVColDlg : public QDialog {
    Q_OBJECT
public:
    explicit TChngVColDlg(TComData &data, QWidget *parent = nullptr);

    uint8_t Accepted = 0;
    int16_t Slot = 1;                    // the record whose colours are shown
    int32_t SelectedItem = 0;            // 0..9
    std::array<QRgb, 10> ItemColours{};  // colour values shown for the items

    static constexpr int PaletteLabelCount = 15; // Label3 .. Label17: palette entries 0..14

    QGroupBox *GroupBox1 = nullptr;
    std::array<QRadioButton *, 10> RadioButtons{}; // RadioButton1 .. RadioButton10, Tags 0..9
    std::array<QLabel *, 10> Swatches{};           // MCASpcLbl .. MEMOverLbl
    std::array<QLabel *, PaletteLabelCount> PaletteLabels{};
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QPushButton *Button1 = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;

    void FormShow();
    void MCASelButton(int tag);
    void PaletteLabelClick(int entry); // Label3Click .. Label17Click
    void Button1Click();
    void OKBtnClick();
    void CancelBtnClick();
    bool FormCloseQuery();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRgb PaletteColour(int index) const;
    void SetItemColour(int item, QRgb colour);

    TComData &Data;
};

} // namespace halmon
