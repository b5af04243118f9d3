// MainRoi.cpp - the main window: ROI editing, ROI attributes and ROI files.
#include "Main.h"

namespace halmon {

void TMainForm::ServeRoi() {}

} // namespace halmon
