// MainHardeningTest.cpp - the main window's answers to what a new user meets first: the model
// question with a damaged model, the connect on the link thread while the window paints, commands
// the instrument does not answer and the instrument's state in the status bar, the periodic read on the link thread, disabled controls that do not act, menus
// whose items cannot act, and the comment edit limited by its encoded length.
#include "MainFormFixture.h"
#include "EncodedLengthLimit.h"
#include "SetCmntUnit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

using namespace halmon;

namespace {

class MainHardening : public MainFormFixture {
protected:
    void WriteFastInf(char linkActive, const std::function<void(hal::SlotSettings &)> &edit = {})
    {
        WriteInf(mcasim::Model::Quissa, linkActive, [&edit](hal::SlotSettings &s) {
            s.PhaChannels = 512;
            s.ReadInterval = 2;
            s.RefreshInterval = 20;
            s.LinkTimeout = 40;
            if (edit)
                edit(s);
        });
    }
    QString StatusText() const { return MainForm->StatusBar1->currentMessage(); }
};

// Counts paint events of one widget.
class PaintCounter : public QObject {
public:
    std::atomic<int> Paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

TEST_F(MainHardening, AModelOutsideTheListPreselectsTheDefaultAndIsNeverStored)
{
    WriteFastInf('0', [](hal::SlotSettings &s) { s.McaModel = 7; });
    StartForms(-1); // OK with whatever the question shows, after asking it to select nothing
    EXPECT_EQ(ModelShown, TfrmSelMCA::DefaultModel);
    EXPECT_EQ(ComData->McaSetup.McaModel, TfrmSelMCA::DefaultModel);
    TfrmSelMCA sel;
    for (int bad : {-1, 4, 7, 32767}) {
        sel.SetSelected(bad);
        EXPECT_EQ(sel.Selected(), TfrmSelMCA::DefaultModel) << bad;
    }
}

// While the start-up connect runs, the display thread already draws the empty live spectrum: its
// ROIs lie on the empty trace at the foot of the plot, where they lie once the start-up is done.
TEST_F(MainHardening, WhileConnectingAtStartUpTheRoisLieOnTheEmptyPlot)
{
    WriteFastInf('1', [](hal::SlotSettings &s) {
        s.RoiLow[1] = 100;
        s.RoiHigh[1] = 200;
        s.RoiColor[1] = 1; // red, drawn nowhere else on the plot's black
        s.ColorIndex[2] = 3; // the grid in lime
        s.ColorIndex[3] = 5; // the cursor in yellow
    });
    CreateForms();
    ComData->LinkPort = Sim.Port(Inst);
    ComData->Seams.Sleep = [](int) {};
    ComData->Seams.BusyCursor = [](bool) {};
    std::atomic<bool> pinged = false, release = false;
    struct Release {
        std::atomic<bool> &Flag;
        ~Release() { Flag = true; }
    } releaseAtEnd{release};
    ComData->Seams.Ping = [&](const char *, std::string &v) {
        pinged = true;
        v = "ping";
        for (int waited = 0; !release && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    };
    win::ScriptedPrompter::Answer model;
    model.Result = QDialog::Accepted;
    model.Fill = [](QDialog &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->click(); };
    Prompter.Push(model);
    QSignalSpy started(MainForm, &TMainForm::StartupFinished);
    MainForm->show();
    ASSERT_TRUE(WaitFor([&] { return pinged.load(); }));
    ASSERT_EQ(MainForm->LinkStateLbl->text(), "Connecting");
    // The red rows of a plot column: none above the foot of the plot.
    const auto redRows = [](const QImage &image) {
        int highest = image.height();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) == qRgb(255, 0, 0))
                    highest = std::min(highest, y);
        return highest;
    };
    PaintCounter counter;
    MainForm->SPCPntBox->installEventFilter(&counter);
    ASSERT_TRUE(WaitFor([&] { return counter.Paints > 2; })); // the display thread's drawings
    const QImage &image = MainForm->View().Image;
    EXPECT_GE(redRows(image), image.height() - 4);
    MainForm->SPCPntBox->removeEventFilter(&counter);
    release = true;
    ASSERT_TRUE(started.wait(10000));
}

TEST_F(MainHardening, TheConnectRunsOnTheLinkThreadWhileTheWindowPaintsAndItsMenusOpen)
{
    WriteFastInf('0');
    StartForms(2);
    PaintCounter counter;
    MainForm->StatusBar1->installEventFilter(&counter);
    std::atomic<bool> pinged = false, release = false;
    struct Release {
        std::atomic<bool> &Flag;
        ~Release() { Flag = true; }
    } releaseAtEnd{release};
    bool busy = false;
    ComData->Seams.BusyCursor = [&busy](bool on) { busy = on; };
    // The instrument takes its time to answer the ping (at most 10 s, so a connect made on this
    // thread fails the checks below instead of waiting here for good).
    ComData->Seams.Ping = [&](const char *, std::string &) {
        pinged = true;
        for (int waited = 0; !release && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    };
    QAction *connect = MainForm->Action("Connect1");
    connect->trigger(); // Run > Connect
    ASSERT_TRUE(WaitFor([&] { return pinged.load(); }));

    // Meanwhile this thread paints, shows the state, keeps the instrument's commands disabled ...
    const int paints = counter.Paints;
    MainForm->StatusBar1->update();
    EXPECT_TRUE(WaitFor([&] { return counter.Paints > paints; }));
    EXPECT_EQ(StatusText(), "Connecting NETWORK MCA");
    EXPECT_EQ(MainForm->LinkStateLbl->text(), "Connecting");
    EXPECT_TRUE(busy);
    for (const char *name : {"Connect1", "IPAddress1"})
        EXPECT_FALSE(MainForm->Action(name)->isEnabled()) << name;
    EXPECT_TRUE(MainForm->Action("Unconnect1")->isEnabled()); // the connect can be given up
    EXPECT_FALSE(MainForm->Button15->isEnabled());
    // ... and opens a menu clicked on the menu bar.
    QMenuBar *bar = MainForm->menuBar();
    QAction *title = nullptr;
    for (QAction *a : bar->actions())
        if (a->menu() && a->menu()->actions().contains(connect))
            title = a;
    ASSERT_NE(title, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    EXPECT_TRUE(WaitFor([&] { return title->menu()->isVisible(); }));
    title->menu()->close();

    release = true;
    ASSERT_TRUE(WaitFor([] { return ComData->Connected == 1; }));
    EXPECT_FALSE(busy);
    EXPECT_EQ(StatusText(), "Connect NETWORK MCA");
    EXPECT_EQ(MainForm->LinkStateLbl->text(), "Stopped");
    EXPECT_TRUE(MainForm->Action("Unconnect1")->isEnabled());
    EXPECT_FALSE(connect->isEnabled());
    MainForm->StatusBar1->removeEventFilter(&counter);
}

TEST_F(MainHardening, ACommandWithoutReplyIsSaidAndAFailedStartIsNotShownRunning)
{
    WriteFastInf('1');
    StartForms(2);
    ASSERT_TRUE(ComData->Connected);
    mcasim::Fault silence;
    silence.Kind = mcasim::FaultKind::Silence;
    silence.Count = -1;
    Sim.InjectFault(Inst, silence);
    MainForm->Button15->click(); // Start
    // The click came back before the reply time-outs: the window paints while they run.
    EXPECT_GT(MainForm->CommandsRunning(), 0);
    ASSERT_TRUE(WaitForCommands());
    EXPECT_EQ(StatusText(), "No reply from the NETWORK MCA");
    EXPECT_EQ(ComData->Slots[1].Running, 0);

    MainForm->StatusBar1->clearMessage();
    MainForm->Button16->click(); // Stop
    ASSERT_TRUE(WaitForCommands());
    EXPECT_EQ(StatusText(), "No reply from the NETWORK MCA");
    // The periodic reads say it too, and the status bar's own part keeps it past a menu hint.
    MainForm->StatusBar1->clearMessage();
    EXPECT_TRUE(WaitFor([this] { return StatusText() == "No reply from the NETWORK MCA"; }, 3000));
    EXPECT_EQ(MainForm->LinkStateLbl->text(), "No reply");
    MainForm->StatusBar1->showMessage(QStringLiteral("a menu hint"));
    EXPECT_EQ(MainForm->LinkStateLbl->text(), "No reply");
    MainForm->StatusBar1->showMessage(QStringLiteral("No reply from the NETWORK MCA"));

    // Answered again: the first good reply takes the message back, the start runs.
    Sim.ClearFaults(Inst);
    EXPECT_TRUE(WaitFor([this] { return StatusText() != "No reply from the NETWORK MCA"; }, 3000));
    EXPECT_EQ(MainForm->LinkStateLbl->text(), "Stopped");
    MainForm->Button15->click();
    ASSERT_TRUE(WaitForCommands());
    EXPECT_TRUE(Sim.State(Inst).Acquiring);
    EXPECT_EQ(ComData->Slots[1].Running, 1);
    EXPECT_NE(StatusText(), "No reply from the NETWORK MCA");
    EXPECT_EQ(MainForm->LinkStateLbl->text(), "Acquiring");
}

// Every text the status bar's state part shows when painted, in order.
class StatePaints : public QObject {
public:
    std::vector<QString> Texts;
    StatePaints() { qApp->installEventFilter(this); }
    ~StatePaints() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("LinkStateLbl"))
            Texts.push_back(static_cast<QLabel *>(watched)->text());
        return false;
    }
};

TEST_F(MainHardening, TheStateIsSaidFromTheFirstPaintAndTheConnectNoteEndsWhenAcquiring)
{
    WriteFastInf('0');
    StatePaints paints;
    StartForms(2);
    ASSERT_TRUE(WaitFor([&] { return !paints.Texts.empty(); }));
    EXPECT_EQ(paints.Texts.front(), "Unconnected");
    EXPECT_EQ(MainForm->LinkStateLbl->text(), "Unconnected");

    MainForm->Action("Connect1")->trigger();
    ASSERT_TRUE(WaitFor([] { return ComData->Connected == 1; }));
    EXPECT_EQ(StatusText(), "Connect NETWORK MCA");
    EXPECT_EQ(MainForm->LinkStateLbl->text(), "Stopped");
    MainForm->Button15->click(); // Start: the note of the connect is old news
    ASSERT_TRUE(WaitForCommands());
    ASSERT_TRUE(Sim.State(Inst).Acquiring);
    EXPECT_EQ(MainForm->LinkStateLbl->text(), "Acquiring");
    EXPECT_EQ(StatusText(), "");
    MainForm->Button16->click(); // the next status read says the instrument stopped
    ASSERT_TRUE(WaitForCommands());
    EXPECT_TRUE(WaitFor([] { return MainForm->LinkStateLbl->text() == "Stopped"; }, 3000));
    for (const QString &t : paints.Texts)
        EXPECT_FALSE(t.isEmpty());
}

TEST_F(MainHardening, TheStateIsSaidInTheLanguageOfTheLanguageFile)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(HAL_DATA_DIR "/HALMNJPN.LNG"), Dir.filePath(QStringLiteral("HALMNLNG.LNG"))));
    WriteFastInf('0');
    StartForms(2);
    EXPECT_EQ(MainForm->LinkStateLbl->text(), QString::fromUtf8("未接続"));
    MainForm->Action("Connect1")->trigger();
    ASSERT_TRUE(WaitFor([] { return ComData->Connected == 1; }));
    EXPECT_EQ(MainForm->LinkStateLbl->text(), QString::fromUtf8("停止中"));
    MainForm->Button15->click();
    ASSERT_TRUE(WaitForCommands());
    EXPECT_EQ(MainForm->LinkStateLbl->text(), QString::fromUtf8("測定中"));
}

TEST_F(MainHardening, ThePeriodicReadRunsOnTheLinkThreadAndEndsWithTheConnection)
{
    WriteFastInf('1');
    StartForms(2);
    ASSERT_TRUE(ComData->ReaderRunning());
    MainForm->Button15->click();
    ASSERT_TRUE(WaitForCommands());
    ASSERT_TRUE(Sim.State(Inst).Acquiring);
    Sim.AdvanceClock(30);
    MainForm->Button16->click(); // stopped: the memory no longer changes
    ASSERT_TRUE(WaitForCommands());
    const std::vector<int32_t> counts = Sim.Counts(Inst);
    // The reads reach the display slot through the GUI thread: wait until the whole memory came.
    const bool arrived = WaitFor(
        [&] {
            for (int ch = 2; ch < ComData->LiveChannels(); ++ch)
                if (ComData->Spectra[9][std::size_t(ch)] != counts[std::size_t(ch)])
                    return false;
            return true;
        },
        10000);
    EXPECT_TRUE(arrived);
    EXPECT_GT(std::accumulate(counts.begin() + 2, counts.end(), int64_t(0)), 0);
    MainForm->NetConnectClick(1);
    EXPECT_FALSE(ComData->ReaderRunning());
    const std::size_t logged = Sim.Log(Inst).size();
    QTest::qWait(50);
    EXPECT_EQ(Sim.Log(Inst).size(), logged); // nothing is read after the disconnect
}

TEST_F(MainHardening, ADisabledOptButtonDoesNotOpenItsPopup)
{
    WriteFastInf('0');
    StartForms(2);
    MainForm->SetMeasCtrlEnabled(false, 1); // as while a job runs
    ASSERT_FALSE(MainForm->btnOpStart->isEnabled());
    QTest::mousePress(MainForm->btnOpStart, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(MainForm->popmOpStart->isVisible());
    EXPECT_TRUE(Sim.Log(Inst).empty());
}

TEST_F(MainHardening, ItemsThatCannotActAndMenusOfOnlySuchItemsAreDisabled)
{
    WriteFastInf('0');
    StartForms(2);
    QMenu *calc = MainForm->Menu("CalcC1");
    emit calc->aboutToShow();
    for (QMenu *sub : calc->findChildren<QMenu *>()) {
        const QList<QAction *> items = sub->actions();
        const bool canAct = std::any_of(items.begin(), items.end(), [](QAction *a) {
            return !a->isSeparator() && a->isEnabled() && (!a->menu() || a->menu()->menuAction()->isEnabled());
        });
        if (!canAct) {
            EXPECT_FALSE(sub->menuAction()->isEnabled()) << sub->objectName().toStdString();
        }
    }
    // No outside analysis program beside the program: the ANA submenu cannot act.
    EXPECT_FALSE(MainForm->Menu("ANA1")->menuAction()->isEnabled());
    // A submenu whose items all cannot act is disabled when the menu above opens, and enabled
    // again once one of them can.
    QMenu *add = MainForm->Menu("AdditionD1");
    for (QAction *a : add->actions())
        a->setEnabled(false);
    emit calc->aboutToShow();
    EXPECT_FALSE(add->menuAction()->isEnabled());
    add->actions().first()->setEnabled(true);
    emit calc->aboutToShow();
    EXPECT_TRUE(add->menuAction()->isEnabled());
}

TEST_F(MainHardening, TheCommentEditHoldsWhatTheFieldHolds)
{
    WriteFastInf('0');
    StartForms(2);
    TSetCmntDlg dlg(*ComData);
    EXPECT_EQ(dlg.CancelBtn->text(), "Cancel");
    dlg.Slot = 1;
    dlg.FormShow();
    const QString japanese = QString::fromUtf8("放射線スペクトルの測定結果").repeated(4).left(40);
    dlg.Edit1->clear();
    for (const QChar c : japanese) { // typed one character at a time, as an input method commits them
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(dlg.Edit1, &press);
    }
    EXPECT_EQ(dlg.Edit1->text(), japanese.left(21)); // 21 characters of 3 bytes
    dlg.OKBtnClick();
    EXPECT_EQ(hal::GetText(ComData->Slots[1].Comment), japanese.left(21).toStdString());

    // Pasted text is cut at a character boundary too, surrogate pairs included.
    const QString mixed = QStringLiteral("ab") + QString::fromUtf8("\U0001F600").repeated(20);
    dlg.Edit1->setText(mixed);
    EXPECT_EQ(dlg.Edit1->text().toUtf8().size(), 2 + 4 * 15);
    EXPECT_EQ(hal::FitEncodedLength(mixed, 63), dlg.Edit1->text());
    dlg.Edit1->setText(QString(63, QLatin1Char('x')));
    EXPECT_EQ(dlg.Edit1->text().size(), 63);
    EXPECT_TRUE(MainForm->edtCmnt->maxLength() >= 63);
}

} // namespace
