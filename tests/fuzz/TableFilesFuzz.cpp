// TableFilesFuzz.cpp - libFuzzer entry point for the analysis windows' file readers: the energy
// table and user energy table (.eng), the isotope table (mca.iso, as the library and as the peak
// report read it), the peak search parameter file (.pfd), the manual energy table text, and a
// spectrum file given as the second operand of the arithmetic commands. Each input is written to
// a file and read by every reader; none may read out of bounds or convert a number it cannot
// hold, and what they accept must be in range.
#include "CalcUnit.h"
#include "PeakReport.h"
#include "TextLines.h"
#include "Tables.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input"));
    static const QByteArray native = QFile::encodeName(path);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(path);
        Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(f.write(bytes) == bytes.size());
    }

    std::vector<float> energies;
    if (mensura::ReadEngTable(native.constData(), 20, energies) == mensura::EngReadStatus::Ok) {
        Check(energies.size() == 20);
        for (float e : energies)
            Check(std::isfinite(e) && e >= 0);
    }
    for (const mensura::IsoLine &l : mensura::ReadIsoTable(native.constData()))
        Check(l.Name.size() <= 16);
    std::vector<halmon::IsoEntry> iso;
    if (halmon::ReadIsotopeTable(path, iso) != halmon::IsoReadStatus::Ok)
        Check(iso.empty());

    QStringList lines;
    Check(halmon::ReadTextLines(path, lines));
    for (const QString &line : lines) {
        const QString field = halmon::ParamFileField(line);
        double v = 0;
        if (halmon::LeadingNumber(field.trimmed(), v))
            Check(std::isfinite(v));
        int n = 0;
        (void)halmon::LeadingWholeNumber(field.trimmed(), n);
        (void)halmon::SplitTableLine(line);
    }

    hal::SlotSettings header;
    auto counts = std::make_unique<halmon::Spectrum>();
    bool wrongType = false;
    if (halmon::DecodeOperandFile(bytes, header, *counts, wrongType) == 0) {
        const int channels = header.Mode == 1 ? header.PhaChannels : header.McsChannels;
        Check(channels >= 64 && channels <= hal::MaxChannels);
    }
    return 0;
}
