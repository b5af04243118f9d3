// RoiMcsFile.cpp - the ROI-MCS data file writer pieces and reader.
#include "RoiMcsFile.h"

#include "PathUtil.h"
#include "SharedTexts.h"
#include "TextFile.h"

#include <QFile>
#include <QList>
#include <algorithm>

namespace hal {
namespace {

constexpr int FirstRoiLine = 5;    // 1-based line numbers
constexpr int LastNoLine = 21;     // the "No." line after 16 ROI lines

// Lines are written as Latin-1 and end in CR LF.
QByteArray Line(const QString &text) { return text.toLatin1() + "\r\n"; }

int32_t ToInt32(const QByteArray &field)
{
    bool ok = false;
    const qlonglong v = field.trimmed().toLongLong(&ok);
    // Text that is not a number, or that lies outside int32, reads as 0; surrounding blanks are
    // trimmed first.
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return 0;
    return int32_t(v);
}

int16_t ToInt16(const QByteArray &field)
{
    const int32_t v = ToInt32(field);
    return (v < INT16_MIN || v > INT16_MAX) ? int16_t(0) : int16_t(v);
}

} // namespace

QByteArray RoiMcsHeaderText(const TrendPageRecord &p)
{
    QByteArray out = Line(QStringLiteral("ROIMCS DATA"));
    out += Line(QString::asprintf("Start:%04d/%02d/%02d %02d:%02d:%02d", p.StartYear, p.StartMonth, p.StartDay,
                                  p.StartHour, p.StartMinute, p.StartSecond));
    out += Line(QString::asprintf("Preset:%d , Measure of number:%d , Data mode:%s", int(p.Preset), int(p.Count),
                                  p.RoiMode == 0 ? "NET" : "GROSS"));
    out += Line(QStringLiteral("<ROI>"));
    QString no = QStringLiteral("No.");
    // Only ROIs whose right edge is above 0 are listed. For example, with ROIs 2 and 5 set, the
    // lines "02,0100 - 0200" and "05,…" are written, followed by "No.,2,5".
    for (int k = 1; k <= TrendRois; ++k) {
        if (p.RoiHigh[k] <= 0)
            continue;
        out += Line(QString::asprintf("%02d,%04d - %04d", k, int(p.RoiLow[k]), int(p.RoiHigh[k])));
        no += QString::asprintf(",%d", k);
    }
    out += Line(no);
    return out;
}

QByteArray RoiMcsStepLine(const TrendPageRecord &p, int step, const int32_t *values)
{
    QString text = QString::asprintf("%04d", step);
    // Values are indexed by ROI number minus 1, not by position among the set ROIs. If only ROI 3
    // is set, values[2] is written.
    for (int k = 1; k <= TrendRois; ++k)
        if (p.RoiHigh[k] > 0)
            text += QString::asprintf(",%ld", long(values[k - 1]));
    return Line(text);
}

RoiMcsReadResult DecodeRoiMcsFile(const QByteArray &bytes)
{
    RoiMcsReadResult result;
    const QList<QByteArray> lines = SplitTextLines(bytes);
    // The first line must match exactly, and at least four lines are needed.
    if (lines.size() < 4 || lines[0] != "ROIMCS DATA") {
        result.Reason = "not a ROI-MCS data file";
        return result;
    }
    RoiMcsData d;
    // Line 2: the six numbers after the first ':' split at '/', '/', ' ', ':', ':'.
    {
        const QByteArray &l = lines[1];
        const int colon = l.indexOf(':');
        QByteArray rest = colon < 0 ? QByteArray() : l.mid(colon + 1);
        // Turning '/', ' ' and ':' into commas yields the six fields in order. Fields that are
        // missing keep their defaults.
        for (char c : {'/', ' ', ':'})
            rest.replace(c, ',');
        const QList<QByteArray> f = rest.split(',');
        int16_t *parts[6] = {&d.Start.Year, &d.Start.Month, &d.Start.Day, &d.Start.Hour, &d.Start.Minute, &d.Start.Second};
        for (int i = 0; i < 6 && i < f.size(); ++i)
            *parts[i] = ToInt16(f[i]);
    }
    // Line 3: preset, count and data mode, each after a ':'.
    {
        const QByteArray &l = lines[2];
        const int c1 = l.indexOf(':');
        const int c2 = c1 < 0 ? -1 : l.indexOf(':', c1 + 1);
        const int c3 = c2 < 0 ? -1 : l.indexOf(':', c2 + 1);
        // The field runs from after the colon up to the next comma. "Preset:100 , …" gives "100 ",
        // which ToInt32 trims.
        auto field = [&l](int colon) {
            const int comma = l.indexOf(',', colon + 1);
            return l.mid(colon + 1, comma < 0 ? -1 : comma - colon - 1);
        };
        if (c1 >= 0)
            d.Preset = ToInt32(field(c1));
        if (c2 >= 0)
            d.Count = ToInt32(field(c2));
        // Only the exact text "NET" gives mode 0; anything else, even a missing field, gives 1.
        d.RoiMode = (c3 >= 0 && l.mid(c3 + 1) == "NET") ? 0 : 1;
    }
    int index = FirstRoiLine - 1;
    int roiLines = 0;
    bool found = false;
    for (; index < lines.size() && index < LastNoLine; ++index) {
        const QByteArray &l = lines[index];
        const int comma = l.indexOf(',');
        if ((comma < 0 ? l : l.left(comma)) == "No.") {
            found = true;
            ++index;
            break;
        }
        // Sixteen ROI lines not followed by "No." leave found false, and the read fails.
        if (roiLines == TrendRois)
            break;
        const int dash = l.indexOf('-', comma + 1);
        if (comma >= 0) {
            d.RoiLow[roiLines] = ToInt16(l.mid(comma + 1, dash < 0 ? -1 : dash - comma - 1));
            d.RoiHigh[roiLines] = dash < 0 ? int16_t(0) : ToInt16(l.mid(dash + 1));
        }
        ++roiLines;
    }
    if (!found) {
        result.Reason = "no \"No.\" line after the ROI lines";
        return result;
    }
    d.Rois = roiLines;
    // Every step line is written whole with its line end: a last line without one is a step cut
    // short by a failed write (a full disk), not a step.
    const int complete = int(lines.size()) - (bytes.endsWith('\n') ? 0 : 1);
    // The first field, the step number, is skipped. Values beyond the ROI count are ignored, and
    // missing ones stay 0. Rows stop at TrendMaxSteps.
    for (; index < complete && int(d.Rows.size()) < TrendMaxSteps; ++index) {
        const QList<QByteArray> f = lines[index].split(',');
        std::array<int32_t, TrendRois> row{};
        for (int c = 0; c < d.Rois && c + 1 < f.size(); ++c)
            row[c] = ToInt32(f[c + 1]);
        d.Rows.push_back(row);
    }
    // The count comes from the rows actually read, replacing the header's.
    d.Count = int(d.Rows.size());
    result.Status = RoiMcsReadStatus::Ok;
    result.Data = std::move(d);
    return result;
}

RoiMcsReadResult ReadRoiMcsFile(const QString &path)
{
    QFile f;
    QString why;
    if (!OpenForReading(f, path, &why)) {
        RoiMcsReadResult r;
        r.Reason = why.toStdString();
        return r;
    }
    // A data file holds at most 16384 lines of 16 values; more is not a data file of ours.
    return DecodeRoiMcsFile(f.read(8 * 1024 * 1024));
}

bool ReadRoiMcsSettingsFile(const QString &path, TrendPageRecord &page, QString *why)
{
    QFile f;
    QString reason;
    if (!OpenForReading(f, path, &reason)) {
        if (why)
            *why = SharedTextOf(SharedText::SettingsCannotOpen).arg(reason);
        return false;
    }
    // A short read counts as a failure only when the file reports an error. Otherwise,
    // DecodeTrendRecord decides, and its refusal is reported as too short, together with the byte
    // count read and the expected record size.
    const QByteArray bytes = f.read(TrendRecordSize);
    if (bytes.size() < qsizetype(TrendRecordSize) && f.error() != QFileDevice::NoError) {
        if (why)
            *why = SharedTextOf(SharedText::SettingsCannotOpen).arg(f.errorString());
        return false;
    }
    if (DecodeTrendRecord(reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size()), page))
        return true;
    if (why)
        *why = SharedTextOf(SharedText::SettingsTooShort).arg(bytes.size()).arg(TrendRecordSize);
    return false;
}

} // namespace hal
