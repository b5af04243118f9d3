// SaveFileDialog.h - the save dialog of the file writes that save under another name than the
// one chosen (".dat" added, the extension replaced by ".asc"): its question about replacing an
// existing file is asked about the file that will be written.
#pragma once

#include <QString>

#include <functional>

namespace hal {

// Shows the save dialog (through the Prompter) and returns the name of the file that will be
// written: the file `writtenName` makes of the name chosen (the chosen name itself when none is
// given), or an empty text when the dialog was cancelled. When that file exists, or a symbolic
// link that points nowhere stands at its name (the save replaces the link itself), the question
// "<name> already exists. Do you want to replace it?" is asked about it, or `confirmReplace`
// when given (a program's own question; true to replace); No shows the dialog again, as the
// dialog's own question does.
QString AskSaveFileName(const QString &caption, const QString &dir, const QString &filter,
                        const std::function<QString(const QString &)> &writtenName,
                        const std::function<bool(const QString &)> &confirmReplace = {});

// True when a save to `path` replaces something: a file stands there, or a symbolic link, also
// one that points nowhere (the save replaces the link itself).
bool NameTaken(const QString &path);

// The question asked before an existing file `path` is replaced (its last component is named).
QString ReplaceQuestion(const QString &path);

} // namespace hal
