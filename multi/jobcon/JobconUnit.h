// JobconUnit.h - TfrmJobcon, the controller's job window: the job grid edited with the command
// list and the Change, Insert, Delete and All Clear buttons, job files (the table image and the
// older 3,400-byte form) and the program's auto-save file, Start and Stop of a run over every
// connected instrument. The run is a hal::JobEngine under the controller's policy behind a host
// of this window (JobconHost.h); the window owns the three timers and shows the state.
#pragma once

#include "JobEngine.h"
#include "JobGrid.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace halmulti {

class TJobconHost;

// The controller's rules for the job engine.
hal::JobPolicy ControllerJobPolicy();
// ACQUIRE values the compile check takes besides -1: what the instruments' presets hold.
constexpr int32_t JobPresetMax = 65535;

class TfrmJobcon : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJobcon(QWidget *parent = nullptr);
    ~TfrmJobcon() override;

    int32_t SelectedCode = 0;   // CodeList index chosen, or found on a double-click (-1 = none)
    hal::JobGrid Grid;          // the grid's contents; CntrlGrid mirrors it

    // ---- components (design names) ----
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr;
    QTableWidget *CntrlGrid = nullptr;
    QListWidget *CodeList = nullptr;
    QPushButton *ChangeButton = nullptr, *InsertButton = nullptr, *DeleteButton = nullptr, *AllClearButton = nullptr,
                *StartButton = nullptr, *StopButton = nullptr;
    QLabel *Label1 = nullptr, *NowLoopLbl = nullptr, *SetLoopLbl = nullptr, *MeasModeLbl = nullptr,
           *StatusLbl = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr, *Setup1 = nullptr;
    QAction *Load1 = nullptr, *Save1 = nullptr, *End1 = nullptr, *OpenFileDialog1 = nullptr;
    QTimer WaitTimer, JobconTimer, CheckStatTimer;

    // The host's clock in ms (tests set a virtual one before Start).
    std::function<int64_t()> Clock;

    // ---- handlers ----
    void FormShow();
    void FormCloseQuery();
    void Load1Click();
    void Save1Click();
    void End1Click() { close(); }
    void OpenFileDialog1Click();
    void MenuDispClick() {}
    void CntrlGridKeyDown(int key);
    void CntrlGridDblClick();
    void CodeListClick();
    void CodeListDblClick();
    void ChangeButtonClick() { EditJobGrid(0); }
    void InsertButtonClick() { EditJobGrid(1); }
    void DeleteButtonClick() { EditJobGrid(2); }
    void AllClearButtonClick();
    void StartButtonClick();
    void StopButtonClick() { StopJob(); }
    void JobconTimerTimer();
    void WaitTimerTimer();
    void CheckStatTimerTimer();
    void GroupBox1MouseMove();

    // ---- operations ----
    // Reads a job file by the size rule into the table and the grid; -1 when it cannot be
    // opened, -2 when its size is refused (nothing changed; `size` gets it).
    int LoadJobFile(const QString &path, qint64 *size = nullptr);
    // Compiles the grid into the data module's job table; with `confirm` a table compiled before
    // is replaced only after the user agreed. False when declined.
    bool GridToTable(bool confirm);
    void TableToGrid();
    void InitJobGrid();
    void EditJobGrid(int action);
    bool ChooseJobPath(QString &path);
    void StopJob();
    // Compiles the grid and writes the auto-save file; false (and said) when it was not written.
    bool SaveAutoFile();
    QString AutoSavePath() const;

    int CurrentRow() const;
    void SetCurrentRow(int row);
    void ShowGrid();

    hal::JobEngine &Engine() { return *EngineImpl; }
    bool Running() const;

    // Escape closes the window as its close box does (the run stops, the auto-save is written).
    void reject() override { close(); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TJobconHost;
    void SyncTimers();
    void RunStopped();
    void SetEditEnabled(bool on);
    void ShowCodeHint();
    bool Showing = false;

    std::unique_ptr<TJobconHost> Host;
    std::unique_ptr<hal::JobEngine> EngineImpl;
};

extern TfrmJobcon *frmJobcon;

} // namespace halmulti
