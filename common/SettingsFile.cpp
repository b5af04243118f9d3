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
#include <fcntl.h>
#include <unistd.h>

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
        return SharedTextOf(SharedText::FaultMode).arg(s.Mode).toStdString();
    const bool pha = s.Mode == 1;
    const int channels = pha ? s.PhaChannels : s.McsChannels;
    if (channels < 512 || channels > MaxChannels || (channels & (channels - 1)) != 0)
        return SharedTextOf(SharedText::FaultChannels)
            .arg(pha ? QStringLiteral("PhaChannels") : QStringLiteral("McsChannels"))
            .arg(channels)
            .toStdString();
    if (s.McsKind < 0 || s.McsKind > 2)
        return SharedTextOf(SharedText::FaultMcsKind).arg(s.McsKind).toStdString();
    return {};
}

SettingsLoad LoadSettingsFile(const QString &path, SlotSettings &s, std::string *fault, std::size_t *held)
{
    QByteArray bytes;
    QString why;
    const SettingsLoad status = ReadFileHead(path, qint64(SpcHeaderSize), bytes, &why);
    if (held)
        *held = std::size_t(bytes.size());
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

QString SettingsNotHeld(std::size_t size)
{
    const auto fields = HeaderLayout(); // in order, closed by "End"
    for (std::size_t i = 0; i + 1 < fields.size(); ++i)
        if (fields[i + 1].second > size)
            return SharedTextOf(SharedText::SettingsFromOn).arg(QString::fromStdString(fields[i].first));
    return {};
}

QString ShortSettingsText(const QString &path, std::size_t size, std::size_t whole, const QString &notHeld)
{
    return SharedTextOf(SharedText::SettingsShort)
        .arg(path)
        .arg(qulonglong(size))
        .arg(qulonglong(whole))
        .arg(notHeld);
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

// Keeps the file as it is under its ".bad" name (replacing an older one) while it stays in its
// place: a second name for the same file, so nothing is copied and the save that follows replaces
// only the name. Where the file system has no second names, the file is moved. Empty when done.
QString KeepAside(const QString &path)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray bad = QFile::encodeName(BadSettingsPath(path));
    const QByteArray link = bad + "." + QByteArray::number(qint64(::getpid())) + ".new";
    ::unlink(link.constData()); // left by a program that ended in this step
    // Through a symbolic link: the file it names is kept, as the save replaces that file.
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, link.constData(), AT_SYMLINK_FOLLOW) == 0) {
        if (std::rename(link.constData(), bad.constData()) == 0)
            return {};
        const int error = errno;
        ::unlink(link.constData());
        return QString::fromLocal8Bit(std::strerror(error));
    }
    if (errno == ENOENT)
        return {}; // gone meanwhile: nothing left to keep
    return MoveAside(path);
}

} // namespace

QString TUnreadableSettings::KeepBeforeSave(const QString &path)
{
    KeepOnSave = true;
    return SharedTextOf(SharedText::SettingsKeptOnSave).arg(BadSettingsPath(path));
}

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
    if (KeepOnSave) {
        const QString problem = KeepAside(path);
        if (!problem.isEmpty())
            return SharedTextOf(SharedText::SettingsNotKept).arg(path, BadSettingsPath(path), problem);
        KeepOnSave = false;
    }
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
