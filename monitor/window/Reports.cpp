// Reports.cpp - the count listing, the ROI report, the clipboard count report and the set-up page.
#include "Reports.h"

#include "CountsText.h"

#include <cmath>
#include <iterator>

namespace halmon {
namespace {

// There is one column per last digit of the channel number; each row starts with its multiple of
// ten.
const QString ColumnHeader = QStringLiteral(
    " Ch  -   0  - -   1  - -   2  - -   3  - -   4  - -   5  - -   6  - -   7  - -   8  - -   9  -");

// Counts is indexed directly; channels 0 and 1 hold the live and real times that the headers
// print.
int32_t Count(const TReportSource &src, int32_t channel) { return src.Counts[channel]; }

// Each cell is 9 characters wide (a space plus 8 digits, right-aligned), and Blank has the same
// width so the columns stay aligned.
QString CountCell(int32_t count) { return QString::asprintf(" %8ld", long(count)); }

QString Blank() { return QString(9, u' '); }

QString CommentOf(const hal::SlotSettings &s) { return QString::fromStdString(hal::GetText(s.Comment)); }

QString DateText(int y, int mo, int d, int h, int mi, int sec, char dateSep, char timeSep, const char *between)
{
    // Each field is two digits, laid out as year, month, day, then `between`, then hour, minute,
    // second, using the given separators.
    return QString::asprintf("%02d%c%02d%c%02d%s%02d%c%02d%c%02d", y, dateSep, mo, dateSep, d, between, h, timeSep, mi,
                             timeSep, sec);
}

QString NowText(const hal::DateTimeParts &n, const char *between)
{
    return DateText(n.Year, n.Month, n.Day, n.Hour, n.Minute, n.Second, '/', ':', between);
}

QString StartText(const hal::SlotSettings &s, char timeSep, const char *between)
{
    // The date separator here is always '/'; only the time separator varies (dashes in the count
    // list, colons elsewhere).
    return DateText(s.StartYear, s.StartMonth, s.StartDay, s.StartHour, s.StartMinute, s.StartSecond, '/', timeSep,
                    between);
}

// Prints a whole text and moves the counter on by `advance` lines.
void Put(hal::TPrintPage &page, const QString &text, int advance = 1)
{
    page.PrintText(text);
    page.LineNo += advance;
}

void CountListHeader(hal::TPrintPage &page, const TReportSource &src, int32_t lch, int32_t hch)
{
    const hal::SlotSettings &s = *src.Settings;
    Put(page, QStringLiteral("[ SPECTRUM DATA ]    Report  ") + NowText(src.Now, " ") + QStringLiteral("  ") +
                  SlotLabel(src.Slot));
    Put(page, QStringLiteral("Data File : ") + src.DataFileName);
    Put(page, QStringLiteral("Comment   : ") + CommentOf(s) + u' ');
    Put(page, QStringLiteral("Date      : ") + StartText(s, '-', " "));
    // The times line advances two lines, which leaves a blank line before the channel range line.
    Put(page,
        QString::asprintf("Live Time= %-8ld  Real Time= %-8ld  Preset time= %-8ld  Dead Time= %-3d ",
                          long(Count(src, 0)), long(Count(src, 1)), long(s.PresetTime),
                          int(DeadTimePercent(src.Counts))) +
            QStringLiteral("(%)"),
        2);
    Put(page, QString::asprintf("Spectrum Data:    Lch = %-4d    Hch = %-4d", int(lch), int(hch)));
    // The column header is printed with PrintTextLine, so the line counter is advanced by hand.
    page.PrintTextLine(ColumnHeader);
    ++page.LineNo;
}

void RoiReportHeader(hal::TPrintPage &page, const TReportSource &src)
{
    const hal::SlotSettings &s = *src.Settings;
    Put(page, SlotLabel(src.Slot) + QStringLiteral(" ROI Data  Measure Start:  ") + StartText(s, ':', " "));
    Put(page, QString::asprintf("Preset time:%8d", int(src.SetupPresetTime)));
    Put(page, QString::asprintf("Live time:%8d    Real time:%8d    Dead time:%3d", int(Count(src, 0)),
                                int(Count(src, 1)), int(DeadTimePercent(src.Counts))) +
                  QStringLiteral("(%)"));
}

} // namespace

QString SlotLabel(int slot, const char *numberFormat)
{
    switch (slot) {
    case 0: return QStringLiteral("FDD");
    case 5: return QStringLiteral("Calc");
    case 6: return QStringLiteral("Mem");
    // Slots 0, 5 and 6 have names; every other slot number is formatted with numberFormat.
    default: return QString::asprintf(numberFormat, slot);
    }
}

int32_t DeadTimePercent(const int32_t *counts)
{
    // The result is a percentage of real time, truncated: live 900 and real 1000 give 10. A real
    // time of 0 gives 0, and 64-bit values keep the times 100 product from overflowing.
    const int64_t live = counts[0], real = counts[1];
    if (real == 0)
        return 0;
    return int32_t((real - live) * 100 / real);
}

void PrintCountList(hal::TPrintPage &page, const TReportSource &src, int32_t lch, int32_t hch)
{
    page.HeaderDone = 0;
    ++page.LineNo;
    bool rowsOnPage = false;
    QString row;
    // Rows are aligned on multiples of ten and cells before lch are blank: lch 23 starts a row at
    // 20 with 20..22 empty.
    for (int32_t i = FirstRowChannel(lch); i <= hch; ++i) {
        const bool rowStart = i % 10 == 0;
        // A row goes below the last line of the page only when the page holds nothing else.
        if (rowStart && rowsOnPage && page.PageFull()) {
            page.NewPage();
            rowsOnPage = false;
        }
        // The header is printed whenever HeaderDone is 0, which is set at entry.
        if (page.HeaderDone == 0) {
            CountListHeader(page, src, lch, hch);
            page.HeaderDone = 1;
        }
        if (rowStart)
            row = QString::asprintf("%4d", int(i));
        row += i >= lch ? CountCell(Count(src, i)) : Blank();
        if (i % 10 == 9) {
            page.PrintTextLine(row);
            ++page.LineNo;
            row.clear();
            rowsOnPage = true;
        }
    }
    // A final partial row is printed without trailing blanks: hch 45 ends with the row 40..45.
    if (!row.isEmpty()) {
        page.PrintTextLine(row);
        ++page.LineNo;
    }
}

bool PrintROIPage(hal::TPrintPage &page, const TReportSource &src, int first, int last)
{
    page.HeaderDone = 0;
    ++page.LineNo;
    // A range outside 1..RoiCount-1 returns false without printing anything, though the line
    // counter has already advanced.
    if (first < 1 || last >= hal::RoiCount)
        return false;
    bool linesOnPage = false;
    for (int r = first; r <= last; ++r) {
        int32_t left = 0, right = 0;
        // An ROI that has no range is skipped and gets no title.
        if (!hal::RoiRange(*src.Settings, r, left, right))
            continue;
        const TRoiArea area = RoiNetArea(src.Counts, *src.Settings, r);
        // The title names the ROI's stored edges; its rows show only the channels that hold
        // counts (a PHA spectrum's channels 0 and 1 hold the times and stay blank).
        int32_t counted = left;
        hal::CountedRange(hal::FirstCountChannel(*src.Settings), counted, right);
        bool titleDue = true;
        // The rows start at the row holding the first counted channel: counted 23 gives rows 20,
        // 30 and so on; the loop stops after the row that reaches `right`.
        for (int32_t s = counted; right + 9 >= s; s += 10) {
            // The title block (blank, title, column header) and one row must fit above the last
            // line; a row alone must start above it.
            const int needed = titleDue ? 3 : 0;
            // For example, with 60 lines per page and 57 used, a new ROI (needing 3 lines) moves
            // to a new page, while a plain row still fits.
            if (linesOnPage && page.LineNo + needed >= page.LinesPerPage) {
                page.NewPage();
                linesOnPage = false;
                titleDue = true;
            }
            if (page.HeaderDone == 0) {
                RoiReportHeader(page, src);
                page.HeaderDone = 1;
            }
            if (titleDue) {
                ++page.LineNo;
                Put(page, QString::asprintf("ROI No.%2d    Lch:%4d    Hch:%4d    Gross:%8ld    Net:%8ld", r,
                                            int(left), int(right), long(std::trunc(area.Gross)),
                                            long(std::trunc(area.Net))));
                page.PrintTextLine(ColumnHeader);
                ++page.LineNo;
                titleDue = false;
            }
            const int32_t rowStart = s / 10 * 10;
            QString row = QString::asprintf("%4d", int(rowStart));
            for (int32_t ch = rowStart; ch < rowStart + 10; ++ch)
                row += ch >= counted && ch <= right ? CountCell(Count(src, ch)) : Blank();
            page.PrintTextLine(row);
            ++page.LineNo;
            linesOnPage = true;
            if (rowStart + 9 >= right)
                break;
        }
    }
    // The result is true even when every ROI in the range was skipped.
    return true;
}

// This is the same header as the count list, tab-separated for the clipboard, with colons as the
// start-time separators; the counts come from CountsText.
QString CountsText(const TReportSource &src, int32_t lch, int32_t hch)
{
    const hal::SlotSettings &s = *src.Settings;
    const QStringList header = {
        QStringLiteral("[ SPECTRUM DATA ]\tReport\t") + NowText(src.Now, "\t") + u'\t' + SlotLabel(src.Slot),
        QStringLiteral("Data File\t") + src.DataFileName,
        QStringLiteral("Comment\t") + CommentOf(s),
        QStringLiteral("Date\t") + StartText(s, ':', "\t"),
        QString::asprintf("Live Time\t%ld\tReal Time\t%ld\tPreset time\t%ld\tDead Time\t%d\t", long(Count(src, 0)),
                          long(Count(src, 1)), long(s.PresetTime), int(DeadTimePercent(src.Counts))) +
            QStringLiteral("(%)"),
    };
    return hal::CountsText(header, src.Counts, lch, hch, u'\t');
}

void PrintMCASetup(hal::TPrintPage &page, int slot, const hal::SlotSettings &s, const hal::DateTimeParts &now)
{
    static const char16_t *const phaUnits[] = {u"1sec", u"10sec", u"100sec", u"255sec"};
    static const char16_t *const mcsUnits[] = {u"10\u03bcs", u"100\u03bcs", u"1ms",   u"10ms",
                                               u"100ms",     u"1sec",       u"10sec", u"EXT"};
    auto unitName = [](const auto &names, int index) {
        const int n = int(std::size(names));
        return index >= 0 && index < n ? QString::fromUtf16(names[index]) : QStringLiteral("???");
    };
    ++page.LineNo;
    Put(page, QStringLiteral("[ MCA Setup Information ]    Report  ") + NowText(now, " "), 2);
    Put(page, QStringLiteral("MCA No.               = ") + SlotLabel(slot, "#%2d"));
    const QString address = QString::fromStdString(hal::GetText(s.IpAddress));
    // An address of 4 characters or fewer is labelled as an I/O address.
    Put(page, (address.size() <= 4 ? QStringLiteral("I/O Address          = ") : QStringLiteral("IP Address           = ")) +
                  address);
    Put(page, s.Running == 1 ? QStringLiteral("MCA Acquire         =Acquire") : QStringLiteral("MCA Acquire         =Stop"));
    // PHA mode prints its own lines and ends; mode 2 adds the MCS lines, and mode 3 or any other
    // mode prints only the mode line.
    if (s.Mode == 1) {
        Put(page, QStringLiteral("MCA Mode            = PHA"));
        Put(page, QStringLiteral("PHA Setup Mode    = ") +
                      (s.StopMode == 0 ? QStringLiteral("Real Time") : QStringLiteral("Live Time")));
        Put(page, QString::asprintf("PHA Memory Size  = %d", int(s.PhaChannels)));
        Put(page, QStringLiteral("PHA Time Unit      = ") + unitName(phaUnits, s.PhaTimeUnit));
        Put(page, QString::asprintf("PHA Preset Time   = %ld", long(s.PresetTime)));
        return;
    }
    Put(page, QStringLiteral("MCA Mode          = ") +
                  (s.Mode == 2 ? QStringLiteral("MCA") : s.Mode == 3 ? QStringLiteral("ROIMCS") : QStringLiteral("???")));
    if (s.Mode != 2)
        return;
    Put(page, QStringLiteral("MCS Mode          = ") + (s.McsKind == 0 ? QStringLiteral("MCSS") : QStringLiteral("MCSR")));
    Put(page, QString::asprintf("MCS Memory Size   = %d", int(s.McsChannels)));
    Put(page, QStringLiteral("MCS Time Unit     = ") + unitName(mcsUnits, s.McsDwellUnit));
    Put(page, QString::asprintf("MCS Dwell Time    = %ld", long(s.McsDwell)));
    Put(page, QString::asprintf("MCS Preset Sweep  = %ld", long(s.PresetSweeps)));
}

} // namespace halmon
