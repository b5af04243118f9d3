// JobconUnit.h - TJobconForm, the monitor's job window: a grid of up to 100 job steps edited with
// the command list and the Change, Insert, Delete and All Clear buttons, job files and the
// per-instrument auto-save, the path chooser for file parameters, the acquisition parameters the
// job will use, and Start and Stop of a run. The run itself is a hal::JobEngine behind a host of
// this window (JobconHost.h); the window owns the three timers and shows the state. The main
// window hands it its texts (MsgText, the caption of GroupBox3) before each showing.
#pragma once

#include "JobWindow.h"

#include <QGroupBox>
#include <array>
#include <memory>

class QComboBox;
class QLabel;

namespace halmon {

class TJobconHost;

class TJobconForm : public hal::TJobWindow {
    Q_OBJECT
public:
    explicit TJobconForm(QWidget *parent = nullptr);
    ~TJobconForm() override;
    // Shows the captions in the language loaded last.
    void ApplyUiTexts();

    // Texts from the main window's message table (entries 33..46), used as the table below says.
    std::array<QString, 14> MsgText;

    // ---- components (design names) ----
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr, *GroupBox4 = nullptr,
              *GroupBox5 = nullptr;
    QLabel *MeasModeLbl = nullptr, *StatusLbl = nullptr, *Label8 = nullptr, *NowRtLbl = nullptr,
           *NowLoopLbl = nullptr, *SetLoopLbl = nullptr, *Label7 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label2 = nullptr, *Label6 = nullptr;
    QComboBox *cbxNumLeng = nullptr;
    QAction *OpenFielPathDialog1 = nullptr;

    // ---- handlers ----
    void FormShow() override;
    void FormCloseQuery() override;
    void Load1Click() override;
    void Save1Click() override;
    void OpenFielPathDialog1Click();
    void AllClearButtonClick() override { ClearJobGrid(); }
    void StartButtonClick() override;

    // ---- operations ----
    // Reads a job file into the table and the grid; -1 when it cannot be opened (nothing changed).
    int LoadJobFile(const QString &path);
    // Compiles the grid into the data module's job table; with `confirm` a table compiled before
    // is replaced only after the user agreed. False when declined.
    bool GridToTable(bool confirm);
    void TableToGrid();
    void InitJobGrid();
    void ClearJobGrid();
    bool ChooseJobPath(QString &path) override;
    void ShowJobParameters();
    void ShowCodeHint() override;
    // Compiles the grid and writes the auto-save file; false (and said) when it was not written.
    bool SaveAutoFile();
    TJobconHost &JobHost() { return *Host; }

protected:
    bool event(QEvent *event) override;
    int ListIndexOfCode(int code) const override { return code == 0 ? 21 : code - 1; }
    QString FullText() const override { return MsgText[10]; }
    hal::JobNames CommandNames() const override;
    void TimersSynced() override;
    void JobStopped() override;

private:
    std::unique_ptr<TJobconHost> Host;
};

} // namespace halmon
