// TextLines.cpp - line reading and number reading for the analysis windows' text files.
#include "TextLines.h"

#include "PathUtil.h"
#include "TextFile.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <climits>
#include <cmath>

namespace halmon {

bool ReadTextLines(const QString &path, QStringList &lines)
{
    lines.clear();
    QFile f;
    if (!hal::OpenForReading(f, path))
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

bool LeadingWholeNumber(const QString &text, int &value)
{
    double v = 0;
    // The limits are exact in a double, so the comparison decides before any conversion.
    if (!LeadingNumber(text, v) || v != std::trunc(v) || v < double(INT_MIN) || v > double(INT_MAX))
        return false;
    value = int(v);
    return true;
}

QString ParamFileField(const QString &line)
{
    QString value = line;
    while (value.startsWith(QLatin1Char('"')))
        value.remove(0, 1);
    const int quote = value.indexOf(QLatin1Char('"'));
    if (quote >= 0)
        value.truncate(quote);
    return value;
}

std::pair<QString, QString> SplitTableLine(QString line)
{
    while (line.startsWith(QLatin1Char(',')))
        line.remove(0, 1);
    const int comma = line.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {line, QString()};
    QString channel = line.mid(comma + 1);
    while (channel.startsWith(QLatin1Char(',')))
        channel.remove(0, 1);
    return {line.left(comma), channel};
}

} // namespace halmon
