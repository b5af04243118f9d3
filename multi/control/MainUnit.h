// MainUnit.h - TfrmMain, the controller's control window: the three group buttons, sixteen
// instrument lamps, a status bar and the menus; the start-up and shut-down of the program; the
// connection of instruments, the group commands and the polling, whose link traffic runs on the
// link thread while this window keeps painting.
//
// The definition is split by concern: MainUnit.cpp (form, start-up, shut-down, menus, help,
// about), MainConnect.cpp (lamps, connect, group commands), MainPolling.cpp (DataTimer, Timer1).
#pragma once

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <cstdint>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;

namespace halmulti {

constexpr int MainSlots = 19;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // ---- components ---------------------------------------------------------------------------
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr; // Start, Stop, Clear
    std::array<QWidget *, 17> Shape{};    // lamps 1..16 (index 0 unused)
    std::array<QLabel *, 17> Label{};     // their captions, Tag k
    QStatusBar *StatusBar1 = nullptr;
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
    void Exit1Click();
    void MenuDispClick() {}
    void Help2Click();
    void AboutClick();
    void lblDblClick(int k);
    void lblClick(int) {}
    void measBtnCntrl(int tag);
    void DataTimerTimer();
    void Timer1Timer();

    // ---- routines -----------------------------------------------------------------------------
    int ConnectSlot(int slot);
    int DisconnectSlot(int slot);
    void ToggleSlotConnection(int slot);
    void ReconnectAllSlots();
    void SendDiscriminators(int slot, int which);
    void StartAllSlots();
    void StopAllSlots();
    void ClearAllSlots();
    void SetClearModeAllSlots(int type);
    void EnableSaveMenus(bool enabled);
    // Filled by the status panel and the work window; nothing yet.
    void FillStatusRow(int slot);
    void ShowStartDate(int slot);
    void RefreshStatusTimes(int slot);
    void FillWorkLabels(int firstSlot);

    // ---- fields -------------------------------------------------------------------------------
    std::array<int32_t, MainSlots> DeadTimes{};
    std::array<int32_t, MainSlots> ZeroGainFlags{};
    int32_t PolledSlot = 0;
    std::array<int32_t, MainSlots> NextBlock{};
    int32_t SavedCursor = 0;
    int32_t SaveStep = 0;
    int32_t FirstTick = 1;
    uint8_t ErrorBeep = 0;
    uint8_t SaveBinary = 0;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool Shown = false;
};

extern TfrmMain *frmMain;

} // namespace halmulti
