// ShippedFiles.h - where both programs find the read-only files shipped with them (language
// files, default tables, help documents). Files the programs write go to the start folder only.
#pragma once

#include <QString>
#include <QStringList>

namespace hal {

// The folders searched, in order: the start folder (a user's own copy wins), the installed data
// folder (`<program folder>/../share/<package>`), then the build tree's data folder
// (`<program folder>/../data`, for the demo and the tests). An empty `programDir` is the one set
// with SetShippedProgramDir, else the running program's folder; without either (no application
// object) only the start folder is searched.
QStringList ShippedFileDirs(const QString &startDir, const QString &programDir = QString());

// Replaces the running program's folder in ShippedFileDirs (a test that must find no shipped file
// points it at an empty folder); an empty `dir` restores the program's own.
void SetShippedProgramDir(const QString &dir);

// The first file found: the folders of `dirs` in order, in each the `names` in order (a name may
// hold a sub-folder, "PDF/x.pdf"). A folder of that name is no file. Empty when none exists.
QString FindShippedFile(const QStringList &dirs, const QStringList &names);

// The folder a help document is opened from: the start folder's PDF/, then the PDF/ of the other
// folders of ShippedFileDirs; the start folder's PDF/ when none holds `name`, so opening it fails
// as before with the program's own message.
QString HelpDocumentDir(const QString &startDir, const QString &name, const QString &programDir = QString());

} // namespace hal
