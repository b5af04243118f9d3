// FileWriter.h - the file writer of both programs: one thread that writes the files handed to it,
// so the GUI thread never waits for a disk. Every file is written whole through a temporary file,
// synced and renamed over the old one (SaveFileReplacing); a disk under load takes from a
// millisecond to well over a hundred per file for that sync.
//
// A caller takes its copies on the GUI thread at the moment it means to write (the record and the
// counts as they are then) and hands over a batch of files: each FileWrite holds its path and a
// function that makes its bytes from those copies on the writer thread. Batches are written one
// after another in the order they were handed over, the files of a batch in their order. When the
// last file of a batch has been written and synced, or has failed, the batch's completion runs on
// the thread that made the writer (the GUI thread) with one outcome per file, in the batch's
// order: whatever must wait for the files (the next row of a job, a message that they were
// written) waits for that completion.
//
// One writer per program lives as long as its main window. Its close (Finish) writes what was
// handed over and says what could not be finished within a bound; a writer that has been finished
// writes further files on the calling thread at once.
#pragma once

#include "TextFile.h"
#include "WorkerThread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace hal {

// One file to write.
struct FileWrite {
    QString Path;
    // Makes the file's bytes; runs on the writer thread, so it may only use what it holds itself.
    // Empty when they cannot be made (the file is then not written).
    std::function<std::optional<QByteArray>()> Bytes;
};

struct FileWriteOutcome {
    QString Path;
    bool Written = false; // the whole file is on the disk under its name, synced
    QString Reason;       // why it is not: the system's text; empty when written
};

// A file of bytes made now.
FileWrite BytesFileWrite(const QString &path, QByteArray bytes);
// A binary spectrum file (EncodeSpcFile) of the record and the counts as they are now; `spectrum`
// holds MaxChannels counts.
FileWrite SpcFileWrite(const QString &path, const SlotSettings &s, const int32_t *spectrum);
// A text spectrum file (EncodeTextSpectrum) of the record and the counts as they are now, with
// the report time and dead time given; its file name line takes the last component of `path`.
FileWrite TextSpectrumWrite(const QString &path, const SlotSettings &s, const int32_t *spectrum,
                            const TextFileOptions &o, const DateTimeParts &reportTime, int deadTime);
// Writes one file here and now: the writer thread's own step, for a caller without the thread.
FileWriteOutcome WriteFileNow(const FileWrite &file);

// The files of `outcomes` that were not written, each with why, one a line under its folder:
//     /data/run:
//         RUN.#01: No space left on device
// Every message about files not written lists them so. Empty when all were written.
QString FailedFilesText(const std::vector<FileWriteOutcome> &outcomes);

class TFileWriter {
public:
    using BatchDone = std::function<void(const std::vector<FileWriteOutcome> &)>;
    using FileDone = std::function<void(const FileWriteOutcome &)>;

    TFileWriter();
    // Waits for the files handed over, at most CloseBoundMs; their outcomes are not delivered.
    ~TFileWriter();
    TFileWriter(const TFileWriter &) = delete;
    TFileWriter &operator=(const TFileWriter &) = delete;

    // Hands a batch over; `done` (may be empty) gets one outcome per file, in the batch's order.
    // After Finish the files are written at once on the calling thread and `done` runs before
    // Write returns.
    void Write(std::vector<FileWrite> files, BatchDone done);
    // A batch of one file.
    void Write(FileWrite file, FileDone done);

    // Files handed over whose outcome has not been delivered yet.
    int Pending() const;
    // Paths of those files, in the order they were handed over.
    QStringList PendingFiles() const;

    // The close: waits until every file handed over has been written and its outcome delivered,
    // at most CloseBoundMs. Returns the files still unwritten then (a write that hangs, and those
    // queued behind it): their thread is left to the end of the process and their outcomes never
    // come; the hidden temporary file of the write that hangs is removed (that write then fails
    // when it returns, leaving its file as it was). Empty when everything was written.
    QStringList Finish();
    bool Finished() const { return Closed; }

    // How long the close waits for the files handed over, in ms.
    int CloseBoundMs = 10000;
    // How one file is written; tests slow it down or make it fail. Set before handing files over.
    std::function<FileWriteOutcome(const FileWrite &)> WriteOne = WriteFileNow;

private:
    std::map<uint64_t, QStringList> Outstanding; // batches not delivered, by number
    uint64_t LastBatch = 0;
    bool Closed = false;
    TWorkerThread Thread; // last: ends first, so no completion outlives the members above
};

// A program's close of its writer (Finish): what the user must be told of the files it could not
// finish, empty when everything was written.
QString FinishFileWrites(TFileWriter &writer);

} // namespace hal
