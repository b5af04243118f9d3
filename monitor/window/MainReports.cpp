// MainReports.cpp - the main window: count and ROI reports, the clipboard count report, hard copy
// and the set-up report. The texts are built in Reports.cpp; here the dialogs, the print documents
// (one per copy, each starting at the top of its first page) and the print colours of the hard copy.
#include "ComUnit.h"
#include "CpyTextDataDlg.h"
#include "Forms.h"
#include "Main.h"

#include "CpyTextDataDlg.h"
#include "Prompter.h"
#include "Reports.h"
#include "UiTexts.h"
#include "Win.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace halmon {
namespace {

// The hourglass while a report is made; the screen cursor comes back on every path.
class TBusy {
public:
    explicit TBusy(TComData &d) : Data(d)
    {
        if (Data.Seams.BusyCursor)
            Data.Seams.BusyCursor(true);
    }
    ~TBusy()
    {
        if (Data.Seams.BusyCursor)
            Data.Seams.BusyCursor(false);
    }
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

private:
    TComData &Data;
};

// One print document on the window's report sink or on the program's printer. Without a print
// dialog the document goes to the program's printer, or to a new PDF file; `dialogChose`: the
// print dialog of this print has set where it goes.
class TReportDocument {
public:
    TReportDocument(hal::TPageSink *sink, const QString &name, bool dialogChose = false) : Recording(sink)
    {
        if (!Recording && !dialogChose)
            hal::PreparePdfOutput(hal::ProgramPrinter(), name);
    }
    // False when the printer could not be opened: nothing is printed, `why` says what failed.
    bool Begin(QString &why)
    {
        if (Recording)
            return true;
        PrinterSink = std::make_unique<hal::TPrinterSink>(hal::ProgramPrinter());
        if (PrinterSink->Begin())
            return true;
        why = hal::PrintFailure(hal::ProgramPrinter());
        return false;
    }
    hal::TPageSink &Sink() { return Recording ? *Recording : *PrinterSink; }

private:
    hal::TPageSink *Recording;
    std::unique_ptr<hal::TPrinterSink> PrinterSink; // ends the document when it goes
};

// Copies chosen in the print dialog; the program prints each copy as its own document, so the
// printer itself is set to one.
int TakeCopies(QPrinter &printer)
{
    const int copies = std::max(1, printer.copyCount());
    printer.setCopyCount(1);
    return copies;
}

// What a report of `slot` prints from, stamped with the time it is made.
TReportSource ReportSourceOf(TComData &d, int slot, const QString &fileName)
{
    TReportSource src{slot, d.Spectra[std::size_t(slot)].data(), &d.Slots[std::size_t(slot)], d.McaSetup.PresetTime,
                      fileName, {}};
    d.NowText(&src.Now);
    return src;
}

const QString HardCopyTitle = QStringLiteral("Hard Copy Print");
const QString SetupReportTitle = QStringLiteral("MCA status print");
const QString PrinterSetupTitle = QStringLiteral("Printer setup");
const QString CountReportTitle = QStringLiteral("Data Counts");
const QString RoiReportTitle = QStringLiteral("ROI Info");

} // namespace

void TMainForm::ServeReports()
{
    Serve("DataCounts1", &TMainForm::DataCounts1Click);
    Serve("RoiInfo1", &TMainForm::RoiInfo1Click);
    Serve("CopyTextData1", &TMainForm::CopyTextData1Click);
    Serve("PrinterSetup1", &TMainForm::PrinterSetup1Click);
    Serve("MCASetup1", &TMainForm::MCASetup1Click);
    // The hard copy stays off until the detection of the outside programs finds the print program.
    Serve("Hard1", &TMainForm::Hard1Click)->setEnabled(false);
}

// ---- page engine -----------------------------------------------------------------------------

void TMainForm::SetupPrintPage()
{
    if (ReportSink) {
        Page.SetupPrintPage(*ReportSink);
        return;
    }
    hal::TPrinterSink metrics(hal::ProgramPrinter());
    Page.SetupPrintPage(metrics);
}

void TMainForm::PrintTextLine(const QString &text) { Page.PrintTextLine(text); }

QString TMainForm::PrintReportDocument(const QString &title, const std::function<void()> &pages, bool dialogChose)
{
    TBusy busy(*ComData);
    TReportDocument doc(ReportSink, title, dialogChose);
    QString why;
    if (!doc.Begin(why))
        return why;
    Page.BeginDocument(doc.Sink());
    pages();
    Page.EndDocument();
    return {};
}

void TMainForm::PrintFailed(const QString &title, const QString &why)
{
    if (ComData)
        ComData->NotifyMessage(title, UiTextOf(UiText::NotPrinted).arg(why), 'E');
}

void TMainForm::PrintReportCopies(const QString &title, const std::function<void()> &pages)
{
    SetupPrintPage();
    QPrinter &printer = hal::ProgramPrinter();
    const hal::TKeepDestination keep(printer);
    // The dialog offers the file this print makes when the printer writes PDF files.
    hal::PreparePdfOutput(printer, title);
    if (!win::CurrentPrompter().PrintDialog(printer, false))
        return;
    repaint();
    const int copies = TakeCopies(printer);
    QString why;
    if (!ReportSink && printer.outputFormat() == QPrinter::PdfFormat) {
        // One PDF file holds every copy, each from the top of a page of its own.
        why = PrintReportDocument(
            title,
            [&] {
                for (int c = 0; c < copies; ++c) {
                    if (c > 0)
                        Page.NewPage();
                    pages();
                }
            },
            true);
    } else {
        for (int c = 0; c < copies && why.isEmpty(); ++c)
            why = PrintReportDocument(title, pages, true);
    }
    if (!why.isEmpty())
        PrintFailed(title, why);
}

// ---- range dialog ----------------------------------------------------------------------------

bool TMainForm::AskReportRange(const TRangeQuery &q, int32_t &first, int32_t &last)
{
    hal::TfrmCopyTextData dialog(this);
    dialog.setWindowTitle(Msg(q.Caption));
    dialog.Label1->setText(Msg(q.Label1));
    dialog.Label2->setText(Msg(q.Label2));
    dialog.Edit1->setMaxLength(q.MaxDigits);
    dialog.Edit2->setMaxLength(q.MaxDigits);
    if (win::CurrentPrompter().ExecModal(dialog) != QDialog::Accepted)
        return false;
    // A field without a number leaves its value as it was.
    bool okNumber = false;
    if (const int v = dialog.Edit1->text().toInt(&okNumber); okNumber)
        first = v;
    if (const int v = dialog.Edit2->text().toInt(&okNumber); okNumber)
        last = v;
    return true;
}

bool TMainForm::AskChannelRange(int caption, int32_t &lch, int32_t &hch)
{
    if (!AskReportRange({caption, 5, 6, 4}, lch, hch))
        return false;
    // Start and end typed the other way round mean the same channels: the range is taken from the
    // lower to the higher.
    if (lch > hch)
        std::swap(lch, hch);
    const int lastChannel = hal::MemoryChannels(ComData->Slots[std::size_t(ComData->CurSlot)]) - 1;
    if (lch < 0 || hch > lastChannel) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::None, QCoreApplication::applicationName(), Msg(10), win::BtnOk);
        return false;
    }
    return true;
}

// ---- count listing ---------------------------------------------------------------------------

void TMainForm::PrintDataCounts()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    int32_t lch = 0, hch = 0;
    if (!AskChannelRange(4, lch, hch))
        return;
    PrintReportCopies(CountReportTitle, [&] { PrintCountList(d.CurSlot, lch, hch); });
}

void TMainForm::PrintCountList(int slot, int32_t lch, int32_t hch)
{
    if (!ComData || slot < 0 || slot >= SlotCount)
        return;
    TComData &d = *ComData;
    const TReportSource src = ReportSourceOf(d, slot, DataFileName);
    halmon::PrintCountList(Page, src, std::max(lch, 0), std::min(hch, hal::MaxChannels - 1));
}

// ---- ROI report ------------------------------------------------------------------------------

void TMainForm::RoiInfo1Click()
{
    int32_t first = 0, last = 0;
    if (!AskReportRange({7, 8, 9, 2}, first, last))
        return;
    if (first <= 0 || last >= hal::RoiCount) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::None, QCoreApplication::applicationName(), Msg(10), win::BtnOk);
        return;
    }
    PrintROIDataDlg(first, last);
}

void TMainForm::PrintROIDataDlg(int first, int last)
{
    if (!ComData)
        return;
    PrintReportCopies(RoiReportTitle, [&] { PrintROIPage(ComData->CurSlot, first, last); });
}

QString TMainForm::PrintROIData(int roi)
{
    if (!ComData)
        return {};
    // A number the report cannot print is refused before any document is opened.
    if (roi != -1 && (roi < 1 || roi >= hal::RoiCount)) {
        win::MessageBeep(0);
        return {};
    }
    const int first = roi == -1 ? 1 : roi, last = roi == -1 ? hal::RoiCount - 1 : roi;
    SetupPrintPage();
    return PrintReportDocument(RoiReportTitle, [&] { PrintROIPage(ComData->CurSlot, first, last); });
}

void TMainForm::PrintROIPage(int slot, int first, int last)
{
    if (!ComData || slot < 0 || slot >= SlotCount)
        return;
    TComData &d = *ComData;
    const TReportSource src = ReportSourceOf(d, slot, DataFileName);
    if (!halmon::PrintROIPage(Page, src, first, last))
        win::MessageBeep(0);
}

double TMainForm::RoiNetArea(int roi, double &gross) const
{
    gross = 0;
    if (!ComData)
        return 0;
    const int slot = std::clamp(ComData->CurSlot, 0, SlotCount - 1);
    const TRoiArea a =
        halmon::RoiNetArea(ComData->Spectra[std::size_t(slot)].data(), ComData->Slots[std::size_t(slot)], roi);
    gross = a.Gross;
    return a.Net;
}

// ---- clipboard count report ------------------------------------------------------------------

void TMainForm::CopyTextData1Click()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    int32_t lch = 0, hch = 0;
    if (!AskChannelRange(15, lch, hch))
        return;
    const QMimeData *held = QApplication::clipboard()->mimeData();
    if (held && !held->formats().isEmpty() && !d.ConfirmMessage(Msg(13), Msg(14), 'X'))
        return;
    TBusy busy(d);
    CopyCountsText(d.CurSlot, lch, hch);
}

void TMainForm::CopyCountsText(int slot, int32_t lch, int32_t hch)
{
    if (!ComData || slot < 0 || slot >= SlotCount)
        return;
    TComData &d = *ComData;
    const TReportSource src = ReportSourceOf(d, slot, DataFileName);
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(CountsText(src, std::max(lch, 0), std::min(hch, hal::MaxChannels - 1)));
}

// ---- printer set-up, hard copy, set-up report -----------------------------------------------

void TMainForm::PrinterSetup1Click()
{
    QPrinter &printer = hal::ProgramPrinter();
    printer.setDocName(PrinterSetupTitle);
    win::CurrentPrompter().PrintDialog(printer, true);
}

namespace {

// The print colours of the displayed slot's five colour entries (trace, background, grid, cursor,
// marker), put back when the object goes, whatever way the hard copy ends.
class TPrintColours {
public:
    TPrintColours(TComData &d, bool active) : Data(d), Slot(std::clamp(d.CurSlot, 0, SlotCount - 1)), Active(active)
    {
        if (!Active)
            return;
        const int half = (Slot == 0 || Slot == 5 || Slot == 6) ? 5 : 0;
        static constexpr std::array<int16_t, 5> print = {7, 6, 7, 7, 7};
        auto &index = Data.Slots[std::size_t(Slot)].ColorIndex;
        for (int k = 0; k < 5; ++k) {
            Entry[std::size_t(k)] = half + k;
            Saved[std::size_t(k)] = index[std::size_t(half + k)];
            index[std::size_t(half + k)] = print[std::size_t(k)];
        }
    }
    ~TPrintColours() { Restore(); }
    TPrintColours(const TPrintColours &) = delete;
    TPrintColours &operator=(const TPrintColours &) = delete;
    void Restore()
    {
        if (!Active)
            return;
        auto &index = Data.Slots[std::size_t(Slot)].ColorIndex;
        for (int k = 0; k < 5; ++k)
            index[std::size_t(Entry[std::size_t(k)])] = Saved[std::size_t(k)];
        Data.RedrawAll = 1;
        Active = false;
    }

private:
    TComData &Data;
    int Slot;
    bool Active;
    std::array<int, 5> Entry{};
    std::array<int16_t, 5> Saved{};
};

// The window's current image on one page (the platform's print of a form); "" when printed, else
// what failed.
QString PrintWindowImage(QWidget &window, hal::TPageSink *recording, const QString &title)
{
    TReportDocument doc(recording, title);
    QString why;
    if (doc.Begin(why))
        doc.Sink().DrawImage(window.grab().toImage(), window.logicalDpiX());
    return why;
}

} // namespace

void TMainForm::HardCopy()
{
    if (!ComData)
        return;
    TComData &d = *ComData;
    int answer = 0; // No: the window as shown
    if ((Renderer.State.WindowColour & 0xFFFFFF) != 0xFFFFFF) {
        answer = d.AskMessage(Msg(2), Msg(3), 'W');
        if (answer == -1)
            return;
    }
    TBusy busy(d);
    TPrintColours colours(d, answer == 1);
    if (answer == 1) {
        d.RedrawAll = 1;
        Renderer.DrawSpectrum(d.CurSlot);
        QCoreApplication::processEvents();
        if (d.Views[std::size_t(std::clamp(d.CurSlot, 0, SlotCount - 1))].Linear)
            Renderer.DrawLinearGrid(5);
        else
            Renderer.DrawLogGrid(d.McaSetup.LogDecades);
        Blit();
        QCoreApplication::processEvents();
    }
    const QString why = PrintWindowImage(*this, ReportSink, HardCopyTitle);
    QCoreApplication::processEvents();
    colours.Restore();
    if (!why.isEmpty())
        PrintFailed(HardCopyTitle, why);
}

QString TMainForm::HardCopyJob()
{
    if (!ComData)
        return {};
    TComData &d = *ComData;
    const int slot = std::clamp(d.CurSlot, 0, SlotCount - 1);
    auto redraw = [&] {
        d.RedrawAll = 1;
        Renderer.DrawSpectrum(slot);
        if (d.Views[std::size_t(slot)].Linear)
            Renderer.DrawLinearGrid(5);
        else
            Renderer.DrawLogGrid(d.McaSetup.LogDecades);
        Renderer.DrawROIFill(slot);
        if (Renderer.State.OverlapShown == 1)
            Renderer.DrawSpectrum(7);
        Blit();
    };
    TBusy busy(d);
    QString why;
    {
        TPrintColours colours(d, true);
        redraw();
        QCoreApplication::processEvents();
        // The job's hard copy is named and titled as the menu's, whatever was printed before.
        why = PrintWindowImage(*this, ReportSink, HardCopyTitle);
    }
    redraw();
    return why;
}

void TMainForm::MCASetup1Click()
{
    if (!ComData)
        return;
    PrintReportCopies(SetupReportTitle, [&] { PrintMCASetup(ComData->CurSlot); });
}

void TMainForm::PrintMCASetup(int slot)
{
    if (!ComData || slot < 0 || slot >= SlotCount)
        return;
    hal::DateTimeParts now;
    ComData->NowText(&now);
    halmon::PrintMCASetup(Page, slot, ComData->Slots[std::size_t(slot)], now);
}

} // namespace halmon
