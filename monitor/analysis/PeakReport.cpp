// PeakReport.cpp - the peak search report: isotope table, clipboard text, printed layout, and
// TCalcModule's three report routines.
#include "PeakReport.h"

#include "CFormat.h"
#include "CalcUnit.h"
#include "Prompter.h"
#include "SlotSettings.h"
#include "mensura.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halmon {

TReportPageSink::~TReportPageSink() = default;

namespace {

// Converts a fixed-size char field of the block to a QString, passing the field's full size to
// hal::GetText as its width.
QString FieldText(const char *field, std::size_t width)
{
    return QString::fromStdString(hal::GetText(field, width));
}

} // namespace

// Numbers are not zero-padded here, unlike the measure date of the reports: a month of 3 and a
// minute of 5 appear as "3" and "5", not "03" and "05".
QString ReportDateText(int year, int month, int day, int hour, int minute, int second)
{
    return hal::CFormat("%d/%d/%d %d:%d:%d", year, month, day, hour, minute, second);
}

// A negative count lists no peaks, and a count above MENSURA_MAX_PEAKS lists only that many, so
// every report loop indexes the per-peak arrays within that bound.
int ReportPeakCount(const PeakFindBlock &block) { return std::clamp<int32_t>(block.PeakCount, 0, MENSURA_MAX_PEAKS); }

// Quadratic calibration with Coefficients[0] as the ch^2 term: coefficients {0, 0.5, 2} at channel
// 100 give 0*10000 + 50 + 2 = 52 keV.
float PeakEnergy(const PeakFindBlock &block, int i)
{
    const float ch = block.PeakCh[i];
    return block.Coefficients[0] * ch * ch + block.Coefficients[1] * ch + block.Coefficients[2];
}

// IsoIndex[i] picks the candidate table entry; an index of -1, or one past the loaded table, shows
// no name.
QString PeakIsotopeName(const PeakReportInput &in, int i)
{
    const PeakFindBlock &b = *in.Block;
    const int32_t j = b.IsoIndex[i];
    if (j < 0 || std::size_t(j) >= in.Isotopes.size())
        return {};
    const float diff = PeakEnergy(b, i) - in.Isotopes[std::size_t(j)].Energy;
    // A NaN or infinite difference (for example from a non-finite coefficient) is rejected before
    // truncation, because trunc and fabs would carry it into the comparison.
    if (!std::isfinite(diff))
        return {};
    // Truncation goes toward zero: with IsoDiff 3, a difference of 2.9 becomes 2 and names the
    // isotope, while -3.4 becomes -3 and does not, since 3 is not below 3.
    const double d = std::trunc(double(diff));
    return std::fabs(d) < double(b.Params.IsoDiff) ? in.Isotopes[std::size_t(j)].Name : QString();
}

QString PeakReportClipText(const PeakReportInput &in)
{
    const PeakFindBlock &b = *in.Block;
    const PeakFindParams &p = b.Params;
    const auto &m = in.MeasureInfo;
    // %s needs a char pointer, so each text is held as UTF-8 bytes in locals that live through
    // every CFormat call below.
    const QByteArray data = in.DataName.toUtf8(), comment = in.Comment.toUtf8(), date = in.DateText.toUtf8();
    const QByteArray iso = FieldText(b.IsoPath, sizeof b.IsoPath).toUtf8();
    const QByteArray eng = FieldText(b.EngPath, sizeof b.EngPath).toUtf8();
    QString t;
    t += hal::CFormat("[ AUTOMATIC PEAK SEARCH (Find) ]\tReport\t%s", date.constData()) + "\n";
    t += hal::CFormat("Data File:\t%s", data.constData()) + "\n";
    t += hal::CFormat("Comment:\t%s", comment.constData()) + "\n";
    // MeasureInfo[3] is reserved and skipped; live time (7) and real time (8) are widened to long
    // to match %ld.
    t += hal::CFormat("Measure:\tDate\t%02d/%02d/%02d %02d:%02d:%02d\t%14s\t%-8ld\tReal\t%-8ld", m[0], m[1],
                      m[2], m[4], m[5], m[6], "Live", long(m[7]), long(m[8])) +
         "\n\n\n";
    t += hal::CFormat("Parameter:\t\t%-12s%6s\t%-4d\t%18s%5s\t%-4d", "Ch Size", "=", p.Channels, "Start Ch", "=",
                      p.StartCh) +
         "\n";
    t += hal::CFormat("\t%s%10s\t%-4d\t%19s%5s\t%-4.1f", "Stop Ch", "=", p.StopCh, "Sensitive", "=",
                      double(p.Sensitivity)) +
         "\n";
    t += hal::CFormat("\t%s%7s\t%-4d\t%23s%3s\t%-4d", "Est. FWHM", "=", p.Fwhm, "Filter Width", "=",
                      p.FilterWidth) +
         "\n";
    t += hal::CFormat("\t%s%4s\t%-4d\t%18s%5s\t%-4d", "Recognize Ch", "=", p.Recognize, "Max Peak", "=",
                      p.MaxPeaks) +
         "\n";
    t += hal::CFormat("\t%s%9s\t%s", "Isotope Table File Name", "=", iso.constData()) + "\n";
    // Without calibration this line ends with a blank line; with calibration the block below
    // supplies its own blank line(s) before the coefficient lines.
    t += hal::CFormat("\t%s%4s\t%-3.1f", "Diff Eng from Iso Table (Pkf)", "=", double(p.IsoDiff)) +
         (in.Calibrated ? "\n" : "\n\n");
    if (in.Calibrated) {
        t += hal::CFormat("%14s%s%10s\t%s", " ", "Energy Table File Name", "=", eng.constData()) + "\n";
        t += hal::CFormat("%14s%s =\t%-3.1f", " ", "Diff Eng from Eng Table (Ecal)", double(p.EngDiff)) + "\n";
        t += hal::CFormat("%14s%s%16s\t%-2d", " ", "Energy Calib Type", "=", p.CalibType) + "\n\n";
        // Only calibration type 2 uses a known peak, so only it prints the known channel and
        // energy, followed by two blank lines.
        if (p.CalibType == 2) {
            t += hal::CFormat("%14s%s%19s\t%-8.2f", " ", "Known Peak Ch", "=", double(p.KnownCh)) + "\n";
            t += hal::CFormat("%14s%s%10s\t%-8.2f\n", " ", "Known Standard Energy", "=", double(p.KnownEnergy)) +
                 "\n\n";
        }
    }
    t += hal::CFormat("Energy[keV]   =\t[%8.6e]\t*Ch^2 +\t[%8.6e]\t*Ch +\t[%8.6e]", double(b.Coefficients[0]),
                      double(b.Coefficients[1]), double(b.Coefficients[2])) +
         "\n";
    t += hal::CFormat("FWHM  [keV] =\t[%8.6e]\t*sqrt(Eng) +\t[%8.6e]", double(b.FwhmCoef[0]),
                      double(b.FwhmCoef[1])) +
         "\n\n\n";
    t += QStringLiteral("  No.\tPk[ch]\tPk[KeV]\tNet[cts]\tBg.[cts]\tErr[s/net]\tFWHM[ch]") + "\n";
    const int n = ReportPeakCount(b);
    for (int i = 0; i < n; ++i) {
        t += hal::CFormat(" %3d\t%8.2f\t%8.2f\t%9.1f\t%9.1f\t%7.2f\t%8.2f", i + 1, double(b.PeakCh[i]),
                          double(PeakEnergy(b, i)), double(b.NetCounts[i]), double(b.BackCounts[i]),
                          double(b.Error[i]), double(b.FwhmCh[i]));
        // Flag 1 or more marks the peak *DB* and -1 marks it Weak; any other flag still writes
        // both tabs, so the isotope name stays in the same column.
        t += b.Flag[i] >= 1 ? QStringLiteral("\t*DB*\t") : b.Flag[i] == -1 ? QStringLiteral("\tWeak\t")
                                                                           : QStringLiteral("\t\t");
        t += PeakIsotopeName(in, i) + "\n";
    }
    return t;
}

std::vector<ReportItem> PeakReportPrintItems(const PeakReportInput &in, int linesPerPage)
{
    const PeakFindBlock &b = *in.Block;
    const PeakFindParams &p = b.Params;
    const auto &m = in.MeasureInfo;
    std::vector<ReportItem> out;
    int page = 0;
    auto put = [&out, &page](int line, int x, const QString &text) { out.push_back({page, line, x, text}); };
    const QByteArray date = in.DateText.toUtf8();
    put(2, 0, QStringLiteral("[ AUTOMATIC PEAK SEARCH (Find) ]"));
    // Column x values are in report units (PeakReportUnitsPerInch); the printing routine scales
    // them to device units.
    put(2, 1572, hal::CFormat("%-9s%s", "Report  ", date.constData()));
    put(3, 0, QStringLiteral("Data File:  ") + in.DataName);
    put(4, 0, QStringLiteral("Comment  :  ") + in.Comment);
    put(5, 0, hal::CFormat("Measure  :  Date %02d/%02d/%02d %02d:%02d:%02d", m[0], m[1], m[2], m[4], m[5], m[6]));
    put(5, 1572, hal::CFormat("Live %-8ld    Real %-8ld", long(m[7]), long(m[8])));
    auto pair = [&put](int line, const char *a, const QString &av, const char *c, const QString &cv) {
        put(line, 235, QString::fromLatin1(a));
        put(line, 836, av);
        put(line, 1572, QString::fromLatin1(c));
        put(line, 2034, cv);
    };
    put(7, 0, QStringLiteral("Parameter:"));
    pair(7, "Ch Size", hal::CFormat("= %-4d", p.Channels), "Start Ch", hal::CFormat("= %-4d", p.StartCh));
    pair(8, "Stop Ch", hal::CFormat("= %-4d", p.StopCh), "Sensitive",
         hal::CFormat("= %-4.1f", double(p.Sensitivity)));
    pair(9, "Est. FWHM", hal::CFormat("= %-4d", p.Fwhm), "Filter Width", hal::CFormat("= %-4d", p.FilterWidth));
    pair(10, "Recognize Ch", hal::CFormat("= %-4d", p.Recognize), "Max Peak",
         hal::CFormat("= %-4d", p.MaxPeaks));
    auto single = [&put](int line, const char *label, const QString &value) {
        put(line, 235, QString::fromLatin1(label));
        put(line, 1572, value);
    };
    single(11, "Isotope Table File Name", QStringLiteral("= ") + FieldText(b.IsoPath, sizeof b.IsoPath));
    single(12, "Diff Eng from Iso Table (Pkf)", hal::CFormat("= %-3.1f", double(p.IsoDiff)));
    int energyLine = 15;
    if (in.Calibrated) {
        single(13, "Energy Table File Name", QStringLiteral("= ") + FieldText(b.EngPath, sizeof b.EngPath));
        single(14, "Diff Eng from Eng Table (Ecal)", hal::CFormat("= %-3.1f", double(p.EngDiff)));
        single(15, "Energy Calib Type", hal::CFormat("= %-2d", p.CalibType));
        energyLine = 17;
        if (p.CalibType == 2) {
            single(16, "Known Peak Ch", hal::CFormat("= %-8.2f", double(p.KnownCh)));
            single(17, "Known Standard Energy", hal::CFormat("= %-8.2f", double(p.KnownEnergy)));
            energyLine = 19;
        }
    }
    put(energyLine, 0,
        hal::CFormat("Energy[keV] = [%13.6e]*Ch^2 + [%13.6e]*Ch + [%13.6e]", double(b.Coefficients[0]),
                     double(b.Coefficients[1]), double(b.Coefficients[2])));
    put(energyLine + 1, 0,
        hal::CFormat("FWHM  [keV] = [%13.6e]*sqrt(Eng) + [%13.6e]", double(b.FwhmCoef[0]), double(b.FwhmCoef[1])));
    // The FWHM line is at energyLine + 1, so one blank line separates it from the table heading.
    int line = energyLine + 3;
    bool headingDone = false;
    const int n = ReportPeakCount(b);
    for (int i = 0; i < n; ++i) {
        // A heading is drawn before the first row of each page: headingDone is cleared on a page
        // break and set after the first row.
        if (!headingDone) {
            put(line, 20, QStringLiteral("No."));
            put(line, 340, hal::CFormat("%8s", "Pk[ch]"));
            put(line, 740, hal::CFormat("%8s", "Pk[KeV]"));
            put(line, 1140, hal::CFormat("%9s", "Net[cts]"));
            put(line, 1540, hal::CFormat("%9s", "Bg.[cts]"));
            put(line, 1940, hal::CFormat("%7s", "Err[s/net]"));
            put(line, 2360, hal::CFormat("%8s", "FWHM[ch]"));
            ++line;
        }
        headingDone = true;
        put(line, 20, hal::CFormat("%3d", i + 1));
        put(line, 315, hal::CFormat("%8.2f", double(b.PeakCh[i])));
        put(line, 740, hal::CFormat("%8.2f", double(PeakEnergy(b, i))));
        put(line, 1137, hal::CFormat("%9.1f", double(b.NetCounts[i])));
        put(line, 1520, hal::CFormat("%9.1f", double(b.BackCounts[i])));
        put(line, 1950, hal::CFormat("%7.2f", double(b.Error[i])));
        put(line, 2360, hal::CFormat("%8.2f", double(b.FwhmCh[i])));
        if (b.Flag[i] >= 1)
            put(line, 2760, QStringLiteral(" *DB*"));
        else if (b.Flag[i] == -1)
            put(line, 2760, QStringLiteral(" Weak"));
        const QString name = PeakIsotopeName(in, i);
        if (!name.isEmpty())
            put(line, 3080, name);
        // A page ends after its last line; a report whose head already passed it ends the page
        // after the next row rather than never.
        if (line >= linesPerPage && i + 1 < n) {
            ++page;
            line = 1;
            headingDone = false;
        } else {
            ++line;
        }
    }
    return out;
}

// ---- TCalcModule's report routines ------------------------------------------------------------

namespace {

// Only a `calibrated` of exactly 1 counts as calibrated. The report date is the clock at this
// call, not the measurement time.
PeakReportInput ReportInput(const TCalcModule &m, const PeakFindBlock &block, int calibrated)
{
    PeakReportInput in;
    in.Block = &block;
    in.Calibrated = calibrated == 1;
    const QDateTime now = QDateTime::currentDateTime();
    in.DateText = ReportDateText(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                                 now.time().minute(), now.time().second());
    in.DataName = m.DataName;
    in.Comment = QString::fromStdString(hal::GetText(m.Header.Comment));
    in.MeasureInfo = m.MeasureInfo;
    return in;
}

// Reads the block's isotope table; on failure shows why (the clipboard report asks, with its own
// spelling) and returns false.
bool LoadIsotopes(const PeakFindBlock &block, bool clipboard, std::vector<IsoEntry> &table)
{
    const IsoReadStatus s = ReadIsotopeTable(FieldText(block.IsoPath, sizeof block.IsoPath), table);
    if (s == IsoReadStatus::Ok)
        return true;
    const QString file = clipboard ? QStringLiteral("FIle") : QStringLiteral("File");
    QString text;
    // Only the unreadable-count and unreadable-comment cases offer No as well as Yes. The answer
    // is not read, and the function returns false either way.
    unsigned buttons = win::BtnYes;
    switch (s) {
    case IsoReadStatus::NotOpened:
        text = QStringLiteral("  ** Read ISO File **\n\nCan't read ISO %1.").arg(file);
        break;
    case IsoReadStatus::NoCount:
        text = QStringLiteral("  ** Read ISO File **\n\nCan't read ISO %1 of number.").arg(file);
        buttons = win::BtnYes | win::BtnNo;
        break;
    case IsoReadStatus::NoComment:
        text = QStringLiteral("  ** Read ISO File **\n\nCan't read ISO %1 comment.").arg(file);
        buttons = win::BtnYes | win::BtnNo;
        break;
    case IsoReadStatus::NoMemory:
        text = QStringLiteral("  ** Make new ISO table **\n\nCan't make ISO table on memory.");
        break;
    default:
        text = QStringLiteral("  ** Read ISO table **\n\nCan't read ISO table.");
        break;
    }
    // The clipboard report asks with a question icon and the chosen buttons; the printed report
    // shows a warning with the default buttons.
    if (clipboard)
        CalcMessage(win::MsgIcon::Question, text, buttons);
    else
        CalcMessage(win::MsgIcon::Warning, text);
    return false;
}

} // namespace

// Must run before PrintPeakReport, which uses LineHeight, LinesPerPage, LeftMargin and UnitScale.
// The pixel height is points * logPixelsY / 72: 5 pt at 600 gives 41.67, rounded to 42. The line
// height is int(42 * 1.4) = 58, and a page height of 6600 gives 6600 / 58 - 4 = 109 lines.
void TCalcModule::SetupReportPage(int fontPointSize, int logPixelsY, int pageHeight, int pixelsPerInch)
{
    ReportLine = 1;
    HeadingDone = 0;
    const int h = int(std::lround(std::fabs(double(fontPointSize) * logPixelsY / 72.0)));
    // The floor of 1 keeps the division below defined for a zero font size; fabs makes a negative
    // size give the same height.
    LineHeight = std::max(1, int(h * 1.4));
    LinesPerPage = pageHeight / LineHeight - 4;
    LeftMargin = pixelsPerInch + 100;
    // At 600 per inch the scale is 600 / 520, about 1.154 device units per report unit.
    UnitScale = pixelsPerInch / PeakReportUnitsPerInch;
}

void TCalcModule::PrintPeakReport(const PeakFindBlock &block, int calibrated, TReportPageSink &sink)
{
    PeakReportInput in = ReportInput(*this, block, calibrated);
    // A failed isotope read draws nothing, and no page is started or advanced.
    if (!LoadIsotopes(block, false, in.Isotopes))
        return;
    int page = 0;
    for (const ReportItem &item : PeakReportPrintItems(in, LinesPerPage)) {
        // Item pages never decrease, so NewPage runs once for each page step, just before the
        // first item of the new page.
        for (; page < item.Page; ++page)
            sink.NewPage();
        sink.TextOut(LeftMargin + int(std::lround(item.X * UnitScale)), item.Line * LineHeight, item.Text);
        // After the loop, ReportLine holds the line of the last drawn item, and HeadingDone is 1
        // once anything was drawn.
        ReportLine = item.Line;
        HeadingDone = 1;
    }
}

void TCalcModule::CopyPeakReport(const PeakFindBlock &block, int calibrated)
{
    QClipboard *clip = QGuiApplication::clipboard();
    const QMimeData *held = clip->mimeData();
    // The question is asked only when the clipboard holds some format. Any answer but Yes leaves
    // its content untouched and builds no report.
    if (held && !held->formats().isEmpty() &&
        CalcMessage(win::MsgIcon::Question,
                    QStringLiteral("Something is copied in Clip Board.\n\nIs the content of Clip Board deleted?"),
                    win::BtnYes | win::BtnNo) != win::BtnYes)
        return;
    // The clipboard is cleared before the isotope table is read, so a failed read leaves it empty
    // rather than keeping the old content.
    clip->clear();
    PeakReportInput in = ReportInput(*this, block, calibrated);
    if (!LoadIsotopes(block, true, in.Isotopes))
        return;
    clip->setText(PeakReportClipText(in));
}

} // namespace halmon
