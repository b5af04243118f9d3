// SettingsFile.cpp - the settings file's name and its reader.
#include "SettingsFile.h"

#include "CodeMaps.h"
#include "PathUtil.h"

#include <QFile>
#include <QFileInfo>

namespace hal {

QString SettingsFileName(const QString &stem, int number)
{
    return stem + QString::asprintf("%02d", number) + QStringLiteral(".INF");
}

QString SettingsFilePath(const QString &dir, const QString &stem, int number)
{
    return JoinPath(dir, SettingsFileName(stem, number));
}

SettingsLoad ReadFileHead(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    bytes.clear();
    if (!QFileInfo::exists(path))
        return SettingsLoad::Missing;
    QFile file;
    if (!OpenForReading(file, path))
        return SettingsLoad::CannotOpen;
    bytes.resize(qsizetype(maxBytes));
    qint64 got = 0;
    while (got < maxBytes) {
        const qint64 n = file.read(bytes.data() + got, maxBytes - got);
        if (n < 0) {
            bytes.clear();
            return SettingsLoad::CannotOpen;
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(qsizetype(got));
    return SettingsLoad::Read;
}

bool DecodeSettingsImage(const uint8_t *data, std::size_t size, SlotSettings &s)
{
    // A file without the settings signature (a foreign or damaged file) is not read: its fields
    // would be taken as settings, and in the monitor its signature would become the reference
    // that refuses every spectrum file.
    if (!DecodeSettingsFile(data, size, s))
        return false;
    // Older files hold the MCS kind as the character '0' or '1'; the programs use the numbers.
    s.McsKind = McsKindNumber(s.McsKind);
    return true;
}

SettingsLoad LoadSettingsFile(const QString &path, SlotSettings &s)
{
    QByteArray bytes;
    const SettingsLoad status = ReadFileHead(path, qint64(SpcHeaderSize), bytes);
    if (status != SettingsLoad::Read)
        return status;
    if (!DecodeSettingsImage(reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size()), s))
        return SettingsLoad::Foreign;
    return SettingsLoad::Read;
}

} // namespace hal
