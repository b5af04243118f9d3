// PrintPage.cpp - the report page engine, its page sinks and the program's printer.
#include "PrintPage.h"

#include "SharedTexts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace hal {
namespace {

// A fixed device resolution makes the 356-pixel left margin the same distance, about 0.59 inch, on
// every printer and PDF.
constexpr int PrinterResolution = 600;

QFont ReportFont(int pointSize)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(pointSize);
    return font;
}

struct PrinterState {
    QPrinter *Printer = nullptr; // lives for the rest of the run, like the platform's printer
    QString PdfFolder;           // set: every document goes to a PDF file there
};

// The state is made on the first call and shared by every printer function here.
PrinterState &State()
{
    static PrinterState state;
    return state;
}

} // namespace

TPageSink::~TPageSink() = default;

// ---- recording sink --------------------------------------------------------------------------

std::vector<QString> TRecordingSink::Lines(int lineHeight) const
{
    std::vector<QString> out;
    // Both divisors are clamped to at least 1, so a zero line height or pitch cannot divide by
    // zero.
    const int h = std::max(lineHeight, 1);
    const int pitch = std::max(Pitch, 1);
    std::size_t i = 0;
    while (i < Texts.size()) {
        const Text &first = Texts[i];
        std::size_t end = i;
        int left = first.X;
        // Only consecutive texts with the same page and y join one line; a later text at an
        // earlier y starts a new entry.
        while (end < Texts.size() && Texts[end].Page == first.Page && Texts[end].Y == first.Y) {
            left = std::min(left, Texts[end].X);
            ++end;
        }
        QString line;
        for (std::size_t k = i; k < end; ++k) {
            // For example, x values 356, 396 and 436 at pitch 40 give columns 0, 1 and 2. Gaps are
            // padded with blanks, and a later text overwrites earlier characters at its columns.
            const int column = (Texts[k].X - left) / pitch;
            if (line.size() < column)
                line += QString(column - line.size(), u' ');
            line.replace(column, Texts[k].Value.size(), Texts[k].Value);
        }
        // For example, page 1 at y 279 with line height 93 gives "1:03 ".
        out.push_back(QString::asprintf("%d:%02d ", first.Page, first.Y / h) + line);
        i = end;
    }
    return out;
}

// ---- printer sink ----------------------------------------------------------------------------

TPrinterSink::TPrinterSink(QPrinter &printer) : Printer(printer) {}

// Destroying the sink ends an open document.
TPrinterSink::~TPrinterSink() { End(); }

bool TPrinterSink::Begin()
{
    // Each Begin makes a new painter; on failure it is dropped, so the drawing calls do nothing
    // until a later Begin succeeds.
    PainterPtr = std::make_unique<QPainter>();
    if (!PainterPtr->begin(&Printer)) {
        PainterPtr.reset();
        return false;
    }
    return true;
}

void TPrinterSink::End()
{
    if (PainterPtr && PainterPtr->isActive())
        PainterPtr->end();
    PainterPtr.reset();
}

int TPrinterSink::PixelsPerInchY() const { return Printer.logicalDpiY(); }

int TPrinterSink::PageHeight() const { return Printer.height(); }

int TPrinterSink::CharWidth(int pointSize) const
{
    return QFontMetrics(ReportFont(pointSize), &Printer).horizontalAdvance(u'c');
}

void TPrinterSink::TextOut(int x, int y, const QString &text, int pointSize)
{
    if (!PainterPtr)
        return;
    const QFont font = ReportFont(pointSize);
    PainterPtr->setFont(font);
    PainterPtr->setPen(Qt::black);
    // drawText places the baseline at the given y, so the ascent is added to make y the top of the
    // line.
    PainterPtr->drawText(x, y + QFontMetrics(font, &Printer).ascent(), text);
}

void TPrinterSink::DrawImage(const QImage &image, int screenDpi)
{
    if (!PainterPtr || image.isNull())
        return;
    const QRect page = PainterPtr->viewport();
    // The image keeps its on-screen size in inches (600/96 gives 6.25), but the scale is capped so
    // both sides fit the page viewport.
    double scale = double(Printer.logicalDpiX()) / std::max(1, screenDpi);
    scale = std::min({scale, double(page.width()) / image.width(), double(page.height()) / image.height()});
    PainterPtr->drawImage(QRect(0, 0, int(image.width() * scale), int(image.height() * scale)), image);
}

void TPrinterSink::NewPage()
{
    // The printer gets a page break only while a document is open.
    if (PainterPtr)
        Printer.newPage();
}

// ---- page engine -----------------------------------------------------------------------------

void TPrintPage::SetupPrintPage(const TPageSink &sink)
{
    LineNo = 1;
    // The font height in device pixels, as the font size scaled to the printer, times 1.4.
    const int64_t fontHeight = std::llabs((int64_t(FontPointSize) * sink.PixelsPerInchY() + 36) / 72);
    LineHeight = std::max<int32_t>(1, int32_t(std::trunc(double(fontHeight) * 1.4)));
    LinesPerPage = sink.PageHeight() / LineHeight - 3;
    LeftMargin = DefaultLeftMargin;
}

void TPrintPage::BeginDocument(TPageSink &sink)
{
    Sink = &sink;
    LineNo = 1;
    HeaderDone = 0;
}

void TPrintPage::PrintTextLine(const QString &text)
{
    if (!Sink)
        return;
    const int pitch = Sink->CharWidth(FontPointSize);
    // Each character is drawn at its own x at the width of "c", so the columns line up however the
    // font spaces pairs of letters.
    for (qsizetype k = 0; k < text.size(); ++k)
        Sink->TextOut(LeftMargin + int(k) * pitch, Y(), QString(text[k]), FontPointSize);
}

void TPrintPage::PrintText(const QString &text)
{
    if (Sink)
        Sink->TextOut(LeftMargin, Y(), text, FontPointSize);
}

void TPrintPage::NewPage()
{
    if (Sink)
        Sink->NewPage();
    LineNo = 1;
    HeaderDone = 0;
}

// ---- the program's printer -------------------------------------------------------------------

QPrinter &ProgramPrinter()
{
    PrinterState &s = State();
    // The printer is built once: PDF when a PDF folder is set or the system lists no printers,
    // otherwise the default printer, or the first listed one when there is no default.
    if (!s.Printer) {
        s.Printer = new QPrinter(QPrinter::HighResolution);
        const QPrinterInfo system = QPrinterInfo::defaultPrinter();
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!s.PdfFolder.isEmpty() || all.isEmpty()) {
            s.Printer->setOutputFormat(QPrinter::PdfFormat);
        } else {
            s.Printer->setOutputFormat(QPrinter::NativeFormat);
            s.Printer->setPrinterName(system.isNull() ? all.first().printerName() : system.printerName());
        }
        s.Printer->setResolution(PrinterResolution);
    }
    return *s.Printer;
}

void PrintToPdfFolder(const QString &folder)
{
    PrinterState &s = State();
    s.PdfFolder = folder;
    // Dropping the printer makes the next ProgramPrinter call build one for the new choice.
    delete s.Printer;
    s.Printer = nullptr;
}

QString PreparePdfOutput(QPrinter &printer, const QString &documentName)
{
    PrinterState &s = State();
    printer.setDocName(documentName);
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return {};
    QString stem;
    // For example, "Spectrum  report #1" gives "Spectrum_report_1": runs of blanks become one '_',
    // a blank right after '_' adds nothing, and other characters are dropped.
    for (const QChar c : documentName)
        if (c.isLetterOrNumber() || c == u'-' || c == u'_')
            stem += c;
        else if (c == u' ' && !stem.endsWith(u'_'))
            stem += u'_';
    if (stem.isEmpty())
        stem = QStringLiteral("print");
    const QDir dir(s.PdfFolder.isEmpty() ? QDir::currentPath() : s.PdfFolder);
    const QString base = stem + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = dir.filePath(base + QStringLiteral(".pdf"));
    // An existing name gets "-2", then "-3" and so on, until the name is unused.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = dir.filePath(base + u'-' + QString::number(n) + QStringLiteral(".pdf"));
    printer.setOutputFileName(name);
    // The fixed 600 dpi is set again, so the pixel layout holds for this document.
    printer.setResolution(PrinterResolution);
    return name;
}

QString PrintFailure(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return SharedTextOf(SharedText::PrintPdfNotWritten).arg(QDir::toNativeSeparators(printer.outputFileName()));
    return SharedTextOf(SharedText::PrintPrinterNotOpened).arg(printer.printerName());
}

TKeepDestination::TKeepDestination(QPrinter &printer)
    : Printer(printer), Format(printer.outputFormat()), PrinterName(printer.printerName()),
      FileName(printer.outputFileName())
{
}

TKeepDestination::~TKeepDestination()
{
    // Nothing is restored when the destination is unchanged, so the dialog's page settings are
    // untouched.
    if (Printer.outputFormat() == Format && Printer.printerName() == PrinterName &&
        Printer.outputFileName() == FileName)
        return;
    // A printer destination is restored by clearing the file name and setting the name back; a PDF
    // destination gets PDF format and its old file name back.
    if (Format == QPrinter::NativeFormat) {
        Printer.setOutputFileName(QString());
        Printer.setPrinterName(PrinterName);
    } else {
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(FileName);
    }
    Printer.setResolution(PrinterResolution);
}

} // namespace hal
