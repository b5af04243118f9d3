// mkinf.cpp - writes the settings files for trying the programs: a monitor settings file
// (HALMONnn.INF, the monitor's own defaults with a few fields set from the command line) or the
// controller's settings file (HALMULTI.INF, the controller's defaults with the instrument slots
// it reconnects at start-up). Both are packed by the programs' own codecs. Used by
// scripts/demo.sh and scripts/demo-multi.sh to prepare a fresh folder.
#include "ComDataUnit.h"
#include "ComUnit.h"
#include "LinkSeams.h"
#include "PathUtil.h"
#include "SlotSettings.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char *const Usage =
    "Usage: mkinf FILE [IpAddress=A.B.C.D] [McaModel=0..3] [Mode=1|2] [LinkActive=0|1]\n"
    "                  [McsDwell=1..9] [McsDwellUnit=0..7]\n"
    "       mkinf --multi FILE [Reconnect=N[,N...]]\n"
    "       mkinf --help\n"
    "  The first form writes a monitor settings file (HALMONnn.INF) with the monitor's defaults;\n"
    "  Mode 1 is PHA, 2 MCS; an MCS dwell is McsDwell times the unit (0 = 10 us .. 6 = 10 s),\n"
    "  or the instrument's external dwell signal (McsDwellUnit 7, EXT);\n"
    "  IpAddress is one instrument's (0.0.0.0 for none; no broadcast or multicast address).\n"
    "  The second writes the controller's settings file (HALMULTI.INF) with the controller's\n"
    "  defaults, the save paths set to FILE's folder; Reconnect lists the\n"
    "  instrument slots (1..16) that the controller reconnects at start-up.\n";

int Bad(const std::string &arg)
{
    std::fprintf(stderr, "mkinf: bad argument '%s'\n%s", arg.c_str(), Usage);
    return 2;
}

int Write(const char *path, const uint8_t *data, std::size_t size)
{
    if (!hal::SaveFileReplacing(QString::fromLocal8Bit(path),
                                QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)))) {
        std::fprintf(stderr, "mkinf: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// "2,5,16" -> the slots' flags; false for anything but a list of numbers 1..16.
bool ParseSlots(const std::string &list, halmulti::TComData &d)
{
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string item = list.substr(at, comma - at);
        if (item.empty() || item.size() > 2 || item.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int slot = std::atoi(item.c_str());
        if (slot < halmulti::FirstInstrument || slot > halmulti::LastInstrument)
            return false;
        d.ConnRecords[std::size_t(slot)].Reconnect = '1';
        at = comma + 1;
    }
    return true;
}

int WriteControllerFile(int argc, char **argv)
{
    const char *path = argv[2];
    auto d = std::make_unique<halmulti::TComData>();
    d->StartDir = QFileInfo(QString::fromLocal8Bit(path)).absolutePath();
    for (int slot = 0; slot < halmulti::SlotCount; ++slot) {
        d->InitSlotDefaults(slot);
        d->ConnRecords[std::size_t(slot)].Reconnect = '0';
    }
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("Reconnect=", 0) != 0 || !ParseSlots(arg.substr(10), *d))
            return Bad(arg);
    }
    const auto image = halmulti::EncodeControllerInf(d->Slots[0], d->ConnRecords);
    return Write(path, image.data(), image.size());
}

int WriteMonitorFile(int argc, char **argv)
{
    halmon::TComData d;
    d.SetDefaults();
    hal::SlotSettings &s = d.McaSetup;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        const std::string key = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (key == "IpAddress" && (value == "0.0.0.0" || hal::UsableAddress(value))) {
            hal::SetText(s.IpAddress, value);
        } else if (key == "McaModel" && value.size() == 1 && value[0] >= '0' && value[0] <= '3') {
            s.McaModel = int16_t(value[0] - '0');
        } else if (key == "Mode" && (value == "1" || value == "2")) {
            s.Mode = int16_t(value[0] - '0');
        } else if (key == "LinkActive" && (value == "0" || value == "1")) {
            s.LinkActive = value[0];
        } else if (key == "McsDwell" && value.size() == 1 && value[0] >= '1' && value[0] <= '9') {
            s.McsDwell = int16_t(value[0] - '0');
        } else if (key == "McsDwellUnit" && value.size() == 1 && value[0] >= '0' && value[0] <= '7') {
            s.McsDwellUnit = int16_t(value[0] - '0');
        } else {
            return Bad(arg);
        }
    }
    const auto header = hal::EncodeHeader(s);
    return Write(argv[1], header.data(), header.size());
}

} // namespace

int main(int argc, char **argv)
{
    const bool multi = argc >= 2 && std::string(argv[1]) == "--multi";
    // --help and -h print the usage on stdout and succeed, as the programs' own do.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
    }
    // Any other argument starting with '-' (a mistyped option) asks for the usage on stderr: it
    // is never taken for a file name or a setting.
    bool usage = argc < (multi ? 3 : 2);
    for (int i = multi ? 2 : 1; i < argc; ++i)
        usage = usage || argv[i][0] == '-';
    if (usage) {
        std::fputs(Usage, stderr);
        return 2;
    }
    return multi ? WriteControllerFile(argc, argv) : WriteMonitorFile(argc, argv);
}
