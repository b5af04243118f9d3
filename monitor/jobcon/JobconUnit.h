// JobconUnit.h - TJobconForm, the monitor's job window: a grid of up to 100 job steps edited with
// the command list and the Change, Insert, Delete and All Clear buttons, job files and the
// per-instrument auto-save, the path chooser for file parameters, the acquisition parameters the
// job will use, and Start and Stop of a run. The run itself is a hal::JobEngine behind a host of
// this window (JobconHost.h); the window owns the three timers and shows the state. The main
// window hands it its texts (MsgText, the caption of GroupBox3) before each showing.
#pragma once

#include "JobEngine.h"
#include "JobGrid.h"

#include <QDialog>
#include <QGroupBox>
#include <QTimer>
#include <array>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace halmon {

class TJobconHost;

class TJobconForm : public QDialog {
    Q_OBJECT
public:
    explicit TJobconForm(QWidget *parent = nullptr);
    ~TJobconForm() override;

    // Texts from the main window's message table (entries 33..46), used as the table below says.
    std::array<QString, 14> MsgText;
    int32_t SelectedCode = 0;   // CodeList index chosen, or found on a double-click (21 = none)
    hal::JobGrid Grid;          // the grid's contents; CntrlGrid mirrors it

    // ---- components (design names) ----
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr, *GroupBox4 = nullptr,
              *GroupBox5 = nullptr;
    QTableWidget *CntrlGrid = nullptr;
    QListWidget *CodeList = nullptr;
    QPushButton *ChangeButton = nullptr, *InsertButton = nullptr, *DeleteButton = nullptr, *AllClearButton = nullptr,
                *StartButton = nullptr, *StopButton = nullptr;
    QLabel *MeasModeLbl = nullptr, *StatusLbl = nullptr, *Label8 = nullptr, *NowRtLbl = nullptr,
           *NowLoopLbl = nullptr, *SetLoopLbl = nullptr, *Label7 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label2 = nullptr, *Label6 = nullptr;
    QComboBox *cbxNumLeng = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *File1 = nullptr, *Setup1 = nullptr;
    QAction *Load1 = nullptr, *Save1 = nullptr, *End1 = nullptr, *OpenFielPathDialog1 = nullptr;
    QTimer JobconTimer, WaitTimer, CheckStatTimer;

    // ---- handlers ----
    void FormShow();
    void FormCloseQuery();
    void Load1Click();
    void Save1Click();
    void End1Click() { close(); }
    void OpenFielPathDialog1Click();
    void CntrlGridKeyDown(int key);
    void CntrlGridDblClick();
    void CodeListClick();
    void CodeListDblClick();
    void ChangeButtonClick() { EditJobGrid(0); }
    void InsertButtonClick() { EditJobGrid(1); }
    void DeleteButtonClick() { EditJobGrid(2); }
    void AllClearButtonClick() { ClearJobGrid(); }
    void StartButtonClick();
    void StopButtonClick() { StopJob(); }
    void JobconTimerTimer();
    void WaitTimerTimer();
    void CheckStatTimerTimer();

    // ---- operations ----
    // Reads a job file into the table and the grid; -1 when it cannot be opened (nothing changed).
    int LoadJobFile(const QString &path);
    // Compiles the grid into the data module's job table; with `confirm` a table compiled before
    // is replaced only after the user agreed. False when declined.
    bool GridToTable(bool confirm);
    void TableToGrid();
    void InitJobGrid();
    void ClearJobGrid();
    // 0 Change, 1 Insert, 2 Delete at the grid's current row with CodeList's command.
    void EditJobGrid(int action);
    bool ChooseJobPath(QString &path);
    void ShowJobParameters();
    void ShowCodeHint();
    void SetEditEnabled(bool on);
    void StopJob();
    // Compiles the grid and writes the auto-save file; false (and said) when it was not written.
    bool SaveAutoFile();

    // 1-based current grid row.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // Puts the grid's contents into CntrlGrid.
    void ShowGrid();

    hal::JobEngine &Engine() { return *EngineImpl; }
    TJobconHost &JobHost() { return *Host; }
    bool Running() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class TJobconHost;
    void SyncTimers();
    void RunStopped();
    bool Showing = false; // grid → widget in progress: cell changes are not edits

    std::unique_ptr<TJobconHost> Host;
    std::unique_ptr<hal::JobEngine> EngineImpl;
};

} // namespace halmon
