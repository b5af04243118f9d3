// OpenDocument.cpp - starting outside programs and opening documents.
#include "OpenDocument.h"

#include "PathUtil.h"
#include "Prompter.h"
#include "ShippedFiles.h"
#include "Win.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace hal {

namespace {

// Keeps an absolute file, or any file when dir is empty, as it is, and joins any other file to
// dir. For example, dir "/opt/app" with "run.sh" gives "/opt/app/run.sh", while "/bin/ls" is kept
// whole.
QString InFolder(const QString &dir, const QString &file)
{
    return hal::IsAbsolutePath(file) || dir.isEmpty() ? file : hal::JoinPath(dir, file);
}

// Turns a launch result into the public return code: 0 when something started, otherwise failText
// is shown in a box with only an OK button and no title, then -1 is returned.
int Started(bool started, const QString &failText)
{
    if (started)
        return 0;
    win::CurrentPrompter().MessageBox(win::MsgIcon::None, QString(), failText, win::BtnOk);
    return -1;
}

} // namespace

int OpenDocument(const QString &dir, const QString &file, const QStringList &args, const QString &failText)
{
    // The program is started with its arguments as a list: nothing passes through a shell.
    return Started(win::ShellExecute(InFolder(dir, file), args, dir, false), failText);
}

int OpenWithDesktop(const QString &dir, const QString &file, const QString &failText)
{
    return Started(win::OpenWithDesktop(InFolder(dir, file), dir), failText);
}

int OpenHelpDocument(const QString &startDir, const QString &name, const HelpFailTexts &texts)
{
    const QString dir = HelpDocumentDir(startDir, name);
    const QString path = JoinPath(dir, name);
    // HelpDocumentDir has chosen the folder; when the document is not there, the message lists the
    // PDF subfolder of every shipped folder as a cleaned absolute native path, each once, since
    // two dirs can resolve to one place.
    if (!QFileInfo(path).isFile()) {
        QStringList folders;
        for (const QString &d : ShippedFileDirs(startDir)) {
            const QString pdf = QFileInfo(JoinPath(d, QStringLiteral("PDF"))).absoluteFilePath();
            folders << QDir::toNativeSeparators(QDir::cleanPath(pdf));
        }
        folders.removeDuplicates();
        return Started(false, texts.Fail + QStringLiteral("\n\n") + texts.NotFound.arg(name) + QLatin1Char('\n') +
                                  folders.join(QLatin1Char('\n')));
    }
    // The file exists here, so a failure message names its absolute path rather than the folders
    // searched.
    return OpenWithDesktop(dir, name,
                           texts.Fail + QStringLiteral("\n\n") +
                               texts.NotOpened.arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

} // namespace hal
