// CalcMenuTest.cpp - the Calc menu end to end: the main window started against the simulator,
// fixture spectra in its slots, each command run from its menu item with the dialogs answered
// through the scripted prompter, and the slots, McaSetup, the clipboard and the overlap marks
// checked afterwards.
#include "CalcUnit.h"
#include "EcalMUnit.h"
#include "EcalSUnit.h"
#include "GridTyping.h"
#include "KEVUnit.h"
#include "MClcMcaUnit.h"
#include "MainFormFixture.h"
#include "PeakFUnit.h"
#include "PeakReport.h"
#include "PeakSearchSupport.h"
#include "ShippedFiles.h"
#include "SpcFile.h"
#include "mensura.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace halmon;

namespace {

constexpr double Gain = MixGain, Offset = MixOffset;

class CalcMenu : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        CopyLanguageFile();
        WriteInf(mcasim::Model::Quenta, '0');
        StartForms(0);
        ASSERT_TRUE(MainForm);
        // The default energy table and an isotope table in the start directory.
        ASSERT_EQ(FileEngWrite(Dir.filePath(QStringLiteral("std_mix.eng")).toUtf8().constData(), DefaultEngTable.data(),
                               20),
                  0);
        WriteIsoTable();
    }
    void TearDown() override
    {
        hal::SetShippedProgramDir(QString());
        MainFormFixture::TearDown();
    }

    void WriteIsoTable()
    {
        QFile f(Dir.filePath(QStringLiteral("mca.iso")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::pair<float, const char *> lines[] = {{122.06f, "Co-57"}, {661.66f, "Cs-137"}, {1332.49f, "Co-60"}};
        const int16_t n = 3;
        f.write(reinterpret_cast<const char *>(&n), 2);
        f.write(QByteArray(64, '\0'));
        for (const auto &[e, name] : lines) {
            f.write(reinterpret_cast<const char *>(&e), 4);
            f.write(QByteArray(4, '\0'));
            QByteArray field(16, '\0');
            field.replace(0, int(std::strlen(name)), name);
            f.write(field);
        }
    }

    void PutMixSpectrum(int s) { halmon::PutMixSpectrum(*ComData, s); }

    static win::ScriptedPrompter::Answer Arith(int op, const char *k)
    {
        win::ScriptedPrompter::Answer a;
        a.Fill = [op, k](QDialog &dialog) {
            auto &f = dynamic_cast<TAddMEMDlg &>(dialog);
            f.ComboBox1->setCurrentIndex(op);
            f.MaskEdit1->setText(QString::fromLatin1(k));
            f.OKBtn->click();
        };
        return a;
    }

    void Trigger(const char *name)
    {
        QAction *a = MainForm->Action(name);
        ASSERT_TRUE(a) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
};

TEST_F(CalcMenu, AutoCalibrationRecoversGainAndOffsetAndKeepsTheFwhmCalibration)
{
    PutMixSpectrum(0);
    MainForm->SelectSPC(0);
    ComData->McaSetup.EnergyB = 9;
    Prompter.Push(PeakDialog(0, 0));
    Trigger("AutoCalib1");
    const hal::SlotSettings &s = ComData->Slots[0];
    EXPECT_NEAR(s.EnergyB, Gain, 0.002);
    EXPECT_NEAR(s.EnergyC, Offset, 1.0);
    EXPECT_NEAR(s.EnergyA, 0.0, 1e-6);
    EXPECT_EQ(s.PeakMax, 100);
    EXPECT_FLOAT_EQ(s.FwhmA, 0.11f);
    EXPECT_FLOAT_EQ(s.FwhmB, 0.22f);
    // McaSetup takes the calibration whichever slot is shown.
    EXPECT_EQ(ComData->McaSetup.EnergyB, s.EnergyB);
    EXPECT_EQ(ComData->McaSetup.EnergyC, s.EnergyC);
}

// The dialog proposes the stored channel range within the spectrum searched: a record written for a
// larger memory does not carry its end channel into a smaller one.
TEST_F(CalcMenu, PeakSearchProposesAnEndChannelWithinTheSpectrum)
{
    PutMixSpectrum(0);
    MainForm->SelectSPC(0);
    hal::SlotSettings &s = ComData->Slots[0];
    const struct {
        int Channels, Stored;
        const char *Proposed;
    } cases[] = {{1024, 4090, "1018"}, {1024, 1023, "1023"}, {4096, 4090, "4090"}, {1024, 900, "900"}};
    for (const auto &c : cases) {
        s.PhaChannels = int16_t(c.Channels);
        s.PeakStopCh = int16_t(c.Stored);
        QString proposed;
        win::ScriptedPrompter::Answer a;
        a.Fill = [&proposed](QDialog &dialog) {
            auto &f = dynamic_cast<TfrmPeakFind &>(dialog);
            proposed = f.Edit2->text();
            f.CancelBtn->click();
        };
        Prompter.Push(a);
        Trigger("PeakFind1");
        EXPECT_EQ(proposed, QString::fromLatin1(c.Proposed)) << c.Channels << " channels, " << c.Stored << " stored";
    }
}

TEST_F(CalcMenu, PeakSearchFillsRoisAndCopiesTheReport)
{
    PutMixSpectrum(0);
    MainForm->SelectSPC(0);
    ComData->Slots[0].EnergyB = float(Gain);
    ComData->Slots[0].EnergyC = float(Offset);
    ComData->SlotNames[0] = QStringLiteral("mix.dat");
    const hal::SlotSettings setupBefore = ComData->McaSetup;
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    Prompter.Push(PeakDialog(0, 2));
    Prompter.PushButton(win::BtnYes); // replace the clipboard's content
    Trigger("PeakFind1");
    const hal::SlotSettings &s = ComData->Slots[0];
    ASSERT_EQ(s.PeakMax, 9); // entry 0 carries no ROI, then one ROI per line
    EXPECT_EQ(s.RoiLow[0], 0);
    for (int k = 1; k <= 8; ++k) {
        const double ch = (DefaultEngTable[std::size_t(k - 1)] - Offset) / Gain;
        EXPECT_LT(s.RoiLow[std::size_t(k)], ch) << k;
        EXPECT_GT(s.RoiHigh[std::size_t(k)], ch) << k;
    }
    EXPECT_EQ(s.RoiDisplay, 1);
    EXPECT_TRUE(MainForm->Action("ROIONOFF1")->isChecked());
    EXPECT_EQ(ComData->McaSetup.PeakMax, setupBefore.PeakMax); // slot 0 is not the live slot
    EXPECT_EQ(ComData->McaSetup.FwhmA, setupBefore.FwhmA);

    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(lines[1], "Data File:\tmix.dat");
    EXPECT_EQ(lines[6], "Parameter:\t\tCh Size          =\t4096\t          Start Ch    =\t20  ");
    EXPECT_EQ(lines[10], "\tIsotope Table File Name        =\t" + Dir.filePath(QStringLiteral("mca.iso")));
    const int heading = int(lines.indexOf("  No.\tPk[ch]\tPk[KeV]\tNet[cts]\tBg.[cts]\tErr[s/net]\tFWHM[ch]"));
    ASSERT_GT(heading, 0);
    EXPECT_EQ(lines.size() - heading - 2, 8); // eight rows and the empty piece after the last "\n"
    EXPECT_TRUE(lines[heading + 1].startsWith("   1\t  224.1"));
    EXPECT_TRUE(lines[heading + 1].endsWith("\tCo-57"));
    EXPECT_TRUE(lines[heading + 4].contains("  661.6"));
    EXPECT_TRUE(lines[heading + 4].endsWith("\t*DB*\tCs-137")) << lines[heading + 4].toStdString();
}

// Records what a printed report draws.
class RecordingSink : public TReportPageSink {
public:
    struct Text {
        int Page, X, Y;
        QString S;
    };
    std::vector<Text> *Out;
    int Page = 0;
    explicit RecordingSink(std::vector<Text> *out) : Out(out) {}
    bool Begin(QString &) override { return true; }
    int FontPointSize() const override { return PeakReportPointSize; }
    int LogPixelsY() const override { return 600; }
    int PixelsPerInch() const override { return 600; }
    int PageHeight() const override { return 6720; }
    void TextOut(int x, int y, const QString &text) override { Out->push_back({Page, x, y, text}); }
    void NewPage() override { ++Page; }
    void End() override {}
};

TEST_F(CalcMenu, PeakSearchPrintsItsReportOnThePageSink)
{
    PutMixSpectrum(0);
    MainForm->SelectSPC(0);
    ComData->Slots[0].EnergyB = float(Gain);
    ComData->Slots[0].EnergyC = float(Offset);
    std::vector<RecordingSink::Text> printed;
    MainForm->ReportSinkFactory = [&printed] { return std::make_unique<RecordingSink>(&printed); };
    Prompter.Push(PeakDialog(0, 1));
    Trigger("PeakFind1");
    ASSERT_FALSE(printed.empty());
    // Line height 5 x 600 / 72 = 42, x 1.4 = 58; left margin 600 + 100; x offsets in 1/520 inch.
    EXPECT_EQ(printed.front().S, "[ AUTOMATIC PEAK SEARCH (Find) ]");
    EXPECT_EQ(printed.front().X, 700);
    EXPECT_EQ(printed.front().Y, 2 * 58);
    const auto row = std::find_if(printed.begin(), printed.end(), [](const auto &t) { return t.S == "Cs-137"; });
    ASSERT_NE(row, printed.end());
    EXPECT_EQ(row->X, 700 + 3554); // 3080 x 600 / 520
    EXPECT_EQ(row->Y, (18 + 4) * 58); // energy line 15, heading 18, fourth row
    EXPECT_EQ(ComData->Slots[0].PeakMax, 9);
}

TEST_F(CalcMenu, PeakSearchNamesIsotopesOfTheShippedTableByTheReportsDifference)
{
    // The shipped table: Cs-137 at 661.66 keV.
    ASSERT_TRUE(QFile::remove(Dir.filePath(QStringLiteral("mca.iso"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(HAL_BUILD_DATA_DIR "/mca.iso"), Dir.filePath(QStringLiteral("mca.iso"))));
    PutMixSpectrum(0);
    MainForm->SelectSPC(0);
    // The calibration's offset moves the Cs-137 peak away from its entry; the report names it
    // while the difference truncates to 0 keV (below the allowed 0.5).
    struct Case {
        double Shift; // keV
        bool Named;
    } cases[] = {
        {-0.9, true},  // 660.76 against 661.66: d = 0, as 661.6 against an entry at 662.5
        {0.84, true},  // 662.50: d = 0
        {1.2, false},  // d = 1
        {-2.1, false}, // d = -2
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Shift);
        ComData->Slots[0].EnergyA = 0;
        ComData->Slots[0].EnergyB = float(Gain);
        ComData->Slots[0].EnergyC = float(Offset + c.Shift);
        QGuiApplication::clipboard()->clear();
        Prompter.Push(PeakDialog(0, 2));
        Trigger("PeakFind1");
        const QStringList rows =
            QGuiApplication::clipboard()->text().split('\n').filter(QRegularExpression("^ +\\d+\t"));
        ASSERT_EQ(rows.size(), 8);
        const QStringList cs = rows[3].split('\t'); // the fourth line of the mix
        EXPECT_NEAR(cs[2].toDouble(), 661.66 + c.Shift, 0.05);
        EXPECT_EQ(cs.last(), c.Named ? "Cs-137" : "");
    }
}

TEST_F(CalcMenu, PeakSearchWithCalibrationOnTheLiveSlotUpdatesMcaSetup)
{
    PutMixSpectrum(1);
    MainForm->SelectSPC(1);
    Prompter.Push(PeakDialog(1, 0));
    Trigger("PeakFind1");
    EXPECT_NEAR(ComData->Slots[1].EnergyB, Gain, 0.002);
    EXPECT_EQ(ComData->McaSetup.EnergyB, ComData->Slots[1].EnergyB);
    EXPECT_EQ(ComData->McaSetup.FwhmA, ComData->Slots[1].FwhmA);
    EXPECT_EQ(ComData->Slots[1].PeakMax, 9);

    // Cancelling changes nothing.
    const float b = ComData->Slots[1].EnergyB;
    ComData->Slots[1].PeakMax = 3;
    Trigger("PeakFind1"); // no answer: the dialog is cancelled
    EXPECT_EQ(ComData->Slots[1].PeakMax, 3);
    EXPECT_EQ(ComData->Slots[1].EnergyB, b);

    // Without mca.iso (neither in the start folder nor shipped beside the program) the isotope
    // field shows "*" and OK asks for the file; cancelling that ends the search with nothing
    // changed.
    ASSERT_TRUE(QFile::remove(Dir.filePath(QStringLiteral("mca.iso"))));
    hal::SetShippedProgramDir(Dir.filePath(QStringLiteral("bin")));
    win::ScriptedPrompter::Answer ok;
    ok.Fill = [](QDialog &dialog) {
        auto &f = dynamic_cast<TfrmPeakFind &>(dialog);
        EXPECT_EQ(f.editIsoFName->text(), "*");
        f.OKBtn->click();
    };
    Prompter.Push(ok);
    Trigger("PeakFind1");
    EXPECT_EQ(Prompter.Asked.back().Title, "Read Isotope Table File");
    EXPECT_EQ(ComData->Slots[1].PeakMax, 3);
}

TEST_F(CalcMenu, FwhmAndPeakChannelTexts)
{
    PutMixSpectrum(0);
    MainForm->SelectSPC(0);
    hal::SlotSettings &s = ComData->Slots[0];
    s.CurrentRoi = 1;
    s.RoiLow[1] = 0;
    s.RoiHigh[1] = 0;
    Trigger("FWHM1");
    EXPECT_EQ(Prompter.Asked.back().Text, "No ROI. Set a ROI on the peak first.");
    const int peak = int((661.66 - Offset) / Gain); // 1303
    s.RoiLow[1] = int16_t(peak - 15);
    s.RoiHigh[1] = int16_t(peak + 15);
    Trigger("FWHM2");
    const QString fwhm = Prompter.Asked.back().Text;
    ASSERT_TRUE(fwhm.startsWith("** FWHM **\n\nROI No.  = 1\nFWHM(ch) = ")) << fwhm.toStdString();
    EXPECT_NEAR(fwhm.mid(fwhm.lastIndexOf('=') + 1).toDouble(), 2.3548 * 3, 0.3);
    // A ROI on the falling background between the lines holds no peak.
    s.RoiLow[1] = 3000;
    s.RoiHigh[1] = 3030;
    Trigger("FWHM1");
    EXPECT_EQ(Prompter.Asked.back().Text, "** FWHM **\n\nROI No.  = 1\nThe ROI holds no peak: no FWHM to give.");
    s.RoiLow[1] = int16_t(peak - 15);
    s.RoiHigh[1] = int16_t(peak + 15);
    Trigger("PeackCh1");
    const QString text = Prompter.Asked.back().Text;
    EXPECT_TRUE(text.contains("Calculated by G Method (1288 - 1318 [ch])\rPeak [ch] = ")) << text.toStdString();
    EXPECT_NEAR(text.section(' ', -2, -2).toDouble(), 1303.3, 0.2);
    // The file slot holds a PHA spectrum: a ROI from channel 0 or 1 is set, as the readouts take
    // it, and is measured from channel 2, above the times in words 0 and 1.
    ComData->Spectra[0][0] = 3600;
    ComData->Spectra[0][1] = 3700;
    for (int ch = 2; ch <= 30; ++ch) // a line of sigma 2 at channel 14
        ComData->Spectra[0][std::size_t(ch)] = int32_t(std::lround(1000.0 * std::exp(-0.5 * std::pow((ch - 14) / 2.0, 2))));
    for (const int16_t left : {0, 1}) {
        SCOPED_TRACE(left);
        s.RoiLow[1] = left;
        s.RoiHigh[1] = 30;
        Trigger("PeackCh1");
        EXPECT_TRUE(Prompter.Asked.back().Text.contains("Calculated by G Method (2 - 30 [ch])"))
            << Prompter.Asked.back().Text.toStdString();
        EXPECT_NEAR(Prompter.Asked.back().Text.section(' ', -2, -2).toDouble(), 14.0, 0.05);
        Trigger("FWHM1");
        const QString width = Prompter.Asked.back().Text;
        ASSERT_TRUE(width.startsWith("** FWHM **\n\nROI No.  = 1\nFWHM(ch) = ")) << width.toStdString();
        EXPECT_NEAR(width.mid(width.lastIndexOf('=') + 1).toDouble(), 2.3548 * 2, 0.3);
    }
    EXPECT_EQ(s.RoiLow[1], 1); // the stored edge stays
}

TEST_F(CalcMenu, ArithmeticIntoTheCalSlot)
{
    TComData &d = *ComData;
    d.Slots[6].Mode = 1;
    d.Slots[6].PhaChannels = 2048;
    d.Spectra[6].fill(10);
    d.Slots[1].Mode = 1;
    d.Slots[1].PhaChannels = 4096;
    d.Spectra[1].fill(0);
    d.Spectra[1][100] = 7;
    MainForm->SelectSPC(0);

    Prompter.Push(Arith(0, "5"));
    Trigger("Constant1");
    EXPECT_EQ(d.CurSlot, 5);
    EXPECT_EQ(d.Spectra[5][0], 15);
    EXPECT_EQ(d.Views[5].Width, 2048);
    EXPECT_EQ(d.Views[5].Cursor, 1024);
    EXPECT_EQ(d.Spectra[6][0], 10); // Mem itself is unchanged

    Prompter.Push(Arith(1, "2"));
    Trigger("MCA3");
    EXPECT_EQ(d.Spectra[5][100], 10 - 14);
    EXPECT_EQ(d.Views[5].Width, 4096);
    EXPECT_EQ(d.Slots[5].PhaChannels, 4096);
    // PHA with PHA gives PHA, and the readouts say so.
    EXPECT_EQ(d.Slots[5].Mode, 1);
    EXPECT_TRUE(WaitFor([] { return MainForm->Label9->text() == "4096"; })); // the next drawing
    EXPECT_EQ(MainForm->Label8->text(), "PHA");

    // A file operand of 8192 MCS channels.
    hal::SlotSettings f;
    f.Mode = 2;
    f.McsChannels = 8192;
    auto counts = std::make_unique<Spectrum>();
    counts->fill(3);
    ASSERT_TRUE(hal::WriteSpcFile(Dir.filePath(QStringLiteral("op.dat")), f, counts->data()));
    win::ScriptedPrompter::Answer open;
    open.Text = Dir.filePath(QStringLiteral("op.dat"));
    Prompter.Push(open);
    Prompter.Push(Arith(2, "2"));
    Trigger("ReadFile1");
    EXPECT_EQ(d.Spectra[5][7], 60);
    EXPECT_EQ(d.Slots[5].McsChannels, 8192);
    EXPECT_EQ(d.Slots[5].Mode, 0);
    EXPECT_EQ(d.Views[5].Width, 8192);

    // Cancelled: the Cal slot keeps the last result.
    Trigger("Constant2");
    EXPECT_EQ(d.Spectra[5][7], 60);

    // A file whose header gives 8192 channels but that holds 25 counts is refused by its name,
    // before the factor is asked, and the Cal slot keeps the last result.
    QFile whole(Dir.filePath(QStringLiteral("op.dat")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray cut = whole.read(1024 + 25 * 4);
    whole.close();
    QFile part(Dir.filePath(QStringLiteral("cut.dat")));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(cut);
    part.close();
    open.Text = Dir.filePath(QStringLiteral("cut.dat"));
    Prompter.Push(open);
    const std::size_t asked = Prompter.Asked.size();
    Trigger("ReadFile1");
    ASSERT_EQ(Prompter.Asked.size(), asked + 2); // the file dialog and the refusal, no factor dialog
    EXPECT_EQ(Prompter.Asked.back().Icon, win::MsgIcon::Critical);
    EXPECT_TRUE(Prompter.Asked.back().Text.contains(Dir.filePath(QStringLiteral("cut.dat"))))
        << Prompter.Asked.back().Text.toStdString();
    EXPECT_TRUE(Prompter.Asked.back().Text.contains(QStringLiteral("8192 channels")));
    EXPECT_EQ(d.Spectra[5][7], 60);
    EXPECT_EQ(d.Slots[5].McsChannels, 8192);
}

TEST_F(CalcMenu, SmoothingIntoTheCalSlot)
{
    TComData &d = *ComData;
    d.Slots[6].Mode = 1;
    d.Slots[6].PhaChannels = 1024;
    d.Spectra[6].fill(0);
    d.Spectra[6][300] = 400;
    MainForm->SelectSPC(6);
    Trigger("N3Points1");
    EXPECT_EQ(d.CurSlot, 6);
    EXPECT_EQ(d.Spectra[5][299], 100);
    EXPECT_EQ(d.Spectra[5][300], 200);
    EXPECT_EQ(d.Views[5].Width, 1024);
    EXPECT_EQ(d.Spectra[6][300], 400);

    // A flat PHA spectrum stays flat: the live and real time words take no part and come back.
    d.Spectra[6].fill(100);
    d.Spectra[6][0] = 600;
    d.Spectra[6][1] = 650;
    for (const char *item : {"N3Points1", "N5Points1", "N9Points2"}) {
        Trigger(item);
        EXPECT_EQ(d.Spectra[5][0], 600) << item;
        EXPECT_EQ(d.Spectra[5][1], 650) << item;
        for (int ch = 2; ch < 8; ++ch)
            EXPECT_EQ(d.Spectra[5][std::size_t(ch)], 100) << item << " channel " << ch;
    }
    // In an MCS spectrum words 0 and 1 are counts like the others.
    d.Slots[6].Mode = 2;
    d.Slots[6].McsChannels = 1024;
    Trigger("N3Points1");
    EXPECT_EQ(d.Spectra[5][1], 500); // (600 + 2 x 650 + 100) / 4

    d.Spectra[5].fill(-1);
    MainForm->SelectSPC(1);
    Trigger("N5Points2"); // the live slot is refused
    EXPECT_EQ(d.Spectra[5][300], -1);
}

TEST_F(CalcMenu, OverlapsToggle)
{
    TComData &d = *ComData;
    d.Spectra[1].fill(4);
    d.Spectra[6].fill(6);
    auto marks = [] {
        std::string m;
        for (const char *n : {"MCA2", "MCA4", "MEM1", "MEM2", "ReadFile2", "ReadFile4"})
            m += MainForm->Action(n)->isChecked() ? '1' : '0';
        return m;
    };
    Trigger("MCA2");
    EXPECT_EQ(marks(), "110000");
    EXPECT_EQ(MainForm->View().State.OverlapShown, 1);
    EXPECT_EQ(d.Spectra[7][10], 4);
    d.Spectra[1].fill(5); // a snapshot
    EXPECT_EQ(d.Spectra[7][10], 4);
    Trigger("MEM2");
    EXPECT_EQ(marks(), "001100");
    EXPECT_EQ(d.Spectra[7][10], 6);
    Trigger("ReadFile4"); // cancelled file dialog: unchanged
    EXPECT_EQ(marks(), "001100");
    Trigger("MEM1");
    EXPECT_EQ(marks(), "000000");
    EXPECT_EQ(MainForm->View().State.OverlapShown, 0);
}

TEST_F(CalcMenu, CalibrationWindowsTakeTheMarkers)
{
    TComData &d = *ComData;
    d.McaSetup.RightButtonFunc = '1';
    MainForm->SelectSPC(1);
    auto &st = MainForm->View().State;
    st.MarkerOn[1][0] = '1';
    st.MarkerCh[0][1] = 900;
    st.MarkerOn[1][2] = '1';
    st.MarkerCh[2][1] = 120;
    st.MarkerOn[1][14] = '1'; // the windows take 14 entries
    st.MarkerCh[14][1] = 5;
    d.Slots[1].EnergyB = 0.5f;
    Trigger("N2Point1");
    ASSERT_TRUE(frmEcalS->isVisible());
    EXPECT_EQ(frmEcalS->windowTitle(), "Energy Calibration (2 Point)");
    EXPECT_EQ(frmEcalS->MarkerCh[1], -1);
    EXPECT_EQ(frmEcalS->Edit2->text(), " 120");
    EXPECT_EQ(frmEcalS->Edit4->text(), " 900");
    frmEcalS->Edit1->setText(QStringLiteral("60"));
    frmEcalS->Edit3->setText(QStringLiteral("450"));
    frmEcalS->OKBtn->click();
    EXPECT_FALSE(frmEcalS->isVisible());
    EXPECT_FLOAT_EQ(d.Slots[1].EnergyB, 390.0f / 780.0f);
    EXPECT_FLOAT_EQ(d.McaSetup.EnergyB, d.Slots[1].EnergyB);

    Trigger("ManyPoint");
    ASSERT_TRUE(frmEcalM->isVisible());
    EXPECT_EQ(frmEcalM->windowTitle(), "Energy Calibration (3-20 Point)");
    EXPECT_EQ(frmEcalM->StringGrid1->horizontalHeaderItem(0)->text(), "Energy");
    EXPECT_EQ(frmEcalM->Cell(2, 1), " 120");
    EXPECT_EQ(frmEcalM->Cell(1, 1), "   60.00");
    EXPECT_EQ(frmEcalM->Cell(1, 2), "  450.00");
    // Return in a cell commits its text and moves on (energy to channel, channel to the next
    // row's energy) without Qt's warnings of an editor closed under its own commit.
    frmEcalM->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmEcalM));
    QStringList warnings = testsupport::TypeIntoCell(frmEcalM->StringGrid1, 2, 0, QStringLiteral("1332.5"));
    EXPECT_TRUE(warnings.filter(QStringLiteral("Editor")).isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(frmEcalM->Cell(1, 3), "1332.5");
    EXPECT_EQ(frmEcalM->StringGrid1->currentColumn(), 1);
    warnings = testsupport::TypeIntoCell(frmEcalM->StringGrid1, 2, 1, QStringLiteral("2650"));
    EXPECT_TRUE(warnings.filter(QStringLiteral("Editor")).isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(frmEcalM->Cell(2, 3), "2650");
    EXPECT_EQ(frmEcalM->StringGrid1->currentRow(), 3);
    EXPECT_EQ(frmEcalM->StringGrid1->currentColumn(), 0);
    frmEcalM->close();

    // In ROI mode the windows keep the markers they had.
    d.McaSetup.RightButtonFunc = '0';
    st.MarkerCh[2][1] = 333;
    Trigger("TwoPoint");
    EXPECT_EQ(frmEcalS->MarkerCh[2], 120);
    frmEcalS->close();
}

TEST_F(CalcMenu, EnergyUnitFromTheUnitLabel)
{
    win::ScriptedPrompter::Answer a;
    a.Fill = [](QDialog &dialog) {
        auto &f = dynamic_cast<TfrmKev &>(dialog);
        EXPECT_EQ(f.windowTitle(), "Set energy unit");
        EXPECT_EQ(f.MaskEdit1->text(), QString::fromStdString(hal::GetText(ComData->McaSetup.EnergyUnit)));
        f.MaskEdit1->setText(QStringLiteral("MeV"));
        f.OKBtn->click();
    };
    Prompter.Push(a);
    const size_t asked = Prompter.Asked.size();
    QTest::mouseClick(MainForm->KEV, Qt::LeftButton);
    EXPECT_EQ(Prompter.Asked.size(), asked);
    QTest::mouseClick(MainForm->KEV, Qt::RightButton);
    EXPECT_EQ(Prompter.Asked.size(), asked + 1);
    EXPECT_EQ(hal::GetText(ComData->McaSetup.EnergyUnit), "MeV");

    // The same dialog from Misc > Unit..., with the same texts (not the status dialog's caption);
    // OK redraws the view.
    a.Fill = [](QDialog &dialog) {
        auto &f = dynamic_cast<TfrmKev &>(dialog);
        EXPECT_EQ(f.windowTitle(), "Set energy unit");
        EXPECT_EQ(f.Label1->text(), "Display energy unit");
        f.MaskEdit1->setText(QStringLiteral("keV"));
        f.OKBtn->click();
    };
    Prompter.Push(a);
    ComData->RedrawAll = 0;
    Trigger("Unit1");
    EXPECT_EQ(hal::GetText(ComData->McaSetup.EnergyUnit), "keV");
    EXPECT_EQ(ComData->RedrawAll, 1);
}

} // namespace
