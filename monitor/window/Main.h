// Main.h - TMainForm, the monitor's main window: its life cycle (start-up sequence on the first
// show, the close question and shutdown order), the display pacing, the language file applied to
// its controls, the live spectrum view (drawn by TSpcRenderer and blitted), the readouts, the
// gauges, the acquisition commands (connect, start with a clear mode, stop, clear, the data
// timer), the slot buttons, the pointer on the plot (cursor drag, markers, cursor step), the
// spectrum file commands (binary and text files, dropped files, the picture beside a file) and
// the detection of the outside programs. Menu items of commands that this window does not serve
// yet are present, carry their captions and hints, and stay disabled.
#pragma once

#include "FileWriter.h"
#include "LanguageFile.h"
#include "PrintPage.h"
#include "SpcFileCommands.h"
#include "SpcRenderer.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStatusBar;

namespace hal {
class TAboutBox;
struct CursorMove;
}

namespace halmon {

// The about box (About.h) is shared with the controller.
using hal::TAboutBox;

class TDispThread;
using hal::CursorMove;
class TReportPageSink;

// The paint box: shows the off-screen image, nothing else.
class TSpcPaintBox : public QWidget {
    Q_OBJECT
public:
    TSpcPaintBox(const QImage &image, QWidget *parent);
signals:
    void Resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const QImage &Image;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // ---- life cycle -------------------------------------------------------------------------
    // The start-up sequence; runs once, queued after the window is on screen.
    void FormShow();
    // The close question: false when closing is refused.
    bool FormCloseQuery();
    // The shutdown after an accepted close: pacing ended, settings file saved, instrument
    // disconnected, link library ended. Runs once.
    void FormClose();
    // Closes without the question (termination signal): the shutdown, then the window closes.
    void CloseWithoutQuestion();
    bool StartedUp() const { return StartupDone; }

    void PauseDispThread(bool resume);
    TDispThread *DispThread() const { return DispThreadPtr; }
    void InitViews(int slot);
    void ClampCursor();
    void ShowDeadTime(int32_t percent);
    void ShowPresetProgress(double value);
    void UpdateGauges();
    static bool IsDarkColour(QRgb colour) { return TSpcRenderer::IsDarkColour(colour); }

    // ---- language and messages --------------------------------------------------------------
    void LoadLanguageFile();
    // Qt's own texts (the standard buttons of message boxes and dialogs) in the language the
    // language file names; none, and Qt's English, for a language Qt has no translation of.
    std::unique_ptr<QTranslator> QtTexts;
    QString Msg(int number) const { return Messages.Text(number); }
    const MessageTable &Table() const { return Messages; }

    // ---- view --------------------------------------------------------------------------------
    void RedrawSPC();
    void RedrawSPCTrend();
    void ServeJobRequests();
    void DrawSpectrum(int slot) { Renderer.DrawSpectrum(slot); }
    void ResetTrace(int slot);
    void Blit();
    void UpdateDispItem(int item);
    TSpcRenderer &View() { return Renderer; }

    // ---- acquisition -------------------------------------------------------------------------
    // Start (3), Stop (1) or Clear (2): the link calls run on the command thread after those
    // handed over before them, the window painting meanwhile; the outcome is applied here.
    void MeasCommand(int command);
    // Commands handed to the command thread whose outcome has not come back yet.
    int CommandsRunning() const { return CommandsPending; }
    void ManualButtonClick(QObject *sender);
    void menStartCntrlClick(int tag);
    void ClearModeCntrl(int tag);
    void MCAStopP1Click() { MeasCommand(1); }
    void MCAClear1Click() { MeasCommand(2); }
    void NetConnectClick(int tag);
    // Starts the connect sequence on the link thread: the window keeps painting with the busy
    // cursor and the connecting state, the instrument's commands are disabled, and the outcome is
    // applied when it comes; `then` runs after it (also after a failure).
    void NetConnect(std::function<void()> then = {});
    bool Connecting() const { return ConnectRunning; }
    void NetUnconnect();
    // The status bar's own part for the instrument: connecting, unconnected, acquiring, stopped,
    // or no reply (until the first good reply).
    void ShowLinkState();
    // Remembers whether the instrument's last transaction got a reply, and shows it.
    void NoteReply(bool replied);
    QLabel *LinkStateLbl = nullptr;
    void DataTimerTimer();
    // A read the link thread finished: applied to the spectra, failures shown, readouts updated.
    void ReadDelivered(const TReadCycle &cycle);
    void Jobcon1Click();
    void SetMeasCtrlEnabled(bool enabled, int which);
    void SetConnectState(int state);
    // Runs `then` (a write of `slot`) now, or, while the live slot waits for the pass read after
    // a stop, once that pass is in; the status bar says so meanwhile. The wait ends unwritten at
    // its limit (said) and when the user gives the next command.
    void AfterFreshPass(int slot, std::function<void()> then);
    bool WaitingForPass() const { return static_cast<bool>(PassWaiter); }
    void EndPassWait();
    QTimer PassWaitLimit;

    // ---- slot selection, pointer and cursor --------------------------------------------------
    void SelectSPCButton(QObject *sender);
    void SelectSPC(int slot);
    void SetPaintBoxHint();
    void ShowRoiGroupCaption();
    void CheckROIOnOff(int flag);
    // Checks the slot button of the displayed slot without running a slot switch.
    void RefreshSlotButtons();
    // Sizes the off-screen picture to the paint box (the layout sizes the paint box itself).
    void LayoutSPCView();
    void SPCPntBoxMouseDown(Qt::MouseButton button, int x, int y);
    void SPCPntBoxMouseMove(int x, int y);
    void SPCPntBoxMouseUp(Qt::MouseButton button, int x, int y);
    // The displayed slot's memory size, at most 8192.
    int32_t DisplayedMemSize() const;

    int32_t MemSize = 0;        // memory size of the displayed slot, set by ClampCursor
    bool LeftDown = false;      // the left button went down on the plot and was not released there
    int32_t MarkerCount[2] = {}; // next marker entry of group 0 (other slots) and 1 (live slot)

    // ---- spectrum files ----------------------------------------------------------------------
    // Reads a binary spectrum file into `slot` with the status bar note and the trace reset.
    int ReadSPCFile(int slot, const QString &path, QString *problem = nullptr, QString *notice = nullptr);
    int ReadSPCFileDlg(int slot, const QString &title);
    void WriteSPCFileDlg(int slot);
    // The spectrum picture with a black frame, saved as a bitmap; false when it was not written.
    bool SaveSPCImage(const QString &file);
    // The same picture as it is now, for the file writer; empty when there is none yet.
    std::optional<hal::FileWrite> SpcImageWrite(const QString &file);
    // Dropped files: one is read into the work slot; several, or any while a job runs, are refused.
    void DropFiles(const QStringList &paths);
    void BinaryFileRead1Click();
    void WriteViewSpectrum1Click();
    void ImageWrite1Click();
    void FileWriteASCI1Click();
    void ASCIIFileReadClick();
    void Exit1Click() { close(); }
    void DetectOutsidePrograms();
    // The natural channel window: filled and shown when closed, closed when shown.
    void ToggleNaturalCh();

    SpcFileDialogState FileDialogs;
    QString ProgramDir;
    static constexpr int ProgramCount = 8;
    QString ProgramFiles[ProgramCount];
    // Where each outside program was found (its file name may differ in case); empty: missing.
    QString ProgramPaths[ProgramCount];

    QTimer DataTimer;
    static int UsableReadInterval(int ms);

    // ---- components (design names) ----------------------------------------------------------
    TSpcPaintBox *SPCPntBox = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QPushButton *Button15 = nullptr, *Button16 = nullptr, *Button17 = nullptr, *btnOpStart = nullptr;
    QMenu *popmOpStart = nullptr;
    QRadioButton *SlotButtons[8] = {}; // RadioButton1..RadioButton8
    QLabel *StrtChnLbl = nullptr, *EndChnLbl = nullptr, *ChnLbl = nullptr, *CntLbl = nullptr, *EgnLbl = nullptr,
           *KEV = nullptr, *NETLbl = nullptr, *GRSLbl = nullptr, *Label8 = nullptr, *Label9 = nullptr,
           *lblTUnit = nullptr, *Label17 = nullptr, *lblStartTime = nullptr, *lblDead = nullptr;
    QFrame *Panel3 = nullptr, *Panel4 = nullptr, *Shape1 = nullptr, *Shape2 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *edtCmnt = nullptr;
    QListWidget *ListBox1 = nullptr;
    // The message table's two hidden lists live in Messages.

    // ---- view commands, display settings, set-up dialogs (MainViewCommands.cpp) -------------
    // Plot control: 0 line/dot, 1 log/linear, 2 scale up, 3 scale down, 4 expand, 5 compress.
    void PlotCntrlButton(QObject *sender);
    void PlotControl(int action);
    void ExpandView();
    void CompressView();
    // Move the cursor to a channel, scrolling the view when the cursor leaves it.
    void CursorToLeft(int32_t channel);
    void CursorToRight(int32_t channel);
    void StrtChnLblClick();
    void EndChnLblClick();
    void ROIONOFF1Click() { ToggleROIDisplay(); }
    void ToggleROIDisplay();
    void DisplayMCA1Click();
    void DisplayMEM1Click();
    void MCAtoMEM1Click();
    void CursJump1Click() { CursorJump(); }
    // The energy unit dialog from the Misc menu; an accepted unit redraws the view.
    void Unit1Click();
    void CursorJump();
    void ColorSet1Click();
    void RefInterval1Click();
    void ChangeStatus1Click();
    void FrameONOFF1Click();
    void CheckFrameOnOff(int16_t flag);
    void RefBeepONOFF1Click();
    void MCAClearQuick1Click();
    void ROISet1Click() { ChooseRightButtonFunc('0'); }
    void SetMarker1Click() { ChooseRightButtonFunc('1'); }
    void Spccursmove1Click() { ChooseRightButtonFunc('2'); }
    void CalcMenuClick() { ChooseRightButtonFunc('3'); }
    void SetRightButtonFunc(char function);
    void IPAddress1Click();
    void SetupMCA1Click();

    // ---- ROI editing, attributes and files (MainRoi.cpp) ------------------------------------
    void ROIAttr1Click();
    void ROIRead1Click();
    void ROIWrite1Click();
    // ROI files of the displayed slot (the argument is not consulted). Read: 0 read, 1 cancelled,
    // -2 not opened. Write: 0 written or cancelled, -2 overwrite refused or not written.
    int ReadROIFile(int slot);
    int WriteROIFile(int slot);
    QString DataFileName; // the spectrum file last read into a slot shown (the reports' "Data File")
    // One point of the two-point ROI definition at the displayed slot's cursor: the first point
    // of ROI RoiCounter + 1 is kept pending, the second completes the ROI.
    void SetROIPoint();
    void SetROIButton(int tag);
    void ROIClear1Click();
    // The clear question (all ROIs or the current one) and the clearing; false when cancelled.
    bool ClearRoiDialog();
    void ComboBox1Change(int index);
    void AutoRoiCheckClick(bool checked) { AutoSequence = checked; }
    void ShowRoiEdits();
    void SelectRoiAtCursor(int slot);
    // Enter in a ROI edit: a point at the typed channel; `right` says which box restores after
    // an input error.
    void RoiEditEnter(bool right);
    // Clears ROI `roi` (1..99) of the displayed slot, of the live template and of the ROI-MCS
    // page; 0 clears them all.
    void ClearRois(int roi);
    // The displayed slot's current ROI, within 1..99 whatever a file held.
    int CurrentRoiOf(int slot) const;
    int16_t RoiCounter = 0;     // the ROI number the next definition fills, minus 1 (0..98)
    bool AutoSequence = true;
    int16_t RoiEditActive = 0;  // 1 while a ROI edit box has the focus
    QLineEdit *DispLchEdit = nullptr, *DispRchEdit = nullptr;

    // ---- keys, markers, hidden settings (MainKeys.cpp) --------------------------------------
    // Every key typed into the window comes here before the focused control; true keeps it from
    // the control.
    bool PreviewKey(QKeyEvent *event);
    bool FormKeyUp(int key, Qt::KeyboardModifiers shift);
    void FormKeyPress(QChar c);
    bool ListBox1KeyDown(int key, Qt::KeyboardModifiers shift);
    // One full-scale step of the displayed view (-1 magnifies); false at the limit.
    bool ScaleStepKeys(int direction);
    // A marker at the displayed view's cursor, in the group of the displayed slot.
    void AddMarker();
    void ClearMarker1Click() { ClearAllMarkers(); }
    void ClearAllMarkers();
    void SetThresh();
    void SetNetTimeout();
    void ToggleErrorDisplay();

    // ---- ADC panel and remaining handlers (MainAdc.cpp) -------------------------------------
    // The panel of the discriminators LLD, ULD, ZERO (tags 0, 1, 2) and the bars' step (tag 4):
    // each change is stored in the template and the live record and sent at once.
    void menADCClick();
    void btnADCCloseClick();
    void SetupAdcPanel();
    void ADCScrollChange(int tag, int position);
    void edtADCChange(int tag);
    void StoreAdcValue(int tag, int16_t value);
    bool AdcPanelOpen = false; // the ADC panel is open: the window's keys rest
    QSize SizeBeforeAdc; // the window's size when the ADC panel opened; invalid while it is closed
    QGroupBox *ADCSetupGrp = nullptr;
    QLineEdit *AdcEdits[5] = {};   // by tag; 3 unused
    QScrollBar *AdcBars[3] = {};   // by tag
    // The vertical scroll of a linear view: the bar's top shows the spectrum from count 0.
    void VerticalScrollOnOff1Click();
    void ShowVerticalScroll();
    void SetupYScrollBar();
    void scrbarYScrolChange(int position);
    // The full scale from the largest count in the linear view.
    void AutoVFS();
    int32_t ScrollRange = 0;
    QWidget *pnlVScroll = nullptr;
    QScrollBar *scrbarYScrol = nullptr;
    // Each change of the comment edit is the comment of the template and of the displayed slot.
    void edtCmntChange();

    // ---- clipboard (MainClipboard.cpp) --------------------------------------------------------
    // The picture (whole window or spectrum) is chosen here and taken by the next repaint.
    void CopyBitmapData1Click();
    void CopyImageToClipboard();
    // The displayed spectrum as cliptemp.dat in the start folder, referred to by the clipboard's
    // text; a paste reads the referred file into the Mem slot (this or another monitor's copy).
    void CopyDataFile1Click();
    void PasteDataFile1Click();
    char PendingPicture = 0; // 'F' whole window, 'S' spectrum area, 0 none

    // ---- outside programs, help, about (MainPrograms.cpp) -----------------------------------
    // The analysis programs and table editors: the temporary file of the displayed slot (where the
    // program takes one), then the program, found in the start folder, with its argument.
    void OutsideProgramClick();
    void PlotData1Click() { PlotData(true); }
    void PlotData21Click() { PlotData(false); }
    void PlotData(bool withLineMode);
    // The spectrum printers' parameters: the temporary file with its name in brackets, then the
    // view (linear, full scale, start and width, ROI display, and the line mode when asked).
    QStringList PlotArguments(bool withLineMode) const;
    QString PlotCommandLine(bool withLineMode) const;
    void Help2Click();
    void About1Click();
    QString ProgramFile(int index) const;
    // Writes the displayed slot to a temporary file of the start folder; says so when it fails.
    bool WriteProgramTemp(const QString &name, const QString &failText);

    // ---- reports and hard copy (MainReports.cpp) --------------------------------------------
    // The arrangement of the two-number range dialog of a report: message numbers of the caption
    // and the two labels, sizes and positions, the edits' digits.
    // The caption and the two labels (message numbers) and the digits each field takes.
    struct TRangeQuery {
        int Caption = 0, Label1 = 0, Label2 = 0;
        int MaxDigits = 0;
    };
    // Asks for the two numbers of a report; false when cancelled.
    bool AskReportRange(const TRangeQuery &query, int32_t &first, int32_t &last);
    // A channel range of the displayed slot; a range outside its memory is refused with message 10.
    bool AskChannelRange(int caption, int32_t &lch, int32_t &hch);
    void DataCounts1Click() { PrintDataCounts(); }
    void PrintDataCounts();
    void RoiInfo1Click();
    void PrintROIDataDlg(int first, int last);
    // The ROI report of ROI `roi` (1..99), or of every ROI for -1, without dialog (job PRINTROI);
    // "" when printed (or refused with a beep), else what failed.
    QString PrintROIData(int roi);
    void PrintROIPage(int slot, int first, int last);
    void PrintCountList(int slot, int32_t lch, int32_t hch);
    // Net area of ROI `roi` of the displayed slot; the gross sum goes to `gross`.
    double RoiNetArea(int roi, double &gross) const;
    void SetupPrintPage();
    // One report document on the report sink, the busy cursor on; "" when printed, else what
    // failed (the document did not open). `dialogChose`: the print dialog has set where it goes.
    QString PrintReportDocument(const QString &title, const std::function<void()> &pages, bool dialogChose = false);
    // The print dialog, then the copies: one document per copy on a printer, one PDF file holding
    // every copy (each from the top of a page) for PDF output. A failure is said.
    void PrintReportCopies(const QString &title, const std::function<void()> &pages);
    // Tells the user that report `title` was not printed and why.
    void PrintFailed(const QString &title, const QString &why);
    void PrintTextLine(const QString &text);
    void CopyTextData1Click();
    void CopyCountsText(int slot, int32_t lch, int32_t hch);
    void PrinterSetup1Click();
    void Hard1Click() { HardCopy(); }
    void HardCopy();
    // The job's hard copy (HCOPY): print colours without a question; "" when printed, else what
    // failed.
    QString HardCopyJob();
    void MCASetup1Click();
    void PrintMCASetup(int slot);

    hal::TPrintPage Page;       // LineNo, HeaderDone, LineHeight, LinesPerPage, LeftMargin
    // Where the reports print; unset: the program's printer. Tests put a recording sink here.
    hal::TPageSink *ReportSink = nullptr;

    // ---- Calc menu and energy calibration (MainCalc.cpp) ------------------------------------
    // Each command runs one TCalcModule filled from the displayed slot and takes its results
    // back only when the module reports them accepted.
    void PeakFind1Click();
    void AutoCalib1Click();
    void UserEngTable1Click();
    void RunFwhm();
    void RunPeakCh();
    void RunAddConstant();
    void RunAddMca();
    void RunAddFile();
    // Smoothing of the work, Cal or Mem slot into the Cal slot; other slots beep.
    void SmoothSpectrum(int points);
    // The overlap slot 7: a snapshot of the live or Mem slot or a file; the active source again
    // switches the overlap off.
    void OverlapMca();
    void OverlapMem();
    void OverlapFile(const QString &title);
    int OverlapSource = 0; // 0 none, 1 the live slot, 2 the Mem slot, 3 a file
    void OpenTwoPointCalib();
    void OpenManyPointCalib();
    // The energy unit label: the right button opens the energy unit dialog.
    void KEVMouseUp(Qt::MouseButton button);
    // Where a printed peak search report goes; unset: the default printer.
    std::function<std::unique_ptr<TReportPageSink>()> ReportSinkFactory;

    // ---- jobs (MainJobs.cpp) ------------------------------------------------------------------
    // Serves a pending print request of a running job (each request is taken back before it is
    // printed); called by every repaint while the instrument is connected.
    void ServeJobPrints();

    // ---- ROI-MCS (MainRoiMcs.cpp) -------------------------------------------------------------
    void DispROIMCSClick();

    QAction *Action(const char *name) const;
    QMenu *Menu(const char *name) const;

    // Wires a control made by BuildMenus/BuildPanels to its handler: it is served from now on, so
    // the window's state (connected, job or measurement running) alone decides whether it is
    // enabled. Each concern file serves its own controls in its Serve<Concern>() below.
    template <typename Handler> QAction *Serve(const char *name, Handler handler)
    {
        QAction *a = Action(name);
        Q_ASSERT(a);
        MarkServed(a);
        connect(a, &QAction::triggered, this, handler);
        return a;
    }
    void MarkServed(QObject *control);

signals:
    void StartupFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The commands of each concern, wired once by the constructor (Main<Concern>.cpp).
    void ServeViewCommands();    // MainViewCommands.cpp: view, display settings, set-up dialogs
    void ChooseRightButtonFunc(char function);
    void ApplyCursorMove(const CursorMove &move);
    void RedrawDisplayed();      // a full redraw of the displayed slot's trace, then the blit
    // A slot's view after its memory changed: start 0, the whole memory, cursor in the middle.
    void ResetSlotView(int slot, int32_t channels);
    void ServeRoi();             // MainRoi.cpp: ROI editing, ROI attributes and files
    void ServeKeys();            // MainKeys.cpp: markers and hidden settings
    void ServeAdc();             // MainAdc.cpp: the ADC panel and remaining handlers
    void ServeClipboard();       // MainClipboard.cpp: clipboard exchange
    void ServePrograms();        // MainPrograms.cpp: outside programs, help and about box
    void ServeReports();         // MainReports.cpp: reports, hard copy, set-up report
    void ServeCalc();            // MainCalc.cpp: the Calc menu and energy calibration
    void OverlapFrom(int source, int slot);
    void ShowOverlapMarks();
    void ServeJobs();            // MainJobs.cpp: the job window and its requests
    void ServeRoiMcs();          // MainRoiMcs.cpp: the ROI-MCS window

    void BuildMenus();
    void BuildPanels();
    QAction *AddAction(QMenu *menu, const char *name, const QString &caption, bool built = false);
    QMenu *AddMenu(QMenu *parent, const char *name, const QString &caption);
    // Enables a control unless its command is not served by this window yet. A menu is enabled
    // only while one of its items can act.
    void SetBuiltEnabled(QObject *control, bool enabled);
    // True when some visible item of the menu, or of its submenus, is enabled and the window's
    // state has not disabled the menu itself.
    bool MenuCanAct(QMenu *menu) const;
    // Enables each submenu of `menu` that has an item that can act, disables the others.
    void RefreshSubmenus(QMenu *menu);
    static constexpr const char *StateDisabledProperty = "StateDisabled";
    void SetCaption(const char *name, const QString &text);
    void YieldMnemonicsToMenus();
    void SetHint(const char *name, const QString &text);
    void ApplyViewColours(QRgb background);
    void UpdateLabelItem(int item);
    void PaintBoxResized();
    void SyncTimesPosition();
    void ShowSlotComment(int slot);
    void ShowWorkSlot();
    void MovePointerCursor(int32_t channel);

    TSpcRenderer Renderer;
    MessageTable Messages;
    TDispThread *DispThreadPtr = nullptr;
    QSet<QObject *> Unbuilt;
    bool ShowQueued = false;
    bool StartupDone = false;
    bool CloseDone = false;
    bool InRedraw = false;
    bool ClosingWithoutQuestion = false;
    bool ConnectRunning = false;    // the connect sequence runs on the link thread
    bool NoReply = false;           // the instrument's last transaction got no reply
    double YScale = 1.0;
    void ConnectFinished(int result);
    int CommandsPending = 0;
    // Runs `transact` on the command thread and `apply` with its result here, with the busy
    // cursor meanwhile.
    template <class R> void CommandOnLink(std::function<R()> transact, std::function<void(const R &)> apply);
    void SetClearModeOnLink(int tag);
    void MeasDone(int command, bool liveSlot, int result);
    void FinishStartup();
    std::function<void()> AfterConnect;
    std::function<void()> PassWaiter; // the write waiting for the pass after a stop
    void PassWaitOver();
};

} // namespace halmon
