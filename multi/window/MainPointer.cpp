// MainPointer.cpp - the spectrum window's cursor moves, zoom, plot controls and pointer.
#include "Main.h"

namespace halmulti {

void TMainForm::CursorToLeft(int32_t) {}
void TMainForm::CursorToRight(int32_t) {}
void TMainForm::StrtChnLblClick() {}
void TMainForm::EndChnLblClick() {}
void TMainForm::ExpandView() {}
void TMainForm::CompressView() {}
void TMainForm::PlotCntrlButton(QObject *) {}
void TMainForm::PlotControl(int) {}
void TMainForm::SPCPntBoxMouseDown(Qt::MouseButton, int, int) {}
void TMainForm::SPCPntBoxMouseMove(int, int) {}
void TMainForm::SPCPntBoxMouseUp(Qt::MouseButton, int, int) {}
void TMainForm::SPCPntBoxPaint() {}
void TMainForm::AddMarker() {}

} // namespace halmulti
