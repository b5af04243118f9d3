// IsotopeTable.cpp - the isotope table file (mca.iso) as the peak report reads it.
#include "PeakReport.h"

#include "PathUtil.h"
#include "SlotSettings.h"

#include <QFile>

#include <cstring>

namespace halmon {

namespace {

// Reads two bytes little-endian as a signed value, so a count above 32767 comes out negative.
int16_t Le16(const uint8_t *p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

float LeFloat(const uint8_t *p)
{
    // Building the word from bytes makes the result independent of the host's byte order; memcpy
    // then reinterprets it as a float.
    const uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Bytes per entry: a float at offset 0 and a 16-byte text at offset 8.
constexpr std::size_t IsoEntryBytes = 24;

} // namespace

IsoReadStatus ReadIsotopeTable(const QString &path, std::vector<IsoEntry> &table)
{
    table.clear();
    QFile f;
    if (!hal::OpenForReading(f, path))
        return IsoReadStatus::NotOpened;
    // Layout: 2-byte count, 64-byte comment, then count entries; each short read returns its own
    // status with the table empty.
    const QByteArray count = f.read(2);
    if (count.size() != 2)
        return IsoReadStatus::NoCount;
    const QByteArray comment = f.read(64);
    if (comment.size() != 64)
        return IsoReadStatus::NoComment;
    const int n = Le16(reinterpret_cast<const uint8_t *>(count.constData()));
    // A zero or negative count is a valid file with no entries.
    if (n <= 0)
        return IsoReadStatus::Ok;
    // All entries are read at once; a file holding fewer than count entries gives NoTable and an
    // empty table.
    const QByteArray entries = f.read(qint64(n) * qint64(IsoEntryBytes));
    if (entries.size() != qsizetype(n) * qsizetype(IsoEntryBytes))
        return IsoReadStatus::NoTable;
    table.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const auto *p = reinterpret_cast<const uint8_t *>(entries.constData()) + std::size_t(i) * IsoEntryBytes;
        table.push_back({LeFloat(p), QString::fromStdString(hal::GetText(reinterpret_cast<const char *>(p + 8), 16))});
    }
    return IsoReadStatus::Ok;
}

} // namespace halmon
