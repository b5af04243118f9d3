// ControlLabelFitTest.cpp - every window of the controller at its default size, at 96 and 144 dpi
// (the application font scaled as a 144 dpi screen scales it), in English (the default font under
// an English locale) and in Japanese (the Japanese font the set-up installs as the application
// font, under a Japanese locale), on the offscreen platform: no label, button or group title is
// cut.
#include "ControlFixture.h"

#include "LabelFit.h"
#include "NetCheckUnit.h"
#include "WorkMainUnit.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontInfo>
#include <QLocale>
#include <QAction>
#include <QMenuBar>

using namespace halmulti;

namespace {

struct FitCase {
    int Dpi;
    bool Japanese;
};

class ControlLabelFit : public ControlFixture, public ::testing::WithParamInterface<FitCase> {
protected:
    QFont OldFont;
    QLocale OldLocale;

    void SetUp() override
    {
        ControlFixture::SetUp();
        OldFont = QApplication::font();
        QFont f = OldFont;
        if (GetParam().Japanese) {
            QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
            f = QFont(QStringLiteral("IPAGothic"));
            ASSERT_EQ(QFontInfo(f).family(), "IPAGothic") << "the set-up installs fonts-ipafont-gothic";
        } else {
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        }
        f.setPointSizeF(OldFont.pointSizeF() * GetParam().Dpi / 96.0);
        QApplication::setFont(f);
    }
    void TearDown() override
    {
        ControlFixture::TearDown();
        QApplication::setFont(OldFont);
        QLocale::setDefault(OldLocale);
    }

    // With HAL_LABELFIT_SHOTS naming a folder, each checked window is saved there as a PNG to be
    // looked at (glyphs, overlaps, colours: what no measure finds).
    static void Snapshot(QWidget &window, const QString &name)
    {
        const QByteArray dir = qgetenv("HAL_LABELFIT_SHOTS");
        if (dir.isEmpty())
            return;
        window.grab().save(QStringLiteral("%1/multi_%2_%3_%4.png")
                               .arg(QString::fromLocal8Bit(dir), GetParam().Japanese ? QStringLiteral("ja") : QStringLiteral("en"))
                               .arg(GetParam().Dpi)
                               .arg(name));
    }

    static QStringList CheckShown(QWidget &window, const QString &name)
    {
        QApplication::processEvents();
        const QStringList cut = labelfit::TextsThatDoNotFit(&window);
        Snapshot(window, name);
        return cut;
    }
};

TEST_P(ControlLabelFit, EveryWindowShowsItsTextsWhole)
{
    StartForms();
    QApplication::processEvents();
    if (GetParam().Dpi == 96 && !GetParam().Japanese) {
        EXPECT_EQ(frmMain->centralWidget()->width(), 146);
    }
    const QStringList mainCut = CheckShown(*frmMain, QStringLiteral("control"));
    EXPECT_TRUE(mainCut.isEmpty()) << "control window: " << mainCut.join(QStringLiteral("\n")).toStdString();
    // The menu bar shows its three menus on one line above the buttons.
    EXPECT_EQ(frmMain->menuBar()->height(), frmMain->menuBar()->sizeHint().height());

    frmNetCheck->show();
    const QStringList netCut = CheckShown(*frmNetCheck, QStringLiteral("netcheck"));
    EXPECT_TRUE(netCut.isEmpty()) << "check connect: " << netCut.join(QStringLiteral("\n")).toStdString();
    frmNetCheck->hide();

    ComData->LinkVersionText = QStringLiteral("VODOZID");
    ComData->PingVersionText = QStringLiteral("Sondar 1.00 ICMP echo");
    QStringList aboutCut;
    bool seen = false;
    win::ScriptedPrompter::Answer a;
    a.Fill = [&](QDialog &box) {
        seen = true;
        box.show();
        aboutCut = CheckShown(box, QStringLiteral("about"));
        box.hide();
    };
    Prompter.Push(a);
    frmMain->AboutClick();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(aboutCut.isEmpty()) << "about box: " << aboutCut.join(QStringLiteral("\n")).toStdString();

    // The work window on 1..8 and on 9..16, its addresses as long as they get.
    for (int slot = 1; slot <= 16; ++slot) {
        hal::SetText(ComData->Slots[std::size_t(slot)].IpAddress, "127.0.0." + std::to_string(slot + 100));
        ComData->ConnRecords[std::size_t(slot)].Reconnect = '1';
    }
    hal::SetText(ComData->ConnRecords[1].FileComment, "kivo:");
    ComData->Slots[1].Mode = 1;
    frmMain->DispMonitor1to81->trigger();
    ASSERT_NE(frmMain->WorkWindow(), nullptr);
    const QStringList workCut = CheckShown(*frmMain->WorkWindow(), QStringLiteral("work1-8"));
    EXPECT_TRUE(workCut.isEmpty()) << "work window 1..8: " << workCut.join(QStringLiteral("\n")).toStdString();
    frmMain->DispMonitor9to161->trigger();
    const QStringList work9Cut = CheckShown(*frmMain->WorkWindow(), QStringLiteral("work9-16"));
    EXPECT_TRUE(work9Cut.isEmpty()) << "work window 9..16: " << work9Cut.join(QStringLiteral("\n")).toStdString();
    frmMain->WorkWindow()->close();
}

INSTANTIATE_TEST_SUITE_P(DpiAndLanguage, ControlLabelFit,
                         ::testing::Values(FitCase{96, false}, FitCase{96, true}, FitCase{144, false},
                                           FitCase{144, true}),
                         [](const ::testing::TestParamInfo<FitCase> &param) {
                             return std::to_string(param.param.Dpi) + "dpi_" +
                                    (param.param.Japanese ? "Japanese" : "English");
                         });

} // namespace
