// JobconUnit.h - TfrmJobcon, the controller's job window: the job grid edited with the command
// list and the Change, Insert, Delete and All Clear buttons, job files (the table image and the
// older 3,400-byte form) and the program's auto-save file, Start and Stop of a run over every
// connected instrument. The run is a hal::JobEngine under the controller's policy behind a host
// of this window (JobconHost.h); the window owns the three timers and shows the state.
#pragma once

#include "JobWindow.h"

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;

namespace halmulti {

class TJobconHost;

// The controller's rules for the job engine.
hal::JobPolicy ControllerJobPolicy();
// ACQUIRE values the compile check takes besides -1: what the instruments' presets hold.
constexpr int32_t JobPresetMax = 65535;

class TfrmJobcon : public hal::TJobWindow {
    Q_OBJECT
public:
    explicit TfrmJobcon(QWidget *parent = nullptr);
    ~TfrmJobcon() override;

    // ---- components (design names) ----
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr;
    QLabel *Label1 = nullptr, *NowLoopLbl = nullptr, *SetLoopLbl = nullptr, *MeasModeLbl = nullptr,
           *StatusLbl = nullptr;
    QAction *OpenFileDialog1 = nullptr;

    // The host's clock in ms (tests set a virtual one before Start).
    std::function<int64_t()> Clock;

    // ---- handlers ----
    void FormShow() override;
    void FormCloseQuery() override;
    void Load1Click() override;
    void Save1Click() override;
    void OpenFileDialog1Click();
    void MenuDispClick() {}
    void AllClearButtonClick() override;
    void StartButtonClick() override;
    void GroupBox1MouseMove();
    void grdMouseMove() {}
    void btnMouseMove() {}

    // ---- operations ----
    // Reads a job file by the size rule into the table and the grid; -1 when it cannot be
    // opened, -2 when its size is refused (nothing changed; `size` gets it).
    int LoadJobFile(const QString &path, qint64 *size = nullptr);
    // Compiles the grid into the data module's job table; with `confirm` a table compiled before
    // is replaced only after the user agreed. False when declined.
    bool GridToTable(bool confirm);
    void TableToGrid();
    void InitJobGrid();
    bool ChooseJobPath(QString &path) override;
    void ShowCodeHint() override;
    // Compiles the grid and writes the auto-save file; false (and said) when it was not written.
    bool SaveAutoFile();
    // Writes the job table to `path`; a failure is told with the file and why (false).
    bool SaveJobFileTelling(const QString &path);
    QString AutoSavePath() const;

    // Escape closes the window as its close box does (the run stops, the auto-save is written).
    void reject() override { close(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    int ListIndexOfCode(int code) const override;
    QString FullText() const override { return QStringLiteral("The task is full."); }
    hal::JobNames CommandNames() const override;
    void TimersSynced() override;
    void JobStopped() override;

private:
    friend class TJobconHost;
    std::unique_ptr<TJobconHost> Host;
};

extern TfrmJobcon *frmJobcon;

} // namespace halmulti
