// MainClipboard.cpp - the spectrum window's clipboard copies: the picture, the count report and
// the spectrum file reference.
#include "Main.h"

namespace halmulti {

void TMainForm::CopyBitmapData1Click() {}
void TMainForm::CopyImageToClipboard() {}
void TMainForm::CopyTextData1Click() {}
void TMainForm::CopyCountsText(int, int32_t, int32_t) {}
void TMainForm::CopyDataFile1Click() {}

} // namespace halmulti
