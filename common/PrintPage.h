// PrintPage.h - the page engine of the printed reports: a fixed-pitch font, a line counter, page
// breaks and the device-pixel layout (left margin 356 pixels at a fixed 600 pixels per inch, so the
// margin means the same on every printer and in a PDF file).
//
// The engine writes through a page sink: TPrinterSink paints on a QPrinter (the system's printer
// when it has one, a PDF file otherwise); TRecordingSink keeps every text with its position and
// page, so report texts can be checked line by line without a printer.
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace hal {

// Where the printed texts go. Positions are device pixels from the top left of the printable area;
// y is the top of the text line.
class TPageSink {
public:
    virtual ~TPageSink();
    virtual int PixelsPerInchY() const = 0;
    virtual int PageHeight() const = 0;          // printable height in device pixels
    virtual int CharWidth(int pointSize) const = 0; // width of "c" in the fixed-pitch font
    virtual void TextOut(int x, int y, const QString &text, int pointSize) = 0;
    // A picture at the top left of the page, as large as the page allows up to its size on a
    // screen of `screenDpi` (the platform's print of a window).
    virtual void DrawImage(const QImage &image, int screenDpi) = 0;
    virtual void NewPage() = 0;
};

// Keeps what was printed. Metrics are those of a 600 dpi printer with 8-point Courier unless set.
class TRecordingSink : public TPageSink {
public:
    struct Text {
        int Page = 1;
        int X = 0, Y = 0;
        QString Value;
    };
    int Dpi = 600;
    int Height = 6600;   // printable height of a letter page at 600 dpi
    int Pitch = 40;      // width of "c" of 8-point Courier at 600 dpi
    int Page = 1;
    std::vector<Text> Texts;
    std::vector<QImage> Images;

    int PixelsPerInchY() const override { return Dpi; }
    int PageHeight() const override { return Height; }
    int CharWidth(int) const override { return Pitch; }
    void TextOut(int x, int y, const QString &text, int) override { Texts.push_back({Page, x, y, text}); }
    void DrawImage(const QImage &image, int) override { Images.push_back(image); }
    void NewPage() override { ++Page; }

    // The printed lines in order as "<page>:<line, 2 digits> <text>", the line being y divided by
    // `lineHeight`: the texts of one page and one y joined by their x into one text (characters
    // printed one by one at the pitch come back as the text they form).
    std::vector<QString> Lines(int lineHeight) const;
};

// Paints on a QPrinter in an open document: a QPainter is begun by Begin and ended by End.
class TPrinterSink : public TPageSink {
public:
    explicit TPrinterSink(QPrinter &printer);
    ~TPrinterSink() override;
    // Opens the print document; false when the printer cannot be opened (bad file, no printer).
    bool Begin();
    void End();

    int PixelsPerInchY() const override;
    int PageHeight() const override;
    int CharWidth(int pointSize) const override;
    void TextOut(int x, int y, const QString &text, int pointSize) override;
    void DrawImage(const QImage &image, int screenDpi) override;
    void NewPage() override;

private:
    QPrinter &Printer;
    std::unique_ptr<QPainter> PainterPtr;
};

// The report page state. Lines are printed at y = LineNo x LineHeight from the top of the page.
class TPrintPage {
public:
    static constexpr int FontPointSize = 8;
    static constexpr int DefaultLeftMargin = 356;

    int32_t LineNo = 1;       // current line of the page, 1 at the top
    int32_t HeaderDone = 0;   // 1 once the report header is on the current page
    int32_t LineHeight = 1;   // device pixels
    int32_t LinesPerPage = 1;
    int32_t LeftMargin = DefaultLeftMargin;

    // Line height and lines per page from the sink's metrics; the counter starts at line 1.
    void SetupPrintPage(const TPageSink &sink);
    // Binds the sink of the open document and starts its first page at line 1.
    void BeginDocument(TPageSink &sink);
    void EndDocument() { Sink = nullptr; }

    // One line at fixed pitch: character k at LeftMargin + k x the width of "c".
    void PrintTextLine(const QString &text);
    // One line as a whole text at the left margin (report headers).
    void PrintText(const QString &text);
    // True when the counter is at or past the last line of the page.
    bool PageFull() const { return LineNo >= LinesPerPage; }
    // Starts a new page: line 1, the header not yet printed.
    void NewPage();

private:
    TPageSink *Sink = nullptr;
    int Y() const { return LineNo * LineHeight; }
};

// ---- the program's printer -------------------------------------------------------------------

// The printer every print command uses, made on first use with a fixed resolution of 600 dpi: the
// system's default printer when the system has one, else PDF output. Settings chosen in the print
// and printer set-up dialogs stay with it for the rest of the run.
QPrinter &ProgramPrinter();
// Sends all printing to PDF files in `folder` from now on, whatever printers the system has (the
// test suites; an empty folder goes back to the system's choice at the next printer made).
void PrintToPdfFolder(const QString &folder);
// Sets the document name and, for a PDF printer, a new file name in the PDF folder (the current
// directory unless set) for the next document: "<document name>-<yyyyMMdd-hhmmss>[-n].pdf", the
// name reduced to letters, digits, '-' and '_' (blanks become '_'), never an existing file.
// Returns the PDF file name, "" for a real printer.
QString PreparePdfOutput(QPrinter &printer, const QString &documentName);
// Why a document could not begin on `printer`, for a message: the PDF file that cannot be written
// or the printer that cannot be opened.
QString PrintFailure(const QPrinter &printer);

// Keeps where a printer prints (a printer, or a PDF file) and puts it back when it goes, so that a
// destination chosen in a print dialog serves that one print: the next print without a dialog
// goes where the program's printer goes (the system's default printer, else a new PDF file).
// Page settings chosen in the dialog stay.
class TKeepDestination {
public:
    explicit TKeepDestination(QPrinter &printer);
    ~TKeepDestination();
    TKeepDestination(const TKeepDestination &) = delete;
    TKeepDestination &operator=(const TKeepDestination &) = delete;

private:
    QPrinter &Printer;
    int Format;        // QPrinter::OutputFormat
    QString PrinterName;
    QString FileName;
};

} // namespace hal
