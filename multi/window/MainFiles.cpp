// MainFiles.cpp - the spectrum window's file commands (binary and text spectrum files), the cursor
// jump, the colour, frame and marker commands, the ROI box and the comment field.
#include "Main.h"

namespace halmulti {

void TMainForm::BinaryFileWrite1Click() {}
void TMainForm::WriteSPCFileDlg(int) {}
int TMainForm::WriteSPCFile(const QString &, int) { return -1; }
void TMainForm::ASCIIFileWrite1Click() {}
void TMainForm::CursorJump() {}
void TMainForm::ColorSet1Click() {}
void TMainForm::FrameONOFF1Click() {}
void TMainForm::ClearAllMarkers() {}
void TMainForm::ComboBox1Change(int) {}
void TMainForm::ShowRoiLabels() {}
void TMainForm::btnROIONOFFClick() {}
void TMainForm::edtCmntEnter() {}
void TMainForm::edtCmntExit() {}
void TMainForm::edtCmntKeyUp() {}

} // namespace halmulti
