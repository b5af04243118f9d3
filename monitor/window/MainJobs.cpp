// MainJobs.cpp - the main window: the job window and the requests it hands to this window.
#include "Main.h"

namespace halmon {

void TMainForm::ServeJobs() {}

} // namespace halmon
