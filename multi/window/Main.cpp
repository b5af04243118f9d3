// Main.cpp - the controller's spectrum window: construction and life cycle.
#include "Main.h"

namespace halmulti {

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent) {}

void TMainForm::LoadSlotView(int) {}
void TMainForm::RefreshSpectrumView() {}
void TMainForm::UpdateDispItem(int) {}

} // namespace halmulti
