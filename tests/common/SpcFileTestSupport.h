// SpcFileTestSupport.h - shared pieces of the spectrum file tests: the record and counts of the
// fixture spc_every_field.dat, byte poking at literal offsets, and file helpers.
#pragma once

#include "SlotSettings.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace spctest {

// HAL_SOURCE_DIR is pasted next to a string literal at compile time, so the build must define it
// as a quoted string. The fixture name is then appended as Latin-1 text.
inline QString FixturePath(const char *name)
{
    return QStringLiteral(HAL_SOURCE_DIR "/tests/common/fixtures/") + QString::fromLatin1(name);
}

// If the file cannot be opened, this returns an empty QByteArray, so a caller cannot tell a
// missing file from an empty one.
inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Truncate means a longer existing file is replaced whole. The result is true only when the open
// succeeds and every byte is written.
inline bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Little-endian stores at literal file offsets.
inline void Put16(std::vector<uint8_t> &b, std::size_t off, int v)
{
    // The low byte goes first and only the low 16 bits are kept, so v = 0x1234 stores 0x34 then
    // 0x12. Indexing is unchecked, so off + 1 must lie inside the vector.
    b[off] = uint8_t(v);
    b[off + 1] = uint8_t(unsigned(v) >> 8);
}
// Converting to uint32_t before shifting stores negative values in two's complement, so -1 becomes
// four 0xFF bytes.
inline void Put32(std::vector<uint8_t> &b, std::size_t off, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + std::size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
inline void PutF(std::vector<uint8_t> &b, std::size_t off, float f)
{
    // memcpy moves the float's bit pattern into an integer without breaking aliasing rules. It is
    // then stored as a little-endian 32-bit word.
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(b, off, int32_t(u));
}
inline void PutText(std::vector<uint8_t> &b, std::size_t off, const char *s)
{
    // Only strlen(s) bytes are copied and no terminator is written. Any bytes already past the
    // text stay as they were.
    std::memcpy(b.data() + off, s, std::strlen(s));
}

inline QByteArray ToBytes(const std::vector<uint8_t> &b)
{
    // The QByteArray receives its own copy of the vector's bytes, with the same length.
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// The record packed into spc_every_field.dat (see make_spc_fixture.py), VerticalScale aside.
inline hal::SlotSettings EveryFieldRecord()
{
    // Nearly every field gets a nonzero, hand-picked value, so a codec that drops or swaps a field
    // changes the encoded header. SameRecord would then catch the difference.
    hal::SlotSettings s;
    hal::SetText(s.Signature, "Orvane");
    s.McaNumber = 3;
    s.McaModel = 2;
    s.PhaChannels = 64;
    s.Reserved1 = {11, 12, 13, 14};
    s.EnergyA = 0.25f;
    s.EnergyB = 1.5f;
    s.EnergyC = -2.0f;
    s.Reserved2 = {21, 22};
    s.StartYear = 2005;
    s.StartMonth = 9;
    s.StartDay = 16;
    s.Reserved3 = 31;
    s.StartHour = 14;
    s.StartMinute = 3;
    s.StartSecond = 7;
    s.RoiLow[0] = 5;
    s.RoiHigh[0] = 6;
    s.RoiColor[0] = 7;
    // ROI 0 is set by hand above. The later ROIs follow a pattern: n = 3 gives low 30, high 35 and
    // colour 3, and n % 7 keeps colours in 0..6.
    for (int n = 1; n < hal::RoiCount; ++n) {
        s.RoiLow[n] = int16_t(n * 10);
        s.RoiHigh[n] = int16_t(n * 10 + 5);
        s.RoiColor[n] = int16_t(n % 7);
    }
    s.Mode = 1;
    s.PhaTimeUnit = 2;
    s.McsDwell = 5;
    s.StopMode = 1;
    s.Running = 1;
    s.PresetTime = 100000;
    s.Reserved4 = -7;
    s.LiveTime = 4321;
    s.RealTime = 5000;
    s.Reserved5 = {8, 300, 512, 256, 2};
    s.VerticalScale = 3;
    s.Reserved6 = 100;
    s.Reserved7 = {1, 2, 3, 4, 5, 6, 7, 8};
    s.Reserved8 = {9, 10, 11, 4096, 12};
    s.RoiDisplay = 1;
    s.GridOn = 0;
    s.AutoScale = 1;
    hal::SetText(s.EnergyUnit, "keV");
    hal::SetText(s.Comment, "Cs-137 check, 10 cm");
    s.PeakSensitivity = 3.5f;
    s.PeakFwhm = 5;
    s.PeakStartCh = 20;
    s.PeakStopCh = 58;
    s.PeakRecognize = 2;
    s.PeakMax = 100;
    s.Reserved9 = 1;
    s.PeakFilter = 3;
    s.FwhmA = 0.125f;
    s.FwhmB = 2.75f;
    s.McsKind = 1;
    s.Lld = 66;
    s.Uld = 4000;
    s.Zero = 267;
    hal::SetText(s.IpAddress, "192.168.10.128");
    s.McsChannels = 1024;
    s.McsDwellUnit = 6;
    s.PresetSweeps = 77;
    s.JobPathDialog = 0x31;
    // The bytes run 1..64, so each position differs and none is zero.
    for (int i = 0; i < 64; ++i)
        s.Reserved10[i] = char(i + 1);
    s.LineMode = 1;
    s.CurrentRoi = 4;
    // The four characters are copied without a terminator.
    std::memcpy(s.LinkFlags, "0100", 4);
    s.ReadInterval = 10;
    s.RefreshInterval = 800;
    s.AdcStep = 4;
    s.ColorIndex = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    s.RefreshBeep = '1';
    s.RightButtonFunc = '2';
    s.ClearConfirm = '1';
    s.LogDecades = 6;
    s.LinkWait = 64;
    s.LinkActive = '1';
    s.ImageWrite = '0';
    s.Reserved11 = '1';
    s.Reserved12 = '0';
    s.LinkTimeout = 110;
    s.SweepFactor = 3;
    s.Thresh = 1000;
    s.VerticalScroll = '1';
    s.Pad = {0xA5, 0x5A};
    return s;
}

// Counts of the fixture; the rest of the 8192 channels are 0.
inline std::vector<int32_t> EveryFieldCounts()
{
    std::vector<int32_t> c(hal::MaxChannels, 0);
    // The counts start negative: channel 0 is -100, channel 2 is -26 and channel 3 is 11.
    for (int i = 0; i < 64; ++i)
        c[std::size_t(i)] = i * 37 - 100;
    // This replaces the pattern's 2231 with the largest int32_t value, so the full count range is
    // exercised.
    c[63] = 0x7FFFFFFF;
    return c;
}

inline bool SameRecord(const hal::SlotSettings &a, const hal::SlotSettings &b)
{
    // Equality means identical encoded header bytes, so only what the encoding holds is compared.
    return hal::EncodeHeader(a) == hal::EncodeHeader(b);
}

} // namespace spctest
