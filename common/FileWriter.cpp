// FileWriter.cpp - the file writer thread.
#include "FileWriter.h"

#include "PathUtil.h"
#include "ReplaceFile.h"
#include "SpcFile.h"

#include <QFileInfo>

#include <memory>

namespace hal {
namespace {

// The record and counts a spectrum file is made from, copied once and shared by the copies of its
// FileWrite.
struct SpectrumCopy {
    SlotSettings Settings;
    std::vector<int32_t> Counts;
};

std::shared_ptr<const SpectrumCopy> CopySpectrum(const SlotSettings &s, const int32_t *spectrum)
{
    // Exactly MaxChannels counts are copied now, on the calling thread, so `spectrum` need only be
    // valid during this call.
    return std::make_shared<const SpectrumCopy>(SpectrumCopy{s, std::vector<int32_t>(spectrum, spectrum + MaxChannels)});
}

} // namespace

FileWrite BytesFileWrite(const QString &path, QByteArray bytes)
{
    // The bytes are moved into the function, and each call returns a copy of them.
    return {path, [bytes = std::move(bytes)] { return std::optional<QByteArray>(bytes); }};
}

FileWrite SpcFileWrite(const QString &path, const SlotSettings &s, const int32_t *spectrum)
{
    // The record and counts are held through a shared pointer, so copies of the function share one
    // copy of the data. The encoding runs only when the writer calls Bytes.
    return {path, [copy = CopySpectrum(s, spectrum)] {
                const std::vector<uint8_t> image = EncodeSpcFile(copy->Settings, copy->Counts.data());
                return std::optional<QByteArray>(
                    QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size())));
            }};
}

FileWrite TextSpectrumWrite(const QString &path, const SlotSettings &s, const int32_t *spectrum,
                            const TextFileOptions &o, const DateTimeParts &reportTime, int deadTime)
{
    // The name for the file's name line is the last component of `path`, taken here on the calling
    // thread.
    return {path, [copy = CopySpectrum(s, spectrum), o, name = QFileInfo(path).fileName().toStdString(), reportTime,
                   deadTime] {
                const std::string text = EncodeTextSpectrum(copy->Settings, copy->Counts.data(), o, name, reportTime,
                                                            deadTime);
                return std::optional<QByteArray>(QByteArray(text.data(), qsizetype(text.size())));
            }};
}

FileWriteOutcome WriteFileNow(const FileWrite &file)
{
    FileWriteOutcome o;
    o.Path = file.Path;
    // An empty Bytes function counts the same as contents that could not be made.
    const std::optional<QByteArray> bytes = file.Bytes ? file.Bytes() : std::nullopt;
    if (!bytes) {
        o.Reason = QStringLiteral("its contents could not be made");
        return o;
    }
    o.Written = SaveFileReplacing(file.Path, *bytes, &o.Reason);
    // A written outcome always has an empty Reason, even if the save left text in it.
    if (o.Written)
        o.Reason.clear();
    return o;
}

QString FailedFilesText(const std::vector<FileWriteOutcome> &outcomes)
{
    QStringList folders;
    QList<QStringList> lines;
    for (const FileWriteOutcome &o : outcomes) {
        if (o.Written)
            continue;
        const qsizetype slash = o.Path.lastIndexOf(QLatin1Char('/'));
        // The folder is the text before the last '/'. "/data/run/A.#01" gives "/data/run", "/A"
        // gives "/", and a bare "A" gives an empty folder.
        const QString folder = slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : o.Path.left(slash);
        // Failures are grouped by folder in order of first appearance, so the lines of one folder
        // stay together even when the outcomes interleave.
        qsizetype at = folders.indexOf(folder);
        if (at < 0) {
            folders << folder;
            lines.append(QStringList());
            at = folders.size() - 1;
        }
        const QString why = o.Reason.isEmpty() ? QStringLiteral("not written") : o.Reason;
        // A name without a folder is not indented, so that it is not read as in the folder above.
        lines[at] << (folder.isEmpty() ? QString() : QStringLiteral("    ")) + o.Path.mid(slash + 1) +
                         QStringLiteral(": ") + why;
    }
    QStringList out;
    for (qsizetype f = 0; f < folders.size(); ++f) {
        // Failures without a folder get no heading line.
        if (!folders[f].isEmpty())
            out << folders[f] + QLatin1Char(':');
        out << lines[f];
    }
    return out.join(QLatin1Char('\n'));
}

TFileWriter::TFileWriter() = default;

TFileWriter::~TFileWriter()
{
    // After Finish, the thread has already been finished or abandoned.
    if (Closed)
        return;
    // The files handed over are the user's data: they are written before the writer ends.
    if (Thread.WaitIdle(CloseBoundMs)) {
        Thread.Finish();
    } else {
        Thread.Abandon();
        files::RemoveUnfinishedTemporaries();
    }
}

void TFileWriter::Write(std::vector<FileWrite> files, BatchDone done)
{
    // After Finish, each file is written through WriteOne on the calling thread, and `done` runs
    // before Write returns.
    if (Closed) {
        std::vector<FileWriteOutcome> outcomes;
        for (const FileWrite &f : files)
            outcomes.push_back(WriteOne(f));
        if (done)
            done(outcomes);
        return;
    }
    // Batch numbers rise from 1, so the ordered map keeps batches in hand-over order, which
    // PendingFiles relies on.
    const uint64_t batch = ++LastBatch;
    QStringList &names = Outstanding[batch];
    for (const FileWrite &f : files)
        names << f.Path;
    Thread.Post<std::vector<FileWriteOutcome>>(
        [files = std::move(files), one = WriteOne] {
            std::vector<FileWriteOutcome> outcomes;
            outcomes.reserve(files.size());
            for (const FileWrite &f : files)
                outcomes.push_back(one(f));
            return outcomes;
        },
        [this, batch, done = std::move(done)](const std::vector<FileWriteOutcome> &outcomes) {
            // The batch is erased before `done` runs, so Pending and PendingFiles no longer count
            // it inside the completion.
            Outstanding.erase(batch);
            if (done)
                done(outcomes);
        });
}

void TFileWriter::Write(FileWrite file, FileDone done)
{
    std::vector<FileWrite> files;
    files.push_back(std::move(file));
    // The one-file form wraps `done` so that it receives the single outcome of its batch.
    Write(std::move(files), [done = std::move(done)](const std::vector<FileWriteOutcome> &outcomes) {
        if (done && !outcomes.empty())
            done(outcomes.front());
    });
}

int TFileWriter::Pending() const
{
    int n = 0;
    for (const auto &[batch, names] : Outstanding)
        n += int(names.size());
    return n;
}

QStringList TFileWriter::PendingFiles() const
{
    QStringList out;
    for (const auto &[batch, names] : Outstanding)
        out << names;
    return out;
}

QStringList TFileWriter::Finish()
{
    if (Closed)
        return {};
    // Closed is set before outcomes are delivered, so a completion that hands over more files has
    // them written at once rather than posted to a thread that is closing.
    Closed = true; // what the completions below hand over is written at once
    const bool idle = Thread.WaitIdle(CloseBoundMs);
    // Outcomes already made are delivered here, before the thread is finished or abandoned.
    Thread.DeliverNow();
    if (idle) {
        Thread.Finish();
        return {};
    }
    // Taken after delivery, so only the batches whose outcome never came are listed.
    const QStringList left = PendingFiles();
    Outstanding.clear();
    Thread.Abandon();
    // The write that hangs keeps its hidden temporary file until it returns, if ever: it goes now,
    // and that write then fails without touching its file.
    files::RemoveUnfinishedTemporaries();
    return left;
}

QString FinishFileWrites(TFileWriter &writer)
{
    // The bound is read for the message: 10000 ms shows as "10 s".
    const int bound = writer.CloseBoundMs;
    const QStringList left = writer.Finish();
    if (left.isEmpty())
        return {};
    return QStringLiteral("These files were still being written %1 s after the program was closed, and "
                          "may not have been written:\n%2")
        .arg(bound / 1000.0)
        .arg(FilesByFolderText(left));
}

} // namespace hal
