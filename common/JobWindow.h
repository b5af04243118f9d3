// JobWindow.h - what both programs' job windows share: the job grid (CntrlGrid mirroring a
// hal::JobGrid), the command list, the edit, Start and Stop buttons, the status bar, the File and
// Setup menus, the three timers of a hal::JobEngine run and the handlers that behave alike. Each
// program's window lays these out with its own boxes and labels, names its engine and host, and
// supplies the handlers that differ (files, Start, the path chooser, the hints).
#pragma once

#include "JobEngine.h"
#include "JobGrid.h"

#include <QDialog>
#include <QTimer>
#include <memory>

class QAction;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace hal {

// A data module's command names.
using JobNames = const char (*)[12];

class TJobWindow : public QDialog {
public:
    // `numberFormat` prints the grid's row numbers ("%5d"); `setupTitle` is the Setup menu's.
    TJobWindow(QWidget *parent, const char *numberFormat, const QString &setupTitle);
    ~TJobWindow() override;

    int32_t SelectedCode = 0;   // CodeList index chosen, or found on a double-click
    JobGrid Grid;               // the grid's contents; CntrlGrid mirrors it

    // ---- components (design names) ----
    QTableWidget *CntrlGrid = nullptr;
    QListWidget *CodeList = nullptr;
    QPushButton *ChangeButton = nullptr, *InsertButton = nullptr, *DeleteButton = nullptr, *AllClearButton = nullptr,
                *StartButton = nullptr, *StopButton = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr, *Setup1 = nullptr;
    QAction *Load1 = nullptr, *Save1 = nullptr, *End1 = nullptr;
    QTimer JobconTimer, WaitTimer, CheckStatTimer;

    // ---- handlers alike in both programs ----
    void End1Click() { close(); }
    void CntrlGridKeyDown(int key);
    void CntrlGridDblClick();
    void CodeListClick();
    void CodeListDblClick();
    void ChangeButtonClick() { EditJobGrid(0); }
    void InsertButtonClick() { EditJobGrid(1); }
    void DeleteButtonClick() { EditJobGrid(2); }
    void StopButtonClick() { StopJob(); }
    void JobconTimerTimer();
    void WaitTimerTimer();
    void CheckStatTimerTimer();

    // ---- handlers each program gives ----
    virtual void FormShow() = 0;
    virtual void FormCloseQuery() = 0;
    virtual void Load1Click() = 0;
    virtual void Save1Click() = 0;
    virtual void AllClearButtonClick() = 0;
    virtual void StartButtonClick() = 0;
    // The parameter a changed or inserted row takes from the path chooser; false for none.
    virtual bool ChooseJobPath(QString &path) = 0;
    virtual void ShowCodeHint() = 0;

    // ---- operations ----
    // 0 Change, 1 Insert, 2 Delete at the grid's current row with CodeList's command.
    void EditJobGrid(int action);
    void SetEditEnabled(bool on);
    void StopJob();
    // Starts a run of `table`: editing and Start off, Stop on, the timers as the engine asks.
    void BeginRun(const JobTable &table);
    // The run has ended: Start again at once, editing within a few event-loop turns (the grid
    // last).
    void RunStopped();
    // 1-based current grid row.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // Puts the grid's contents into CntrlGrid.
    void ShowGrid();

    JobEngine &Engine() { return *EngineImpl; }
    bool Running() const { return EngineImpl && EngineImpl->Running; }

protected:
    // Takes the engine (made on the program's host) and sets the timers' intervals.
    void SetEngine(std::unique_ptr<JobEngine> engine);
    void SyncTimers();
    // The CodeList item of a command code, or the item that stands for none.
    virtual int ListIndexOfCode(int code) const = 0;
    // The text of the box that says the grid is full.
    virtual QString FullText() const = 0;
    // The command names of the program's data module.
    virtual JobNames CommandNames() const = 0;
    // After each timer switch; after the run ended.
    virtual void TimersSynced() {}
    virtual void JobStopped() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool EditsMarkGrid = false; // Change, Insert and Delete count as edits of the grid
    bool Showing = false;       // grid -> widget in progress: cell changes are not edits

private:
    const char *NumberFormat;
    unsigned EditTurn = 0; // counts run starts and ends: a part of the editing due to come back
                           // after a run that is no longer the last is left off
    std::unique_ptr<JobEngine> EngineImpl;
};

} // namespace hal
