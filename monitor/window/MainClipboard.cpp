// MainClipboard.cpp - the main window: clipboard exchange.
#include "Main.h"

namespace halmon {

void TMainForm::ServeClipboard() {}

} // namespace halmon
