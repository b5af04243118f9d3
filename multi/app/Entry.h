// Entry.h - the controller's entry routine.
#pragma once

namespace halmulti {

// The whole program: returns its exit code.
int HalmultiMain(int argc, char **argv);

} // namespace halmulti
