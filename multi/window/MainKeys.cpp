// MainKeys.cpp - the spectrum window's keyboard and its DispTimer.
#include "Main.h"

namespace halmulti {

bool TMainForm::PreviewKey(QKeyEvent *) { return false; }
void TMainForm::FormKeyUp(int, Qt::KeyboardModifiers) {}
void TMainForm::FormKeyPress(QChar) {}
void TMainForm::FormKeyDown(int) {}
bool TMainForm::ListBox1KeyDown(int) { return false; }
void TMainForm::ListBox1KeyUp(int) {}
void TMainForm::DispTimerTimer() {}
void TMainForm::ToggleNaturalCh() {}

} // namespace halmulti
