// MainConnect.cpp - TfrmMain: the lamps, connecting and disconnecting instruments, and the group
// commands.
#include "MainUnit.h"

namespace halmulti {

void TfrmMain::lblDblClick(int) {}
void TfrmMain::measBtnCntrl(int) {}
int TfrmMain::ConnectSlot(int) { return -1; }
int TfrmMain::DisconnectSlot(int) { return 0; }
void TfrmMain::ToggleSlotConnection(int) {}
void TfrmMain::ReconnectAllSlots() {}
void TfrmMain::SendDiscriminators(int, int) {}
void TfrmMain::StartAllSlots() {}
void TfrmMain::StopAllSlots() {}
void TfrmMain::ClearAllSlots() {}
void TfrmMain::SetClearModeAllSlots(int) {}
void TfrmMain::FillStatusRow(int) {}
void TfrmMain::ShowStartDate(int) {}
void TfrmMain::RefreshStatusTimes(int) {}
void TfrmMain::FillWorkLabels(int) {}

} // namespace halmulti
