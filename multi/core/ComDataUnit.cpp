// ComDataUnit.cpp - the controller's data module: slot defaults, the start-date stamp, the
// settings files HALMULTI.INF and HALMONnn.INF, the marker STOPREAD.TMP, and the file writer.
#include "ComDataUnit.h"

#include "PathUtil.h"
#include "Prompter.h"
#include "SettingsFile.h"
#include "SharedTexts.h"
#include "SlotFile.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halmulti {

namespace {

constexpr const char *DefaultSaveName = "SAMPLE";

void Exclaim(const QString &caption, const QString &text)
{
    win::CurrentPrompter().MessageBox(win::MsgIcon::Warning, caption, text, win::BtnOk);
}

void ReportLoadFailure(const QString &detail = {})
{
    const QString text = QStringLiteral("The error occurred!");
    Exclaim(QStringLiteral("Open INF[0]. File load"), detail.isEmpty() ? text : text + QStringLiteral("\n\n") + detail);
}

bool ValidSlot(int slot) { return slot >= 0 && slot < SlotCount; }

// What a HALMULTI.INF of `size` bytes, shorter than the program writes, left at the values held
// before: the settings from a field on, the connection records from a slot on.
QString ControllerInfNotHeld(std::size_t size)
{
    QStringList parts;
    if (const QString settings = hal::SettingsNotHeld(size); !settings.isEmpty())
        parts << settings;
    if (const int slot = FirstConnRecordNotHeld(size); slot < SlotCount)
        parts << QStringLiteral("the connection records of slots %1 to %2").arg(slot).arg(SlotCount - 1);
    return parts.join(QStringLiteral(" and "));
}

} // namespace

// Until an instrument has connected, the link library is named by its family name.
TComData::TComData() : LinkVersionText(QStringLiteral("VODOZID")) {}

// ---- slots -------------------------------------------------------------------------------------

void TComData::InitSlotDefaults(int slot)
{
    if (!ValidSlot(slot))
        return;
    hal::SlotSettings &m = Slots[std::size_t(slot)];
    hal::SetRecordDefaults(m, {.Lld = 300, .Zero = 2770, .ReadInterval = 48, .LinkWait = 8, .RoiColorCycle = false});
    m.LinkActive = '0';

    ConnRecord &c = ConnRecords[std::size_t(slot)];
    // A start folder too long for the field is not stored cut (a cut path names another folder):
    // the empty path means StartDir wherever a path is joined.
    const QByteArray dir = StartDir.toUtf8();
    hal::SetText(c.SavePath, qsizetype(sizeof c.SavePath) > dir.size() ? dir.toStdString() : std::string());
    hal::SetText(c.FileName, DefaultSaveName);
    hal::SetText(c.FileComment, "kivo:");

    CurSlot = 1;
    Ln10 = std::log(10.0);
    if (slot == 0) {
        for (int s = 0; s < SlotCount; ++s)
            for (int ch = 0; ch < hal::MaxChannels; ++ch)
                Spectra[std::size_t(s)][std::size_t(ch)] = s + ch;
        for (int i = 0; i < hal::JobCommandCount; ++i)
            hal::SetText(JobCommandNames[i], hal::JobCommandNameList[i]);
        FillTables();
    }
}

void TComData::FillTables()
{
    hal::FillModeNames(ModeNames);
    TimeUnitNames[0] = QStringLiteral("???");
    hal::FillDwellUnitNames(std::span(TimeUnitNames).first<hal::DwellUnitCount>());
    TimeUnitNames[8] = QStringLiteral("1sec");
    TimeUnitNames[9] = QStringLiteral("10sec");
    TimeUnitNames[10] = QStringLiteral("100sec");
    TimeUnitNames[11] = QStringLiteral("255sec");
    static const char *modes[8] = {"    ", "PHA ", "MCS ", "RMCS ", "Real", "Live", "MCSS", "MCSR"};
    for (int i = 0; i < 8; ++i)
        hal::SetText(StatusModeTexts[i], modes[i]);
    hal::FillVfsTable(VfsTable);
    hal::FillVfsNames(VfsNames);
    hal::FillPalette(Palette);
}

void TComData::StampStartDate(int slot)
{
    if (!ValidSlot(slot))
        return;
    hal::DateTimeParts p;
    hal::NowText(&p);
    StampStartDate(slot, p);
}

void TComData::StampStartDate(int slot, const hal::DateTimeParts &when)
{
    if (ValidSlot(slot))
        hal::SetStartDate(Slots[std::size_t(slot)], when);
}

// ---- settings files ----------------------------------------------------------------------------

QString TComData::InfFilePath(const QString &stem, int slot) const
{
    if (slot == 0)
        return hal::JoinPath(StartDir, stem + QStringLiteral(".INF"));
    return hal::SettingsFilePath(StartDir, stem, slot);
}

int TComData::LoadInfFile(const QString &stem, int slot)
{
    if (!ValidSlot(slot))
        return InfRefused;
    const QString path = InfFilePath(stem, slot);
    std::string fault;
    if (slot != 0) {
        switch (hal::LoadSettingsFile(path, Slots[std::size_t(slot)], &fault)) {
        case hal::SettingsLoad::Read:
            return InfRead;
        case hal::SettingsLoad::Missing:
            return InfMissing;
        case hal::SettingsLoad::Invalid:
            ReportLoadFailure(hal::InvalidSettingsText(path, fault));
            return InfInvalid;
        case hal::SettingsLoad::CannotOpen:
            ReportLoadFailure(QStringLiteral("%1 could not be read: %2.").arg(path, QString::fromStdString(fault)));
            return InfRefused;
        case hal::SettingsLoad::Foreign:
            break;
        }
        ReportLoadFailure();
        return InfRefused;
    }

    QByteArray bytes;
    QString why;
    switch (hal::ReadFileHead(path, qint64(ControllerInfSize), bytes, &why)) {
    case hal::SettingsLoad::Missing:
        return SaveInfFile(stem, 0) == 0 ? InfMissing : InfNotWritten;
    case hal::SettingsLoad::Read:
        if (DecodeControllerInf(reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size()),
                                Slots[0], ConnRecords, &fault)) {
            // A short file (an older program's, or one cut short) is read as far as it goes; the
            // user is told what kept the values it had, and the file as it was is kept aside
            // before the save at exit writes the whole file over it.
            if (const std::size_t size = std::size_t(bytes.size()); size < ControllerInfSize)
                ReportLoadFailure(hal::ShortSettingsText(path, size, ControllerInfSize, ControllerInfNotHeld(size)) +
                                  QLatin1Char('\n') + InfKeeper.KeepBeforeSave(path));
            return InfRead;
        }
        why = !fault.empty() ? QString::fromStdString(fault)
              : bytes.isEmpty() ? QStringLiteral("it is empty")
                                : hal::SharedTextOf(hal::SharedText::SettingsForeign);
        break;
    case hal::SettingsLoad::CannotOpen:
    case hal::SettingsLoad::Foreign:
    case hal::SettingsLoad::Invalid:
        why = hal::SharedTextOf(hal::SharedText::SettingsCannotOpen).arg(why);
        break;
    }
    // The file may hold the user's settings that this program cannot read now: set aside before
    // anything is written.
    const QString detail = InfKeeper.SetAside(path, why);
    ReportLoadFailure(detail);
    return fault.empty() ? InfRefused : InfInvalid;
}

int TComData::SaveInfFile(const QString &stem, int slot)
{
    if (slot != 0)
        return 0;
    const QString path = InfFilePath(stem, 0);
    if (const QString refused = InfKeeper.BeforeSave(path); !refused.isEmpty()) {
        Exclaim(QStringLiteral("Open INF. File write"), QStringLiteral("The error occurred!\n\n") + refused);
        return -2;
    }
    const std::vector<uint8_t> image = EncodeControllerInf(Slots[0], ConnRecords);
    const QByteArray bytes(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()));
    QString why;
    if (!hal::SaveFileReplacing(path, bytes, &why)) {
        Exclaim(QStringLiteral("Open INF. File write"),
                QStringLiteral("The error occurred!\n\n") + hal::SettingsWriteFailureText(path, why));
        return -2;
    }
    return 0;
}

// ---- STOPREAD.TMP ------------------------------------------------------------------------------

QString TComData::StopReadPath() const
{
    return hal::JoinPath(StartDir, QStringLiteral("STOPREAD.TMP"));
}

bool TComData::SetStopReadWritable() { return SetStopReadMode(false); }
bool TComData::SetStopReadReadOnly() { return SetStopReadMode(true); }

bool TComData::SetStopReadMode(bool readOnly)
{
    const QString path = StopReadPath();
    const QByteArray native = path.toLocal8Bit();
    auto fail = [&](const QString &what) {
        Exclaim(QStringLiteral("STOPREAD.TMP"), path + QStringLiteral("\n") + what);
        return false;
    };
    // Never through a symbolic link, and never blocking on a planted FIFO: the marker is opened
    // as itself and its mode changed through the open descriptor, so nothing the name points to
    // elsewhere is touched.
    int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool created = false;
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST) // made meanwhile by someone else: take it as it is
            fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
        if (errno == ELOOP)
            return fail(QStringLiteral("is a symbolic link; it was left as it is."));
        return fail(QStringLiteral("cannot be created or opened: ") + QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    QString problem;
    if (ok && !S_ISREG(st.st_mode)) {
        ok = false;
        problem = QStringLiteral("is not a plain file; it was left as it is.");
    }
    if (ok && created) {
        static const char stop[4] = {'S', 'T', 'O', 'P'};
        ok = ::write(fd, stop, sizeof stop) == ssize_t(sizeof stop);
        if (!ok)
            problem = QStringLiteral("cannot be written: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    if (ok) {
        const mode_t mode = st.st_mode & 07777;
        const mode_t wanted = readOnly ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
        ok = wanted == mode || ::fchmod(fd, wanted) == 0;
        if (!ok)
            problem = QStringLiteral("cannot be changed: ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    ::close(fd);
    if (!ok && created)
        ::unlink(native.constData()); // not left half made
    return ok ? true : fail(problem);
}

// ---- text spectrum file ------------------------------------------------------------------------

int TComData::WriteAsciiSpectrum(const QString &path, int slot, bool header, bool oneColumn, bool channelNumbers,
                                 int first, int end, hal::FileWriteOutcome *outcome)
{
    if (!ValidSlot(slot)) {
        if (outcome)
            *outcome = {path, false, QStringLiteral("there is no instrument %1").arg(slot)};
        return -1;
    }
    // The counts with the times of their own pass.
    const TSlotFileCopy copy = CopySlotForFile(*this, slot, false);
    const hal::FileWriteOutcome o =
        WriteSlotText(path, copy.Record, copy.Counts.data(), header, oneColumn, channelNumbers, first, end);
    if (outcome)
        *outcome = o;
    if (!o.Written)
        return -1;
    // The writer's own bounds: channels from the first, clamped to the memory, up to the end.
    const int from = std::clamp(first, 0, hal::MaxChannels);
    return std::clamp(end, from, hal::MaxChannels) - from;
}

// ---- the file writer ---------------------------------------------------------------------------

hal::TFileWriter &TComData::FileWriter()
{
    if (!Writer)
        Writer = std::make_unique<hal::TFileWriter>();
    return *Writer;
}

void TComData::FinishFileWrites()
{
    if (!Writer)
        return;
    const QString left = hal::FinishFileWrites(*Writer);
    if (!left.isEmpty())
        win::CurrentPrompter().MessageBox(win::MsgIcon::Critical, QStringLiteral("Ending Processing"), left, win::BtnOk);
}

} // namespace halmulti
