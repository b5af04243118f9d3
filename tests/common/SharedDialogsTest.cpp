// The dialogs both programs show: the status dialog and the channel-range dialog, on real widgets.
#include "ChngStatUnit.h"
#include "CpyTextDataDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <array>
#include <functional>
#include <string>

namespace hal {
namespace {

// Ten unit captions passed to the dialog as TimeUnitNames. The cases below show that the combo
// index is the stored unit value: index 3 is written as PhaTimeUnit 3, and index 8 as McsDwellUnit
// 8.
const std::array<QString, 10> UnitNames = {QStringLiteral("10μs"), QStringLiteral("100μs"), QStringLiteral("1ms"),
                                           QStringLiteral("10ms"), QStringLiteral("100ms"), QStringLiteral("1sec"),
                                           QStringLiteral("10sec"), QStringLiteral("EXT"), QStringLiteral("100sec"),
                                           QStringLiteral("255sec")};

// A PHA record whose values fill every field to its printed width.
SlotSettings WideRecord()
{
    // Each field holds a value that differs from its partner field, so a test can tell which field
    // a control wrote. StopMode 1 differs from McsKind 2, PhaTimeUnit 2 from McsDwellUnit 3, and
    // PhaChannels 4096 from McsChannels 1024.
    SlotSettings s;
    s.McaNumber = 17;
    s.Mode = 1;
    s.PhaChannels = 4096;
    s.PhaTimeUnit = 2;
    s.StopMode = 1;
    // INT32_MAX, so an unchanged preset has to survive the commit without being held at the
    // 2,000,000,000 ceiling that typed presets get.
    s.PresetTime = 2147483647;
    // Eleven characters with the sign; the unchanged test expects it shown as "-2147483647".
    s.LiveTime = -2147483647;
    s.RealTime = 123456789;
    s.StartYear = 2005;
    s.StartMonth = 3;
    s.StartDay = 7;
    s.StartHour = 23;
    s.StartMinute = 59;
    s.StartSecond = 58;
    s.EnergyA = -1.23456789e-3f; // "%9.6E" drops digits: shown, but not written back unchanged
    s.EnergyB = 0.5f;
    s.EnergyC = -12.0f;
    s.FwhmA = 3.14159274f;
    s.FwhmB = -0.001f;
    SetText(s.EnergyUnit, "keV");
    // 63 single-byte characters fill the comment field, and the dialog must show all of them.
    SetText(s.Comment, std::string(63, 'c'));
    s.McsKind = 2;
    s.McsChannels = 1024;
    s.McsDwell = 300;
    s.McsDwellUnit = 3;
    s.PresetSweeps = 77;
    return s;
}

// Each TEST_F gets a fresh fixture. Within one test, several Run calls share Slots and Setup, so
// what one OK commits is what the next dialog shows.
class StatusDialog : public ::testing::Test {
protected:
    // Value-initialised, so slots a test never fills stay all zero.
    std::array<SlotSettings, 8> Slots{};
    SlotSettings Setup;

    // Shows the dialog for `slot`, lets `edit` change its controls, then presses OK (or Cancel).
    void Run(int slot, const std::function<void(TChngStatDlg &)> &edit, bool ok = true)
    {
        // The options hold pointers into the fixture, and pressing OK writes straight into
        // Slots[slot] and, for some slots, into Setup. Both arrays must outlive the dialog, which
        // holds here because dlg is local to Run.
        ChngStatOptions o;
        o.Slots = Slots.data();
        o.SlotCount = int(Slots.size());
        o.Setup = &Setup;
        o.TimeUnitNames = UnitNames;
        TChngStatDlg dlg(o);
        dlg.PresetTexts = {QStringLiteral("Stop mode"), QStringLiteral("Preset time"), QStringLiteral("MCS mode"),
                           QStringLiteral("Preset sweeps")};
        // Set before show(). The edit callback can read controls already filled from Slots[slot],
        // as the unchanged test does.
        dlg.Slot = int16_t(slot);
        dlg.show();
        // A null edit means OK or Cancel is pressed on the controls exactly as the dialog filled
        // them.
        if (edit)
            edit(dlg);
        (ok ? dlg.OKBtn : dlg.CancelBtn)->click();
        EXPECT_EQ(dlg.Accepted, ok ? 1 : 0);
    }
};

TEST_F(StatusDialog, UnchangedOkChangesNoByteOfTheRecord)
{
    // Modes 1 and 2 are the PHA and MCS modes the other cases use; 99 and 0 are values outside
    // them. In every mode, OK with no edits must leave each header byte as it was.
    for (int16_t mode : {1, 2, 99, 0}) {
        SlotSettings s = WideRecord();
        s.Mode = mode;
        Slots[2] = s;
        QString shownComment, shownYear, shownLive;
        Run(2, [&](TChngStatDlg &d) {
            shownComment = d.Edit2->text();
            shownYear = d.MaskEdit5->text();
            shownLive = d.MaskEdit3->text();
        });
        // The whole encoded header is compared, not single fields. Any field rewritten from its
        // shown text, such as EnergyA after "%9.6E" drops digits, would fail here.
        EXPECT_EQ(EncodeHeader(Slots[2]), EncodeHeader(s)) << "mode " << mode;
        // Every value is shown whole.
        EXPECT_EQ(shownComment, QString(63, QLatin1Char('c')));
        EXPECT_EQ(shownYear, "2005/03/07");
        EXPECT_EQ(shownLive, "-2147483647");
    }
}

// Each case starts from WideRecord in slot 3 with its own Mode, applies one edit, and presses OK.
// Holds checks the field the edit targets and also a partner field that must keep its WideRecord
// value. For example, memory-size index 0 gives 64 PHA channels while McsChannels stays 1024.
TEST_F(StatusDialog, EachFieldCommitsItsOwnValue)
{
    struct Case {
        const char *What;
        int16_t Mode;
        std::function<void(TChngStatDlg &)> Edit;
        std::function<bool(const SlotSettings &)> Holds;
    } cases[] = {
        {"instrument number", 1, [](auto &d) { d.MaskEdit1->setText("5"); }, [](auto &s) { return s.McaNumber == 5; }},
        {"PHA unit by index", 1, [](auto &d) { d.ComboBox2->setCurrentIndex(3); },
         [](auto &s) { return s.PhaTimeUnit == 3 && s.McsDwellUnit == 3; }},
        {"stop mode", 1, [](auto &d) { d.ComboBox4->setCurrentIndex(0); },
         [](auto &s) { return s.StopMode == 0 && s.McsKind == 2; }},
        {"memory size", 1, [](auto &d) { d.ComboBox3->setCurrentIndex(0); },
         [](auto &s) { return s.PhaChannels == 64 && s.McsChannels == 1024; }},
        {"preset held at 2,000,000,000", 1, [](auto &d) { d.MaskEdit2->setText("9999999999"); },
         [](auto &s) { return s.PresetTime == 2000000000; }},
        {"empty preset keeps the value", 1, [](auto &d) { d.MaskEdit2->setText(""); },
         [](auto &s) { return s.PresetTime == 2147483647; }},
        {"start date", 1, [](auto &d) { d.MaskEdit5->setText("1999/12/31"); },
         [](auto &s) { return s.StartYear == 1999 && s.StartMonth == 12 && s.StartDay == 31; }},
        {"date with a missing part keeps it", 1, [](auto &d) { d.MaskEdit5->setText("2010/4"); },
         [](auto &s) { return s.StartYear == 2010 && s.StartMonth == 4 && s.StartDay == 7; }},
        {"start time", 1, [](auto &d) { d.MaskEdit6->setText("01:02:03"); },
         [](auto &s) { return s.StartHour == 1 && s.StartMinute == 2 && s.StartSecond == 3; }},
        {"live and real time", 1, [](auto &d) { d.MaskEdit3->setText("10"); d.MaskEdit4->setText("20"); },
         [](auto &s) { return s.LiveTime == 10 && s.RealTime == 20; }},
        {"energy calibration", 1, [](auto &d) { d.Edit7->setText("1.500000E+00"); d.Edit11->setText("-2"); },
         [](auto &s) { return s.EnergyA == 1.5f && s.FwhmB == -2.0f; }},
        {"energy unit and comment", 1, [](auto &d) { d.Edit1->setText("MeV"); d.Edit2->setText("new"); },
         [](auto &s) { return GetText(s.EnergyUnit) == "MeV" && GetText(s.Comment) == "new"; }},
        {"MCS kind as a number", 2, [](auto &d) { d.ComboBox4->setCurrentIndex(0); },
         [](auto &s) { return s.McsKind == 0 && s.StopMode == 1; }},
        {"MCS dwell unit only", 2, [](auto &d) { d.ComboBox2->setCurrentIndex(8); },
         [](auto &s) { return s.McsDwellUnit == 8 && s.PhaTimeUnit == 2; }},
        {"MCS sweeps and dwell", 2, [](auto &d) { d.MaskEdit2->setText("5"); d.MaskEdit7->setText("9"); },
         [](auto &s) { return s.PresetSweeps == 5 && s.McsDwell == 9 && s.PresetTime == 2147483647; }},
        {"switch to MCS", 1,
         [](auto &d) {
             // The change handler is called directly after the index is set, so the controls
             // switch to MCS before the memory size is chosen. Index 7 then gives 64·2^7 = 8192 in
             // McsChannels, and PhaChannels keeps 4096.
             d.ComboBox1->setCurrentIndex(1);
             d.ComboBox1Change();
             d.ComboBox3->setCurrentIndex(7);
         },
         [](auto &s) { return s.Mode == 2 && s.McsChannels == 8192 && s.PhaChannels == 4096; }},
    };
    // WideRecord is reloaded for each case, so one case's commit cannot leak into the next.
    for (const Case &c : cases) {
        SlotSettings s = WideRecord();
        s.Mode = c.Mode;
        Slots[3] = s;
        Run(3, c.Edit);
        EXPECT_TRUE(c.Holds(Slots[3])) << c.What;
    }
}

// Cancel first: neither Setup nor the slot changes (Setup stays 0, the slot keeps 3). The same
// edit with OK then sets both to 1. Slot 4 shows the other side: its record changes but Setup,
// reset to zeros, does not.
TEST_F(StatusDialog, MirrorsTheLiveSlotIntoTheSettingsOnlyOnOk)
{
    Slots[1] = WideRecord();
    Slots[1].Mode = 2;
    Run(1, [](auto &d) { d.ComboBox2->setCurrentIndex(1); }, false);
    EXPECT_EQ(Setup.McsDwellUnit, 0);
    EXPECT_EQ(Slots[1].McsDwellUnit, 3);
    Run(1, [](auto &d) { d.ComboBox2->setCurrentIndex(1); });
    EXPECT_EQ(Setup.McsDwellUnit, 1);
    EXPECT_EQ(Slots[1].McsDwellUnit, 1);
    Setup = SlotSettings{};
    Slots[4] = WideRecord();
    Run(4, [](auto &d) { d.MaskEdit1->setText("3"); });
    EXPECT_EQ(Slots[4].McaNumber, 3);
    EXPECT_EQ(Setup.McaNumber, 0);
}

TEST_F(StatusDialog, ShowsOldCharacterKindsAndShortYears)
{
    // McsKind is accepted both as the characters '0' and '1' and as the numbers 0 and 1, and both
    // forms select the same combo item.
    for (const auto &[kind, item] : {std::pair<int16_t, int>{'0', 0}, {'1', 1}, {0, 0}, {1, 1}}) {
        SlotSettings s = WideRecord();
        s.Mode = 2;
        s.McsKind = kind;
        // A two-digit year is shown as stored, "99/03/07", with no century added.
        s.StartYear = 99;
        Slots[2] = s;
        // C++17 lambdas cannot capture structured bindings, so kind and item are copied in through
        // init-captures.
        Run(2, [&, kind = kind, item = item](TChngStatDlg &d) {
            EXPECT_EQ(d.ComboBox4->currentIndex(), item) << kind;
            EXPECT_EQ(d.MaskEdit5->text(), "99/03/07");
            // The dwell edit, which the sweeps-and-dwell case writes to McsDwell, is visible in
            // MCS mode.
            EXPECT_TRUE(d.MaskEdit7->isVisibleTo(&d));
        });
    }
}

TEST_F(StatusDialog, TheCommentEditHoldsWhatTheFieldsBytesHold)
{
    Slots[2] = WideRecord();
    // Typed on purpose into an emptied edit: 81 bytes are more than the 63 the comment field
    // holds.
    const QString typed(27, QChar(0x65E5)); // 27 three-byte characters: 81 bytes
    QString shown;
    Run(2, [&](TChngStatDlg &d) {
        d.Edit2->clear();
        for (const QChar c : typed) { // typed one character at a time, as an input method commits them
            // Key_unknown carrying the character as its text makes QLineEdit insert that text, the
            // way a committed input-method character arrives.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(d.Edit2, &press);
        }
        shown = d.Edit2->text();
    });
    // 21 characters × 3 bytes = 63 bytes, exactly the field's width. This is the same 63 that
    // WideRecord's 'c' comment fills, so the edit stops at the field's byte limit, not at a
    // character count.
    EXPECT_EQ(shown, QString(21, QChar(0x65E5)));
    // The stored bytes decode back to the very string the edit showed, with no character split.
    EXPECT_EQ(QString::fromStdString(GetText(Slots[2].Comment)), shown); // what was shown is what is kept
}

TEST(CopyTextData, DecimalPointOnlyWhereAllowedAndValuesOnOk)
{
    // AllowPoint 0 drops every '.' typed; AllowPoint 1 accepts the first one and refuses any later
    // one.
    for (int allow : {0, 1}) {
        TfrmCopyTextData dlg;
        dlg.AllowPoint = uint8_t(allow);
        dlg.StartValue = 7;
        dlg.EndValue = 9;
        dlg.show();
        dlg.Edit1->setFocus();
        QTest::keyClicks(dlg.Edit1, "12.5");
        EXPECT_EQ(dlg.Edit1->text(), allow ? "12.5" : "125") << allow;
        QTest::keyClicks(dlg.Edit1, ".3");
        EXPECT_EQ(dlg.Edit1->text(), allow ? "12.53" : "1253") << allow; // a second point is refused
        dlg.OKBtn->click();
        EXPECT_EQ(dlg.Accepted, 1);
        // On OK, only the whole-number part is taken: "12.53" gives 12, and "1253" gives 1253.
        EXPECT_EQ(dlg.StartValue, allow ? 12 : 1253);
        EXPECT_EQ(dlg.EndValue, 9); // no number: kept
    }
    // SetSingleValue(10) switches the dialog to one value: the second edit is hidden and the first
    // takes at most 10 characters. Cancel then leaves Accepted at 0.
    TfrmCopyTextData single;
    single.SetSingleValue(10);
    single.show();
    EXPECT_FALSE(single.Edit2->isVisible());
    EXPECT_EQ(single.Edit1->maxLength(), 10);
    single.CancelBtn->click();
    EXPECT_EQ(single.Accepted, 0);
}

} // namespace
} // namespace hal
