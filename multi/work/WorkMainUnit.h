// WorkMainUnit.h - TfrmWorkMain, the controller's work window: eight instruments at once (1..8 or
// 9..16), each as a small dotted spectrum in its own panel, drawn with the spectrum window's
// scale and slot 0's colours. A click on a panel selects its instrument for the spectrum window;
// a double click also shows that window.
//
// The control window makes it on demand (TfrmMain::OpenWorkWindow) and fills its labels
// (TfrmMain::FillWorkLabels); the polling redraws its panels after each completed spectrum.
#pragma once

#include "SpcCanvas.h"

#include <QImage>
#include <QMainWindow>

#include <array>
#include <cstdint>
#include <vector>

class QGroupBox;
class QLabel;
class QStatusBar;

namespace halmulti {

class TfrmWorkMain;

// Everything a panel's picture is drawn from but the counts: the same look and counts draw the
// same picture.
struct TPanelLook {
    int Slot = 0;
    QSize Size;                                // the off-screen image's
    QRgb Background = 0, Trace = 0, Grid = 0;
    bool GridOn = false, Linear = false;
    int Decades = 0;                           // of the logarithmic grid and trace
    double FullScale = 0;                      // the linear full scale, or the decades
    double Ln10 = 0;
    int Width = 0;                             // channels drawn
    bool operator==(const TPanelLook &) const = default;
};

// One panel's paint box: shows the picture its panel's slot was last drawn into.
class TWorkPaintBox : public QWidget {
    Q_OBJECT
public:
    TWorkPaintBox(TfrmWorkMain &owner, int tag, QWidget *parent);
    int Tag() const { return BoxTag; }
    QImage Picture; // what the box shows; the window copies its off-screen image here
    // What Picture was drawn from (Drawn false before the first drawing).
    bool Drawn = false;
    TPanelLook DrawnLook;
    std::vector<int32_t> DrawnCounts;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TfrmWorkMain &Owner;
    int BoxTag;
};

class TfrmWorkMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmWorkMain(QWidget *parent = nullptr);

    // ---- components ---------------------------------------------------------------------------
    QGroupBox *grpINF = nullptr;
    QLabel *Label12 = nullptr, *Label13 = nullptr, *Label17 = nullptr, *lblTUnit = nullptr,
           *lblCmnt = nullptr;                       // mode, memory size, preset, unit, comment
    QWidget *Panel2 = nullptr;                       // holds the eight panels
    std::array<QWidget *, 8> Panel{};                // Panel5..Panel12, in slot order
    std::array<TWorkPaintBox *, 8> PaintBox{};       // PaintBox1..PaintBox8, Tag 0..7
    std::array<QLabel *, 8> Label{};                 // Label1..Label8: "MCA#n"
    std::array<QLabel *, 8> lblPort{};               // lblPort1..lblPort8: the instrument's address
    QStatusBar *StatusBar1 = nullptr;

    // ---- handlers -----------------------------------------------------------------------------
    void FormShow();
    bool FormCloseQuery();
    void FormResize() { LayoutWorkPanels(); }
    // Holds a proposed size at the minimum size or more: 422 x 256 (96 dpi, scaled with the font),
    // raised to what the texts need (FitMinimumToTexts).
    void FormCanResize(int &newWidth, int &newHeight) const;
    // Sets the minimum size to what the header, the panels' captions beside the longest address
    // and a plot in each panel need in the window's font.
    void FitMinimumToTexts();
    void FormPaint() { RedrawWorkPanels(); }
    void PaintBox1Paint(int tag);
    void DispSpcMouseDown(int tag, Qt::MouseButton button);
    void DispSpcDblClick(int tag);

    // ---- routines -----------------------------------------------------------------------------
    void LayoutWorkPanels();
    // Draws instrument `slot` into its panel, while that panel shows it (slots WorkFirstSlot ..
    // WorkFirstSlot + 7) and only when its picture would change; any other slot is left alone.
    void DrawWorkPanel(int slot);
    void RedrawWorkPanels();
    // The information labels from the current slot.
    void FillWorkHeader();

    const QImage &OffScreen() const { return Image; }
    uint64_t Compositions = 0; // panels composed so far

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateComponents();
    // The instrument of panel `tag` becomes the one the spectrum window and the header show.
    void SelectSlot(int tag);
    TPanelLook LookOf(int slot) const;
    // Draws a panel on the off-screen image (sized like the paint boxes).
    void ComposePanel(const TPanelLook &look);
    // Composes the panel of `slot` into its box's picture when what it shows changed; true then.
    bool UpdatePanel(int slot);
    double Scale = 1;
    int CaptionWidth = 0; // a panel caption's width: "MCA#16" in the window's font
    bool Shown = false;
    QImage Image; // the off-screen image, the size of a paint box
    hal::TSpcCanvas Canvas{Image};
    hal::TLogDepths LogDepths; // the logarithmic rows of the counts drawn
};

} // namespace halmulti
