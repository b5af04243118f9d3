// MultiDialogsTest.cpp - the controller's interval and network traffic dialogs, shown for real on
// the offscreen platform and driven by keys and mouse clicks.
#include "EditTyping.h"
#include "RefrshUnit.h"
#include "SetNetTraficUnit.h"
#include "SlotSettings.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace halmulti;

namespace {

using testsupport::TypeInto;

// Shows the refresh interval and network traffic dialogs on screen and drives them with typed
// keys, mouse clicks and setText. Each test builds a dialog over a local SlotSettings, or with no
// arguments, then checks its texts, its result(), its Accepted field and, for the interval dialog,
// the ReadInterval left behind. The interval dialog writes back only on OK; Cancel and Escape
// leave the value as it was.
TEST(RefreshIntDlg, FormShowsSlot0sIntervalWithOkAndCancel)
{
    hal::SlotSettings s0;
    s0.ReadInterval = 48;
    TRefreshIntDlg d(s0);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Set refresh interval");
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d.Label1->text(), "Refresh interval [ms]");
    EXPECT_EQ(d.DispMaskEdit->text(), "48");
    EXPECT_EQ(d.OKBtn->text(), "OK");
    EXPECT_TRUE(d.OKBtn->isDefault());
    EXPECT_EQ(d.CancelBtn->text(), "Cancel");
    EXPECT_EQ(d.Accepted, 0);
}

TEST(RefreshIntDlg, OkStoresAtLeast10AndAnEmptyOrUnreadableTextKeepsTheValue)
{
    // Each case starts from 48: typed "5" or "0" becomes 10, an empty field or setText "abc" keeps
    // 48, and typed "x70y" stores 70 because the key filter drops the letters.
    struct Case {
        const char *Typed;
        bool Programmatic; // written by setText, past the field's key filter
        int32_t Stored;
    };
    const Case cases[] = {
        {"5", false, 10},   {"0", false, 10},   {"10", false, 10},  {"250", false, 250},
        {"", false, 48},    {"x70y", false, 70}, // letters never reach the field
        {"abc", true, 48},  {"12a", true, 48},
    };
    for (const Case &c : cases) {
        hal::SlotSettings s0;
        s0.ReadInterval = 48;
        TRefreshIntDlg d(s0);
        d.show();
        // setText goes past the typing filter, so only this way can letters reach the parse on OK.
        if (c.Programmatic)
            d.DispMaskEdit->setText(QString::fromLatin1(c.Typed));
        else
            TypeInto(d.DispMaskEdit, QString::fromLatin1(c.Typed));
        QTest::mouseClick(d.OKBtn, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Accepted) << c.Typed;
        EXPECT_EQ(d.Accepted, 1);
        EXPECT_EQ(s0.ReadInterval, c.Stored) << c.Typed;
    }
}

TEST(RefreshIntDlg, CancelAndEscapeKeepTheValue)
{
    hal::SlotSettings s0;
    s0.ReadInterval = 48;
    for (bool escape : {false, true}) {
        // The same s0 serves both runs, so a 48 after each shows that neither Cancel nor Escape
        // wrote to it.
        TRefreshIntDlg d(s0);
        d.show();
        TypeInto(d.DispMaskEdit, QStringLiteral("500"));
        if (escape)
            QTest::keyClick(d.DispMaskEdit, Qt::Key_Escape);
        else
            QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(d.Accepted, 0);
        EXPECT_EQ(s0.ReadInterval, 48);
    }
}

TEST(SetNetTraficDlg, SevenEntriesTheCallersSelectionAndTheAcceptedFlag)
{
    for (bool ok : {true, false}) {
        TSetNetTraficDlg d;
        EXPECT_EQ(d.windowTitle(), "Net Trafic設定");
        EXPECT_EQ(d.Label3->text(), "Network trafic :");
        EXPECT_EQ(d.cmbNetTrafic->toolTip(), "Net work error of time");
        QStringList items;
        for (int i = 0; i < d.cmbNetTrafic->count(); ++i)
            items << d.cmbNetTrafic->itemText(i);
        EXPECT_EQ(items.join(QLatin1Char(',')).toStdString(),
                  "1: Slowest,2: Slower,3: Slow,4: Middle,4: Fast,5: Faster,6: Fastest");
        EXPECT_EQ(d.CancelBtn->text(), "Cancel");
        // Set to 1 before show so the check after show proves that showing resets it to 0.
        d.Accepted = 1;
        // From index 4, Key_Down lands on 5, so the key moves from the caller's selection rather
        // than the first entry.
        d.cmbNetTrafic->setCurrentIndex(4); // the caller's choice before showing
        d.show();
        EXPECT_EQ(d.Accepted, 0);
        EXPECT_EQ(d.cmbNetTrafic->currentIndex(), 4);
        d.cmbNetTrafic->setFocus();
        QTest::keyClick(d.cmbNetTrafic, Qt::Key_Down);
        EXPECT_EQ(d.cmbNetTrafic->currentIndex(), 5);
        QTest::mouseClick(ok ? d.OKBtn : d.CancelBtn, Qt::LeftButton);
        EXPECT_EQ(d.Accepted, ok ? 1 : 0);
        EXPECT_EQ(d.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        // OK and Cancel both close the dialog.
        EXPECT_FALSE(d.isVisible());
    }
}

} // namespace
