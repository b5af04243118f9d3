// LabelFitTest.cpp - every window of the monitor at its default size, in English and in Japanese,
// at 96 and 144 dpi (the application font scaled as a 144 dpi screen scales it), on the offscreen
// platform: no label, button, check box, radio button, group title or grid cell is cut.
#include "EcalMUnit.h"
#include "EcalSUnit.h"
#include "JobconUnit.h"
#include "LabelFit.h"
#include "MainFormFixture.h"
#include "NatChUnit.h"
#include "OutPUnit.h"
#include "SelMUnit.h"
#include "SetCmntUnit.h"
#include "SetRMCSUnit.h"
#include "TrendUnit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QPushButton>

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

    // The screen every window must fit: 1920 x 1080 at 144 dpi, as many of 96 dpi design pixels
    // as the dpi leaves (the font, and so every layout, is scaled by the dpi).
    static QSize Screen() { return QSize(1920, 1080); }

    // All a window cuts: texts, frames, and itself on the screen.
    static QStringList WhatDoesNotFit(QWidget *window)
    {
        return labelfit::TextsThatDoNotFit(window) + labelfit::FramesThatDoNotFit(window) +
               labelfit::FramesDrawnCut(window) + labelfit::WindowThatDoesNotFit(window, Screen());
    }

    // Shows a dialog at its default size and lists what it cuts.
    static QStringList CheckDialog(QDialog &dialog, const QString &name = {})
    {
        dialog.show();
        QApplication::processEvents();
        const QStringList cut = WhatDoesNotFit(&dialog);
        Snapshot(dialog, name);
        dialog.hide();
        return cut;
    }

    // With HAL_LABELFIT_SHOTS naming a folder, each checked window is saved there as a PNG to be
    // looked at (glyphs, overlaps, colours: what no measure finds).
    static void Snapshot(QWidget &window, QString name = {})
    {
        const QByteArray dir = qgetenv("HAL_LABELFIT_SHOTS");
        if (dir.isEmpty())
            return;
        const FitCase &c = GetParam();
        if (name.isEmpty())
            name = window.objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(window.metaObject()->className());
        name.replace(QLatin1Char(' '), QLatin1Char('-'));
        window.grab().save(QStringLiteral("%1/%2_%3_%4.png")
                               .arg(QString::fromLocal8Bit(dir), QString::fromLatin1(c.LanguageFile).mid(5, 3))
                               .arg(c.Dpi)
                               .arg(name));
    }

    // What a modal form showed: whether it came up and which of its texts it cut.
    struct Shown {
        QString Name; // names its picture
        bool Seen = false;
        QStringList Cut;
    };
    // Answers the next modal form with `result` after checking it.
    void CheckNextModal(Shown &shown, int result = QDialog::Rejected, const std::function<void(QDialog &)> &then = {})
    {
        win::ScriptedPrompter::Answer a;
        a.Result = result;
        a.Fill = [&shown, then](QDialog &dialog) {
            shown.Seen = true;
            shown.Cut = CheckDialog(dialog, shown.Name);
            if (then)
                then(dialog);
        };
        Prompter.Push(a);
    }
    static void ExpectWhole(const char *what, const Shown &shown)
    {
        EXPECT_TRUE(shown.Seen) << what << ": not shown";
        EXPECT_TRUE(shown.Cut.isEmpty()) << what << ": " << shown.Cut.join(QStringLiteral("\n")).toStdString();
    }
    // A modeless window as its command shows it.
    static void ExpectWindowWhole(const char *what, QWidget &window)
    {
        QApplication::processEvents();
        ASSERT_TRUE(window.isVisible()) << what;
        const QStringList cut = WhatDoesNotFit(&window);
        Snapshot(window, QString::fromLatin1(what));
        EXPECT_TRUE(cut.isEmpty()) << what << ": " << cut.join(QStringLiteral("\n")).toStdString();
        window.hide();
    }

    void StartMainWindow()
    {
        WriteInf(mcasim::Model::Quissa, '0');
        Shown sel;
        CheckNextModal(sel, QDialog::Accepted);
        CreateForms();
        ComData->LinkPort = Sim.Port(Inst);
        ComData->Seams.Sleep = [](int) {};
        ComData->Seams.BusyCursor = [](bool) {};
        QSignalSpy started(MainForm, &TMainForm::StartupFinished);
        MainForm->show();
        ASSERT_TRUE(started.wait(10000));
        QApplication::processEvents();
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
    const QStringList mainCut = WhatDoesNotFit(MainForm);
    Snapshot(*MainForm);
    EXPECT_TRUE(mainCut.isEmpty()) << "main window: " << mainCut.join(QStringLiteral("\n")).toStdString();
    // With the ADC panel in place of the ROI group, too.
    MainForm->menADCClick();
    QApplication::processEvents();
    const QStringList adcCut = WhatDoesNotFit(MainForm);
    Snapshot(*MainForm, QStringLiteral("main-adc"));
    EXPECT_TRUE(adcCut.isEmpty()) << "main window, ADC panel: " << adcCut.join(QStringLiteral("\n")).toStdString();
    MainForm->btnADCCloseClick();
    QApplication::processEvents();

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

// The dialogs and windows of the display, set-up, ROI, report, calculation, job and ROI-MCS
// commands, each opened by its command with the captions that command gives it.
TEST_P(LabelFit, EveryDialogShowsItsTextsWhole)
{
    ASSERT_NO_FATAL_FAILURE(StartMainWindow());
    const struct {
        const char *What;
        std::function<void()> Open;
    } modals[] = {
        {"colour dialog", [] { MainForm->ColorSet1Click(); }},
        {"refresh dialog", [] { MainForm->RefInterval1Click(); }},
        {"status dialog", [] { MainForm->ChangeStatus1Click(); }},
        {"cursor jump (copy-text dialog)", [] { MainForm->CursorJump(); }},
        {"IP dialog", [] { MainForm->IPAddress1Click(); }},
        {"MCA set-up", [] { MainForm->SetupMCA1Click(); }},
        {"ROI colour dialog", [] { MainForm->ROIAttr1Click(); }},
        {"count report range", [] { MainForm->DataCounts1Click(); }},
        {"ROI report range", [] { MainForm->RoiInfo1Click(); }},
        {"energy unit", [] { MainForm->KEVMouseUp(Qt::RightButton); }},
        {"peak find", [] { MainForm->PeakFind1Click(); }},
        {"automatic calibration", [] { MainForm->AutoCalib1Click(); }},
        {"addition of a constant", [] { MainForm->RunAddConstant(); }},
        {"addition of the MCA", [] { MainForm->RunAddMca(); }},
        {"ROI-MCS set-up", [] { frmTrend->MesureParameter(); }},
    };
    for (const auto &m : modals) {
        Shown shown;
        shown.Name = QString::fromLatin1(m.What);
        CheckNextModal(shown);
        m.Open();
        ExpectWhole(m.What, shown);
    }

    // The user energy table, newly created.
    {
        Prompter.PushButton(win::BtnYes);
        Shown shown;
        shown.Name = QStringLiteral("user energy table");
        CheckNextModal(shown);
        MainForm->UserEngTable1Click();
        ExpectWhole("user energy table", shown);
    }

    // The path dialog as the ROI-MCS set-up browses, and the save-location chooser it opens.
    {
        Shown path, chooser;
        path.Name = QStringLiteral("path dialog");
        chooser.Name = QStringLiteral("save location");
        CheckNextModal(path, QDialog::Rejected, [](QDialog &dialog) {
            dialog.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        });
        CheckNextModal(chooser);
        QString dir = Dir.path(), name = QStringLiteral("trend");
        BrowseRoiMcsPath(MainForm, dir, name);
        ExpectWhole("path dialog", path);
        ExpectWhole("save location", chooser);
    }

    MainForm->OpenTwoPointCalib();
    ExpectWindowWhole("2-point calibration", *frmEcalS);
    MainForm->OpenManyPointCalib();
    ExpectWindowWhole("many-point calibration", *frmEcalM);
    MainForm->Jobcon1Click();
    ExpectWindowWhole("job window", *JobconForm);
    MainForm->DispROIMCSClick();
    ExpectWindowWhole("ROI-MCS window", *frmTrend);
}

INSTANTIATE_TEST_SUITE_P(DpiAndLanguage, LabelFit,
                         ::testing::Values(FitCase{96, "HALMNLNG.LNG"}, FitCase{96, "HALMNJPN.LNG"},
                                           FitCase{144, "HALMNLNG.LNG"}, FitCase{144, "HALMNJPN.LNG"}),
                         [](const ::testing::TestParamInfo<FitCase> &param) {
                             return std::to_string(param.param.Dpi) + "dpi_" +
                                    (std::string(param.param.LanguageFile) == "HALMNJPN.LNG" ? "Japanese" : "English");
                         });

} // namespace
