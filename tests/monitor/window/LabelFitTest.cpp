// LabelFitTest.cpp - every window of the monitor at its default size, in English and in Japanese,
// at 96 and 144 dpi (the application font scaled as a 144 dpi screen scales it), on the offscreen
// platform: no label, button, check box, radio button, group title or grid cell is cut.
#include "LabelFit.h"
#include "MainFormFixture.h"
#include "NatChUnit.h"
#include "OutPUnit.h"
#include "SelMUnit.h"
#include "SetCmntUnit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include <tuple>

using namespace halmon;

namespace {

struct FitCase {
    int Dpi;
    const char *LanguageFile; // shipped file copied in as the language file
};

class LabelFit : public MainFormFixture, public ::testing::WithParamInterface<FitCase> {
protected:
    QFont OldFont;

    void SetUp() override
    {
        MainFormFixture::SetUp();
        OldFont = QApplication::font();
        QFont f = OldFont;
        f.setPointSizeF(OldFont.pointSizeF() * GetParam().Dpi / 96.0);
        QApplication::setFont(f);
        ASSERT_TRUE(QFile::copy(QStringLiteral(HAL_DATA_DIR "/") + QString::fromLatin1(GetParam().LanguageFile),
                                Dir.filePath(QStringLiteral("HALMNLNG.LNG"))));
    }
    void TearDown() override
    {
        MainFormFixture::TearDown();
        QApplication::setFont(OldFont);
    }

    // Shows a dialog at its default size and lists what it cuts.
    static QStringList CheckDialog(QDialog &dialog)
    {
        dialog.show();
        QApplication::processEvents();
        const QStringList cut = labelfit::TextsThatDoNotFit(&dialog);
        dialog.hide();
        return cut;
    }
};

TEST_P(LabelFit, EveryWindowShowsItsTextsWhole)
{
    WriteInf(mcasim::Model::Quissa, '0');
    // The model question, checked while the start-up shows it.
    QStringList selCut;
    {
        win::ScriptedPrompter::Answer a;
        a.Result = QDialog::Accepted;
        a.Fill = [&selCut](QDialog &dialog) { selCut = CheckDialog(dialog); };
        Prompter.Push(a);
    }
    CreateForms();
    ComData->LinkPort = Sim.Port(Inst);
    ComData->Seams.Sleep = [](int) {};
    ComData->Seams.BusyCursor = [](bool) {};
    QSignalSpy started(MainForm, &TMainForm::StartupFinished);
    MainForm->show();
    ASSERT_TRUE(started.wait(10000));
    EXPECT_TRUE(selCut.isEmpty()) << "model question: " << selCut.join(QStringLiteral("\n")).toStdString();

    QApplication::processEvents();
    // At 96 dpi the default size holds the whole layout; larger fonts may only make it larger.
    if (GetParam().Dpi == 96) {
        EXPECT_EQ(MainForm->size(), QSize(860, 600));
    }
    EXPECT_GE(MainForm->height(), MainForm->minimumSizeHint().height());
    const QStringList mainCut = labelfit::TextsThatDoNotFit(MainForm);
    EXPECT_TRUE(mainCut.isEmpty()) << "main window: " << mainCut.join(QStringLiteral("\n")).toStdString();

    MainForm->ToggleNaturalCh();
    QApplication::processEvents();
    ASSERT_TRUE(FrmNaturalCh->isVisible());
    const QStringList natCut = labelfit::TextsThatDoNotFit(FrmNaturalCh);
    EXPECT_TRUE(natCut.isEmpty()) << "natural channels: " << natCut.join(QStringLiteral("\n")).toStdString();
    MainForm->ToggleNaturalCh();

    // The comment dialog as the binary write shows it (cancelled: nothing is written).
    QStringList commentCut;
    {
        win::ScriptedPrompter::Answer a;
        a.Result = QDialog::Rejected;
        a.Fill = [&commentCut](QDialog &dialog) { commentCut = CheckDialog(dialog); };
        Prompter.Push(a);
    }
    MainForm->WriteViewSpectrum1Click();
    EXPECT_TRUE(commentCut.isEmpty()) << "comment dialog: " << commentCut.join(QStringLiteral("\n")).toStdString();

    // The output options as the ASCII write shows them.
    QStringList optionsCut;
    {
        win::ScriptedPrompter::Answer name;
        name.Accept = true;
        name.Text = Dir.filePath(QStringLiteral("fit.asc"));
        Prompter.Push(name);
        win::ScriptedPrompter::Answer a;
        a.Result = QDialog::Rejected;
        a.Fill = [&optionsCut](QDialog &dialog) { optionsCut = CheckDialog(dialog); };
        Prompter.Push(a);
    }
    MainForm->FileWriteASCI1Click();
    EXPECT_TRUE(optionsCut.isEmpty()) << "output options: " << optionsCut.join(QStringLiteral("\n")).toStdString();
    // The output options with their compress group, as other commands show them.
    TfrmOutPDlg full;
    full.FormShow();
    const QStringList fullCut = CheckDialog(full);
    EXPECT_TRUE(fullCut.isEmpty()) << "output options, compress: " << fullCut.join(QStringLiteral("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(DpiAndLanguage, LabelFit,
                         ::testing::Values(FitCase{96, "HALMNLNG.LNG"}, FitCase{96, "HALMNJPN.LNG"},
                                           FitCase{144, "HALMNLNG.LNG"}, FitCase{144, "HALMNJPN.LNG"}),
                         [](const ::testing::TestParamInfo<FitCase> &param) {
                             return std::to_string(param.param.Dpi) + "dpi_" +
                                    (std::string(param.param.LanguageFile) == "HALMNJPN.LNG" ? "Japanese" : "English");
                         });

} // namespace
