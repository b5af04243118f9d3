// MainReports.cpp - the main window: count and ROI reports, hard copy and the set-up report.
#include "Main.h"

namespace halmon {

void TMainForm::ServeReports() {}

} // namespace halmon
