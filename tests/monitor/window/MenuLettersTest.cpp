// MenuLettersTest.cpp - the menus of every monitor window in English and in Japanese: within the
// menu bar and within each menu every Alt letter is given once, and Alt with a title's letter,
// typed on the real window, opens that menu (also where a button of the window bears the letter).
#include "EcalMUnit.h"
#include "JobconUnit.h"
#include "MainFormFixture.h"
#include "MenuLetters.h"
#include "TrendUnit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using namespace halmon;

namespace {

using menuletters::ExpectUniqueLetters;

class MenuLetters : public MainFormFixture, public ::testing::WithParamInterface<const char *> {};

TEST_P(MenuLetters, EveryMenuTitlesLetterOpensItsMenu)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(HAL_DATA_DIR "/") + QString::fromLatin1(GetParam()),
                            Dir.filePath(QStringLiteral("HALMNLNG.LNG"))));
    WriteInf(mcasim::Model::Quissa, '0');
    StartForms(int(mcasim::Model::Quissa));
    MainForm->Jobcon1Click();
    MainForm->Action("DispROIMCS")->trigger();
    ASSERT_TRUE(frmEcalM);
    frmEcalM->show();

    struct Window {
        const char *Name;
        QWidget *Widget;
        QMenuBar *Bar;
    };
    const Window windows[] = {{"main window", MainForm, MainForm->menuBar()},
                              {"job window", JobconForm, JobconForm->findChild<QMenuBar *>()},
                              {"ROI-MCS window", frmTrend, frmTrend->findChild<QMenuBar *>()},
                              {"manual calibration window", frmEcalM, frmEcalM->findChild<QMenuBar *>()}};
    QStringList faults;
    for (const Window &w : windows) {
        ASSERT_TRUE(w.Bar) << w.Name;
        ExpectUniqueLetters(QString::fromLatin1(w.Name), w.Bar->actions(), faults);
    }
    for (const char *popup : {"CalcPopupMenu", "popmOpStart"})
        ExpectUniqueLetters(QString::fromLatin1(popup), MainForm->findChild<QMenu *>(QString::fromLatin1(popup))->actions(),
                            faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    for (const Window &w : windows)
        menuletters::ExpectTitleLettersOpenMenus(w.Name, w.Widget, w.Bar);
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuLetters, ::testing::Values("HALMNUSA.LNG", "HALMNJPN.LNG"),
                         [](const auto &p) { return std::string(p.param).substr(5, 3); });

} // namespace
