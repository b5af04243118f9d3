// MainViewCommands.cpp - the main window: view commands, display settings and the instrument set-up dialogs.
#include "Main.h"

namespace halmon {

void TMainForm::ServeViewCommands() {}

} // namespace halmon
