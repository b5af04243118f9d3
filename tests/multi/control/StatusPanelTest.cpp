// StatusPanelTest.cpp - the status panel and the control window's hot keys: the panel's form,
// its rows written from connected simulated instruments and from the settings records, the
// times refreshed by the one-second timer, the menu items through real key events, and Shift+F11
// and Shift+F12 sent as real keys to the control window.
#include "EditTyping.h"
#include "ControlFixture.h"

#include "StatusUnit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>

using namespace halmulti;
using mcasim::Model;

namespace {

class StatusPanel : public ControlFixture {
protected:
    static QString Row1(int slot, int column)
    {
        return TfrmStatusPanel::Cell(frmStatusPanel->StringGrid1, column, slot + 1);
    }
    static QString Row2(int slot, int column)
    {
        return TfrmStatusPanel::Cell(frmStatusPanel->StringGrid2, column, slot + 1);
    }
    static QStringList Cells(int slot)
    {
        QStringList out;
        for (int c = 0; c < TfrmStatusPanel::Grid1Columns; ++c)
            out << Row1(slot, c);
        for (int c = 0; c < TfrmStatusPanel::Grid2Columns; ++c)
            out << Row2(slot, c);
        return out;
    }

    // A key pressed and released where the keyboard focus is in the control window.
    static void KeyOnControlWindow(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        frmMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : frmMain;
        QTest::keyClick(target, key, modifiers);
    }

    // Opens a window's top menu with the mouse and chooses an item by its mnemonic.
    static void ChooseFromMenu(QMainWindow *window, QMenu *menu, Qt::Key itemKey)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QMenuBar *bar = window->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }, 2000));
        QTest::keyClick(menu, itemKey);
    }
};

TEST_F(StatusPanel, FormMenuAndHeadersOfTheDesign)
{
    StartForms();
    TfrmStatusPanel &p = *frmStatusPanel;
    EXPECT_EQ(p.windowTitle(), "Connect Network MCA Status");
    EXPECT_FALSE(p.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    p.show();
    QApplication::processEvents();
    EXPECT_EQ(p.minimumSize(), p.maximumSize()); // single border: not resizable
    EXPECT_GE(p.centralWidget()->width(), 716);
    EXPECT_GE(p.centralWidget()->height(), 315);
    ASSERT_EQ(p.menuBar()->actions().size(), 1);
    EXPECT_EQ(p.Option1->title(), "&Option");
    QStringList items;
    for (const QAction *a : p.Option1->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char('=') + a->text());
    EXPECT_EQ(items.join(QLatin1Char(' ')), "RefInterval1=Ref. &Interval... - Close1=&Close");

    // Two disabled grids side by side, 18 rows; instrument k in row k + 1.
    for (QTableWidget *g : {p.StringGrid1, p.StringGrid2}) {
        EXPECT_EQ(g->rowCount(), 18);
        EXPECT_FALSE(g->isEnabled());
        EXPECT_EQ(g->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(g->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    EXPECT_EQ(p.StringGrid1->columnCount(), 8);
    EXPECT_EQ(p.StringGrid2->columnCount(), 5);
    EXPECT_LT(p.StringGrid1->geometry().right(), p.StringGrid2->geometry().left());
    EXPECT_EQ(p.StringGrid1->palette().color(QPalette::Base), QColor(Qt::white));
    QStringList row0, row1;
    for (int c = 0; c < 8; ++c) {
        row0 << TfrmStatusPanel::Cell(p.StringGrid1, c, 0);
        row1 << TfrmStatusPanel::Cell(p.StringGrid1, c, 1);
    }
    for (int c = 0; c < 5; ++c) {
        row0 << TfrmStatusPanel::Cell(p.StringGrid2, c, 0);
        row1 << TfrmStatusPanel::Cell(p.StringGrid2, c, 1);
    }
    EXPECT_EQ(row0.join(QLatin1Char('|')).toStdString(), " No.|PHA Mode| Ch| TUnit|   Preset|    LLD| ULD| Zero|Status|      Start "
                                           "Date|  Live Time|  Real Time|DT(%)");
    EXPECT_EQ(row1.join(QLatin1Char('|')).toStdString(), "|MCS Mode|||Preset Swp|Dwl Time|||||     Sweep|  Sweep Chn|");
    // The design's column widths at 96 dpi, wider only where a text needs it.
    const int widths1[] = {32, 64, 32, 44, 62, 54, 34, 34};
    for (int c = 0; c < 8; ++c)
        EXPECT_GE(p.StringGrid1->columnWidth(c), widths1[c]) << c;
    const int widths2[] = {37, 110, 80, 74, 34};
    for (int c = 0; c < 5; ++c)
        EXPECT_GE(p.StringGrid2->columnWidth(c), widths2[c]) << c;
}

TEST_F(StatusPanel, RowsOfConnectedInstrumentsAndDashesAfterADisconnect)
{
    AddInstrument(3, Model::Quorra, 1, [](hal::SlotSettings &s) {
        s.PresetTime = 100;
        s.PhaTimeUnit = 2;
        s.StopMode = 1;
        s.Lld = 20;
        s.Uld = 1000;
        s.Zero = 7;
    });
    AddInstrument(4, Model::QuissaMcs, 2, [](hal::SlotSettings &s) {
        s.McsKind = 1;
        s.McsDwell = 5;
        s.McsDwellUnit = 2;
        s.PresetSweeps = 40;
        s.McsChannels = 512;
    });
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(3);
    DoubleClickLamp(4);
    ASSERT_TRUE(Connected(3) && Connected(4));
    frmMain->DataTimer.stop();
    EXPECT_EQ(Cells(3).mid(0, 8).join(QLatin1Char('|')), "   3|PHA Live|1024|100sec|10000|20|1000|7");
    EXPECT_EQ(Cells(4).mid(0, 8).join(QLatin1Char('|')), "   4|MCS MCSR|512|1ms|40|5||");
    EXPECT_EQ(Row1(5, 0), "----");
    EXPECT_EQ(Row2(3, 1), QString()); // never started: no date to show

    // Start: the start dates; the one-second timer then writes the times.
    QTest::mouseClick(frmMain->Button1, Qt::LeftButton);
    Settle();
    const hal::SlotSettings &s3 = ComData->Slots[3];
    EXPECT_EQ(Row2(3, 1), QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", s3.StartYear, s3.StartMonth, s3.StartDay,
                                            s3.StartHour, s3.StartMinute, s3.StartSecond));
    EXPECT_GE(s3.StartYear, 2020);
    Sim.AdvanceClock(30);
    // Slot 3's next pass begins with its status.
    for (int i = 0; i < 12 && ComData->Slots[3].RealTime != 30; ++i)
        Tick();
    ASSERT_EQ(ComData->Slots[3].RealTime, 30);
    ASSERT_TRUE(frmMain->Timer1.isActive()); // Start runs it
    ASSERT_TRUE(WaitFor([this] { return Row2(3, 3) == "30"; })) << Row2(3, 3).toStdString();
    EXPECT_EQ(Row2(3, 0), "Busy");
    EXPECT_EQ(Row2(3, 2), QString::number(ComData->Slots[3].LiveTime));
    EXPECT_GT(ComData->Slots[3].LiveTime, 0);
    EXPECT_EQ(Row2(3, 4), QString::number(frmMain->DeadTimes[3]));

    // A disconnect empties the whole row of both grids.
    DoubleClickLamp(3);
    EXPECT_FALSE(Connected(3));
    EXPECT_EQ(Cells(3).join(QLatin1Char('|')), "----||||||||||||");
    EXPECT_EQ(Row1(4, 0), "   4");
}

TEST_F(StatusPanel, CellsOfEachModeWithOutOfRangeIndexesLeftEmpty)
{
    StartForms();
    hal::SlotSettings &s = ComData->Slots[6];
    s.LinkActive = '1';
    s.PhaChannels = 2048;
    s.McsChannels = 1024;
    struct Case {
        int Mode, StopMode, Unit, Kind, DwellUnit;
        int32_t Preset;
        const char *ModeText, *UnitText, *PresetText;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 100, "PHA Real", "1sec", "100"},
        {1, 1, 3, 0, 0, 10'000'000, "PHA Live", "255sec", "2550000000"}, // beyond 32 bits
        {1, 2, 4, 0, 0, 100, "PHA", "", "100"},                       // unknown stop mode and unit
        {1, -1, -1, 0, 0, 100, "PHA", "", "100"},
        {2, 0, 0, 0, 0, 100, "MCS MCSS", "10μs", "70"},
        {2, 0, 0, 1, 5, 100, "MCS MCSR", "1sec", "70"},
        {2, 0, 0, 2, 7, 100, "MCS RMCS", "EXT", "70"},
        {2, 0, 0, 3, 8, 100, "MCS", "", "70"},                        // unknown kind and dwell unit
        {2, 0, 0, -1, -1, 100, "MCS", "", "70"},
    };
    for (const Case &c : cases) {
        s.Mode = int16_t(c.Mode);
        s.StopMode = int16_t(c.StopMode);
        s.PhaTimeUnit = int16_t(c.Unit);
        s.McsKind = int16_t(c.Kind);
        s.McsDwellUnit = int16_t(c.DwellUnit);
        s.PresetTime = c.Preset;
        s.PresetSweeps = 70;
        frmMain->FillStatusRow(6);
        const QString what = QStringLiteral("mode %1 stop %2 unit %3 kind %4 dwell %5")
                                 .arg(c.Mode).arg(c.StopMode).arg(c.Unit).arg(c.Kind).arg(c.DwellUnit);
        EXPECT_EQ(Row1(6, 1), c.ModeText) << what.toStdString();
        EXPECT_EQ(Row1(6, 3), QString::fromUtf8(c.UnitText)) << what.toStdString();
        EXPECT_EQ(Row1(6, 4), c.PresetText) << what.toStdString();
        EXPECT_EQ(Row1(6, 2), c.Mode == 1 ? "2048" : "1024");
        if (c.Mode == 2) {
            EXPECT_EQ(Row1(6, 6), "");
            EXPECT_EQ(Row1(6, 7), "");
        }
    }
    // Another mode leaves the settings cells as they were.
    s.Mode = 3;
    frmMain->FillStatusRow(6);
    EXPECT_EQ(Row1(6, 1), "MCS");
    EXPECT_EQ(Row1(6, 0), "   6");
}

TEST_F(StatusPanel, MenuItemShowsThePanelWhoseMenuEditsTheIntervalAndCloses)
{
    AddInstrument(2, Model::Quorra);
    WriteControllerInf({});
    StartForms();
    DoubleClickLamp(2);
    frmMain->DataTimer.stop();
    ComData->Slots[0].ReadInterval = 48;
    // The panel is filled when it is shown, and does not block the control window.
    frmStatusPanel->StringGrid1->item(3, 0)->setText(QStringLiteral("stale"));
    ChooseFromMenu(frmMain, frmMain->Option1, Qt::Key_D);
    ASSERT_TRUE(WaitFor([] { return frmStatusPanel->isVisible(); }, 2000));
    EXPECT_FALSE(frmStatusPanel->isModal());
    EXPECT_EQ(Row1(2, 0), "   2");
    EXPECT_EQ(Row1(3, 0), "----");

    // Ref. Interval: the dialog, owned by the panel and shown on top, opens on slot 0's interval.
    bool seen = false;
    win::ScriptedPrompter::Answer a;
    a.Fill = [&seen](QDialog &d) {
        seen = true;
        d.show();
        EXPECT_EQ(d.windowTitle(), "Set refresh interval");
        EXPECT_EQ(d.parentWidget(), frmStatusPanel);
        EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
        auto *edit = d.findChild<QLineEdit *>(QStringLiteral("DispMaskEdit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "48");
        testsupport::TypeInto(edit, QStringLiteral("5"));
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
    };
    Prompter.Push(a);
    ChooseFromMenu(frmStatusPanel, frmStatusPanel->Option1, Qt::Key_I);
    ASSERT_TRUE(WaitFor([&seen] { return seen; }, 2000));
    EXPECT_EQ(ComData->Slots[0].ReadInterval, 10);
    // The value is only stored: the polling keeps the interval of the instrument connected last.
    EXPECT_EQ(frmMain->DataTimer.interval(), ComData->Slots[2].ReadInterval);

    ChooseFromMenu(frmStatusPanel, frmStatusPanel->Option1, Qt::Key_C);
    ASSERT_TRUE(WaitFor([] { return !frmStatusPanel->isVisible(); }, 2000));
    EXPECT_TRUE(frmMain->isVisible());
}

TEST_F(StatusPanel, ShiftF11TogglesTheErrorBeepModeAndF11AloneDoesNothing)
{
    StartForms();
    std::vector<int> sleeps;
    frmMain->Seams.Sleep = [&sleeps](int ms) { sleeps.push_back(ms); };
    EXPECT_EQ(frmMain->ErrorBeep, 0); // off at every start
    KeyOnControlWindow(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(frmMain->ErrorBeep, 1);
    EXPECT_EQ(frmMain->StatusBar1->currentMessage(), "Error beep mode");
    EXPECT_EQ(Beeps, 2);
    EXPECT_EQ(sleeps, std::vector<int>{150});
    KeyOnControlWindow(Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(frmMain->ErrorBeep, 0);
    EXPECT_EQ(frmMain->StatusBar1->currentMessage(), "");
    EXPECT_EQ(Beeps, 3);
    // Without Shift, and for other keys, nothing happens.
    KeyOnControlWindow(Qt::Key_F11, Qt::NoModifier);
    KeyOnControlWindow(Qt::Key_F12, Qt::NoModifier);
    KeyOnControlWindow(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(frmMain->ErrorBeep, 0);
    EXPECT_EQ(Beeps, 3);
    EXPECT_TRUE(Prompter.Asked.empty());
}

TEST_F(StatusPanel, ShiftF12OpensTheNetTraficDialogOnSlot0sPause)
{
    StartForms();
    // entry -> pause, and back; a pause the table lacks has the entry of the nearest.
    const int32_t pauses[] = {50, 70, 90, 110, 128, 256, 512};
    for (int entry = 0; entry < 7; ++entry) {
        EXPECT_EQ(TfrmMain::NetTraficPause(entry), pauses[entry]);
        EXPECT_EQ(TfrmMain::NetTraficWait(pauses[entry]), entry);
    }
    const std::pair<int32_t, int> nearest[] = {{0, 0}, {-50, 0}, {64, 1}, {100, 2}, {192, 4}, {200, 5}, {4000, 6}};
    for (const auto &[pause, entry] : nearest)
        EXPECT_EQ(TfrmMain::NetTraficWait(pause), entry) << pause;

    // Opens on entry 4 for 128 ms; choosing entry 6 and OK stores 512.
    const auto answer = [this](int expectOpen, int choose, bool ok) {
        win::ScriptedPrompter::Answer a;
        a.Fill = [=](QDialog &d) {
            d.show();
            EXPECT_EQ(d.windowTitle(), "Net Trafic設定");
            EXPECT_EQ(d.parentWidget(), frmMain);
            auto *combo = d.findChild<QComboBox *>(QStringLiteral("cmbNetTrafic"));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->currentIndex(), expectOpen);
            combo->setCurrentIndex(choose);
            QTest::mouseClick(d.findChild<QPushButton *>(ok ? QStringLiteral("OKBtn") : QStringLiteral("CancelBtn")),
                              Qt::LeftButton);
        };
        Prompter.Push(a);
    };
    ComData->Slots[0].LinkWait = 128;
    answer(4, 6, true);
    KeyOnControlWindow(Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(ComData->Slots[0].LinkWait, 512);
    // Cancel changes nothing.
    answer(6, 1, false);
    KeyOnControlWindow(Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(ComData->Slots[0].LinkWait, 512);
    // A pause the table lacks opens on its nearest entry, and OK without another choice keeps it.
    for (const auto &[pause, entry] : {std::pair{64, 1}, {8, 0}, {192, 4}}) {
        ComData->Slots[0].LinkWait = pause;
        answer(entry, entry, true);
        KeyOnControlWindow(Qt::Key_F12, Qt::ShiftModifier);
        EXPECT_EQ(ComData->Slots[0].LinkWait, pause);
    }
    ComData->Slots[0].LinkWait = 64;
    answer(1, 2, true);
    KeyOnControlWindow(Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(ComData->Slots[0].LinkWait, 90);
    EXPECT_EQ(Prompter.Asked.size(), 6u);
    EXPECT_TRUE(Prompter.Answers.empty());
}

} // namespace
