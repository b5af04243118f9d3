// Entry.h - the monitor's entry routine: the answer to an option (usage or version, nothing
// else done), the instrument-number question, the application whose
// event loop shows an escaped exception and carries on, the creation of the windows, and a clean
// close (settings file saved) on SIGTERM or SIGINT.
#pragma once

#include <QString>

namespace halmon {

// With any command-line parameter the number text stays "1" and nothing is asked; otherwise asks
// "Network MCA No." pre-filled with "1". False when the user cancelled.
bool AskInstrumentNumber(int argc, QString &numberText);

// The whole program: returns its exit code.
int HalmonMain(int argc, char **argv);

} // namespace halmon
