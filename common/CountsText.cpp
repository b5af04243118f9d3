// CountsText.cpp - the clipboard count report (see CountsText.h).
#include "CountsText.h"

#include "SlotSettings.h"

namespace hal {

QString CountsText(const QStringList &header, const int32_t *counts, int32_t lch, int32_t hch, QChar separator)
{
    QString t;
    for (const QString &line : header)
        t += line + u'\n';
    t += QStringLiteral("Spectrum Data") + separator + QStringLiteral("Lch") + separator + QString::number(lch) +
         separator + QStringLiteral("Hch") + separator + QString::number(hch) + u'\n';
    t += QStringLiteral(" Ch");
    for (int k = 0; k < 10; ++k)
        t += separator + QString::number(k);
    t += u'\n';
    QString row;
    // Rows start at the multiple of ten at or below lch; for example, lch 23 starts the row "20"
    // with cells 20..22 empty.
    for (int32_t i = lch - lch % 10; i <= hch; ++i) {
        if (i % 10 == 0)
            row = QString::number(i);
        row += separator;
        // Cells below lch or outside 0..MaxChannels - 1 stay empty, so `counts` is never read out
        // of range.
        if (i >= lch && i >= 0 && i < MaxChannels)
            row += QString::number(counts[i]);
        if (i % 10 == 9) {
            t += row + u'\n';
            row.clear();
        }
    }
    // Appends the last, partial row; when hch ends a row (a channel ending in 9), row is empty and
    // only a line feed is added.
    t += row + u'\n';
    return t;
}

} // namespace hal
