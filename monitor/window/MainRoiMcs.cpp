// MainRoiMcs.cpp - the main window: the ROI-MCS window.
#include "Main.h"

namespace halmon {

void TMainForm::ServeRoiMcs() {}

} // namespace halmon
