// ClipFile.cpp - the clipboard's reference to a spectrum file (see ClipFile.h).
#include "ClipFile.h"

namespace hal {

namespace {
// Compared exactly by ParseClipFileText, so case and spacing must match.
const QString ClipKey = QStringLiteral("Kivo:DudEror McaFile");
} // namespace

QString ClipFileText(const QString &path)
{
    return ClipKey + QLatin1Char('=') + path + QStringLiteral("(MCA #01)");
}

bool ParseClipFileText(const QString &text, QString &path)
{
    int from = 0;
    // Leading "=" characters are skipped before the key is looked for.
    while (from < text.size() && text[from] == QLatin1Char('='))
        ++from;
    const int eq = text.indexOf(QLatin1Char('='), from);
    if (text.mid(from, eq < 0 ? -1 : eq - from) != ClipKey)
        return false;
    path.clear();
    // Text that is the key alone, with no "=", still counts as a reference, with an empty path.
    if (eq < 0)
        return true;
    QString rest = text.mid(eq + 1);
    while (rest.startsWith(QLatin1Char('(')))
        rest.remove(0, 1);
    // Cutting at the last "(" removes the "(MCA #01)" tail while keeping one in a folder name; for
    // example, "/a(b)/x.dat(MCA #01)" gives "/a(b)/x.dat".
    const int bracket = rest.lastIndexOf(QLatin1Char('('));
    path = bracket < 0 ? rest : rest.left(bracket);
    return true;
}

} // namespace hal
