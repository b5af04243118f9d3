// Main.h - TMainForm, the controller's spectrum window: one instrument (CurSlot) in full, with its
// scales, cursor, markers, ROI areas and readouts, composed on an off-screen image and shown with
// one blit. All display settings (colours, trace mode, grid, automatic full scale, ROI display,
// decades, refresh interval, scale type) are slot 0's; start, width and cursor are the displayed
// slot's view.
//
// The definition is split by concern: Main.cpp (construction, life cycle, menus), MainView.cpp
// (repaint, drawing routines, readouts), MainPointer.cpp and MainKeys.cpp (cursor, zoom, plot
// controls, pointer, keyboard), MainFiles.cpp and MainClipboard.cpp (the menu commands, the ROI
// box and the comment field).
#pragma once

#include "DisplayTables.h"
#include "SlotSettings.h"
#include "SpcCanvas.h"
#include "ViewMath.h"

#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include <array>
#include <cstdint>
#include <utility>

class QAction;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStatusBar;

namespace hal {
struct ViewParams;
class TFrmNaturalCh;
}

namespace halmulti {

// The paint box: draws the window's off-screen image and passes its pointer events on.
class TSpcPaintBox : public QWidget {
    Q_OBJECT
public:
    TSpcPaintBox(const QImage &image, QWidget *parent);
signals:
    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    const QImage &Image;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // ---- components ---------------------------------------------------------------------------
    QWidget *Panel2 = nullptr;      // top strip: instrument number, mode, memory size, preset
    QWidget *Panel6 = nullptr;      // control panel on the right
    QWidget *Panel8 = nullptr;      // spectrum area: the paint box and the channel readouts
    QWidget *pnlDispChn = nullptr;  // channel readouts below the paint box
    TSpcPaintBox *SPCPntBox = nullptr;
    QListWidget *ListBox1 = nullptr; // the arrow keys' target, one pixel square
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StrtChnLbl = nullptr, *Label21 = nullptr, *ChnLbl = nullptr, *Label24 = nullptr, *EgnLbl = nullptr,
           *KEV = nullptr, *Label25 = nullptr, *CntLbl = nullptr, *EndChnLbl = nullptr;
    QLabel *lblMCANum = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label17 = nullptr, *lblTUnit = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr,
                *Button18 = nullptr, *Button19 = nullptr;
    QGroupBox *GroupBox6 = nullptr;  // "ROI information"
    QComboBox *ComboBox1 = nullptr;  // ROI number 1..99
    QLabel *lblLch = nullptr, *lblRch = nullptr, *NETLbl = nullptr, *GRSLbl = nullptr;
    QPushButton *btnROIONOFF = nullptr;
    QGroupBox *GroupBox7 = nullptr;  // "Meas. information"
    QLineEdit *edtCmnt = nullptr;    // the displayed slot's file comment
    QMenu *File1 = nullptr, *FileWrite1 = nullptr, *Edit1 = nullptr, *Setup1 = nullptr, *Misc1 = nullptr;
    QAction *BinaryFileWrite1 = nullptr, *ASCIIFileWrite1 = nullptr, *Exit1 = nullptr;
    QAction *CopyBitmapData1 = nullptr, *CopyTextData1 = nullptr, *CopyDataFile1 = nullptr;
    QAction *CursJump1 = nullptr;
    QAction *ColorSet1 = nullptr, *FrameONOFF1 = nullptr, *ClearMarker1 = nullptr;
    QTimer DispTimer;                // repaints after the arrow keys; 800 ms at design, stopped
    QImage Image1;                   // the off-screen picture, the paint box's size
    hal::TFrmNaturalCh *FrmNaturalCh = nullptr; // the natural channel window, made at its first Space

    // ---- fields -------------------------------------------------------------------------------
    int16_t SavedCursor = 0;         // 1 while an hourglass is shown
    QString LastFileName, LastFileDir; // last binary file written and its folder
    uint8_t LeftDown = 0;            // 1 while the left button is held after a press in the paint box
    std::array<char, 16> MarkerOn{}; // '1' where a marker entry is set
    std::array<int32_t, 16> MarkerCh{};
    int16_t MarkerCount = 0;         // next marker entry, 0..14
    float XScale = 1.0f;             // pixels per channel
    int32_t OneLevel = 0;            // row of a count of 1 in a logarithmic view
    int32_t TopY = 1, BottomY = 0;   // highest and lowest row a point may take
    int32_t CursorTickX = 0, CursorTickY = 0; // cursor tick drawn last
    int32_t StopDraw = 0;            // 1: the next trace drawing stops before its first point
    float ChPerPixel = 1.0f;         // 1 / XScale, at least 1.0
    double YScale = 1.0;             // (H - 2) / FullScale
    char PendingPicture = 0;         // 'F' or 'S' while a clipboard picture waits for the repaint
    uint8_t CommentEditing = 0;      // 1 while edtCmnt has the focus
    int32_t MemSize = 0;             // memory size of the displayed slot, at most 8192
    uint8_t ArrowHeld = 0;           // 1 while Left or Right is held down
    // The remembered trace: x offset and row of every drawn channel, per slot.
    std::array<std::array<int32_t, hal::MaxChannels>, 17> TraceX{}, TraceY{};

    // ---- view (MainView.cpp) ------------------------------------------------------------------
    // Makes a slot's view ready; the caption and the comment field follow only the displayed slot.
    void LoadSlotView(int slot);
    // The full repaint: background, grid, trace, ROI fill, readouts, cursor, markers, blit.
    void RefreshSpectrumView();
    // The polling's and DispTimer's repaint: the full repaint when it would give another picture
    // than the one shown, only the times readout when nothing but the displayed instrument's
    // times changed, otherwise nothing.
    void RefreshChangedView();
    // Full repaints and times-only repaints so far.
    uint64_t FullRepaints = 0, TimesRepaints = 0;
    void DrawSpectrum(int slot);
    void DrawLinearGrid(int divisions);
    void DrawLogGrid(int decades);
    void SetViewColours();
    int32_t CountAt(int slot, int channel) const;
    void DrawROIFill(int slot);
    void DrawCursor();
    void DrawMarker(int channel);
    void UpdateDispItem(int item);
    void ClampCursor();
    void Blit();
    // Redraw: RedrawAll := 1, the trace, the blit.
    void Redraw();
    static bool IsDarkColour(QRgb colour);
    // Colour of a role (0 trace, 1 background, 2 grid, 3 cursor, 4 marker) from slot 0.
    QRgb RoleColour(int role) const;
    // The displayed slot (CurSlot held to 1..16) and its view.
    int ShownSlot() const;
    hal::ViewParams &ShownView() const;
    bool LinearView() const;
    // Memory size of a slot, at most 8192.
    static int32_t SlotMemSize(const hal::SlotSettings &s);

    // ---- controls, pointer, keys (MainPointer.cpp, MainKeys.cpp) -------------------------------
    void CursorToLeft(int32_t channel);
    void CursorToRight(int32_t channel);
    void StrtChnLblClick();
    void EndChnLblClick();
    void ExpandView();
    void CompressView();
    // Around the cursor, by the view rule given (hal::ExpandView or hal::CompressView).
    void ZoomView(hal::ViewSpan (*zoom)(const hal::ViewSpan &, int32_t, int32_t));
    void PlotCntrlButton(QObject *sender);
    void PlotControl(int action);
    void SPCPntBoxMouseDown(Qt::MouseButton button, int x, int y);
    void SPCPntBoxMouseMove(int x, int y);
    void SPCPntBoxMouseUp(Qt::MouseButton button, int x, int y);
    void SPCPntBoxPaint();
    void AddMarker();
    // The channel under paint box column x, or -1 where no channel is (also in a paint box
    // narrower than 4 pixels).
    int32_t PointerChannel(int x) const;
    // One step of the vertical scale (-1 up, +1 down) without touching AutoScale; true when the
    // step or the decades changed.
    bool StepScale(int direction);
    // Left edge of the times readout plus 50: the right edge of CntLbl over the paint box.
    int TimesX0() const;
    // The key preview; true when the key is kept from the focused control.
    bool PreviewKey(QKeyEvent *event);
    // True when the key is kept from the focused control.
    bool FormKeyUp(int key, Qt::KeyboardModifiers shift);
    void FormKeyPress(QChar c);
    void FormKeyDown(int key);
    bool ListBox1KeyDown(int key);
    void ListBox1KeyUp(int key);
    void DispTimerTimer();
    // Opens the natural channel window for the displayed view, or closes it when shown.
    void ToggleNaturalCh();

    // ---- life cycle (Main.cpp) ----------------------------------------------------------------
    void FormShow();
    bool FormCloseQuery();
    void Exit1Click();
    void FormResize();
    void MenuDispClick() {}
    void CheckFrameOnOff(int16_t flag);
    // The design's least size; the window raises it to what its texts need (FitMinimumToTexts).
    static constexpr int MinWidth = 287, MinHeight = 239;
    // Sets the minimum size to what the texts need in the window's font: the top strip, the
    // channel readouts under the paint box, the control panel and the menu bar whole.
    void FitMinimumToTexts();
    int ControlPanelWidth() const;

    // ---- commands (MainFiles.cpp, MainClipboard.cpp) ------------------------------------------
    void BinaryFileWrite1Click();
    void WriteSPCFileDlg(int slot);
    // 0 when written; -1 when not, `why` then says so (the file and why, or why the slot's
    // spectrum may not be written now).
    int WriteSPCFile(const QString &name, int slot, QString *why = nullptr);
    // Why the slot's display spectrum may not be written or copied now, naming the instrument;
    // empty when it may (SpectrumNotHeld of SlotFile.h).
    QString SpectrumNotHeld(int slot) const;
    void ASCIIFileWrite1Click();
    void CopyBitmapData1Click();
    void CopyImageToClipboard();
    void CopyTextData1Click();
    // False, and the clipboard untouched, when the slot's spectrum may not be copied now.
    bool CopyCountsText(int slot, int32_t a, int32_t b);
    void CopyDataFile1Click();
    void CursJump1Click() { CursorJump(); }
    void CursorJump();
    void ColorSet1Click();
    void FrameONOFF1Click();
    void ClearMarker1Click() { ClearAllMarkers(); }
    void ClearAllMarkers();
    void ComboBox1Change(int index);
    void ShowRoiLabels();
    void btnROIONOFFClick();
    void edtCmntEnter();
    void edtCmntExit();
    void edtCmntKeyUp();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus();
    void InstallKeyPreview();
    void BuildPanels();
    // Places the strips, the paint box and the control panel (the paint box by FormResize).
    void PlaceControls();
    // The trace and marks rows of a count, before holding within TopY .. BottomY.
    int64_t TraceRow(int32_t count) const;
    int64_t MarkRow(int32_t count) const;
    int32_t HeldRow(int64_t row) const;
    void DrawVfsReadout();
    void DrawTimesReadout();
    hal::TSpcCanvas Canvas{Image1}; // pixel primitives on Image1
    mutable hal::TLogDepths LogDepths; // the logarithmic rows of the counts drawn

    // What a full repaint draws from: the settings, counts and view it shows and the drawing state
    // the repaint before left (a re-initialisation, the cursor tick, the automatic full scale all
    // carry over to the next one), all but the displayed instrument's times. A repaint from the
    // same of these draws the same picture.
    struct TDrawnFrom {
        std::array<uint8_t, hal::SpcHeaderSize> Settings0{}, Shown{}; // Shown without times or state
        std::array<int32_t, hal::PaletteSize> Palette{};
        std::array<int32_t, hal::MaxChannels> Counts{};
        std::array<char, 16> MarkerOn{};
        std::array<int32_t, 16> MarkerCh{};
        int32_t CurSlot = 0, Start = 0, Width = 0, Cursor = 0, Linear = 0, VfsStep = 0;
        double FullScale = 0, YScale = 0, Ln10 = 0;
        float XScale = 0, ChPerPixel = 0;
        int32_t TopY = 0, BottomY = 0, OneLevel = 0, CursorTickX = 0, CursorTickY = 0, StopDraw = 0;
        int32_t TimesX0 = 0;
        uint8_t RedrawAll = 0;
        char PendingPicture = 0;
        QSize Size;
        bool operator==(const TDrawnFrom &) const = default;
    };
    void TakeDrawnFrom(TDrawnFrom &out) const;
    // The displayed instrument's live and real time (PHA), or progress and real time (MCS).
    std::pair<int32_t, int32_t> ShownTimes() const;
    TDrawnFrom Drawn, Now;                 // the last full repaint's, and this tick's
    std::pair<int32_t, int32_t> DrawnTimes; // the times shown
    qint64 DrawnKey = 0;                   // Image1's cache key after the last repaint: drawn on since when it differs
    bool HaveDrawn = false;
    QImage UnderTimes;                     // the rows of the times readout as the last full repaint had them before it
};

extern TMainForm *MainForm;

} // namespace halmulti
