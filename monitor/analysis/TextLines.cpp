// TextLines.cpp - line reading and number reading for the analysis windows' text files.
#include "TextLines.h"

#include "TextFile.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace halmon {

bool ReadTextLines(const QString &path, QStringList &lines)
{
    lines.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    for (const QByteArray &line : hal::SplitTextLines(all))
        lines << QString::fromUtf8(line);
    return true;
}

bool LeadingNumber(const QString &text, double &value)
{
    // Parsed without the process locale, so a ',' never stands for the decimal point.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(m.captured(1), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace halmon
