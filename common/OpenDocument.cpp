// OpenDocument.cpp - starting outside programs and documents.
#include "OpenDocument.h"

#include "PathUtil.h"
#include "Prompter.h"
#include "Win.h"

#include <QStringList>

namespace hal {

int OpenDocument(const QString &dir, const QString &file, const QStringList &args, const QString &failText)
{
    // The program is started with its arguments as a list: nothing passes through a shell.
    const QString target = hal::IsAbsolutePath(file) || dir.isEmpty() ? file : hal::JoinPath(dir, file);
    if (!win::ShellExecute(target, args, dir, false)) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::None, QString(), failText, win::BtnOk);
        return -1;
    }
    return 0;
}

} // namespace hal
