// ProgramArguments.h - what both programs do with a command-line argument that begins with '-',
// before anything else runs: such an argument is never an instrument number, so the program
// says what it takes and ends, without opening a window or writing a file. Then, still before
// the application object, whether there is a desktop session to open the windows on.
#pragma once

#include <cstdio>

namespace hal {

struct ProgramUsage {
    const char *Name;      // the program's file name, "halmon"
    const char *Synopsis;  // what follows the name on the usage line, "[N]"
    const char *Text;      // what the program takes and where its files go, lines ending in '\n'
};

// Exit code for an argument the program does not take.
inline constexpr int BadArgumentsExit = 2;

// -1 when no argument begins with '-' (the program starts). Otherwise the exit code after
// printing: "--version" prints "<name> <version>" on `out` (0); "--help" and "-h" print the usage
// on `out` (0); any other argument that begins with '-' (also a lone "-") names it and prints the
// usage on `err` (BadArgumentsExit). The first such argument decides.
int HandleDashArguments(int argc, const char *const *argv, const ProgramUsage &usage, std::FILE *out,
                        std::FILE *err);

// Exit code of a program started where it cannot open a window.
inline constexpr int NoDesktopExit = 1;

// -1 when the program can open its windows: one of DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is
// set and not empty, and one of the platforms Qt would try (those QT_QPA_PLATFORM lists, else
// X11) is installed and, for X11, the display DISPLAY names answers. Otherwise says on `err`
// what is missing (no desktop session at all, the display that does not answer, the platform
// that is not installed) and gives NoDesktopExit. Called before the application object is made,
// which would abort without a platform to open.
int CheckDesktopSession(const ProgramUsage &usage, std::FILE *err);

// The version of both programs, the project's.
const char *ProgramVersion();

} // namespace hal
