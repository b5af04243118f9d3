// Entry.h - the controller's entry routine: the answer to an option (usage or version, nothing
// else done), the application titled "HALMULTI" whose event loop
// shows an escaped exception and carries on, the creation of the windows, the end of the program
// with the control window, and a clean close (settings file saved, instruments closed) on
// SIGTERM or SIGINT.
#pragma once

namespace halmulti {

// The whole program: returns its exit code.
int HalmultiMain(int argc, char **argv);

} // namespace halmulti
