// PeakReport.h - the peak search report: the isotope table file (mca.iso) it names peaks from,
// the clipboard text and the printed page layout, built as plain data from one PeakFindBlock, and
// the page sink a printed report is drawn on.
//
// mca.iso, little-endian: int16 n, char[64] comment, then n entries of 24 bytes (float energy in
// keV, 4 bytes the report does not read, char[16] NUL-terminated isotope name).
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct PeakFindBlock;

namespace halmon {

struct IsoEntry {
    float Energy = 0; // keV
    QString Name;
};

enum class IsoReadStatus { Ok, NotOpened, NoCount, NoComment, NoMemory, NoTable };

// Reads the whole table; a count of 0 or less gives an empty table (no names shown).
IsoReadStatus ReadIsotopeTable(const QString &path, std::vector<IsoEntry> &table);

// Everything a report shows besides the block.
struct PeakReportInput {
    const PeakFindBlock *Block = nullptr;
    bool Calibrated = false;            // the search ran the energy calibration first
    QString DateText;                   // the clock at report time, "y/m/d h:m:s" without zeros
    QString DataName, Comment;
    std::array<int32_t, 9> MeasureInfo{}; // y, m, d, reserved, h, m, s, live, real
    std::vector<IsoEntry> Isotopes;
};

// "y/m/d h:m:s", each number in plain decimal.
QString ReportDateText(int year, int month, int day, int hour, int minute, int second);
// Peaks of the block that the report lists (its peak count held to 0..100).
int ReportPeakCount(const PeakFindBlock &block);
// Energy of peak i by the block's calibration, single precision.
float PeakEnergy(const PeakFindBlock &block, int i);
// The isotope name of peak i when its table entry lies closer than the allowed difference
// (the difference truncated to whole keV); empty otherwise.
QString PeakIsotopeName(const PeakReportInput &in, int i);

// The clipboard report, tab-separated, lines ended by "\n".
QString PeakReportClipText(const PeakReportInput &in);

// One text of the printed report: its page (from 0), line (its top at line x line height) and
// x offset right of the left margin, in report units (PeakReportUnitsPerInch).
struct ReportItem {
    int Page = 0;
    int Line = 0;
    int X = 0;
    QString Text;
};
// The printed report laid out on pages of `linesPerPage` lines.
std::vector<ReportItem> PeakReportPrintItems(const PeakReportInput &in, int linesPerPage);

// The printed report's font size in points and its x unit. The x offsets are those of a 600-dpi
// page shrunk to 1/520 inch (1.15 device units at 600 dpi), and the font is 5-point: then
// "Parameter:" (x 0) ends before "Ch Size" (x 235), net counts of 10^9 stay in their column, and
// an isotope name of 15 characters at x 3080 ends within a portrait A4 or Letter page.
constexpr int PeakReportPointSize = 5;
constexpr double PeakReportUnitsPerInch = 520.0;

// Where a printed report is drawn: a printer page engine, or a recorder in tests.
class TReportPageSink {
public:
    virtual ~TReportPageSink();
    // Starts the document; false when it cannot begin, `why` then says what failed.
    virtual bool Begin(QString &why) = 0;
    virtual int FontPointSize() const = 0; // size of the report font
    virtual int LogPixelsY() const = 0;    // device units per inch, vertically
    virtual int PixelsPerInch() const = 0; // of the report font, horizontally
    virtual int PageHeight() const = 0;    // device units
    virtual void TextOut(int x, int y, const QString &text) = 0;
    virtual void NewPage() = 0;
    virtual void End() = 0;
};

} // namespace halmon
