// Main.h - TMainForm, the monitor's main window: its life cycle (start-up sequence on the first
// show, the close question and shutdown order), the display pacing, the language file applied to
// its controls, the live spectrum view (drawn by TSpcRenderer and blitted), the readouts, the
// gauges and the acquisition commands (connect, start with a clear mode, stop, clear, the data
// timer). Menu items of commands that this window does not serve yet are present, carry their
// captions and hints, and stay disabled.
#pragma once

#include "LanguageFile.h"
#include "SpcRenderer.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QTimer>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace halmon {

class TDispThread;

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
    void MeasCommand(int command);
    void ManualButtonClick(QObject *sender);
    void menStartCntrlClick(int tag);
    void ClearModeCntrl(int tag);
    void MCAStopP1Click() { MeasCommand(1); }
    void MCAClear1Click() { MeasCommand(2); }
    void NetConnectClick(int tag);
    void NetConnect();
    void NetUnconnect();
    void DataTimerTimer();
    void Jobcon1Click();
    void SetMeasCtrlEnabled(bool enabled, int which);
    void SetConnectState(int state);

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

    QAction *Action(const char *name) const;
    QMenu *Menu(const char *name) const;

signals:
    void StartupFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMenus();
    void BuildPanels();
    QAction *AddAction(QMenu *menu, const char *name, const QString &caption, bool built = false);
    QMenu *AddMenu(QMenu *parent, const char *name, const QString &caption);
    // Enables a control unless its command is not served by this window yet.
    void SetBuiltEnabled(QObject *control, bool enabled);
    void SetCaption(const char *name, const QString &text);
    void SetHint(const char *name, const QString &text);
    void ApplyViewColours(QRgb background);
    void UpdateLabelItem(int item);
    void PaintBoxResized();
    void SyncTimesPosition();

    TSpcRenderer Renderer;
    MessageTable Messages;
    TDispThread *DispThreadPtr = nullptr;
    QSet<QObject *> Unbuilt;
    bool ShowQueued = false;
    bool StartupDone = false;
    bool CloseDone = false;
    bool InRedraw = false;
    bool ClosingWithoutQuestion = false;
    double YScale = 1.0;
};

} // namespace halmon
