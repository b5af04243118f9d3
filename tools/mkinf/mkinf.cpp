// mkinf.cpp - writes a monitor settings file (HALMONnn.INF) for trying the monitor: the
// monitor's own defaults with a few fields set from the command line, packed by the settings
// codec. Used by scripts/demo.sh to prepare a fresh folder.
//   mkinf FILE [IpAddress=A.B.C.D] [McaModel=0..3] [LinkActive=0|1]
#include "ComUnit.h"
#include "SlotSettings.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Usage: mkinf FILE [IpAddress=A.B.C.D] [McaModel=0..3] [LinkActive=0|1]\n");
        return 2;
    }
    halmon::TComData d;
    d.SetDefaults();
    hal::SlotSettings &s = d.McaSetup;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        const std::string key = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (key == "IpAddress" && !value.empty() && value.size() <= 15) {
            hal::SetText(s.IpAddress, value);
        } else if (key == "McaModel" && value.size() == 1 && value[0] >= '0' && value[0] <= '3') {
            s.McaModel = int16_t(value[0] - '0');
        } else if (key == "LinkActive" && (value == "0" || value == "1")) {
            s.LinkActive = value[0];
        } else {
            std::fprintf(stderr, "mkinf: bad argument '%s'\n", arg.c_str());
            return 2;
        }
    }
    const auto header = hal::EncodeHeader(s);
    QSaveFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(reinterpret_cast<const char *>(header.data()), qint64(header.size())) != qint64(header.size()) ||
        !f.commit()) {
        std::fprintf(stderr, "mkinf: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
