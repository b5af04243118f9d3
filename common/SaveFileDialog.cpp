// SaveFileDialog.cpp - the save dialog that asks about the file actually written.
#include "SaveFileDialog.h"

#include "Prompter.h"
#include "SharedTexts.h"

#include <QFileInfo>

namespace hal {

QString ReplaceQuestion(const QString &path)
{
    return SharedTextOf(SharedText::ReplaceExists).arg(QFileInfo(path).fileName()) + QLatin1Char('\n') +
           SharedTextOf(SharedText::ReplaceAsk);
}

bool NameTaken(const QString &path)
{
    // A link that points nowhere is replaced too (by the file itself, see ReplaceFile.h).
    const QFileInfo target(path);
    return target.exists() || target.isSymLink();
}

QString AskSaveFileName(const QString &caption, const QString &dir, const QString &filter,
                        const std::function<QString(const QString &)> &writtenName,
                        const std::function<bool(const QString &)> &confirmReplace)
{
    win::Prompter &prompter = win::CurrentPrompter();
    QString start = dir;
    for (;;) {
        const QString chosen = prompter.SaveFileNameUnasked(caption, start, filter);
        if (chosen.isEmpty())
            return {};
        const QString written = writtenName ? writtenName(chosen) : chosen;
        if (!NameTaken(written))
            return written;
        const bool replace = confirmReplace ? confirmReplace(written)
                                            : prompter.MessageBox(win::MsgIcon::Warning, caption, ReplaceQuestion(written),
                                                                  win::BtnYes | win::BtnNo) == win::BtnYes;
        if (replace)
            return written;
        start = chosen; // the dialog again, at the name chosen
    }
}

} // namespace hal
