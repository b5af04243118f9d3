// JobFile.cpp - job file image, load and save, auto-save name, command names and codes.
#include "JobFile.h"

#include "PathUtil.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace hal {

// Marks every row as cleared: code -1 and a parameter of all zero bytes, so rows a decoder leaves
// alone read as cleared.
void ClearJobTable(JobTable &table)
{
    for (JobStep &s : table) {
        s.Code = -1;
        std::memset(s.Param, 0, sizeof s.Param);
    }
}

// Writes each row at a stride of JobStepBytes: the code as two little-endian bytes, then the
// parameter bytes as stored; bytes past the last row stay zero.
QByteArray EncodeJobTable(const JobTable &table)
{
    QByteArray out(qsizetype(JobFileBytes), '\0');
    char *p = out.data();
    for (const JobStep &s : table) {
        const auto code = static_cast<uint16_t>(s.Code);
        p[0] = char(code & 0xFF);
        p[1] = char(code >> 8);
        std::memcpy(p + 2, s.Param, sizeof s.Param);
        p += JobStepBytes;
    }
    return out;
}

void DecodeJobTable(const char *data, std::size_t size, JobTable &table)
{
    // Bytes past JobFileBytes are ignored; a row is decoded only when its first byte lies inside
    // the data.
    size = std::min(size, JobFileBytes);
    for (std::size_t row = 0; row < table.size() && row * JobStepBytes < size; ++row) {
        const char *p = data + row * JobStepBytes;
        const std::size_t left = size - row * JobStepBytes;
        JobStep &s = table[row];
        // A code cut after its low byte keeps the high byte of the row as it was.
        const uint16_t high = left >= 2 ? uint8_t(p[1]) : uint16_t(uint16_t(s.Code) >> 8);
        s.Code = int16_t(uint16_t(uint8_t(p[0]) | high << 8));
        // A row cut inside its parameter keeps the rest of the old parameter, hence the forced
        // terminator below.
        if (left > 2)
            std::memcpy(s.Param, p + 2, std::min(left - 2, sizeof s.Param));
        s.Param[sizeof s.Param - 1] = '\0';
    }
}

// Decodes only whole legacy rows over a cleared table, so trailing partial bytes are dropped and
// later rows stay cleared.
void DecodeLegacyJobTable(const char *data, std::size_t size, JobTable &table)
{
    ClearJobTable(table);
    for (std::size_t row = 0; row < table.size() && (row + 1) * LegacyJobStepBytes <= size; ++row) {
        const char *p = data + row * LegacyJobStepBytes;
        JobStep &s = table[row];
        s.Code = int16_t(uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8));
        std::memcpy(s.Param, p + 2, LegacyJobStepBytes - 2);
        s.Param[LegacyJobStepBytes - 2] = '\0';
    }
}

// Returns 0 when loaded, -1 when the file cannot be opened or fully read, and -2 when ExactSizes
// meets a size other than the two image sizes; `size` is reported even then.
int LoadJobFile(const QString &path, JobTable &table, JobLoadPolicy policy, qint64 *size)
{
    QFile f;
    if (!OpenForReading(f, path))
        return -1;
    if (policy == JobLoadPolicy::ExactSizes) {
        const qint64 bytes = f.size();
        if (size)
            *size = bytes;
        if (bytes != qint64(JobFileBytes) && bytes != qint64(LegacyJobFileBytes))
            return -2;
        const QByteArray image = f.read(bytes);
        if (image.size() != bytes)
            return -1;
        if (bytes == qint64(LegacyJobFileBytes)) {
            DecodeLegacyJobTable(image.constData(), std::size_t(image.size()), table);
            return 0;
        }
        ClearJobTable(table);
        DecodeJobTable(image.constData(), std::size_t(image.size()), table);
        return 0;
    }
    // The other policy reads at most JobFileBytes and decodes whatever arrived, so a short file
    // fills only its leading rows.
    const QByteArray image = f.read(qint64(JobFileBytes));
    ClearJobTable(table);
    DecodeJobTable(image.constData(), std::size_t(image.size()), table);
    return 0;
}

bool SaveJobFile(const QString &path, const JobTable &table, QString *why)
{
    return SaveFileReplacing(path, EncodeJobTable(table), why);
}

QString JobSaveName(const QString &chosen) { return ReplaceExtension(chosen, QStringLiteral(".job")); }

// Program "prog.exe", mcaNo 3: the base name is passed through ReplaceExtension with an empty
// extension, then "03.TMP" is appended under dir.
QString JobAutoSavePath(const QString &dir, const QString &programName, int mcaNo)
{
    const QString base = ReplaceExtension(QFileInfo(programName).fileName(), QString());
    return JoinPath(dir, base + QString::asprintf("%02d.TMP", mcaNo));
}

QString ProgramAutoSavePath(const QString &dir, const QString &programName)
{
    return JoinPath(dir, ReplaceExtension(QFileInfo(programName).fileName(), QString()) + QStringLiteral(".TMP"));
}

// Names are up to 12 bytes without a required terminator, hence strnlen; index p gives code p + 1,
// the first match wins, and 0 means no name matched.
int16_t JobCodeOf(const char (*names)[12], const QByteArray &text)
{
    for (int p = 0; p < JobCommandCount - 1; ++p)
        if (text == QByteArray(names[p], qsizetype(strnlen(names[p], 12))))
            return int16_t(p + 1);
    return 0;
}

// Any code outside 1..JobCommandCount-1, including 0 and -1, reads as "END".
QByteArray JobNameOf(const char (*names)[12], int code)
{
    if (code >= 1 && code <= JobCommandCount - 1)
        return QByteArray(names[code - 1], qsizetype(strnlen(names[code - 1], 12)));
    return QByteArrayLiteral("END");
}

} // namespace hal
