// SpcFile.cpp - reader and writer of the binary spectrum file.
//
// The two older layouts are read by moving their bytes to where the full header keeps the same
// fields and decoding the result with the one header codec; a segment table per layout says which
// file bytes land on which fields. Bytes a layout does not carry keep the base record's values,
// including the high byte of a two-byte field that an older layout stores in one byte.
#include "SpcFile.h"

#include "PathUtil.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>

namespace hal {
namespace {

// Offset of a field in the full header, from the codec's own layout table.
std::size_t FieldOffset(std::string_view name)
{
    static const auto layout = HeaderLayout();
    for (const auto &[field, offset] : layout)
        if (field == name)
            return offset;
    return SpcHeaderSize; // unknown names are a programming error; the segment is then dropped
}

// `Length` file bytes from `FileOffset` fill the full header from the start of `Field` on.
struct Segment {
    std::size_t FileOffset;
    const char *Field;
    std::size_t Length;
};

// Short-block layout, from offset 864 (before it the bytes are those of the full header).
constexpr Segment ShortBlockSegments[] = {
    {864, "McsKind", 1},        // one byte: the step writer's clear-mode character
    {865, "Lld", 6},            // Lld, Uld, Zero
    {871, "IpAddress", 24},     // IpAddress, McsChannels, McsDwellUnit, PresetSweeps
    {960, "LineMode", 1},       // one byte
    {961, "CurrentRoi", 16},    // CurrentRoi, LinkFlags, ReadInterval, RefreshInterval, AdcStep
    {988, "RefreshBeep", 3},    // RefreshBeep, RightButtonFunc, ClearConfirm
    {991, "LogDecades", 2},
    {1001, "LinkActive", 1},
    {1006, "ImageWrite", 1},
};

// Raw layout: offsets 0..49 (the signature) and the gaps between segments are not read.
constexpr Segment RawSegments[] = {
    {50, "McaNumber", 788},         // McaNumber .. Comment, same offsets as the full header
    {840, "PeakSensitivity", 18},   // PeakSensitivity .. PeakFilter
    {860, "FwhmA", 4},
    {864, "McsKind", 7},            // McsKind, Lld, Uld and the low byte of Zero
    {871, "IpAddress", 24},         // IpAddress, McsChannels, McsDwellUnit, PresetSweeps
    {895, "JobPathDialog", 68},     // JobPathDialog, Reserved10, LineMode
    {963, "LinkFlags", 4},
    {969, "ReadInterval", 8},       // ReadInterval, RefreshInterval
    {977, "ColorIndex", 23},        // ColorIndex, RefreshBeep, RightButtonFunc, ClearConfirm
    {1001, "LinkActive", 6},        // LinkActive, ImageWrite, Reserved11, Reserved12, LinkTimeout
    {1009, "SweepFactor", 9},       // SweepFactor, Thresh, VerticalScroll, Pad
};

template <std::size_t N>
void ApplySegments(const Segment (&segments)[N], const uint8_t *file, std::array<uint8_t, SpcHeaderSize> &header)
{
    for (const Segment &g : segments) {
        const std::size_t to = FieldOffset(g.Field);
        if (to + g.Length <= SpcHeaderSize && g.FileOffset + g.Length <= SpcHeaderSize)
            std::memcpy(header.data() + to, file + g.FileOffset, g.Length);
    }
}

bool ValidChannelCount(int n)
{
    return n >= 64 && n <= MaxChannels && (n & (n - 1)) == 0;
}

uint16_t U16At(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }

SpcReadResult Refuse(SpcReadStatus status, std::string reason, std::int64_t detail = 0)
{
    SpcReadResult r;
    r.Status = status;
    r.Reason = std::move(reason);
    r.Detail = detail;
    return r;
}

} // namespace

int RawSpcChannels(std::int64_t fileSize)
{
    for (int n = 16; n <= MaxChannels; n *= 2)
        if (fileSize == std::int64_t(SpcHeaderSize) + 4 * std::int64_t(n))
            return n;
    return 0;
}

bool CheckRawSpcFileSize(const QString &path, int &n)
{
    const QFileInfo info(path);
    n = info.exists() ? RawSpcChannels(info.size()) : 0;
    return n != 0;
}

bool IsShortBlockHeader(const uint8_t *header)
{
    const uint8_t kind = header[864];
    if (kind == '0' || kind == '1')
        return true;
    if (kind <= 2)
        return false;
    const int channels = U16At(header + 887);
    return ValidChannelCount(channels);
}

SpcReadResult DecodeSpcFile(const uint8_t *data, std::size_t size, std::int64_t fileSize,
                            const SlotSettings &base, std::string_view signature)
{
    size = std::min(size, SpcFileMaxUsefulBytes);
    const std::size_t sigWidth = sizeof(base.Signature);
    const std::string reference(signature.substr(0, std::min(signature.find('\0'), signature.size())));
    const bool hasSignature = size >= sigWidth &&
                         GetText(reinterpret_cast<const char *>(data), sigWidth) == reference;
    const int rawChannels = RawSpcChannels(fileSize);

    SpcReadResult r;
    r.Settings = base;
    std::array<uint8_t, SpcHeaderSize> header = EncodeHeader(base);
    if (hasSignature) {
        if (size < SpcHeaderSize)
            return Refuse(SpcReadStatus::ShortHeader,
                          "the file ends at byte " + std::to_string(size) + ", inside the 1024-byte header",
                          std::int64_t(size));
        if (IsShortBlockHeader(data)) {
            r.Layout = SpcLayout::ShortBlock;
            std::memcpy(header.data(), data, 864);
            ApplySegments(ShortBlockSegments, data, header);
        } else {
            r.Layout = SpcLayout::Full;
            std::memcpy(header.data(), data, SpcHeaderSize);
        }
        DecodeHeader(header.data(), header.size(), r.Settings);
        SlotSettings &s = r.Settings;
        if (s.StartYear < 1900)
            s.StartYear = int16_t(s.StartYear + 1900);
        if (s.Mode == 0)
            s.Mode = 1;
        if (s.Mode == 99) { // an older MCS record kept its MCS settings in the PHA fields
            s.McsChannels = s.PhaChannels;
            s.McsDwellUnit = s.PhaTimeUnit;
            s.PresetSweeps = s.PresetTime;
            s.Mode = 0;
        }
        r.Channels = s.Mode == 1 ? s.PhaChannels : s.McsChannels;
    } else if (rawChannels != 0) {
        if (size < SpcHeaderSize)
            return Refuse(SpcReadStatus::ShortHeader,
                          "only " + std::to_string(size) + " bytes of the 1024-byte raw header could be read",
                          std::int64_t(size));
        r.Layout = SpcLayout::Raw;
        ApplySegments(RawSegments, data, header);
        DecodeHeader(header.data(), header.size(), r.Settings);
        SlotSettings &s = r.Settings;
        if (s.Mode == 0)
            s.Mode = 1;
        r.Channels = s.Mode == 1 ? s.PhaChannels : s.McsChannels;
        if (r.Channels < 1) {
            r.Channels = rawChannels;
            (s.Mode == 1 ? s.PhaChannels : s.McsChannels) = uint16_t(rawChannels);
        }
    } else {
        return Refuse(SpcReadStatus::NotSpcFile, "no spectrum file signature, and the size " +
                                                     std::to_string(fileSize) + " is not a raw-layout size",
                      fileSize);
    }

    if (!ValidChannelCount(r.Channels))
        return Refuse(SpcReadStatus::BadChannelCount,
                      "channel count " + std::to_string(r.Channels) + " is not a power of two from 64 to 8192",
                      r.Channels);

    r.Counts.assign(MaxChannels, 0);
    const std::size_t available = size > SpcHeaderSize ? (size - SpcHeaderSize) / 4 : 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(r.Channels), available);
    r.CountsRead = int(n);
    const uint8_t *p = data + SpcHeaderSize;
    for (std::size_t i = 0; i < n; ++i, p += 4)
        r.Counts[i] = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    r.Status = SpcReadStatus::Ok;
    return r;
}

SpcReadResult ReadSpcFile(const QString &path, const SlotSettings &base, std::string_view signature)
{
    QFile file;
    QString why;
    if (!OpenForReading(file, path, &why))
        return Refuse(SpcReadStatus::OpenFailed, why.toStdString());
    const std::int64_t fileSize = file.size();
    const QByteArray bytes = file.read(qint64(SpcFileMaxUsefulBytes));
    if (bytes.size() < std::min<std::int64_t>(fileSize, qint64(SpcFileMaxUsefulBytes)))
        return Refuse(SpcReadStatus::OpenFailed, "the file could not be read: " + file.errorString().toStdString());
    return DecodeSpcFile(reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size()), fileSize,
                         base, signature);
}

std::vector<uint8_t> EncodeSpcFile(const SlotSettings &s, const int32_t *spectrum)
{
    const int channels = std::max(MemoryChannels(s), 0);
    std::vector<uint8_t> out(SpcHeaderSize + 4 * std::size_t(channels));
    const auto header = EncodeHeader(s);
    std::copy(header.begin(), header.end(), out.begin());
    uint8_t *p = out.data() + SpcHeaderSize;
    for (int i = 0; i < channels; ++i, p += 4) {
        const auto v = uint32_t(spectrum[i]);
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
        p[3] = uint8_t(v >> 24);
    }
    return out;
}

bool WriteSpcFile(const QString &path, const SlotSettings &s, const int32_t *spectrum, QString *why)
{
    const auto image = EncodeSpcFile(s, spectrum);
    return SaveFileReplacing(path, QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size())),
                             why);
}

QString SpcBitmapName(const QString &path) { return ReplaceExtension(path, QStringLiteral(".bmp")); }

QString SpcSaveName(const QString &path)
{
    return DefaultExtension(path, QStringLiteral(".dat"));
}

} // namespace hal
