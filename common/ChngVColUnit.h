// ChngVColUnit.h - TChngVColDlg, the display colours of a slot record, each chosen from the
// palette's first fifteen colours. The monitor's ten: trace, background, grid, cursor and
// overlap for the MCA slots (items 0..4) and for the work, Cal and Mem slots (items 5..9). The
// controller's five: spectrum, background, frame, cursor and marker of its spectrum window.
#pragma once

#include "DisplayTables.h"
#include "SlotSettings.h"

#include <QDialog>
#include <QRgb>
#include <array>
#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace hal {

struct ViewColourOptions {
    int Items = 10;                                   // 10, or 5 (one column)
    std::array<const char *, 5> Captions = {"Spectrum", "Back", "Frame", "Cursor", "Overlap"};
    std::array<const char *, 10> SwatchNames = {"MCASpcLbl", "MCABckLbl", "MCAFrameLbl", "MCACursorLbl", "MCAOverLbl",
                                                "MEMSpcLbl", "MEMBckLbl", "MEMFrameLbl", "MEMCursorLbl", "MEMOverLbl"};
    // "Default": palette entries lime, black, red, red, aqua per column.
    std::array<int, 10> Defaults = {3, 7, 1, 1, 4, 3, 7, 1, 1, 4};
    // A colour index outside the palette shows the item's default colour, else black.
    bool DefaultWhenOutOfRange = false;
    const char *Title = "";

    // The controller's spectrum window.
    static ViewColourOptions Controller()
    {
        ViewColourOptions o;
        o.Items = 5;
        o.Captions = {"Spectrum", "Back", "Frame", "Cursor", "Marker"};
        o.SwatchNames = {"MCASpcLbl", "MCABckLbl", "MCAFrameLbl", "MCACursorLbl", "MCAMarkerLbl"};
        o.DefaultWhenOutOfRange = true;
        o.Title = "Change View Color";
        return o;
    }
};

class TChngVColDlg : public QDialog {
    Q_OBJECT
public:
    // Shows and, when closed with OK, edits the colour indexes 0 .. Items - 1 of `record`.
    TChngVColDlg(const std::array<int32_t, PaletteSize> &palette, SlotSettings &record,
                 const ViewColourOptions &options = {}, QWidget *parent = nullptr);

    uint8_t Accepted = 0;
    int32_t SelectedItem = 0;            // 0 .. Items - 1
    std::array<QRgb, 10> ItemColours{};  // colour values shown for the items

    static constexpr int PaletteLabelCount = 15; // Label3 .. Label17: palette entries 0..14

    QGroupBox *GroupBox1 = nullptr;
    std::array<QRadioButton *, 10> RadioButtons{}; // RadioButton1 .., Tags 0 .. Items - 1
    std::array<QLabel *, 10> Swatches{};           // by the options' swatch names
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
    // The colour of a palette index; one outside the palette shows `fallback`.
    QRgb PaletteColour(int index, int fallback = 7) const;
    void SetItemColour(int item, QRgb colour);

    const std::array<int32_t, PaletteSize> &Palette;
    SlotSettings &Record;
    ViewColourOptions Options;
};

} // namespace hal
