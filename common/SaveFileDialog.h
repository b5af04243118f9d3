// SaveFileDialog.h - the save dialog of the file writes that save under another name than the
// one chosen (".dat" added, the extension replaced by ".asc"): its question about replacing an
// existing file is asked about the file that will be written.
#pragma once

#include <QString>

#include <functional>

namespace hal {

// Shows the save dialog (through the Prompter) and returns the name chosen, or an empty text when
// it was cancelled. When the file `writtenName` makes of it (the chosen name itself when none is
// given) exists, the dialog's question "<name> already exists. Do you want to replace it?" is
// asked about that file; No shows the dialog again, as the dialog's own question does.
QString AskSaveFileName(const QString &caption, const QString &dir, const QString &filter,
                        const std::function<QString(const QString &)> &writtenName);

// The question asked before an existing file `path` is replaced (its last component is named).
QString ReplaceQuestion(const QString &path);

} // namespace hal
