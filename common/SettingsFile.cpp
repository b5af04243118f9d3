// SettingsFile.cpp - the settings file's name and its reader.
#include "SettingsFile.h"

#include "CodeMaps.h"
#include "PathUtil.h"
#include "SharedTexts.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hal {

QString SettingsFileName(const QString &stem, int number)
{
    return stem + QString::asprintf("%02d", number) + QStringLiteral(".INF");
}

QString SettingsFilePath(const QString &dir, const QString &stem, int number)
{
    return JoinPath(dir, SettingsFileName(stem, number));
}

SettingsLoad ReadFileHead(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *why)
{
    bytes.clear();
    if (!QFileInfo::exists(path))
        return SettingsLoad::Missing;
    QFile file;
    if (!OpenForReading(file, path, why))
        return SettingsLoad::CannotOpen;
    bytes.resize(qsizetype(maxBytes));
    qint64 got = 0;
    while (got < maxBytes) {
        const qint64 n = file.read(bytes.data() + got, maxBytes - got);
        if (n < 0) {
            bytes.clear();
            if (why)
                *why = file.errorString();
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
    // Both programs drive every mode but 1 as MCS, while a spectrum file reads 0 back as PHA.
    if (s.Mode == 0)
        s.Mode = 1;
    return true;
}

std::string SettingsFault(const SlotSettings &s)
{
    if (s.Mode != 1 && s.Mode != 2)
        return "Mode " + std::to_string(s.Mode) + " is neither 1 (PHA) nor 2 (MCS)";
    const bool pha = s.Mode == 1;
    const int channels = pha ? s.PhaChannels : s.McsChannels;
    if (channels < 512 || channels > MaxChannels || (channels & (channels - 1)) != 0)
        return std::string(pha ? "PhaChannels " : "McsChannels ") + std::to_string(channels) +
               " is not a memory size of 512, 1024, 2048, 4096 or 8192 channels";
    if (s.McsKind < 0 || s.McsKind > 2)
        return "McsKind " + std::to_string(s.McsKind) + " is none of 0 (MCSS), 1 (MCSR) and 2 (RMCS)";
    return {};
}

SettingsLoad LoadSettingsFile(const QString &path, SlotSettings &s, std::string *fault)
{
    QByteArray bytes;
    QString why;
    const SettingsLoad status = ReadFileHead(path, qint64(SpcHeaderSize), bytes, &why);
    if (status == SettingsLoad::CannotOpen && fault)
        *fault = why.toStdString();
    if (status != SettingsLoad::Read)
        return status;
    SlotSettings read = s;
    if (!DecodeSettingsImage(reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size()), read))
        return SettingsLoad::Foreign;
    const std::string problem = SettingsFault(read);
    if (!problem.empty()) {
        if (fault)
            *fault = problem;
        return SettingsLoad::Invalid;
    }
    s = read;
    return SettingsLoad::Read;
}

QString InvalidSettingsText(const QString &path, const std::string &fault)
{
    return path + QStringLiteral("\n") + QString::fromStdString(fault) +
           QStringLiteral(".\nThe settings of this file were not loaded.");
}

QString BadSettingsPath(const QString &path) { return path + QStringLiteral(".bad"); }

namespace {

// One rename, which replaces an older ".bad" file in the same step; empty when done, else why not.
QString MoveAside(const QString &path)
{
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(BadSettingsPath(path)).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

} // namespace

QString TUnreadableSettings::SetAside(const QString &path, const QString &why)
{
    const QString bad = BadSettingsPath(path);
    const QString problem = MoveAside(path);
    Unmoved = !problem.isEmpty();
    QString text = SharedTextOf(SharedText::SettingsUnreadable).arg(path, why) + QLatin1Char('\n');
    if (problem.isEmpty())
        return text + SharedTextOf(SharedText::SettingsMovedAside).arg(bad);
    return text + SharedTextOf(SharedText::SettingsNotMoved).arg(bad, problem);
}

QString TUnreadableSettings::BeforeSave(const QString &path)
{
    if (!Unmoved)
        return {};
    const QString problem = MoveAside(path);
    if (problem.isEmpty()) {
        Unmoved = false;
        return {};
    }
    return SharedTextOf(SharedText::SettingsNotSavedOver).arg(path, BadSettingsPath(path), problem);
}

QString SettingsWriteFailureText(const QString &path, const QString &why)
{
    return SharedTextOf(SharedText::SettingsNotWritten).arg(path, why.isEmpty() ? QStringLiteral("unknown error") : why) +
           QLatin1Char('\n') + SharedTextOf(SharedText::SettingsLeftAsItWas);
}

} // namespace hal
