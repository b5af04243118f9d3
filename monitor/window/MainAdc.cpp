// MainAdc.cpp - the main window: the ADC panel and the remaining handlers of the window.
#include "Main.h"

namespace halmon {

void TMainForm::ServeAdc() {}

} // namespace halmon
