// ReportWindowTest.cpp - the main window's print and report commands on the offscreen platform:
// the range dialogs and their refusals, the print dialog and its copies (each copy a document that
// starts at the top), the job's ROI report without dialog, the clipboard count report and its
// question, the hard copy with and without print colours (always put back), and real PDF output.
//
// Set HAL_PRINT_OUT to a folder to keep the PDF files of the PDF test there (see the README's
// section on printing for turning them into PNG pages).
#include "MainFormFixture.h"
#include "PrintPage.h"
#include "Reports.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>

using namespace halmon;

namespace {

constexpr int LineHeight = 93;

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
    QFile program(Dir.filePath(QStringLiteral("HOBRANT.EXE")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    MainForm->DetectOutsidePrograms();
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

TEST_F(ReportWindow, PrintsReadablePdfFiles)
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

    const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 4) << files.join(u' ').toStdString();
    const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    int roiPages = 0;
    for (const QString &name : files) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF")) << name.toStdString();
        const int pages = int(QString::fromLatin1(bytes).count(page));
        EXPECT_GE(pages, 1) << name.toStdString();
        if (name.startsWith(QStringLiteral("ROI_Info")))
            roiPages = pages;
    }
    EXPECT_GE(roiPages, 2);
}

} // namespace
