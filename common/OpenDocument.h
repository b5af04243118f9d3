// OpenDocument.h - starting an outside program the way the shell's "open" does, and opening a
// document (help) with the desktop's opener, for both programs' menus.
#pragma once

#include <QString>
#include <QStringList>

namespace hal {

// Opens `file` in `dir` (a relative name is joined to the folder, which is also the working
// folder) with `args` given one by one: an executable is run, any other file goes to the
// desktop's opener (win::ShellExecute). When nothing could be started, shows `failText` in a
// message box and returns -1; 0 otherwise.
int OpenDocument(const QString &dir, const QString &file, const QStringList &args, const QString &failText);

// Opens the document `file` in `dir` (a relative name is joined to the folder, which is also the
// working folder) with the desktop's opener only (win::OpenWithDesktop): a document is never run,
// even when its mode bits say it could be. When nothing could be started, shows `failText` in a
// message box and returns -1; 0 otherwise. The help documents of both programs open this way.
int OpenWithDesktop(const QString &dir, const QString &file, const QString &failText);

// What a help document that could not be opened is told with: the program's own first line, then
// either `NotFound` ("%1" the document) followed by the folders it was looked for in, one a line,
// or `NotOpened` ("%1" the document's path) when it exists but no program opened it.
struct HelpFailTexts {
    QString Fail;
    QString NotFound;
    QString NotOpened;
};

// Opens the help document `name` from the first PDF/ folder of the shipped-file folders
// (ShippedFileDirs of `startDir`) that holds it, with the desktop's opener. Returns 0, or -1
// after the message box of `texts`.
int OpenHelpDocument(const QString &startDir, const QString &name, const HelpFailTexts &texts);

} // namespace hal
