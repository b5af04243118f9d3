// DialogFilter.cpp - design filter pairs to file dialog filters.
#include "DialogFilter.h"

#include <QStringList>

namespace hal {

QString DialogFilter(const QString &pairs)
{
    // SkipEmptyParts drops empty fields, so "a||b" pairs as "a" with "b". With an odd count, the
    // last name has no pattern half, and the test i + 1 < size skips it.
    const QStringList parts = pairs.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            // "*.*" or "*" replaces every pattern gathered so far with a lone "*" and ends the
            // list, so any later pattern of the pair is ignored.
            if (p == QLatin1String("*.*") || p == QLatin1String("*")) {
                patterns = {QStringLiteral("*")};
                break;
            }
            // Each pattern is added as written, lower-cased and upper-cased, with duplicates
            // dropped: "*.Roi" gives "*.Roi *.roi *.ROI".
            for (const QString &variant : {p, p.toLower(), p.toUpper()})
                if (!variant.isEmpty() && !patterns.contains(variant))
                    patterns << variant;
        }
        // A pair whose patterns are all blank gives no entry.
        if (!patterns.isEmpty())
            out << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace hal
