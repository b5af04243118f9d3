// PeakReportTest.cpp - the peak search report: the isotope table file, the clipboard text byte for
// byte (expected text produced independently from the report's formats), the isotope name rule
// and the printed page layout.
#include "CalcUnit.h"
#include "PeakReport.h"
#include "Prompter.h"
#include "mensura.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

using namespace halmon;

namespace {

// An mca.iso image: count, comment, entries of energy, 4 unread bytes and a 16-byte name.
QByteArray IsoImage(const std::vector<std::pair<float, const char *>> &entries, int count = -1)
{
    // The count argument lets a test declare a different number of entries than it supplies, to
    // build short or inconsistent files; every field is written back to back with no padding
    // between them.
    QByteArray b;
    // Only a negative count falls back to the entries' size, so IsoImage({}, -4) writes a count of
    // 0, not -4.
    const int16_t n = int16_t(count < 0 ? int(entries.size()) : count);
    // The count's two bytes are copied straight from the int16_t, so they are in the machine's own
    // byte order.
    b.append(reinterpret_cast<const char *>(&n), 2);
    QByteArray comment(64, '\0');
    // The comment field stays 64 bytes long: "test" replaces its first 4 zero bytes and the other
    // 60 stay zero.
    comment.replace(0, 4, "test");
    b.append(comment);
    for (const auto &[energy, name] : entries) {
        b.append(reinterpret_cast<const char *>(&energy), 4);
        b.append(4, '\x55');
        QByteArray field(16, '\0');
        // The name replaces as many zero bytes as it has characters, so a shorter name leaves the
        // 16-byte field zero-padded with no extra terminator.
        field.replace(0, int(std::strlen(name)), name);
        b.append(field);
    }
    return b;
}

// Holds one peak search block with two peaks and a report input that borrows it; each test changes
// fields of *Block or In and then calls the report functions, which read the peaks through
// In.Block.
class PeakReport : public ::testing::Test {
protected:
    std::unique_ptr<PeakFindBlock> Block = std::make_unique<PeakFindBlock>();
    PeakReportInput In;

    void SetUp() override
    {
        PeakFindBlock &b = *Block;
        // Zeroing the whole block first leaves every unset coefficient at 0, which is why the
        // clipboard text prints Coefficients[0] and [2] as 0.000000e+00.
        std::memset(&b, 0, sizeof b);
        // In the order the clipboard text shows them: channel size 4096, start 10, stop 4000,
        // sensitivity 3.0, estimated FWHM 6, filter width 9, recognize 4, max peak 3, isotope
        // difference 0.5, energy difference 2.0, calibration type 2, known peak channel 1988 and
        // known energy 1460.8.
        b.Params = {4096, 10, 4000, 3.0f, 6, 9, 4, 3, 0.5f, 2.0f, 2, 1988.0f, 1460.8f, {}};
        std::strcpy(b.IsoPath, "/d/mca.iso");
        std::strcpy(b.EngPath, "/d/std_mix.eng");
        // With only the linear term set, energy is 0.5 × channel: 1323.2 gives 661.6 keV and 2000
        // gives 1000.0 keV, as in the expected rows.
        b.Coefficients[1] = 0.5f;
        b.FwhmCoef[0] = 0.05f;
        b.FwhmCoef[1] = 1.0f;
        b.PeakCount = 2;
        const float ch[2] = {1323.2f, 2000.0f}, net[2] = {1000.5f, 50.0f}, bg[2] = {20.3f, 10.0f},
                    err[2] = {0.0312f, 0.5f}, fwhm[2] = {5.5f, 6.0f};
        // Peak 1 has flag 3, printed as *DB*, with isotope 0 (Cs-137). Peak 2 has flag -1, printed
        // as Weak, with no name after it.
        const int32_t flag[2] = {3, -1}, iso[2] = {0, 1};
        for (int i = 0; i < 2; ++i) {
            b.PeakCh[i] = ch[i];
            b.NetCounts[i] = net[i];
            b.BackCounts[i] = bg[i];
            b.Error[i] = err[i];
            b.FwhmCh[i] = fwhm[i];
            b.Flag[i] = flag[i];
            b.IsoIndex[i] = iso[i];
        }
        In.Block = &b;
        In.Calibrated = true;
        // The heading date is printed without zero padding ("2026/1/2 3:4:5"), unlike the measure
        // date, which is padded.
        In.DateText = ReportDateText(2026, 1, 2, 3, 4, 5);
        In.DataName = QStringLiteral("spec.dat");
        In.Comment = QStringLiteral("cmt");
        // The last two values appear as Live 100 and Real 110.
        In.MeasureInfo = {2026, 1, 2, 0, 3, 4, 5, 100, 110};
        // The table is filled directly, so these tests read no isotope file.
        In.Isotopes = {{662.5f, QStringLiteral("Cs-137")}, {1003.7f, QStringLiteral("X")}};
    }
};

TEST_F(PeakReport, ClipboardTextByteForByte)
{
    // Fields are separated by tabs and every line ends in \n; each peak row ends with its flag
    // word and its isotope name.
    EXPECT_EQ(PeakReportClipText(In).toStdString(), "[ AUTOMATIC PEAK SEARCH (Find) ]\tReport\t2026/1/2 3:4:5\nData File:\tspec.dat\nComment:\tcmt\nMeasure:\tDate\t2026/01/02 03:04:05\t          Live\t100     \tReal\t110     \n\n\nParameter:\t\tCh Size          =\t4096\t          Start Ch    =\t10  \n\tStop Ch         =\t4000\t          Sensitive    =\t3.0 \n\tEst. FWHM      =\t6   \t           Filter Width  =\t9   \n\tRecognize Ch   =\t4   \t          Max Peak    =\t3   \n\tIsotope Table File Name        =\t/d/mca.iso\n\tDiff Eng from Iso Table (Pkf)   =\t0.5\n              Energy Table File Name         =\t/d/std_mix.eng\n              Diff Eng from Eng Table (Ecal) =\t2.0\n              Energy Calib Type               =\t2 \n\n              Known Peak Ch                  =\t1988.00 \n              Known Standard Energy         =\t1460.80 \n\n\nEnergy[keV]   =\t[0.000000e+00]\t*Ch^2 +\t[5.000000e-01]\t*Ch +\t[0.000000e+00]\nFWHM  [keV] =\t[5.000000e-02]\t*sqrt(Eng) +\t[1.000000e+00]\n\n\n  No.\tPk[ch]\tPk[KeV]\tNet[cts]\tBg.[cts]\tErr[s/net]\tFWHM[ch]\n   1\t 1323.20\t  661.60\t   1000.5\t     20.3\t   0.03\t    5.50\t*DB*\tCs-137\n   2\t 2000.00\t 1000.00\t     50.0\t     10.0\t   0.50\t    6.00\tWeak\t\n");
}

TEST_F(PeakReport, CalibrationLinesAndEmptyTable)
{
    // Calibration type 1 drops the two known-peak lines. Later, without calibration, the energy
    // table lines go too, and a report with no peaks ends at the column heading.
    Block->Params.CalibType = 1;
    QString t = PeakReportClipText(In);
    EXPECT_FALSE(t.contains("Known Peak Ch"));
    EXPECT_TRUE(t.contains("Energy Calib Type               =\t1 \n\nEnergy[keV]"));
    In.Calibrated = false;
    Block->PeakCount = 0;
    t = PeakReportClipText(In);
    EXPECT_FALSE(t.contains("Energy Table File Name"));
    EXPECT_TRUE(t.contains("(Pkf)   =\t0.5\n\nEnergy[keV]"));
    EXPECT_TRUE(t.endsWith("FWHM[ch]\n"));
    // 60 lines per page, so the whole short report fits on page 0.
    const auto items = PeakReportPrintItems(In, 60);
    EXPECT_EQ(items.back().Line, 16); // the FWHM line ends a report without peaks
    EXPECT_TRUE(items.back().Text.startsWith("FWHM  [keV] = [ 5.000000e-02]*sqrt(Eng) + "));
}

TEST_F(PeakReport, NumbersRoundAsCPrintfRoundsThem)
{
    // Values exactly halfway between two printed digits round to the even one, as printf does.
    Block->PeakCh[0] = 1323.125f;
    // 12.25 prints as 12.2 and 0.125 as 0.12. 1323.125 prints as 1323.12, and its energy of
    // 661.5625 prints as 661.56 under the ordinary rounding rule.
    Block->NetCounts[0] = 12.25f;
    Block->Error[0] = 0.125f;
    Block->Params.Sensitivity = 2.25f;
    const QString row = PeakReportClipText(In).split('\n').filter(QStringLiteral("   1\t")).value(0);
    EXPECT_TRUE(row.startsWith("   1\t 1323.12\t  661.56\t     12.2\t     20.3\t   0.12\t")) << row.toStdString();
    bool found = false;
    for (const ReportItem &i : PeakReportPrintItems(In, 60)) {
        if (i.Line == 8 && i.X == 2034) {
            EXPECT_EQ(i.Text, "= 2.2 ");
        }
        // The net counts column is printed at x 1137.
        if (i.X == 1137 && i.Text == "     12.2")
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(PeakReport, IsotopeNameWithinTheAllowedDifference)
{
    Block->PeakCh[0] = 1323.2f; // 661.6 keV
    // With an allowed difference of 0.5, only a truncated difference of 0 passes; after the change
    // below, 661.6 - 663.7 = -2.1 truncates to -2 and is refused.
    EXPECT_EQ(PeakIsotopeName(In, 0), "Cs-137");  // 661.6 - 662.5 truncates to 0
    In.Isotopes[0].Energy = 663.7f;
    EXPECT_EQ(PeakIsotopeName(In, 0), "");        // -2
    // An index past the two-entry table, or a negative one, gives an empty name whatever the
    // energies are.
    Block->IsoIndex[0] = 7;                        // outside the table
    EXPECT_EQ(PeakIsotopeName(In, 0), "");
    Block->IsoIndex[0] = -1;
    EXPECT_EQ(PeakIsotopeName(In, 0), "");
    // A count far beyond the arrays is held at MENSURA_MAX_PEAKS.
    Block->PeakCount = 5000;
    EXPECT_EQ(ReportPeakCount(*Block), MENSURA_MAX_PEAKS);
}

TEST_F(PeakReport, PrintedPagesStartWithTheHeading)
{
    Block->PeakCount = 5;
    // Calibrated type 2: energy line 19, FWHM 20, heading 22, rows from 23.
    const auto items = PeakReportPrintItems(In, 24);
    auto at = [&items](int page, int line, int x) -> QString {
        for (const ReportItem &i : items)
            if (i.Page == page && i.Line == line && i.X == x)
                return i.Text;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(at(0, 2, 0), "[ AUTOMATIC PEAK SEARCH (Find) ]");
    EXPECT_EQ(at(0, 2, 1572), "Report   2026/1/2 3:4:5");
    EXPECT_EQ(at(0, 5, 1572), "Live 100         Real 110     ");
    EXPECT_EQ(at(0, 8, 2034), "= 3.0 ");
    EXPECT_EQ(at(0, 17, 1572), "= 1460.80 ");
    EXPECT_EQ(at(0, 19, 0), "Energy[keV] = [ 0.000000e+00]*Ch^2 + [ 5.000000e-01]*Ch + [ 0.000000e+00]");
    EXPECT_EQ(at(0, 22, 340), "  Pk[ch]");
    EXPECT_EQ(at(0, 23, 20), "  1");
    EXPECT_EQ(at(0, 23, 3080), "Cs-137");
    EXPECT_EQ(at(0, 24, 20), "  2");
    EXPECT_EQ(at(0, 24, 2760), " Weak");
    EXPECT_EQ(at(1, 1, 20), "No.");  // the row on the last line is followed by a new page
    EXPECT_EQ(at(1, 2, 20), "  3");
    EXPECT_EQ(at(1, 4, 20), "  5");
}

TEST_F(PeakReport, IsotopeTableFile)
{
    QTemporaryDir dir;
    const QString p = dir.filePath(QStringLiteral("mca.iso"));
    // Truncate makes each write replace the whole file, so one path serves every case below.
    auto write = [&p](const QByteArray &b) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    };
    std::vector<IsoEntry> t;
    EXPECT_EQ(ReadIsotopeTable(dir.filePath(QStringLiteral("none.iso")), t), IsoReadStatus::NotOpened);
    write(IsoImage({{661.66f, "Cs-137"}, {1332.49f, "Co-60"}}));
    ASSERT_EQ(ReadIsotopeTable(p, t), IsoReadStatus::Ok);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].Name, "Co-60");
    EXPECT_FLOAT_EQ(t[1].Energy, 1332.49f);
    // A single byte cannot hold the 2-byte count.
    write(QByteArray(1, '\x01'));
    EXPECT_EQ(ReadIsotopeTable(p, t), IsoReadStatus::NoCount);
    // 30 bytes hold the count and only 28 of the 64 comment bytes.
    write(IsoImage({}, 3).left(30));
    EXPECT_EQ(ReadIsotopeTable(p, t), IsoReadStatus::NoComment);
    // The file declares 2 entries, but only 1 follows.
    write(IsoImage({{1.0f, "A"}}, 2));
    EXPECT_EQ(ReadIsotopeTable(p, t), IsoReadStatus::NoTable);
    // The negative count becomes the entries' size, 0, so the file declares an empty table and
    // reading it succeeds.
    write(IsoImage({}, -4));
    EXPECT_EQ(ReadIsotopeTable(p, t), IsoReadStatus::Ok);
    EXPECT_TRUE(t.empty());
}

TEST_F(PeakReport, ClipboardReportAsksBeforeReplacingAndNeedsTheIsotopeTable)
{
    QTemporaryDir dir;
    const QString iso = dir.filePath(QStringLiteral("mca.iso"));
    {
        QFile f(iso);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(IsoImage({{662.5f, "Cs-137"}}));
    }
    std::strcpy(Block->IsoPath, iso.toUtf8().constData());
    win::ScriptedPrompter prompter;
    TCalcModule m;
    m.DataName = QStringLiteral("spec.dat");
    QApplication::clipboard()->setText(QStringLiteral("old"));
    // Answering No leaves the old clipboard text in place.
    prompter.PushButton(win::BtnNo);
    m.CopyPeakReport(*Block, 1);
    EXPECT_EQ(QApplication::clipboard()->text(), "old");
    EXPECT_EQ(prompter.Asked.back().Text, "Something is copied in Clip Board.\n\nIs the content of Clip Board deleted?");
    prompter.PushButton(win::BtnYes);
    m.CopyPeakReport(*Block, 1);
    const QString text = QApplication::clipboard()->text();
    EXPECT_TRUE(text.startsWith("[ AUTOMATIC PEAK SEARCH (Find) ]\tReport\t"));
    EXPECT_TRUE(text.contains("\t*DB*\tCs-137\n"));

    // An unreadable isotope file gets the question-icon message and an empty clipboard, even after
    // Yes.
    std::strcpy(Block->IsoPath, "/nonexistent/mca.iso");
    prompter.PushButton(win::BtnYes);
    m.CopyPeakReport(*Block, 1);
    EXPECT_EQ(prompter.Asked.back().Text, "  ** Read ISO File **\n\nCan't read ISO FIle.");
    EXPECT_EQ(prompter.Asked.back().Icon, win::MsgIcon::Question);
    EXPECT_EQ(QApplication::clipboard()->text(), "");
}

} // namespace
