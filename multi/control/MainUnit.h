// MainUnit.h - TfrmMain, the controller's control window: the three group buttons, sixteen
// instrument lamps, a status bar and the menus; the start-up and shut-down of the program; the
// connection of instruments, the group commands and the polling, whose link traffic runs on the
// link thread while this window keeps painting.
//
// The definition is split by concern: MainUnit.cpp (form, start-up, shut-down, menus, help,
// about), MainConnect.cpp (lamps, connect, group commands), MainPolling.cpp (DataTimer, Timer1),
// MainStatus.cpp (the status panel's rows, the hot keys), MainWork.cpp (the work window),
// MainSave.cpp (the batch save on Timer2).
#pragma once

#include "ControlSteps.h"
#include "LinkSeams.h"
#include "LinkWorker.h"
#include "Notices.h"
#include "SilenceWatch.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAction;
class QKeyEvent;
class QString;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;

namespace halmulti {

class TfrmWorkMain;

constexpr int MainSlots = 19;

// What a batch save can write of a connected instrument: its file now; nothing until a pass
// begun after its stop is in; nothing, as no pass of it was read since its start; nothing, as it
// is silent; nothing, as it answered PassReplyLimit replies since the save was asked for without
// completing a pass.
enum class TSaveReadiness { Ready, Waiting, NotRead, Silent, NoWholePass };

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // ---- components ---------------------------------------------------------------------------
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr; // Start, Stop, Clear
    std::array<QWidget *, 17> Shape{};    // lamps 1..16 (index 0 unused); the lamp's colour is
                                          // the Window colour of its palette
    std::array<QLabel *, 17> Label{};     // their captions, Tag k: they take the lamp's clicks
    QStatusBar *StatusBar1 = nullptr;     // one text: showMessage (menu items show no tips there)
    QMenu *File1 = nullptr, *Option1 = nullptr, *Help1 = nullptr;
    QAction *SaveFiles1 = nullptr, *QuickSaveFiles1 = nullptr, *SetFileComment1 = nullptr,
            *SetFilePath1 = nullptr, *Exit1 = nullptr;
    QAction *DispStatusPanel1 = nullptr, *Jobcon1 = nullptr, *DispMonitor1to81 = nullptr,
            *DispMonitor9to161 = nullptr;
    QAction *Help2 = nullptr, *About1 = nullptr;
    QTimer DataTimer, Timer1, Timer2;

    // ---- handlers -----------------------------------------------------------------------------
    void FormShow();
    // The shut-down question and sequence; true when the window may close.
    bool FormCloseQuery();
    // The shut-down sequence without the question (the disconnects and the end of the link
    // included); runs once, and only after the start-up ran.
    void FormClose();
    // Closes without the question (termination signal): the shut-down, then the window closes.
    void CloseWithoutQuestion();
    void Exit1Click();
    void MenuDispClick() {}
    void Help2Click();
    // Shows the job window (not modal).
    void Jobcon1Click();
    void AboutClick();
    void lblDblClick(int k);
    void lblClick(int) {}
    void measBtnCntrl(int tag);
    // "Disp Monitor (1 to 8)" (tag 0) and "(9 to 16)" (tag 1): the work window on those slots.
    void DispMonitorClick(int tag);
    void DataTimerTimer();
    void Timer1Timer();
    // Fills the status panel's rows of instruments 1..16 and shows the panel (not modal).
    void DispStatusPanel1Click();
    // Shift+F11 toggles the error-beep mode, Shift+F12 opens the network traffic dialog; every
    // other key does nothing.
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // The batch save: "Save Files" starts the machine at step 0 (comment, path, name, write),
    // "Quick Save Files" at step 5 (name, write); Timer2 runs one step per tick.
    void SaveFiles1Click();
    void QuickSaveFiles1Click();
    void SetFileComment1Click();
    void SetFilePath1Click();
    void Timer2Timer();

    // ---- routines -----------------------------------------------------------------------------
    // The connecting half of a toggle: loads the instrument's settings file and connects on the
    // link thread; `done` runs once the outcome is applied.
    void ConnectSlot(int slot, std::function<void()> done);
    // Closes the slot's module (on the link thread), clears its flags and makes STOPREAD.TMP
    // read-only; 0.
    int DisconnectSlot(int slot);
    void ToggleSlotConnection(int slot);
    void ReconnectAllSlots();
    void SendDiscriminators(int slot, int which);
    void StartAllSlots();
    void StopAllSlots();
    void ClearAllSlots();
    void SetClearModeAllSlots(int type);
    // The four File items; an item whose command is not built stays disabled.
    void EnableSaveMenus(bool enabled);
    // Paints lamp k (1..16) teal while connected, in the button-face colour otherwise.
    void PaintLamp(int k, bool connected);
    // The link thread: started by the start-up (WinSock_Init, Kivonet_Open), ended by the
    // shut-down after the instruments were closed (Kivonet_Close, WinSock_End).
    void StartLink();
    void StopLink();
    // True while a connect, disconnect or group command runs or waits on the link thread.
    bool LinkCommandsPending() const { return OpRunning || !Ops.empty(); }
    // True while anything at all (a command or a polling step) is on the link thread.
    bool LinkBusy() const { return LinkCommandsPending() || PollRunning; }
    // A failure a link or file writer result brought, told in a message box once the event loop is
    // back: never from inside a result (its box's own event loop would run there, and a close
    // meanwhile would end the worker thread under it). During the shut-down it goes to standard
    // error.
    void Tell(const QString &title, const QString &text);
    // True while a told failure waits for its box.
    bool NoticesPending() const { return Notices.Pending(); }
    // The status panel's row of instrument `slot` (1..16): its settings ("----" and empty cells
    // when not connected), then its start date; the selected instrument's preset also goes to
    // the work window, and the spectrum window's preset readout is refreshed.
    void FillStatusRow(int slot);
    // The start date cell of the slot's row: empty when not connected, the note of a group
    // command that did not reach the instrument in its place ("not started").
    void ShowStartDate(int slot);
    // "not started", "not stopped" or "not cleared" while the last Start, Stop or Clear that did
    // not reach the instrument (it answered none of a command's attempts) is owed to it; empty
    // otherwise. The command is sent again once the polling hears the instrument.
    QString MissedNote(int slot) const;
    // The state, live, real and dead time cells of a connected instrument's row.
    void RefreshStatusTimes(int slot);
    // The work window: made on demand (owned by this window, placed 32 pixels right of and below
    // its corner), its labels filled for the eight slots from firstSlot, and forgotten when it
    // closes (freed too with `free`, WorkShown then 0).
    void OpenWorkWindow(int firstSlot);
    void FillWorkLabels(int firstSlot);
    void CloseWorkWindow(bool free);
    TfrmWorkMain *WorkWindow() const;
    // The work window's preset and time unit labels, given the texts of the selected
    // instrument's status row; the work window takes them once it exists.
    void ShowWorkPreset(const QString &preset, const QString &unit);
    // The network traffic entry 0..6 of a link pause (ms): 50, 70, 90, 110, 128, 256, 512; any
    // other pause has the entry of the nearest (the lower of two as near). NetTraficPause is the
    // way back (an entry outside 0..6 is clamped).
    static int NetTraficWait(int32_t pauseMs);
    static int32_t NetTraficPause(int entry);

    // ---- the job window's view of the instruments (MainStatus.cpp, MainPolling.cpp) ----------
    // Asks every connected instrument its state on the link thread, as one unit queued behind
    // the commands, unless a sum is already on its way; returns the sum of the states stored for
    // the connected instruments (what the last sum or polling step brought).
    int SumSlotStates();
    int StoredStateSum() const;
    bool SumPending() const { return SumRunning; }
    uint64_t StateSums = 0;                          // sums applied so far
    std::array<uint64_t, MainSlots> StateAnswered{}; // the sum that last heard each slot
    std::array<uint64_t, MainSlots> StateAsked{};    // sums that asked each slot
    // The polling: steps handed to the link thread so far; per slot the step that began the
    // last completed pass, the steps made to it (turns) and the steps it answered.
    uint64_t PollSteps = 0;
    std::array<uint64_t, MainSlots> CompletedPassBegun{};
    std::array<uint64_t, MainSlots> PollTurns{};
    std::array<uint64_t, MainSlots> PollAnswers{};
    // Per slot the step count when its memory last changed other than by counting: a start, a
    // stop or a clear answered, or a status read that found the acquisition ended. A pass begun
    // after it holds the counts as they stand since.
    std::array<uint64_t, MainSlots> MemoryChangedAt{};
    // The instrument of `slot` is silent (TSilenceWatch): the status panel's "Silent".
    bool Silent(int slot) const { return Silence.Silent(slot); }
    // The replies a wait for a whole pass of `slot` begun from now takes at most.
    uint64_t PassReplies(int slot) const;
    // True while a batch save has its name and its files are not handed to the file writer yet.
    bool SaveAsked() const { return Saving && SaveNamed; }
    // The last completed pass of `slot` began after its memory last changed.
    bool PassSinceMemoryChange(int slot) const
    {
        return slot >= 0 && slot < MainSlots && CompletedPassBegun[std::size_t(slot)] > MemoryChangedAt[std::size_t(slot)];
    }
    // True while the polling goes on: DataTimer runs or a step is on the link thread. A modal
    // question stops it (the exit question, a lamp's connect).
    bool PollingActive() const { return DataTimer.isActive() || PollRunning; }

    // What the instrument control needs of the desktop; tests replace these before the first show.
    hal::TComSeams Seams = hal::DefaultSeams();

    // ---- fields -------------------------------------------------------------------------------
    // The block counters of the polling (NextBlock) belong to the link thread: TControlLink.
    std::array<int32_t, MainSlots> DeadTimes{};
    std::array<int32_t, MainSlots> ZeroGainFlags{};
    int32_t PolledSlot = 0;
    int32_t SavedCursor = 0;
    int32_t SaveStep = 0;
    int32_t FirstTick = 1;
    uint8_t ErrorBeep = 0;                // 1: refused commands beep (Shift+F11; off at every start)
    uint8_t SaveBinary = 0;

signals:
    // The window closed (after the shut-down): the program ends with it, other windows included.
    void Closed();
    // Mouse clicks on lamp k's caption, connected to lblClick and lblDblClick.
    void LampClicked(int k);
    void LampDoubleClicked(int k);
    // A polling step brought a completed pass of `slot` into its display spectrum.
    void PassApplied(int slot);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void CreateComponents();
    void CreateMenus();
    QAction *AddItem(QMenu *menu, const char *name, const QString &caption);
    // Connects an item to its handler and enables it: a served item can act.
    void Serve(QAction *action, void (TfrmMain::*handler)());
    void SetServedEnabled(QAction *action, bool enabled);
    QSet<QAction *> Served;
    void EmitClosed();
    bool ShutDownDone = false;
    bool ClosingWithoutQuestion = false;
    bool ClosedSent = false;

    // The link commands wait in order; each calls `done` when its result has been applied.
    using Op = std::function<void(std::function<void()> done)>;
    void Enqueue(Op op, bool first = false);
    void RunNextOp();
    std::vector<TSlotPlan> ConnectedPlans() const;
    TSlotPlan PlanOf(int slot) const;
    // Applies a connect's outcome; the failure message to show, empty on success.
    QString ApplyConnect(const TConnectResult &r);
    // DisconnectSlot without the marker: the module closed, the flags cleared.
    void CloseSlot(int slot);
    void AfterToggle(int slot);
    // Beeps for the refused calls in error-beep mode; after a link error reopens every instrument
    // (true).
    bool BeepOrReconnect(const TGroupResult &r);
    // The group commands: Start, Stop, Clear (which an instrument they missed owes until it gets
    // it or the user gives another), and the clear mode.
    enum class TGroup { None, Start, Stop, Clear, ClearMode };
    static QString GroupName(TGroup kind);
    void ApplyGroup(TGroup kind, const TGroupResult &r, bool restartPolling);
    // A group command on every connected instrument: `before` applies its result, then the next
    // command may go on, then `after` tells what needs telling.
    using GroupUnit = std::function<TGroupResult(TControlLink &, const std::vector<TSlotPlan> &)>;
    // `only`: the one slot it goes to (a command sent again), else every connected slot.
    // A command sent again to one slot is sent only while that slot still owes it.
    void RunGroup(TGroup kind, GroupUnit unit, std::function<void(const TGroupResult &)> before = {},
                  std::function<void(const TGroupResult &)> after = {}, bool restartPolling = true, int only = 0);
    void StartSlots(int only);
    void StopSlots(int only);
    void ClearSlots(int only);
    // The user's Start, Stop or Clear: whatever an instrument owed of an earlier one is over.
    void EndOwed();
    // The Start, Stop or Clear the instrument missed, sent again to it alone (once queued).
    void SendMissed(int slot);
    // The link thread's progress of the unit under way, in the status bar: which instrument of
    // how many.
    void ShowProgress(const TProgress &p);
    QString ProgressWhat;                  // the group command under way; empty: no progress shown
    QString ProgressShown;                 // the last progress text shown
    // Takes a text of an event that is over off the status bar, unless another text replaced it.
    void EndStatus(const QString &text);
    // The slots the status bar's text says did not answer; the text goes once they all answered.
    QString SilentShown;
    std::vector<int> SilentSlots;
    void ShowSilent(const QString &text, std::vector<int> silent);
    void HeardAgain(int slot);
    int ConnectsQueued = 0, ConnectsRun = 0; // the connects of one run of the queue
    std::array<TGroup, MainSlots> Missed{};        // per slot the group command owed
    std::array<bool, MainSlots> MissedQueued{};    // its second sending is queued
    void ApplyReconnect(const TReconnectResult &r);
    // The batch save's parts: the grid dialog in a mode (true when accepted), the name question
    // (false when cancelled), the end of a save that writes nothing, and the copies of every
    // connected slot handed to the file writer.
    void StartSave(int step);
    void EndSave();
    bool RunSetComment(int pathMode);
    bool AskSaveName();
    // The save's last step: false while it waits for an instrument's final counts (the progress
    // in the status bar); then the files of the instruments ready, handed to the file writer, and
    // the ones left out named. With `stopWaiting` it waits no longer: the instruments it waits on
    // are named too.
    bool WriteSaveFiles(bool stopWaiting = false);
    TSaveReadiness SaveReadiness(int slot) const;
    // The files a save asked for would not write if it stopped waiting now; empty when none.
    QStringList SaveFilesNotReady() const;
    // A save item chosen while a save runs: that save is told, and one that waits for counts may
    // be told to stop waiting.
    void SaveWhileSaving();
    // The save named and waiting is ended for the close: the files ready handed to the writer,
    // the others named.
    void EndSaveForClose();
    // Removes the status text `text` when it is still shown.
    void ClearStatus(const QString &text);
    bool SaveWaiting = false;  // the last step has begun waiting
    bool SaveNamed = false;    // the save's name was given (its files are asked for)
    std::array<uint64_t, MainSlots> SaveAnswersAt{}; // PollAnswers when the save's name was given
    void ApplyPoll(const TPollResult &r, uint64_t step);
    void ShowNetCheck(bool show);
    void Busy(bool busy, const QString &text);
    // The status bar's text and, as its tip, the whole of it (`full`, else the text itself): a
    // text cut by the narrow window can still be read.
    void ShowStatus(const QString &text, const QString &full = {});
    // True when the text shows whole in the status bar.
    bool FitsStatusBar(const QString &text) const;
    // Shows the first of `forms` (longest first) that fits, else the last; the first is the tip.
    void ShowStatusFitting(std::initializer_list<QString> forms);
    // The status bar draws its message from 6 pixels in to 12 short of its right edge.
    static constexpr int StatusMargins = 18;
    // `font`, made smaller where needed (to 60 % at most) for the longest connect result to fit
    // `width` pixels.
    static QFont StatusFont(const QFont &font, int width);
    QString StatusShort, StatusFull;
    void ErrBeep();
    void ToggleErrorBeep();
    // The network traffic dialog on slot 0's link pause; an accepted entry's pause is stored.
    void SetNetTrafic();
    void RedrawWorkPanels();
    void ServeWorkMenus();
    QPointer<TfrmWorkMain> WorkForm;

    bool Shown = false;
    std::unique_ptr<hal::TLinkWorker> Link;
    std::unique_ptr<TControlLink> Steps;   // used on the link thread only
    std::deque<Op> Ops;
    bool OpRunning = false;
    bool PollRunning = false;
    bool SumRunning = false;
    bool Saving = false;       // the batch save's machine runs (its timer, or one of its dialogs)
    int SavesWriting = 0;      // batch saves whose files the file writer has not finished
    std::array<uint64_t, MainSlots> PassBegun{};   // the step that read block 0 of the pass under way
    std::array<TPassStatus, MainSlots> PassStatus{}; // the status read at block 0 of the pass under way
    std::array<bool, MainSlots> TogglePending{};
    // Which instruments are silent: their state is not known.
    TSilenceWatch Silence;
    int NetCheckShown = 0;
    int BusyDepth = 0;
    hal::TNotices Notices; // what the link's results tell, from the event loop
};

extern TfrmMain *frmMain;

} // namespace halmulti
