// MainPolling.cpp - TfrmMain: the polling timer DataTimer and the one-second Timer1.
#include "MainUnit.h"

namespace halmulti {

void TfrmMain::DataTimerTimer() {}
void TfrmMain::Timer1Timer() {}

} // namespace halmulti
