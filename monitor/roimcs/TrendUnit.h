// TrendUnit.h - TfrmTrend, the ROI-MCS monitor window: per ROI 1..16 one value per measurement
// step, plotted against the step number, on two pages: 0 "Monitor" (the running or last
// measurement) and 1 "MEM" (a series loaded from a data file). The plot works like the main
// window's spectrum view with steps in place of channels: composed on the off-screen image
// Image1 and blitted to the paint box SPCPntBox.
//
// The measurement itself is RoiMcsRun (RoiMcsRun.h), ticked by Worker, a precise GUI-thread timer
// at the page's tick interval; TrendMeasure.cpp joins the two and the main window. The plot is
// in TrendPlot.cpp, the files in TrendFiles.cpp.
#pragma once

#include "RoiMcsRun.h"
#include "SettingsFile.h"
#include "TrendPageRecord.h"

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <array>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QToolButton;
class QFrame;

namespace halmon {

class TTrendPaintBox;

class TfrmTrend : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTrend(QWidget *parent = nullptr);
    // Shows the captions in the language loaded last.
    void ApplyUiTexts();
    ~TfrmTrend() override;

    // ---- pages -------------------------------------------------------------------------------
    std::array<hal::TrendPageRecord, 2> Pages;
    std::array<TrendSeries, 2> RoiMcsSeries{};
    std::array<std::array<int32_t, hal::TrendRois>, 2> RoiHasData{};
    std::array<std::array<uint8_t, hal::TrendRois>, 2> RoiShown{};

    // ---- shared view state -------------------------------------------------------------------
    int CurrentPage = 0;
    int32_t ViewStart = 0, ViewWidth = 1024, CursorStep = 512;
    int SelectedIndex = 0;        // selected ROI 0..15
    int Linear = 0;               // 1 linear, 0 logarithmic
    int VfsIndex = 17;            // 17..34
    double FullScale = 6;
    int Relayout = 1;
    int Ready = 0;
    bool Measuring = false;       // a ROI-MCS measurement runs (read by the main window)

    // ---- called by the main window -----------------------------------------------------------
    void LoadTrendRoiInfo(int page);
    void SyncTrendChecks();
    void RedrawTrendRois();

    // ---- window handlers ---------------------------------------------------------------------
    void FormShow();
    bool FormCloseQuery();
    void Close1Click() { close(); }
    void DispCntrlClick(int tag);
    void CheckListBox1Click(int item);
    void CheckListBox1ClickCheck(int item);
    void btnClearClick();
    void btnPlotCntrl(int tag);
    void PlotControl(int tag);
    // Idle repaint; RUN follows the link state (the timer is off while measuring).
    void Timer1Timer();
    void StrtChnLblClick() { MoveTrendCursorLeft(CursorStep - 1); }
    void EndChnLblClick() { MoveTrendCursorRight(CursorStep + 1); }
    void SPCPntBoxMouseDown(Qt::MouseButton button, int x);
    void SPCPntBoxMouseMove(int x);
    void SPCPntBoxMouseUp(Qt::MouseButton button, int x);
    // Keys: FormKeyPress takes the character, FormKeyUp and ListBox1KeyDown/Up the Qt key code
    // (keypad flag in `keypad`).
    void FormKeyPress(QChar key);
    void FormKeyUp(int key, bool keypad);
    void ListBox1KeyDown(int key);
    void ListBox1KeyUp(int key);

    // ---- plot (TrendPlot.cpp) ------------------------------------------------------------------
    void SetTrendDefaults(int page);
    void InitTrendView();
    void KeepCursorInRange();
    void ExpandTrendRange();
    void CompressTrendRange();
    void MoveTrendCursorLeft(int32_t target);
    void MoveTrendCursorRight(int32_t target);
    void RedrawTrend();
    void PlotTrendRoi(int r);
    void DrawTrendCursor();
    void ShowTrendLabel(int item);
    void ShowSelectedRoi();
    int32_t TrendValue(int r, int32_t step) const;
    QRgb PaletteColour(int index) const;
    void Blit();
    const QImage &Picture() const { return Image1; }

    // ---- files (TrendFiles.cpp) --------------------------------------------------------------
    QString InfPath() const;
    int LoadRoiMcsInf();
    int SaveRoiMcsInf();
    void SaveRoiMcsData();
    void LoadRoiMcsData();
    // Loads a data file into the MEM page; false (a warning shown) when refused.
    bool LoadRoiMcsFile(const QString &path);
    bool WriteRoiMcsFile(const QString &path, int page);
    void FileRead1Click() { LoadRoiMcsData(); }
    void FileWrite1Click() { SaveRoiMcsData(); }
    QString LastLoadDir, LastSaveDir;

    // ---- measurement and set-up (TrendMeasure.cpp) -------------------------------------------
    void MesureParameter();
    void tbtnRUNClick();
    void tbtnSTOPClick();
    void StopRoiMcs();
    void RoiMcsTick();
    RoiMcsRun *Run() const { return Runner.get(); }
    // Tests put a fake instrument and clock in place before RUN; production uses the data module.
    void UseLink(RoiMcsLink *link, RoiMcsClock *clock);
    QTimer Worker;                // the measurement's pacing: 30 ms ticks while measuring
    QTimer Timer1;                // idle repaint, 1000 ms

    // ---- components (design names) -----------------------------------------------------------
    TTrendPaintBox *SPCPntBox = nullptr;
    QListWidget *CheckListBox1 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QGroupBox *grpRoi = nullptr;
    QLabel *lblPreset = nullptr, *lblStop = nullptr, *lblROIMode = nullptr, *lblNowMeasCnt = nullptr,
           *lblAllMeasCnt = nullptr, *lblSPCNum = nullptr, *pnlStatus = nullptr, *StrtChnLbl = nullptr,
           *ChnLbl = nullptr, *CntLbl = nullptr, *EndChnLbl = nullptr, *CursCaption = nullptr;
    QFrame *pnlDispChn = nullptr;
    QToolButton *tbtnRead = nullptr, *tbtnWrite = nullptr, *tbtnParam = nullptr, *tbtnRUN = nullptr,
                *tbtnSTOP = nullptr;
    QAction *DispMonitor = nullptr, *DispMEM = nullptr, *MesureParameter1 = nullptr;
    QMenu *File1 = nullptr, *Setup1 = nullptr;
    QAction *FileRead1 = nullptr, *FileWrite1 = nullptr, *Close1 = nullptr;
    QLabel *PresetCaption = nullptr, *ModeCaption = nullptr, *DataCaption = nullptr, *MeasureCaption = nullptr,
           *SelectCaption = nullptr;
    QPushButton *btnClear = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildForm();
    void SetRunButtons(bool measuring);
    void EndRunOnMain(RoiMcsRun::Outcome outcome);
    // A tick's transaction came back from the link thread: the run goes on with its reply.
    void CallDone(uint64_t run, const RoiMcsCall &call);
    // Hands a call of the run to the link thread (or makes it here with a test's link).
    void PostCall(const RoiMcsCall &call, bool applied);
    void DrawTrendFrame();
    void DrawGrid();
    void ChangeScale(int direction);
    int PixelStep(int x) const;

    QImage Image1;
    float YScale = 1, XScale = 1;
    int Stride = 1, TopRow = 1, BottomRow = 0, OneRow = 0, LastCursorX = -1;
    bool Dragging = false;
    std::array<QPoint, hal::TrendRois> LastPoint{};
    std::unique_ptr<RoiMcsLink> OwnLink;
    std::unique_ptr<RoiMcsClock> OwnClock;
    RoiMcsLink *LinkInUse = nullptr;
    RoiMcsClock *ClockInUse = nullptr;
    std::unique_ptr<RoiMcsRun> Runner;
    uint64_t RunNumber = 0;       // raised by RUN and STOP: a reply of an earlier run is dropped
    bool CallPending = false;     // a tick's transaction is on the link thread
    hal::TUnreadableSettings InfKeeper; // ROIMCS.INF when it could not be read
};

// The paint box: shows the window's off-screen picture, nothing else.
class TTrendPaintBox : public QWidget {
    Q_OBJECT
public:
    TTrendPaintBox(TfrmTrend &owner, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TfrmTrend &Owner;
};

} // namespace halmon
