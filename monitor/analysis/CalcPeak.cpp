// CalcPeak.cpp - TCalcModule's peak search and automatic energy calibration: the parameters
// collected in TfrmPeakFind, exchanged with the calculation library through the PeakFindParams,
// the calibration work region and the PeakFindBlock, and the results taken into the header.
#include "CalcUnit.h"
#include "PrintPage.h"

#include "DialogFilter.h"
#include "PathUtil.h"
#include "PeakFUnit.h"
#include "PeakReport.h"
#include "Prompter.h"
#include "ShippedFiles.h"
#include "TextLines.h"
#include "UiTexts.h"
#include "mensura.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cstring>

namespace halmon {

namespace {

const QString EngFilter = QStringLiteral("Eng data(*.eng)|*.eng|All(*.*)|*.*");
const QString IsoFilter = QStringLiteral("ISO data(*.iso)|*.iso|All(*.*)|*.*");

// A text into a fixed field; false when it does not fit whole (a cut path would name another file).
bool PutField(char *field, std::size_t width, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The width counts the terminating zero, so a text of width bytes or more is refused: with
    // width 64 at most 63 bytes fit. On refusal the field is left as it was, so a caller's earlier
    // zeroing keeps it empty.
    if (std::size_t(bytes.size()) >= width)
        return false;
    std::memset(field, 0, width);
    std::memcpy(field, bytes.constData(), std::size_t(bytes.size()));
    return true;
}

int ReadInt(const QLineEdit *e)
{
    double v = 0;
    LeadingNumber(e->text().trimmed(), v);
    // The double is clamped before it becomes an int, because converting an out-of-range double to
    // int is undefined; "3e10" gives 2147483647.
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

float ReadFloat(const QLineEdit *e)
{
    double v = 0;
    LeadingNumber(e->text().trimmed(), v);
    return float(v);
}

// The printer of a printed report: the program's printer (the system's printer, or a PDF file
// when it has none) through the shared page engine.
class TPrinterSink : public TReportPageSink {
public:
    bool Begin(QString &why) override
    {
        // A failed Begin puts the printer's failure text into why, which PeakFind shows in its
        // warning.
        hal::PreparePdfOutput(Printer, QStringLiteral("Peak_Search"));
        if (Sink.Begin())
            return true;
        why = hal::PrintFailure(Printer);
        return false;
    }
    int FontPointSize() const override { return PointSize; }
    int LogPixelsY() const override { return Sink.PixelsPerInchY(); }
    int PixelsPerInch() const override { return Printer.logicalDpiX(); }
    int PageHeight() const override { return Sink.PageHeight(); }
    void TextOut(int x, int y, const QString &text) override { Sink.TextOut(x, y, text, PointSize); }
    void NewPage() override { Sink.NewPage(); }
    void End() override { Sink.End(); }

private:
    static constexpr int PointSize = PeakReportPointSize;
    // Printer is declared before Sink, so the reference is bound before Sink is built from it;
    // reordering these two members would hand Sink an unbound printer.
    QPrinter &Printer = hal::ProgramPrinter();
    hal::TPrinterSink Sink{Printer};
};

} // namespace

bool TakeRoiTable(const PeakFindBlock &b, hal::SlotSettings &h)
{
    // The peak count from the block is clamped to 0..MENSURA_MAX_PEAKS, so the loop never reads
    // past the block's ROI arrays or the header's tables.
    const int n = std::clamp<int32_t>(b.Params.MaxPeaks, 0, MENSURA_MAX_PEAKS);
    // The loop writes into a copy, so one bad entry part-way through leaves the caller's header
    // entirely unchanged.
    hal::SlotSettings roi = h;
    for (int k = 0; k < n; ++k) {
        const int32_t left = b.RoiLeft[k], right = b.RoiRight[k], colour = b.RoiColor[k];
        // Both edges may equal MaxChannels, one past the last channel; every accepted value fits
        // int16_t.
        if (left < 0 || left > hal::MaxChannels || right < 0 || right > hal::MaxChannels || colour < 0 || colour > 7)
            return false;
        roi.RoiLow[std::size_t(k)] = int16_t(left);
        roi.RoiHigh[std::size_t(k)] = int16_t(right);
        roi.RoiColor[std::size_t(k)] = int16_t(colour);
    }
    h = roi;
    // With n 0 the ROI entries stay as they were and PeakMax becomes 0.
    h.PeakMax = int16_t(n);
    return true;
}

void TCalcModule::DefaultTablePaths()
{
    const QStringList dirs = hal::ShippedFileDirs(StartDir);
    IsoPath = hal::FindShippedFile(dirs, {QStringLiteral("mca.iso")});
    // "*" stands for no table; ResolveTable later treats a leading '*' as a request to choose a
    // file.
    if (IsoPath.isEmpty())
        IsoPath = QStringLiteral("*");
    EngPath = hal::FindShippedFile(dirs, {QStringLiteral("std_mix.eng")});
    if (EngPath.isEmpty())
        EngPath = QStringLiteral("*");
}

namespace {

// The dialog's fields from the header and the default paths (both operations).
void FillDialog(TfrmPeakFind &dlg, const TCalcModule &m, int mode)
{
    const hal::SlotSettings &h = m.Header;
    // A stored end beyond this spectrum (a record made for a larger memory) is proposed as the
    // default end of this one: six channels before its last.
    const int lastCh = int(h.PhaChannels) - 1;
    // With PhaChannels 1024 and a stored end of 4090, lastCh is 1023 and the proposed end is 1018.
    // With PhaChannels 0, lastCh is -1 and the stored end is kept.
    const int stopCh = lastCh >= 0 && h.PeakStopCh > lastCh ? std::max(lastCh - 5, 0) : h.PeakStopCh;
    dlg.Edit1->setText(QString::number(h.PeakStartCh));
    dlg.Edit2->setText(QString::number(stopCh));
    dlg.Edit3->setText(QString::asprintf("%-5.2f", double(h.PeakSensitivity)).trimmed());
    dlg.Edit4->setText(QString::number(h.PeakFwhm));
    dlg.Edit5->setText(QString::number(h.PeakFilter));
    dlg.Edit6->setText(QString::number(h.PeakRecognize));
    dlg.editEngFName->setText(m.EngPath);
    // These calibration defaults match the values InitialParams puts into the parameters.
    dlg.Edit7->setText(QString::asprintf("%-4.1f", 2.0).trimmed());
    dlg.ComboBox2->setCurrentIndex(0);
    dlg.Edit8->setText(QString::asprintf("%-8.2f", 1988.0).trimmed());
    dlg.Edit9->setText(QString::asprintf("%-8.2f", 1460.8).trimmed());
    // Only the peak search (mode 0) shows the calibrate choice, the print choice, the isotope
    // table and its tolerance.
    if (mode == 0) {
        dlg.ComboBox1->setCurrentIndex(0);
        dlg.ComboBox3->setCurrentIndex(0);
        dlg.editIsoFName->setText(m.IsoPath);
        dlg.Edit10->setText(QString::asprintf("%-8.2f", 0.5).trimmed());
    }
    dlg.Channels = h.PhaChannels;
    dlg.Mode = mode;
}

// The fields both operations read after OK; they go at once into the header's peak fields.
void ReadCommonFields(const TfrmPeakFind &dlg, hal::SlotSettings &h, PeakFindParams &p)
{
    p.StartCh = ReadInt(dlg.Edit1);
    p.StopCh = ReadInt(dlg.Edit2);
    p.Sensitivity = ReadFloat(dlg.Edit3);
    p.Fwhm = ReadInt(dlg.Edit4);
    p.FilterWidth = ReadInt(dlg.Edit5);
    p.Recognize = ReadInt(dlg.Edit6);
    p.MaxPeaks = MENSURA_MAX_PEAKS;
    // The header takes these values as soon as OK is pressed, so they stay changed even when a
    // later step fails. Each is narrowed to int16_t.
    h.PeakStartCh = int16_t(p.StartCh);
    h.PeakStopCh = int16_t(p.StopCh);
    h.PeakSensitivity = p.Sensitivity;
    h.PeakFwhm = int16_t(p.Fwhm);
    h.PeakFilter = int16_t(p.FilterWidth);
    h.PeakRecognize = int16_t(p.Recognize);
    h.PeakMax = int16_t(p.MaxPeaks);
}

void ReadCalibFields(const TfrmPeakFind &dlg, PeakFindParams &p)
{
    p.EngDiff = ReadFloat(dlg.Edit7);
    // The combo index counts from 0, the library's calibration type from 1.
    p.CalibType = dlg.ComboBox2->currentIndex() + 1;
    p.KnownCh = ReadFloat(dlg.Edit8);
    p.KnownEnergy = ReadFloat(dlg.Edit9);
}

// A file name beginning with '*' is chosen in an open dialog and written back into the edit.
// False when the dialog was cancelled or the path does not fit the library's 63-byte field.
bool ResolveTable(QLineEdit *edit, bool eng, char *field)
{
    QString name = edit->text();
    // After the open dialog, the chosen name is written back into the edit so the dialog shows the
    // file actually used.
    if (name.startsWith(QLatin1Char('*'))) {
        name = win::CurrentPrompter().OpenFileName(eng ? QStringLiteral("Read Energy Table File")
                                                       : QStringLiteral("Read Isotope Table File"),
                                                   QString(), hal::DialogFilter(eng ? EngFilter : IsoFilter));
        if (name.isEmpty())
            return false;
        edit->setText(name);
    }
    if (!PutField(field, MENSURA_PATH_SIZE, name)) {
        CalcMessage(win::MsgIcon::Warning,
                    name + QStringLiteral("\n\n") + UiTextOf(UiText::CalcPathTooLong).arg(MENSURA_PATH_SIZE - 1));
        return false;
    }
    return true;
}

PeakFindParams InitialParams(const hal::SlotSettings &h)
{
    PeakFindParams p{};
    p.Channels = h.PhaChannels;
    p.StartCh = h.PeakStartCh;
    p.StopCh = h.PeakStopCh;
    p.Sensitivity = h.PeakSensitivity;
    p.Fwhm = h.PeakFwhm;
    p.FilterWidth = h.PeakFilter;
    p.Recognize = h.PeakRecognize;
    p.MaxPeaks = h.PeakMax;
    p.IsoDiff = 0.5f;
    p.EngDiff = 2.0f;
    p.CalibType = 1;
    p.KnownCh = 1988.0f;
    p.KnownEnergy = 1460.8f;
    return p;
}

void CalibFailed()
{
    CalcMessage(win::MsgIcon::Warning, QStringLiteral("  ** Peak Find **\n\nAuto Energy Calib Calculation Error!\n"
                                                      "Fit Position is not Found.\nOr Patameter is Wrong. Or Others."));
}

} // namespace

// Returns 0 when the dialog is cancelled or the calibration succeeds, -1 when a table cannot be
// resolved or the library fails; Accepted tells the caller which of the two zeros it got.
int TCalcModule::AutoEngCalib()
{
    DefaultTablePaths();
    PeakFindParams p = InitialParams(Header);
    TfrmPeakFind dlg;
    FillDialog(dlg, *this, 1);
    dlg.FormShow();
    win::CurrentPrompter().ExecModal(dlg);
    Accepted = dlg.Accepted;
    if (!Accepted)
        return 0;
    auto area = std::make_unique<CalibWorkArea>();
    // The work area is zeroed whole because the library reads fields this code never sets.
    std::memset(area.get(), 0, sizeof(CalibWorkArea));
    ReadCommonFields(dlg, Header, p);
    ReadCalibFields(dlg, p);
    area->Params = p;
    if (!ResolveTable(dlg.editEngFName, true, area->EngPath))
        return -1;
    float coefficients[3] = {};
    if (CalcEngCalib(SpecA.data(), area.get(), area->EngPath, coefficients) < 0) {
        CalibFailed();
        return -1;
    }
    // The energy coefficients enter the header only after the library reports success; on any
    // failure they keep their old values.
    Header.EnergyA = coefficients[0];
    Header.EnergyB = coefficients[1];
    Header.EnergyC = coefficients[2];
    return 0;
}

int TCalcModule::PeakFind()
{
    DefaultTablePaths();
    auto block = std::make_unique<PeakFindBlock>();
    std::memset(block.get(), 0, sizeof(PeakFindBlock));
    PeakFindBlock &b = *block;
    PeakFindParams p = InitialParams(Header);
    const hal::SlotSettings &h = Header;
    // MeasureInfo keeps all nine values for the report; the block takes only the first seven as
    // its start time and the two times separately.
    MeasureInfo = {h.StartYear, h.StartMonth, h.StartDay, h.Reserved3, h.StartHour,
                   h.StartMinute, h.StartSecond, h.LiveTime, h.RealTime};
    PutField(b.DataName, sizeof b.DataName, DataName.left(MENSURA_PATH_SIZE - 1));
    hal::SetText(b.Comment, hal::GetText(h.Comment));
    std::copy_n(MeasureInfo.begin(), 7, b.StartTime);
    b.LiveTime = h.LiveTime;
    b.RealTime = h.RealTime;
    b.Coefficients[0] = h.EnergyA;
    b.Coefficients[1] = h.EnergyB;
    b.Coefficients[2] = h.EnergyC;
    // The default tables; a path too long for its field stays out (the library then reads none).
    PutField(b.IsoPath, sizeof b.IsoPath, IsoPath);
    PutField(b.EngPath, sizeof b.EngPath, EngPath);

    TfrmPeakFind dlg;
    FillDialog(dlg, *this, 0);
    dlg.FormShow();
    win::CurrentPrompter().ExecModal(dlg);
    Accepted = dlg.Accepted;
    if (!Accepted)
        return 0;
    auto area = std::make_unique<CalibWorkArea>();
    std::memset(area.get(), 0, sizeof(CalibWorkArea));
    // The work area receives the block's name, comment, time and current coefficients, so a
    // calibration sees the same data description as the search.
    std::memcpy(area->DataName, b.DataName, sizeof b.DataName);
    std::memcpy(area->Comment, b.Comment, sizeof b.Comment);
    std::copy(MeasureInfo.begin(), MeasureInfo.end(), area->MeasureInfo);
    std::copy_n(b.Coefficients, 3, area->Coefficients);

    ReadCommonFields(dlg, Header, p);
    // Item 1 of ComboBox1 asks for a calibration before the search.
    const bool calibrate = dlg.ComboBox1->currentIndex() == 1;
    if (calibrate) {
        if (!ResolveTable(dlg.editEngFName, true, b.EngPath))
            return -1;
        std::memcpy(area->EngPath, b.EngPath, sizeof b.EngPath);
        ReadCalibFields(dlg, p);
    }
    p.IsoDiff = ReadFloat(dlg.Edit10);
    const int printSwitch = dlg.ComboBox3->currentIndex();
    // The isotope table is resolved on every search, whether or not a calibration runs.
    if (!ResolveTable(dlg.editIsoFName, false, b.IsoPath))
        return -1;
    std::memcpy(area->IsoPath, b.IsoPath, sizeof b.IsoPath);

    int32_t calibResult = 0;
    if (calibrate) {
        // The calibration searches with a fixed sensitivity of 10; the search uses the user's.
        area->Params = p;
        area->Params.Sensitivity = 10.0f;
        float coefficients[3] = {};
        calibResult = CalcEngCalib(SpecA.data(), area.get(), area->EngPath, coefficients);
        if (calibResult < 0) {
            CalibFailed();
            return -1;
        }
        // The fitted coefficients replace the header's in the block, so the search and its report
        // use the new calibration.
        std::copy_n(coefficients, 3, b.Coefficients);
    }
    b.Params = p;
    b.CalibResult = calibResult;
    if (calibrate)
        std::memcpy(b.CalibText, area->CalibText, sizeof b.CalibText - 1);

    // A failed search still leaves the peak fields written by ReadCommonFields in the header.
    if (CalcControlPeakFind(SpecA.data(), &b) < 0) {
        CalcMessage(win::MsgIcon::Warning, QStringLiteral("  ** Peak Find **\n\n\nPeak Find Calculation DLL Error!"));
        return -1;
    }

    if (printSwitch == 1) {
        std::unique_ptr<TReportPageSink> sink =
            PageSinkFactory ? PageSinkFactory() : std::unique_ptr<TReportPageSink>(new TPrinterSink);
        QString why;
        if (sink && sink->Begin(why)) {
            // The page metrics must be set before PrintPeakReport, which lays out lines with them.
            SetupReportPage(sink->FontPointSize(), sink->LogPixelsY(), sink->PageHeight(), sink->PixelsPerInch());
            PrintPeakReport(b, calibrate ? 1 : 0, *sink);
            sink->End();
        } else if (sink) {
            CalcMessage(win::MsgIcon::Warning,
                        QStringLiteral("  ** Peak Find **\n\n") + UiTextOf(UiText::PeakReportNotPrinted).arg(why));
        }
    } else if (printSwitch == 2) {
        // Item 2 of the print choice hands the report to CopyPeakReport instead of a printer.
        CopyPeakReport(b, calibrate ? 1 : 0);
    }

    // A refused ROI table returns before any result below is taken, so the header keeps its old
    // coefficients and FWHM values.
    if (!TakeRoiTable(b, Header)) {
        CalcMessage(win::MsgIcon::Warning,
                    UiTextOf(UiText::CalcRangeCaption) + QStringLiteral("\n\n") + UiTextOf(UiText::CalcRangeText));
        return -1;
    }
    // The search parameters are taken back from the block as they stand after the search, not from
    // the dialog.
    Header.PeakStartCh = int16_t(b.Params.StartCh);
    Header.PeakStopCh = int16_t(b.Params.StopCh);
    Header.PeakSensitivity = b.Params.Sensitivity;
    Header.PeakFwhm = int16_t(b.Params.Fwhm);
    Header.PeakFilter = int16_t(b.Params.FilterWidth);
    Header.PeakRecognize = int16_t(b.Params.Recognize);
    Header.FwhmA = b.FwhmCoef[0];
    Header.FwhmB = b.FwhmCoef[1];
    Header.EnergyA = b.Coefficients[0];
    Header.EnergyB = b.Coefficients[1];
    Header.EnergyC = b.Coefficients[2];
    // RoiDisplay 1 makes the ROIs from the search show with the spectrum.
    Header.RoiDisplay = 1;
    return 0;
}

} // namespace halmon
