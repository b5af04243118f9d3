// RoiFile.cpp - the 600-byte ROI file.
#include "RoiFile.h"

#include "PathUtil.h"

#include <QFile>

#include <algorithm>

namespace hal {

QByteArray EncodeRoiFile(const SlotSettings &s)
{
    QByteArray out(RoiFileSize, '\0');
    int at = 0;
    // The left, right and colour tables are written in that order, each word low byte first. Three
    // tables of 100 words at 2 bytes each fill the 600 bytes exactly.
    for (const auto *table : {&s.RoiLow, &s.RoiHigh, &s.RoiColor})
        for (int16_t v : *table) {
            out[at++] = char(uint16_t(v) & 0xFF);
            out[at++] = char(uint16_t(v) >> 8);
        }
    return out;
}

int DecodeRoiFile(const QByteArray &bytes, SlotSettings &s)
{
    // An odd trailing byte is dropped. For example, 401 bytes use 400, which is 200 words: all of
    // RoiLow and the first 100 words of RoiHigh. Word 150 lands in tables[1][50].
    const int used = int(std::min<qsizetype>(bytes.size(), RoiFileSize)) & ~1;
    std::array<int16_t, RoiCount> *const tables[3] = {&s.RoiLow, &s.RoiHigh, &s.RoiColor};
    for (int at = 0; at < used; at += 2) {
        const int word = at / 2;
        const auto v = int16_t(uint16_t(uint8_t(bytes[at])) | uint16_t(uint8_t(bytes[at + 1])) << 8);
        (*tables[word / RoiCount])[word % RoiCount] = v;
    }
    for (int n = 0; n < RoiCount; ++n) {
        const int16_t lo = s.RoiLow[n], hi = s.RoiHigh[n];
        // A right edge of 0 keeps its left edge, because RoiRange treats such a ROI as not set
        // anyway.
        if (lo < 0 || lo >= MaxChannels || hi < 0 || hi >= MaxChannels || (hi > 0 && lo > hi)) {
            s.RoiLow[n] = 0;
            s.RoiHigh[n] = 0;
        }
        // For example, colour -3 becomes 0 and colour 20 becomes PaletteSize - 1.
        s.RoiColor[n] = int16_t(std::clamp<int>(s.RoiColor[n], 0, PaletteSize - 1));
    }
    return used;
}

bool ReadRoiFile(const QString &path, SlotSettings &s, QString *why)
{
    QFile f;
    if (!OpenForReading(f, path, why))
        return false;
    // At most 600 bytes are read, so extra bytes are ignored. A short file decodes partially, and
    // the byte count returned is not used.
    DecodeRoiFile(f.read(RoiFileSize), s);
    return true;
}

} // namespace hal
