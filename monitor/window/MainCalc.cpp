// MainCalc.cpp - the main window: the Calc menu and the energy calibration entry points.
#include "Main.h"

namespace halmon {

void TMainForm::ServeCalc() {}

} // namespace halmon
