// CalcFilesTest.cpp - the files of the analysis windows: the spectrum file operand of the
// arithmetic, the peak search parameter file, the user energy table and the manual energy table,
// with the calibrations those windows store.
#include "CalcUnit.h"
#include "ComUnit.h"
#include "EcalMUnit.h"
#include "EcalSUnit.h"
#include "Forms.h"
#include "MClcMcaUnit.h"
#include "PeakFUnit.h"
#include "Prompter.h"
#include "SpcFile.h"
#include "TextLines.h"
#include "UsrEngUnit.h"
#include "mensura.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace halmon;

namespace {

// Returns the whole file, or an empty array when the file cannot be opened, so a missing file
// fails the byte comparison instead of stopping the test.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE here leaves only this helper on failure, not the calling test, which then goes on
// and fails at its own later check.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An answer that carries only a path as its text, queued to answer one file dialog; the other
// fields keep their defaults.
win::ScriptedPrompter::Answer Open(const QString &path)
{
    win::ScriptedPrompter::Answer a;
    a.Text = path;
    return a;
}

// Each test gets a fresh temporary folder, which QTemporaryDir removes when the fixture is
// destroyed. Tests queue answers with Push and PushButton and check the questions through Asked.
class CalcFiles : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    win::ScriptedPrompter Prompter;
    QString Path(const char *name) const { return Dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(CalcFiles, SpectrumFileOperand)
{
    hal::SlotSettings s;
    hal::SetText(s.Signature, "sig");
    // Mode 1 with 4096 channels and McsKind 0 is the header that loads without complaint; the two
    // later files change one field each.
    s.Mode = 1;
    s.PhaChannels = 4096;
    s.McsKind = 0;
    auto counts = std::make_unique<Spectrum>();
    counts->fill(0);
    (*counts)[4095] = 8;
    (*counts)[2] = 3;
    ASSERT_TRUE(hal::WriteSpcFile(Path("a.dat"), s, counts->data()));
    // McsKind 2 still loads, but with a warning, and the header comes back with 4096 MCS channels
    // and a threshold of 1000.
    s.McsKind = 2;
    s.McsChannels = 512;
    ASSERT_TRUE(hal::WriteSpcFile(Path("kind2.dat"), s, counts->data()));
    // Mode 2 with 1000 MCS channels is refused with -1 and no message; Asked grows only by the
    // file dialog.
    s.Mode = 2;
    s.McsKind = 0;
    s.McsChannels = 1000;
    ASSERT_TRUE(hal::WriteSpcFile(Path("mcs1000.dat"), s, counts->data()));

    TCalcModule m;
    // The first text becomes the dialog caption and the third ends the open-failure message, as
    // the checks below show.
    m.MsgText = {QStringLiteral("Calculate with File"), QStringLiteral("Select"), QStringLiteral("Cannot open")};
    // No answer is queued, so the file dialog ends cancelled and the call returns 1.
    EXPECT_EQ(m.ReadDataFile(QStringLiteral("Select")), 1); // cancelled
    Prompter.Push(Open(Path("a.dat")));
    ASSERT_EQ(m.ReadDataFile(QStringLiteral("Select")), 0);
    EXPECT_EQ(m.SpecB[4095], 8);
    EXPECT_EQ(m.Header.PhaChannels, 4096);
    // Two questions so far: the cancelled file dialog and the answered one.
    EXPECT_EQ(Prompter.Asked.size(), 2u); // the two file dialogs, no message

    Prompter.Push(Open(Path("kind2.dat")));
    ASSERT_EQ(m.ReadDataFile(QStringLiteral("Select")), 0);
    EXPECT_EQ(Prompter.Asked.back().Text, "Open Type\n\nWrong file type !\nchange normal header.");
    EXPECT_EQ(m.Header.McsChannels, 4096);
    EXPECT_EQ(m.Header.Thresh, 1000);

    const size_t asked = Prompter.Asked.size();
    Prompter.Push(Open(Path("mcs1000.dat")));
    EXPECT_EQ(m.ReadDataFile(QStringLiteral("Select")), -1); // silently refused
    EXPECT_EQ(Prompter.Asked.size(), asked + 1);
    Prompter.Push(Open(Path("missing.dat")));
    EXPECT_EQ(m.ReadDataFile(QStringLiteral("Select")), -2);
    EXPECT_EQ(Prompter.Asked.back().Text, "Open File\nCannot open");

    // The whole command: the file name without its folder in the caption, times the factor.
    m.SpecA.fill(1);
    // With SpecA all ones and a factor of 2, the expected values are twice the file's counts: 3
    // becomes 6, 8 becomes 16 and an empty channel stays 0.
    Prompter.Push(Open(Path("a.dat")));
    win::ScriptedPrompter::Answer dlg;
    dlg.Fill = [](QDialog &dialog) {
        auto &d = dynamic_cast<TMemClcMcaDlg &>(dialog);
        EXPECT_EQ(d.windowTitle(), "Calculate with File a.dat");
        EXPECT_EQ(d.Label2->text(), "× FILE）");
        d.ComboBox1->setCurrentIndex(2);
        d.MaskEdit1->setText(QStringLiteral("2"));
        d.OKBtn->click();
    };
    Prompter.Push(dlg);
    EXPECT_EQ(m.CalcFile(), 0);
    EXPECT_EQ(m.Accepted, 1);
    EXPECT_EQ(m.SpecA[2], 6);
    EXPECT_EQ(m.SpecA[4095], 16);
    EXPECT_EQ(m.SpecA[0], 0);
}

TEST_F(CalcFiles, PeakSearchParameterFileRoundTrip)
{
    TfrmPeakFind a;
    a.Edit1->setText(QStringLiteral("10"));
    a.Edit2->setText(QStringLiteral("4000"));
    a.Edit3->setText(QStringLiteral("3"));
    a.Edit4->setText(QStringLiteral("6"));
    a.Edit5->setText(QStringLiteral("9"));
    a.Edit6->setText(QStringLiteral("4"));
    a.ComboBox1->setCurrentIndex(1);
    a.editEngFName->setText(QStringLiteral("/t/std_mix.eng"));
    a.Edit7->setText(QStringLiteral("2.0"));
    a.ComboBox2->setCurrentIndex(1);
    a.Edit8->setText(QStringLiteral("1988.00"));
    a.Edit9->setText(QStringLiteral("1460.80"));
    a.ComboBox3->setCurrentIndex(2);
    a.editIsoFName->setText(QStringLiteral("/t/mca.iso"));
    a.Edit10->setText(QStringLiteral("0.50"));
    // The file holds one value per line with CRLF ends. "3" is written as "3.00". ComboBox2 at
    // index 1 is written as 2, while ComboBox1 and ComboBox3 write their index as it is.
    ASSERT_EQ(a.SaveParamFile(Path("p")), 0); // no dot: ".pfd" added
    EXPECT_EQ(FileBytes(Path("p.pfd")), "10\r\n4000\r\n3.00\r\n6\r\n9\r\n4\r\n1\r\n/t/std_mix.eng\r\n2.0\r\n2\r\n"
                                        "1988.00\r\n1460.80\r\n2\r\n/t/mca.iso\r\n0.50\r\n");
    // Loading must open the file for reading only, or this read-only file would fail.
    QFile::setPermissions(Path("p.pfd"), QFile::ReadOwner); // a read-only file loads
    TfrmPeakFind b;
    ASSERT_EQ(b.LoadParamFile(Path("p.pfd")), 0);
    EXPECT_EQ(b.Edit3->text(), "3.00");
    EXPECT_EQ(b.ComboBox2->currentIndex(), 1);
    EXPECT_EQ(b.ComboBox3->currentIndex(), 2);
    EXPECT_EQ(b.editIsoFName->text(), "/t/mca.iso");
    EXPECT_EQ(b.Edit10->text(), "0.50");
    // A file that does not exist gives -2.
    EXPECT_EQ(b.LoadParamFile(Path("none.pfd")), -2);

    // LF ends, quotes, out-of-range list values and a short file.
    WriteBytes(Path("short.pfd"), "\"20\"x\n30\n2.5\n7\n8\n5\n9\n\"\"\n");
    // The quotes around "20" are dropped, as is the text after them. "2.5" loads as it stands,
    // without the two decimals a save would give. The empty quoted name clears "keep".
    TfrmPeakFind c;
    c.editEngFName->setText(QStringLiteral("keep"));
    c.Edit10->setText(QStringLiteral("0.7"));
    ASSERT_EQ(c.LoadParamFile(Path("short.pfd")), 0);
    EXPECT_EQ(c.Edit1->text(), "20");
    EXPECT_EQ(c.Edit3->text(), "2.5");
    EXPECT_EQ(c.ComboBox1->currentIndex(), 0); // 9 is not in the list
    EXPECT_EQ(c.editEngFName->text(), "");
    EXPECT_EQ(c.Edit10->text(), "0.7"); // past the file's end

    // List values too large for any number type leave the lists as they were.
    WriteBytes(Path("huge.pfd"), "1\n2\n3\n4\n5\n6\n99999999999999999999\nx\n1\n-1e300\n1\n1\n4294967297\n");
    // Each list is set to index 1 first, so the checks show that the values too large to read left
    // them untouched.
    TfrmPeakFind d;
    d.ComboBox1->setCurrentIndex(1);
    d.ComboBox2->setCurrentIndex(1);
    d.ComboBox3->setCurrentIndex(1);
    ASSERT_EQ(d.LoadParamFile(Path("huge.pfd")), 0);
    EXPECT_EQ(d.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(d.ComboBox2->currentIndex(), 1);
    EXPECT_EQ(d.ComboBox3->currentIndex(), 1);

    // A name in a folder with a dot still gets its extension.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("v1.2")));
    // The folder "v1.2" has a dot, so the extension check must look only at the file name.
    ASSERT_EQ(a.SaveParamFile(Path("v1.2/q")), 0);
    EXPECT_TRUE(QFile::exists(Path("v1.2/q.pfd")));
}

TEST_F(CalcFiles, PeakFindDialogModes)
{
    TfrmPeakFind d;
    // Mode 1 hides the list and the isotope fields and keeps Edit7. FormShow with Mode 0 must show
    // them again, or the hiding would carry over to later showings.
    d.Mode = 1;
    d.FormShow();
    EXPECT_EQ(d.windowTitle(), "Auto Energy Calib");
    EXPECT_TRUE(d.ComboBox1->isHidden());
    EXPECT_TRUE(d.editIsoFName->isHidden());
    EXPECT_TRUE(d.Labels[13]->isHidden());
    EXPECT_FALSE(d.Edit7->isHidden());
    d.Mode = 0;
    d.FormShow();
    EXPECT_FALSE(d.ComboBox1->isHidden());
    // Refer after entering the energy table edit chooses that file.
    d.ReferTarget = 1;
    // With ReferTarget 1, Button1 opens the energy table dialog and puts the chosen path into
    // editEngFName.
    Prompter.Push(Open(QStringLiteral("/x/my.eng")));
    d.Button1Click(0);
    EXPECT_EQ(Prompter.Asked.back().Title, "Read Energy Table File");
    EXPECT_EQ(d.editEngFName->text(), "/x/my.eng");
}

TEST_F(CalcFiles, UserEnergyTableRoundTrip)
{
    TCalcModule m;
    m.Header.EnergyB = 0.5f;
    // New table: the defaults (Co-57 at 122.06 keV) stored as shown.
    Prompter.PushButton(win::BtnYes);
    // Yes at the first question starts a new table. The defaults are shown with one decimal, so
    // 122.06 appears as "122.1", and the file stores the shown value. Label5 prints EnergyB 0.5 as
    // "5.0000e-01".
    win::ScriptedPrompter::Answer form;
    form.Fill = [this](QDialog &dialog) {
        auto &f = dynamic_cast<TUserEngForm &>(dialog);
        EXPECT_EQ(f.Edits[0]->text(), "122.1");
        EXPECT_EQ(f.Edits[7]->text(), "1836.1");
        EXPECT_EQ(f.Edits[8]->text(), "0.0");
        EXPECT_EQ(f.Label5->text(), "A=0.0000e+00 B=5.0000e-01 C=0.0000e+00");
        f.Edits[19]->setText(QStringLiteral("2614.5"));
        // A path without an extension is saved with ".eng" added, as sample.eng.
        f.PathEdit->setText(Path("sample"));
        f.Button1->click();
    };
    Prompter.Push(form);
    EXPECT_EQ(m.EditUserEngTable(), 0);
    EXPECT_EQ(m.Accepted, 1);
    std::array<float, 20> table{};
    ASSERT_EQ(FileEngRead(Path("sample.eng").toUtf8().constData(), table.data(), 20), 0);
    EXPECT_FLOAT_EQ(table[0], 122.1f);
    EXPECT_FLOAT_EQ(table[19], 2614.5f);

    // Load it back; OK on the same name asks before overwriting, No keeps the dialog open.
    Prompter.PushButton(win::BtnNo);
    // No at the first question loads an existing file. Inside the dialog, No to the overwrite
    // question sets Result to -1 and keeps the dialog open, and Button2 then cancels it.
    Prompter.Push(Open(Path("sample.eng")));
    win::ScriptedPrompter::Answer again;
    again.Fill = [this](QDialog &dialog) {
        auto &f = dynamic_cast<TUserEngForm &>(dialog);
        EXPECT_EQ(f.Edits[19]->text(), "2614.5");
        EXPECT_EQ(f.PathEdit->text(), Path("sample.eng"));
        Prompter.PushButton(win::BtnNo);
        f.Button1->click();
        EXPECT_EQ(f.Result, -1);
        EXPECT_EQ(Prompter.Asked.back().Text, "File Save\n\nThe same file exists.Do you overwrite?");
        f.Button2->click();
    };
    Prompter.Push(again);
    // The call returns 0 even though the dialog was cancelled; only Accepted tells the two apart.
    EXPECT_EQ(m.EditUserEngTable(), 0); // the dialog's result: cancelled
    EXPECT_EQ(m.Accepted, 0);

    // A file that is no energy table: its warning, no dialog.
    WriteBytes(Path("bad.eng"), "nonsense");
    // A file that cannot be read as an energy table returns MENSURA_ENG_CANNOT_READ and shows its
    // warning before any dialog opens.
    Prompter.PushButton(win::BtnNo);
    Prompter.Push(Open(Path("bad.eng")));
    EXPECT_EQ(m.EditUserEngTable(), MENSURA_ENG_CANNOT_READ);
    EXPECT_EQ(Prompter.Asked.back().Text, "Energy table File load\nCan't read data !!");

    // OK with the initial name "*.eng" asks for a file; refusing it keeps the dialog open.
    Prompter.PushButton(win::BtnYes);
    // No answer is queued for the save dialog that Button1 opens, so the save is refused and
    // Result stays -1.
    win::ScriptedPrompter::Answer star;
    star.Fill = [this](QDialog &dialog) {
        auto &f = dynamic_cast<TUserEngForm &>(dialog);
        EXPECT_EQ(f.PathEdit->text(), "*.eng");
        f.Button1->click();
        EXPECT_EQ(Prompter.Asked.back().Title, "Write Energy Table File");
        EXPECT_EQ(f.Result, -1);
        f.Button2->click();
    };
    Prompter.Push(star);
    EXPECT_EQ(m.EditUserEngTable(), 0);
    EXPECT_EQ(m.Accepted, 0);

    // Cancel at the first question.
    Prompter.PushButton(win::BtnCancel);
    // Cancel at the first question returns nonzero and opens no dialog.
    EXPECT_NE(m.EditUserEngTable(), 0);
    EXPECT_EQ(m.Accepted, 0);
}

TEST_F(CalcFiles, UserEnergyTableRefusesANegativeEnergyAndStaysOpen)
{
    TCalcModule m;
    Prompter.PushButton(win::BtnYes);
    win::ScriptedPrompter::Answer form;
    form.Fill = [this](QDialog &dialog) {
        auto &f = dynamic_cast<TUserEngForm &>(dialog);
        // Real key and mouse events need the window shown and exposed first.
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        f.PathEdit->setText(Path("neg"));
        QLineEdit *e = f.Edits[2];
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("-165.9"));
        ASSERT_EQ(e->text(), "-165.9");
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        // Edits[2] is named "#  3" in the message: the number counts from 1 and is padded to three
        // places.
        EXPECT_EQ(Prompter.Asked.back().Text, "Energy table\n\nSTD Energy #  3: an energy cannot be negative.");
        EXPECT_EQ(f.Result, -1);
        EXPECT_NE(f.result(), int(QDialog::Accepted));
        EXPECT_FALSE(QFile::exists(Path("neg.eng")));
        // The typed table is still there to mend.
        EXPECT_EQ(f.Edits[1]->text(), "136.5");
        // After the typed value is mended, the same click is accepted and neg.eng is written;
        // table[3] keeps its default of 661.7.
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("165.9"));
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
    };
    Prompter.Push(form);
    EXPECT_EQ(m.EditUserEngTable(), 0);
    EXPECT_EQ(m.Accepted, 1);
    std::array<float, 20> table{};
    ASSERT_EQ(FileEngRead(Path("neg.eng").toUtf8().constData(), table.data(), 20), 0);
    EXPECT_FLOAT_EQ(table[2], 165.9f);
    EXPECT_FLOAT_EQ(table[3], 661.7f);
}

// ComData points at this fixture's own data only for the length of a test and is reset before Data
// is destroyed, so no later test sees a dangling pointer.
class Calibration : public CalcFiles {
protected:
    TComData Data;
    void SetUp() override { ComData = &Data; }
    void TearDown() override { ComData = nullptr; }
};

TEST_F(Calibration, TwoPoints)
{
    TfrmEcalS w;
    w.Slot = 3;
    w.Edit1->setText(QStringLiteral("100"));
    w.Edit2->setText(QStringLiteral("50"));
    w.Edit3->setText(QStringLiteral("600"));
    w.Edit4->setText(QStringLiteral("300"));
    Data.Slots[3].EnergyA = 1;
    w.OKBtnClick();
    for (const hal::SlotSettings *s : {&Data.Slots[3], &Data.McaSetup}) {
        EXPECT_EQ(s->EnergyA, 0);
        EXPECT_FLOAT_EQ(s->EnergyB, 2);
        EXPECT_FLOAT_EQ(s->EnergyC, 0);
    }
    // Equal channels change nothing and say why.
    Data.Slots[3].EnergyA = 7;
    // Channels 50 and 50 would divide by zero, so nothing changes and a warning is shown.
    w.Edit4->setText(QStringLiteral("50"));
    w.OKBtnClick();
    EXPECT_EQ(Data.Slots[3].EnergyA, 7);
    EXPECT_FLOAT_EQ(Data.Slots[3].EnergyB, 2);
    EXPECT_EQ(Prompter.Asked.back().Icon, win::MsgIcon::Warning);

    // Markers: the sorted channel texts of this showing only.
    w.UseMarkers = '1';
    // -1 marks an unused marker. Of 900, 120 and 40, the two smallest fill Edit2 and Edit4 in
    // order, right-aligned to four characters. On the next showing one marker overwrites only
    // Edit2, and Edit4 keeps " 120".
    w.MarkerCh.fill(-1);
    w.MarkerCh[0] = 900;
    w.MarkerCh[4] = 120;
    w.MarkerCh[6] = 40;
    w.FormShow();
    EXPECT_EQ(w.Edit2->text(), "  40");
    EXPECT_EQ(w.Edit4->text(), " 120");
    w.MarkerCh.fill(-1);
    w.MarkerCh[2] = 700;
    w.FormShow();
    EXPECT_EQ(w.Edit2->text(), " 700");
    EXPECT_EQ(w.Edit4->text(), " 120");
}

TEST_F(Calibration, ManyPointsTableAndFit)
{
    TfrmEcalM w;
    // Column 1 holds the energy and column 2 the channel. Counting stops at row 2, whose channel
    // is empty, so row 3 is not counted and PointCount is 1.
    w.SetCell(1, 1, QStringLiteral("100"));
    w.SetCell(2, 1, QStringLiteral("50"));
    w.SetCell(1, 2, QStringLiteral("200"));
    w.SetCell(1, 3, QStringLiteral("300"));
    w.SetCell(2, 3, QStringLiteral("150"));
    w.CountPoints();
    EXPECT_EQ(w.PointCount, 1); // row 2's channel is empty

    // One point: nothing changes, and the window says why.
    Data.CurSlot = 2;
    // A single point cannot give a fit, so EnergyB stays 3 and a warning is shown.
    Data.Slots[2].EnergyB = 3;
    w.OKBtnClick();
    EXPECT_EQ(Data.Slots[2].EnergyB, 3);
    EXPECT_EQ(Prompter.Asked.back().Icon, win::MsgIcon::Warning);

    // 20 points of a known quadratic.
    for (int r = 1; r <= 20; ++r) {
        // The energies come from E = 2e-5·ch² + 0.4·ch + 3 with four decimals; for example,
        // channel 100 gives 0.2 + 40 + 3 = 43.2. These twenty rows overwrite rows 1 to 3.
        const double ch = 100.0 * r;
        w.SetCell(1, r, QString::number(2e-5 * ch * ch + 0.4 * ch + 3.0, 'f', 4));
        w.SetCell(2, r, QString::number(ch));
    }
    w.OKBtnClick();
    for (const hal::SlotSettings *s : {&Data.Slots[2], &Data.McaSetup}) {
        EXPECT_NEAR(s->EnergyA, 2e-5, 1e-7);
        EXPECT_NEAR(s->EnergyB, 0.4, 1e-3);
        EXPECT_NEAR(s->EnergyC, 3.0, 0.2);
    }

    // A cell that is no number ends OK with nothing stored.
    Data.Slots[2].EnergyA = 9;
    // The channel "abc" in row 4 stops the fit, and EnergyA keeps its value of 9.
    w.SetCell(2, 4, QStringLiteral("abc"));
    w.OKBtnClick();
    EXPECT_EQ(Data.Slots[2].EnergyA, 9);

    // Save "cal" as cal.txt without a line end after the last line, load it into a fresh window.
    TfrmEcalM x;
    x.SetCell(1, 1, QStringLiteral("122.06"));
    x.SetCell(2, 1, QStringLiteral("245"));
    x.SetCell(1, 2, QStringLiteral("661.66"));
    x.SetCell(2, 2, QStringLiteral("1320"));
    // The return value is the byte count: 10 for "122.06,245", 2 for CRLF and 11 for "661.66,1320"
    // make 23, with "txt" appended to "cal".
    EXPECT_EQ(x.WriteTableFile(Path("cal"), x.TableText(), QStringLiteral("txt")), 23);
    EXPECT_EQ(FileBytes(Path("cal.txt")), "122.06,245\r\n661.66,1320");
    TfrmEcalM y;
    Prompter.Push(Open(Path("cal.txt")));
    y.ReadTextFile1Click();
    EXPECT_EQ(y.Cell(1, 1), "122.06");
    EXPECT_EQ(y.Cell(2, 2), "1320");
    EXPECT_EQ(y.Cell(1, 3), "");

    // Markers fill the rows sorted, energies sorted on their own.
    y.UseMarkers = '1';
    // The row with channel 120 and energy 60 comes first, with the energy printed eight wide with
    // two decimals.
    y.MarkerCh.fill(-1);
    y.MarkerCh[0] = 900;
    y.MarkerEnergy[0] = 450.f;
    y.MarkerCh[3] = 120;
    y.MarkerEnergy[3] = 60.f;
    y.FormShow();
    EXPECT_EQ(y.Cell(2, 1), " 120");
    EXPECT_EQ(y.Cell(1, 1), "   60.00");
    EXPECT_EQ(y.Cell(2, 2), " 900");
}

TEST(TextLines, LinesAndNumbers)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("t.txt"));
    // CRLF and LF both end a line, an empty line is kept, and the last line needs no ending.
    WriteBytes(p, "a\r\nb\n\nc");
    QStringList lines;
    ASSERT_TRUE(ReadTextLines(p, lines));
    EXPECT_EQ(lines, QStringList({"a", "b", "", "c"}));
    double v = 0;
    // Leading spaces are skipped and trailing text is ignored. An empty text, a leading letter,
    // inf, nan and a lone minus sign are refused.
    EXPECT_TRUE(LeadingNumber(QStringLiteral(" 12.5x"), v));
    EXPECT_EQ(v, 12.5);
    for (const char *bad : {"", "x1", "inf", "nan", "-"})
        EXPECT_FALSE(LeadingNumber(QString::fromLatin1(bad), v)) << bad;

    struct Whole { const char *text; bool ok; int value; };
    // Only values that fit in an int are accepted: 2147483648 is one past the largest and is
    // refused. A decimal point also refuses, and n reads 0 after every refusal.
    for (const Whole &w : {Whole{"7", true, 7}, Whole{"-3x", true, -3}, Whole{"2147483647", true, 2147483647},
                           Whole{"2147483648", false, 0}, Whole{"-2147483649", false, 0}, Whole{"2.5", false, 0},
                           Whole{"99999999999999999999", false, 0}, Whole{"1e400", false, 0}}) {
        int n = 0;
        EXPECT_EQ(LeadingWholeNumber(QString::fromLatin1(w.text), n), w.ok) << w.text;
        EXPECT_EQ(n, w.value) << w.text;
    }
    // Empty fields are skipped. A line with one field gives an empty second value.
    EXPECT_EQ(SplitTableLine(QStringLiteral(",,661.6,,1200")), std::make_pair(QString("661.6"), QString("1200")));
    EXPECT_EQ(SplitTableLine(QStringLiteral("122")), std::make_pair(QString("122"), QString()));
}

} // namespace
