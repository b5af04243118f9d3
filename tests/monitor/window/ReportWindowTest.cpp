// ReportWindowTest.cpp - the main window's print and report commands on the offscreen platform:
// the range dialogs and their refusals, the print dialog and its copies (each copy a document that
// starts at the top), the job's ROI report without dialog, the clipboard count report and its
// question, the hard copy with and without print colours (always put back), and real PDF output.
//
// Set HAL_PRINT_OUT to a folder to keep the PDF files of the PDF test there (see the README's
// section on printing for turning them into PNG pages). The PDF files are read back with
// pdftotext (poppler-utils, installed by scripts/setup.sh).
#include "MainFormFixture.h"
#include "PeakSearchSupport.h"
#include "PrintPage.h"
#include "Reports.h"
#include "SpcFile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

using namespace halmon;

namespace {

constexpr int LineHeight = 93;

// What pdftotext makes of a PDF file (the arguments before the file name), "" when it fails.
QString PdfToText(const QString &pdf, const QStringList &options)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// The texts of a PDF file that lie over one another or past the page's right edge, as pdftotext
// places its words ("page: word over word"); empty when every text has its own room.
QStringList CrowdedTexts(const QString &pdf)
{
    const QString html = PdfToText(pdf, {QStringLiteral("-bbox")});
    if (html.isEmpty())
        return {QStringLiteral("pdftotext could not read ") + pdf};
    struct Word {
        double X0, Y0, X1, Y1;
        QString Text;
    };
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\"(.*?)</page>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression wordRe(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                                          "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(.*?)</word>"));
    constexpr double Slack = 0.1; // points
    QStringList out;
    int pageNo = 0;
    for (auto pm = pageRe.globalMatch(html); pm.hasNext();) {
        const auto page = pm.next();
        ++pageNo;
        const double width = page.captured(1).toDouble();
        std::vector<Word> words;
        for (auto wm = wordRe.globalMatch(page.captured(2)); wm.hasNext();) {
            const auto w = wm.next();
            words.push_back({w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                             w.captured(4).toDouble(), w.captured(5)});
        }
        for (std::size_t i = 0; i < words.size(); ++i) {
            const Word &a = words[i];
            if (a.X1 > width)
                out << QStringLiteral("%1: %2 past the edge").arg(pageNo).arg(a.Text);
            for (std::size_t j = i + 1; j < words.size(); ++j) {
                const Word &b = words[j];
                if (a.X0 < b.X1 - Slack && b.X0 < a.X1 - Slack && a.Y0 < b.Y1 - Slack && b.Y0 < a.Y1 - Slack)
                    out << QStringLiteral("%1: %2 over %3").arg(pageNo).arg(a.Text, b.Text);
            }
        }
    }
    if (pageNo == 0)
        out << QStringLiteral("no page in ") + pdf;
    return out;
}

QStringList PdfFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReportWindow : public MainFormFixture {
protected:
    hal::TRecordingSink Sink;

    void SetUp() override
    {
        MainFormFixture::SetUp();
        // Nothing a test prints reaches a real printer.
        hal::PrintToPdfFolder(Dir.path());
    }
    void TearDown() override
    {
        MainFormFixture::TearDown();
        hal::PrintToPdfFolder(QString());
    }

    void Start()
    {
        CopyLanguageFile();
        WriteInf(mcasim::Model::Quenta, '0', [](hal::SlotSettings &s) {
            s.Mode = 1;
            s.PhaChannels = 1024;
        });
        StartForms(0);
        MainForm->ReportSink = &Sink;
        ASSERT_EQ(ComData->CurSlot, 1);
        auto &counts = ComData->Spectra[1];
        for (int ch = 0; ch < 1024; ++ch)
            counts[std::size_t(ch)] = ch < 2 ? 100 : ch;
        auto &s = ComData->Slots[1];
        s.RoiLow[3] = 40, s.RoiHigh[3] = 44;
        s.RoiLow[4] = 100, s.RoiHigh[4] = 125;
    }

    // Answers the next range dialog with the two texts (OK), or cancels it.
    void PushRange(const QString &first, const QString &last, bool ok = true)
    {
        win::ScriptedPrompter::Answer a;
        a.Result = ok ? QDialog::Accepted : QDialog::Rejected;
        a.Fill = [first, last](QDialog &d) {
            d.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(first);
            d.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(last);
        };
        Prompter.Push(a);
    }
    QStringList Kinds() const
    {
        QStringList out;
        for (const auto &q : Prompter.Asked)
            out << q.Kind;
        return out;
    }
    QStringList Lines() const
    {
        QStringList out;
        for (const QString &l : Sink.Lines(LineHeight))
            out << l;
        return out;
    }
    void Trigger(const char *name)
    {
        QAction *a = MainForm->Action(name);
        ASSERT_TRUE(a && a->isEnabled()) << name;
        a->trigger();
    }
    // Calc > Peak Find on the Mem slot with the report printed: the standard mix with lines of
    // 3 million counts (net areas of eight digits and more), the calibration run first, the
    // shipped tables in the start folder. The live slot is shown again afterwards.
    void PrintPeakReport()
    {
        for (const char *table : {"mca.iso", "std_mix.eng"}) {
            const QString to = Dir.filePath(QString::fromLatin1(table));
            if (!QFile::exists(to)) {
                ASSERT_TRUE(QFile::copy(QStringLiteral(HAL_BUILD_DATA_DIR "/") + QString::fromLatin1(table), to));
            }
        }
        PutMixSpectrum(*ComData, 6, 3.0e6);
        MainForm->SelectSPC(6);
        Prompter.Push(PeakDialog(1, 1));
        Trigger("PeakFind1");
        MainForm->SelectSPC(1);
    }
    // The Hard Copy item, enabled as it is when the print program lies beside the monitor.
    void EnableHardCopy()
    {
        QFile program(Dir.filePath(QStringLiteral("HOBRANT.EXE")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.close();
        MainForm->DetectOutsidePrograms();
    }
};

TEST_F(ReportWindow, CountListingPrintsEachCopyAsADocumentFromTheTop)
{
    Start();
    Prompter.Asked.clear();
    PushRange(QStringLiteral("5"), QStringLiteral("23"));
    Prompter.PushPrint(true, 2);
    Trigger("DataCounts1");
    EXPECT_EQ(Kinds(), QStringList({"modal", "print"}));
    EXPECT_EQ(Prompter.Asked[0].Title, MainForm->Msg(4));
    const QStringList heads = Lines().filter(QStringLiteral("[ SPECTRUM DATA ]"));
    ASSERT_EQ(heads.size(), 2);
    EXPECT_TRUE(heads[0].startsWith(QStringLiteral("1:02 ")));
    EXPECT_TRUE(heads[1].startsWith(QStringLiteral("1:02 ")));
    EXPECT_EQ(Lines().filter(QStringLiteral("   20       20       21       22       23")).size(), 2);
}

// Start and End typed the other way round list the same channels, on paper and on the clipboard.
TEST_F(ReportWindow, AReversedChannelRangeListsTheChannelsBetweenItsEnds)
{
    Start();
    Prompter.Asked.clear();
    PushRange(QStringLiteral("1020"), QStringLiteral("5"));
    Prompter.PushPrint(true, 1);
    Trigger("DataCounts1");
    EXPECT_EQ(Kinds(), QStringList({"modal", "print"}));
    EXPECT_EQ(Lines().filter(QStringLiteral("    0      ")).filter(QStringLiteral("        5        6        7")).size(), 1);
    EXPECT_EQ(Lines().filter(QStringLiteral(" 1010     1010     1011")).size(), 1);
    EXPECT_EQ(Lines().filter(QStringLiteral(" 1020     1020")).size(), 1);

    QApplication::clipboard()->clear();
    PushRange(QStringLiteral("9"), QStringLiteral("7"));
    Trigger("CopyTextData1");
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("Spectrum Data\tLch\t7\tHch\t9\n"))) << copied.toStdString();
    EXPECT_TRUE(copied.endsWith(QStringLiteral("\t7\t8\t9\n\n"))) << copied.toStdString();
}

// The reports' "Data File" names the spectrum file last read, by any of the file reads; a ROI file
// read after it does not take its place.
TEST_F(ReportWindow, DataFileNamesTheSpectrumFileLastRead)
{
    Start();
    const auto dataFileLines = [this] {
        Sink.Texts.clear();
        PushRange(QStringLiteral("0"), QStringLiteral("9"));
        Prompter.PushPrint(true, 1);
        Trigger("DataCounts1");
        QApplication::clipboard()->clear();
        PushRange(QStringLiteral("0"), QStringLiteral("9"));
        Trigger("CopyTextData1");
        const QStringList printed = Lines().filter(QStringLiteral("Data File"));
        const QStringList copied =
            QApplication::clipboard()->text().split(u'\n').filter(QStringLiteral("Data File"));
        return QStringList{printed.value(0).section(QStringLiteral(" "), 1), copied.value(0)};
    };
    EXPECT_EQ(dataFileLines(), QStringList({"Data File : ", "Data File\t"})); // nothing read yet

    const QString binary = Dir.filePath(QStringLiteral("spec.dat"));
    ASSERT_TRUE(hal::WriteSpcFile(binary, ComData->Slots[1], ComData->Spectra[1].data()));
    Prompter.PushInput(binary);
    Trigger("ReadSpectrum1");
    ASSERT_EQ(ComData->CurSlot, 0);
    EXPECT_EQ(dataFileLines(), QStringList({"Data File : " + binary, "Data File\t" + binary}));

    const QString roi = Dir.filePath(QStringLiteral("peaks.roi"));
    QFile roiFile(roi);
    ASSERT_TRUE(roiFile.open(QIODevice::WriteOnly));
    roiFile.write(QByteArray(600, '\0'));
    roiFile.close();
    Prompter.PushInput(roi);
    Trigger("ROIRead1");
    EXPECT_EQ(dataFileLines(), QStringList({"Data File : " + binary, "Data File\t" + binary}));

    const QString text = Dir.filePath(QStringLiteral("spec.asc"));
    ASSERT_EQ(ComData->WriteTextFile(text, 0, 1, 1, 1, 0, 1024), 0);
    Prompter.PushInput(text);
    Trigger("ASCIIFileRead");
    EXPECT_EQ(dataFileLines(), QStringList({"Data File : " + text, "Data File\t" + text}));
}

TEST_F(ReportWindow, RangeRefusalsAndCancelsPrintNothing)
{
    Start();
    struct Case {
        const char *Menu;
        QString First, Last;
        bool Ok;
        bool Refused; // message 10
    } cases[] = {
        {"DataCounts1", "0", "1024", true, true},  // past the last channel of 1024
        {"DataCounts1", "0", "1023", false, false}, // range dialog cancelled
        {"RoiInfo1", "0", "5", true, true},
        {"RoiInfo1", "1", "", true, false},         // an empty field keeps its value (0): not refused
        {"CopyTextData1", "2", "1024", true, true},
    };
    for (const Case &c : cases) {
        Prompter.Asked.clear();
        PushRange(c.First, c.Last, c.Ok);
        Trigger(c.Menu);
        if (std::string(c.Menu) == "RoiInfo1" && c.Last.isEmpty()) {
            // first 1, last 0: nothing to refuse; the print dialog comes and is cancelled.
            EXPECT_EQ(Kinds(), QStringList({"modal", "print"})) << c.Menu;
            continue;
        }
        if (c.Refused) {
            ASSERT_EQ(Kinds(), QStringList({"modal", "message"})) << c.Menu;
            EXPECT_EQ(Prompter.Asked[1].Text, MainForm->Msg(10));
        } else {
            EXPECT_EQ(Kinds(), QStringList({"modal"})) << c.Menu;
        }
    }
    // The printer set-up dialog.
    Prompter.Asked.clear();
    Trigger("PrinterSetup1");
    ASSERT_EQ(Kinds(), QStringList({"printsetup"}));
    EXPECT_EQ(Prompter.Asked[0].Title, "Printer setup");
    // A cancelled print dialog prints nothing.
    PushRange(QStringLiteral("3"), QStringLiteral("4"));
    Prompter.PushPrint(false);
    Trigger("RoiInfo1");
    Prompter.PushPrint(false);
    Trigger("MCASetup1");
    EXPECT_TRUE(Sink.Texts.empty());
}

TEST_F(ReportWindow, JobRoiReportPrintsOneRoiOrAllWithoutDialogAndRefusesOtherNumbers)
{
    Start();
    Prompter.Asked.clear();
    MainForm->PrintROIData(3);
    EXPECT_EQ(Lines().filter(QStringLiteral("ROI No.")), QStringList({
        "1:06 ROI No. 3    Lch:  40    Hch:  44    Gross:     210    Net:       0"}));
    Sink.Texts.clear();
    MainForm->PrintROIData(-1);
    EXPECT_EQ(Lines().filter(QStringLiteral("ROI No.")).size(), 2);
    Sink.Texts.clear();
    for (int bad : {0, 100, -2, 1000})
        MainForm->PrintROIData(bad);
    EXPECT_TRUE(Sink.Texts.empty());
    EXPECT_TRUE(Prompter.Asked.empty());
    double gross = 0;
    EXPECT_DOUBLE_EQ(MainForm->RoiNetArea(4, gross), 0);
    EXPECT_DOUBLE_EQ(gross, (100 + 125) * 26 / 2);
}

TEST_F(ReportWindow, CopyTextDataAsksOnlyWhenTheClipboardHoldsData)
{
    Start();
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    Prompter.Asked.clear();
    PushRange(QStringLiteral("10"), QStringLiteral("19"));
    Trigger("CopyTextData1");
    EXPECT_EQ(Kinds(), QStringList({"modal"}));
    const QString text = clipboard->text();
    EXPECT_TRUE(text.endsWith(QStringLiteral("10\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\n\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Spectrum Data\tLch\t10\tHch\t19\n")));

    // Refused overwrite: the clipboard keeps its text.
    clipboard->setText(QStringLiteral("keep me"));
    Prompter.Asked.clear();
    PushRange(QStringLiteral("0"), QStringLiteral("5"));
    Prompter.PushButton(win::BtnCancel);
    Trigger("CopyTextData1");
    ASSERT_EQ(Kinds(), QStringList({"modal", "message"}));
    EXPECT_EQ(Prompter.Asked[1].Text, MainForm->Msg(14));
    EXPECT_EQ(clipboard->text(), "keep me");

    PushRange(QStringLiteral("0"), QStringLiteral("5"));
    Prompter.PushButton(win::BtnOk);
    Trigger("CopyTextData1");
    EXPECT_TRUE(clipboard->text().endsWith(QStringLiteral("\n0\t100\t100\t2\t3\t4\t5\n")));
}

namespace {

// Share of the picture's plot area in the given colour.
double Share(const QImage &image, const QRect &area, QRgb colour)
{
    int hits = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 3)
        for (int x = area.left(); x <= area.right(); x += 3, ++all)
            hits += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return all ? double(hits) / all : 0;
}

} // namespace

TEST_F(ReportWindow, HardCopyInPrintColoursPutsTheColoursBackOnEveryPath)
{
    Start();
    // The menu item waits for the print program beside the monitor.
    EXPECT_FALSE(MainForm->Action("Hard1")->isEnabled());
    EnableHardCopy();
    EXPECT_TRUE(MainForm->Action("Hard1")->isEnabled());

    auto &index = ComData->Slots[1].ColorIndex;
    const auto before = index;
    MainForm->RedrawSPC();
    const QRgb screenBackground = MainForm->View().RoleColour(TSpcRenderer::Background);
    ASSERT_NE(screenBackground & 0xFFFFFF, 0xFFFFFFu);
    const QRect plot(MainForm->SPCPntBox->mapTo(MainForm, QPoint(0, 0)), MainForm->SPCPntBox->size());

    // Cancel: nothing printed, nothing changed.
    Prompter.Asked.clear();
    Prompter.PushButton(win::BtnCancel);
    MainForm->HardCopy();
    EXPECT_EQ(Kinds(), QStringList({"message"}));
    EXPECT_EQ(Prompter.Asked[0].Text, MainForm->Msg(3));
    EXPECT_TRUE(Sink.Images.empty());

    // Yes: printed black on white, colours back afterwards.
    Prompter.PushButton(win::BtnYes);
    MainForm->HardCopy();
    ASSERT_EQ(Sink.Images.size(), 1u);
    EXPECT_GT(Share(Sink.Images[0], plot, qRgb(255, 255, 255)), 0.5);
    EXPECT_EQ(index, before);
    EXPECT_EQ(ComData->RedrawAll, 1);
    MainForm->RedrawSPC(); // the next repaint shows the screen colours again

    // No: the window as shown.
    Prompter.PushButton(win::BtnNo);
    MainForm->HardCopy();
    ASSERT_EQ(Sink.Images.size(), 2u);
    EXPECT_GT(Share(Sink.Images[1], plot, screenBackground), 0.5);

    // The job's hard copy: print colours without a question, the view back in its colours.
    Prompter.Asked.clear();
    MainForm->HardCopyJob();
    ASSERT_EQ(Sink.Images.size(), 3u);
    EXPECT_GT(Share(Sink.Images[2], plot, qRgb(255, 255, 255)), 0.5);
    EXPECT_TRUE(Prompter.Asked.empty());
    EXPECT_EQ(index, before);
    EXPECT_EQ(MainForm->View().Image.pixel(MainForm->View().W() - 2, 2) & 0xFFFFFF, screenBackground & 0xFFFFFF);

    // A white window prints at once, without the question.
    MainForm->View().State.WindowColour = qRgb(255, 255, 255);
    MainForm->HardCopy();
    EXPECT_EQ(Sink.Images.size(), 4u);
    EXPECT_TRUE(Prompter.Asked.empty());
}

TEST_F(ReportWindow, PrintsReadablePdfFilesWithoutTextOverText)
{
    Start();
    const QString out = qEnvironmentVariable("HAL_PRINT_OUT");
    const QString folder = out.isEmpty() ? Dir.filePath(QStringLiteral("pdf")) : out;
    ASSERT_TRUE(QDir().mkpath(folder));
    hal::PrintToPdfFolder(folder);
    MainForm->ReportSink = nullptr;
    ComData->Slots[1].RoiLow[5] = 200, ComData->Slots[1].RoiHigh[5] = 1023; // a ROI over several pages

    MainForm->PrintROIData(-1);
    Prompter.PushPrint(true);
    MainForm->MCASetup1Click();
    PushRange(QStringLiteral("0"), QStringLiteral("99"));
    Prompter.PushPrint(true);
    MainForm->PrintDataCounts();
    Prompter.PushButton(win::BtnYes);
    MainForm->HardCopy();
    PrintPeakReport();

    const QStringList files = PdfFiles(folder);
    ASSERT_EQ(files.size(), 5) << files.join(u' ').toStdString();
    int roiPages = 0;
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString path = QDir(folder).filePath(name);
        EXPECT_TRUE(FileBytes(path).startsWith("%PDF"));
        const int pages = PdfPages(path);
        EXPECT_GE(pages, 1);
        if (name.startsWith(QStringLiteral("ROI_Info")))
            roiPages = pages;
        EXPECT_EQ(CrowdedTexts(path).join(u'\n').toStdString(), "");
    }
    EXPECT_GE(roiPages, 2);
    // The peak report holds every line of the mix with its isotope and its net counts.
    const QStringList peak = files.filter(QStringLiteral("Peak_Search"));
    ASSERT_EQ(peak.size(), 1);
    const QString text = PdfToText(QDir(folder).filePath(peak[0]), {QStringLiteral("-layout")});
    EXPECT_TRUE(text.contains(QStringLiteral("Diff Eng from Eng Table (Ecal)"))) << text.toStdString();
    for (const char *isotope : {"Co-57", "Ce-139", "Cs-137", "Y-88", "Co-60"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(isotope))) << isotope;
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b2\\d{7}\\.\\d\\b")))); // net areas of 2.x 10^7
}

TEST_F(ReportWindow, AFileChosenInThePrintDialogServesThatPrintOnly)
{
    Start();
    const QString folder = Dir.filePath(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    hal::PrintToPdfFolder(folder);
    MainForm->ReportSink = nullptr;
    EnableHardCopy();

    // Two copies to a chosen file: one file holds both, each from the top of a page.
    const QString chosen = Dir.filePath(QStringLiteral("chosen.pdf"));
    PushRange(QStringLiteral("0"), QStringLiteral("99"));
    Prompter.PushPrint(true, 2, chosen);
    Trigger("DataCounts1");
    ASSERT_EQ(PdfPages(chosen), 2);
    for (const char *page : {"1", "2"})
        EXPECT_TRUE(PdfToText(chosen, {QStringLiteral("-f"), QString::fromLatin1(page), QStringLiteral("-l"),
                                       QString::fromLatin1(page)})
                        .startsWith(QStringLiteral("[ SPECTRUM DATA ]")))
            << page;
    EXPECT_EQ(PdfFiles(folder), QStringList());
    const QByteArray printed = FileBytes(chosen);

    // Prints without a dialog make new files and leave it alone: the job's ROI report and hard
    // copy, the hard copy of the menu, the peak report.
    ComData->JobRunning = 1;
    ComData->PrintRoiNumber = 3;
    ComData->PrintRequest = 2;
    MainForm->ServeJobPrints();
    ComData->PrintRequest = 1;
    MainForm->ServeJobPrints();
    ComData->JobRunning = 0;
    MainForm->View().State.WindowColour = qRgb(255, 255, 255); // no question
    Trigger("Hard1");
    PrintPeakReport();
    EXPECT_EQ(PdfFiles(folder).size(), 4) << PdfFiles(folder).join(u' ').toStdString();
    EXPECT_EQ(FileBytes(chosen), printed);
    // So does the next print through the dialog when no file is chosen in it.
    Prompter.PushPrint(true, 2);
    Trigger("MCASetup1");
    const QStringList setup = PdfFiles(folder).filter(QStringLiteral("MCA_status_print"));
    ASSERT_EQ(setup.size(), 1);
    EXPECT_EQ(PdfPages(QDir(folder).filePath(setup[0])), 2);
    EXPECT_EQ(FileBytes(chosen), printed);
    EXPECT_TRUE(std::none_of(Prompter.Asked.begin(), Prompter.Asked.end(),
                             [](const auto &q) { return q.Kind == QStringLiteral("message"); }));
}

TEST_F(ReportWindow, APrintThatCannotBeginSaysWhatFailed)
{
    Start();
    EnableHardCopy();
    MainForm->ReportSink = nullptr;
    // A PDF folder that cannot exist: its parent is a file.
    QFile blocker(Dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = Dir.filePath(QStringLiteral("blocker/pdf"));
    hal::PrintToPdfFolder(folder);
    const auto colours = ComData->Slots[1].ColorIndex;
    struct Case {
        const char *What;
        std::function<void()> Run;
    } cases[] = {
        {"Data Counts", [this] {
             PushRange(QStringLiteral("0"), QStringLiteral("9"));
             Prompter.PushPrint(true);
             Trigger("DataCounts1");
         }},
        {"ROI Info", [this] {
             PushRange(QStringLiteral("3"), QStringLiteral("4"));
             Prompter.PushPrint(true, 2);
             Trigger("RoiInfo1");
         }},
        {"MCA status print", [this] {
             Prompter.PushPrint(true);
             Trigger("MCASetup1");
         }},
        {"Hard Copy Print", [this] {
             Prompter.PushButton(win::BtnYes);
             Trigger("Hard1");
         }},
        {"Peak Find", [this] { PrintPeakReport(); }},
        {"Data Counts", [this] { // a chosen file in a folder that does not exist
             PushRange(QStringLiteral("0"), QStringLiteral("9"));
             Prompter.PushPrint(true, 1, Dir.filePath(QStringLiteral("none/counts.pdf")));
             Trigger("DataCounts1");
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(n) + " " + c.What);
        Prompter.Asked.clear();
        c.Run();
        // The last message (the hard copy asks its colour question first).
        const auto said = std::find_if(Prompter.Asked.rbegin(), Prompter.Asked.rend(),
                                       [](const auto &q) { return q.Kind == QStringLiteral("message"); });
        ASSERT_NE(said, Prompter.Asked.rend());
        const QString text = said->Title + u'\n' + said->Text;
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.What))) << text.toStdString();
        EXPECT_TRUE(text.contains(n == 5 ? Dir.filePath(QStringLiteral("none/counts.pdf")) : folder + u'/'))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("cannot be written"))) << text.toStdString();
        ++n;
    }
    // The hard copy put its colours back although nothing was printed.
    EXPECT_EQ(ComData->Slots[1].ColorIndex, colours);
}

} // namespace
