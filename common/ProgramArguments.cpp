// ProgramArguments.cpp - the programs' answer to an argument that begins with '-'.
#include "ProgramArguments.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace hal {

namespace {

void PrintUsage(const ProgramUsage &usage, std::FILE *to)
{
    std::fprintf(to, "Usage: %s%s%s\n%s", usage.Name, *usage.Synopsis ? " " : "", usage.Synopsis, usage.Text);
    std::fprintf(to,
                 "  --help     print this text\n"
                 "  --version  print the version\n"
                 "Shipped files (language files, tables, help documents) are read from the current\n"
                 "folder first, then from share/" HAL_PACKAGE_NAME "/ beside the program's folder.\n");
}

} // namespace

const char *ProgramVersion() { return HAL_VERSION; }

int HandleDashArguments(int argc, const char *const *argv, const ProgramUsage &usage, std::FILE *out,
                        std::FILE *err)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!a || a[0] != '-')
            continue;
        if (std::strcmp(a, "--version") == 0) {
            std::fprintf(out, "%s %s\n", usage.Name, ProgramVersion());
            return 0;
        }
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            PrintUsage(usage, out);
            return 0;
        }
        std::fprintf(err, "%s: unknown option '%s'\n", usage.Name, a);
        PrintUsage(usage, err);
        return BadArgumentsExit;
    }
    return -1;
}

int CheckDesktopSession(const ProgramUsage &usage, std::FILE *err)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return -1;
    }
    std::fprintf(err,
                 "%s needs a desktop session to open its windows, and none is set: start it on a\n"
                 "desktop (DISPLAY or WAYLAND_DISPLAY set), or name a Qt platform in QT_QPA_PLATFORM.\n",
                 usage.Name);
    return NoDesktopExit;
}

} // namespace hal
