// CalcOperand.cpp - the second operand of the arithmetic commands, read from a spectrum file.
#include "CalcUnit.h"

#include "SpcFile.h"

#include <QByteArray>

#include <algorithm>

namespace halmon {

namespace {

// The header from McsKind on, for a file whose McsKind is none of the known kinds.
void NormalHeaderTail(hal::SlotSettings &h)
{
    h.McsKind = 0;
    h.Lld = 300;
    h.Uld = 4000;
    h.Zero = 255;
    hal::SetText(h.IpAddress, "0000");
    h.McsChannels = 4096;
    h.McsDwellUnit = 6;
    h.PresetSweeps = 100;
    h.JobPathDialog = 48;
    std::fill(std::begin(h.Reserved10), std::end(h.Reserved10), '\0');
    h.LineMode = 48;
    h.CurrentRoi = 1;
    std::copy_n("0000", 4, h.LinkFlags);
    h.ReadInterval = 800;
    h.RefreshInterval = 1000;
    h.AdcStep = 1;
    h.ColorIndex = {3, 7, 1, 1, 4, 3, 6, 1, 1, 4};
    h.RefreshBeep = h.RightButtonFunc = h.ClearConfirm = '0';
    h.LogDecades = 6;
    h.LinkWait = 100;
    h.LinkActive = h.ImageWrite = h.Reserved11 = h.Reserved12 = '0';
    h.LinkTimeout = 100;
    h.SweepFactor = 1;
    h.Thresh = 1000;
}

} // namespace

int DecodeOperandFile(const QByteArray &bytes, hal::SlotSettings &header, Spectrum &counts, bool &wrongType)
{
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    header = hal::SlotSettings{};
    hal::DecodeHeader(data, std::min<std::size_t>(std::size_t(bytes.size()), hal::SpcHeaderSize), header);
    wrongType = header.McsKind != 0 && header.McsKind != 1;
    if (wrongType)
        NormalHeaderTail(header);
    const int n = header.Mode == 1 ? header.PhaChannels : header.McsChannels;
    static constexpr int allowed[] = {64, 128, 256, 512, 1024, 2048, 4096, 8192};
    if (std::find(std::begin(allowed), std::end(allowed), n) == std::end(allowed))
        return -1;
    // A file cut short is no operand: the counts it lacks would be taken as 0.
    const std::size_t have = bytes.size() > qsizetype(hal::SpcHeaderSize)
                                 ? (std::size_t(bytes.size()) - hal::SpcHeaderSize) / 4
                                 : 0;
    if (have < std::size_t(n))
        return OperandCutShort;
    counts.fill(0);
    for (std::size_t i = 0; i < std::size_t(n); ++i) {
        const uint8_t *p = data + hal::SpcHeaderSize + 4 * i;
        counts[i] = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    return 0;
}

} // namespace halmon
