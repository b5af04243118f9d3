// ControlWindowTest.cpp - the control window without instruments: its form, lamps and menus, the
// mouse on the lamps, the exit question, help and the about box, all through real events on the
// real window in a temporary data folder.
#include "ControlFixture.h"
#include "FakeOpener.h"
#include "FifoWatchdog.h"

#include "MenuLetters.h"
#include "NetCheckUnit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace halmulti;

namespace {

class ControlWindow : public ControlFixture {
protected:
    // The object names of a menu's items in order, "-" for a separator.
    static QString ItemNames(const QMenu *menu)
    {
        QStringList names;
        for (const QAction *a : menu->actions())
            names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return names.join(QLatin1Char(' '));
    }

    // A double click on lamp k whose connect fails at once (the slot has no usable address):
    // waits for its message.
    void DoubleClickFailingLamp(int k)
    {
        const std::size_t before = Prompter.Asked.size();
        QTest::mouseDClick(frmMain->Label[std::size_t(k)], Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return Prompter.Asked.size() > before; }));
        EXPECT_EQ(Prompter.Asked.back().Title, "Network connect");
        Settle();
    }
};

TEST_F(ControlWindow, ANewWindowHasItsTimersStoppedAndWaitsForTheFirstTick)
{
    TfrmMain w;
    EXPECT_EQ(w.FirstTick, 1);
    EXPECT_FALSE(w.DataTimer.isActive());
    EXPECT_FALSE(w.Timer1.isActive());
    EXPECT_FALSE(w.Timer2.isActive());
    EXPECT_EQ(w.DataTimer.interval(), 150);
    EXPECT_EQ(w.Timer1.interval(), 1000);
    EXPECT_EQ(w.Timer2.interval(), 500);
}

TEST_F(ControlWindow, FormButtonsLampsAndStatusBarAtTheDesignSizes)
{
    StartForms();
    frmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    EXPECT_EQ(frmMain->windowTitle(), "HALMULTI");
    EXPECT_EQ(ComData->StartDir, QDir::currentPath());
    // The client area at 96 dpi: 146 x 231 with the status bar.
    EXPECT_EQ(frmMain->centralWidget()->width(), 146);
    EXPECT_EQ(frmMain->centralWidget()->height() + frmMain->StatusBar1->height(),
              std::max(231, 209 + frmMain->StatusBar1->height()));
    EXPECT_EQ(frmMain->minimumSize(), frmMain->maximumSize()); // single border: not resizable
    const QPushButton *buttons[] = {frmMain->Button1, frmMain->Button2, frmMain->Button3};
    const char *captions[] = {"&Start", "S&top", "&Clear"};
    for (int tag = 0; tag < 3; ++tag) {
        EXPECT_EQ(buttons[tag]->text(), captions[tag]);
        EXPECT_EQ(buttons[tag]->property("Tag").toInt(), tag);
        EXPECT_EQ(buttons[tag]->size(), QSize(132, 29));
        EXPECT_EQ(buttons[tag]->font().pixelSize(), 19);
    }
    // Four rows of four lamps, each caption on its lamp.
    const QColor face = frmMain->palette().color(QPalette::Button);
    for (int k = 1; k <= 16; ++k) {
        QWidget *shape = frmMain->Shape[std::size_t(k)];
        QLabel *label = frmMain->Label[std::size_t(k)];
        EXPECT_EQ(shape->size(), QSize(34, 28)) << k;
        EXPECT_EQ(label->geometry(), shape->geometry()) << k;
        EXPECT_EQ(label->text(), QString::number(k));
        EXPECT_EQ(label->property("Tag").toInt(), k);
        EXPECT_EQ(shape->x(), frmMain->Shape[std::size_t((k - 1) % 4 + 1)]->x()) << k;
        EXPECT_EQ(shape->y(), frmMain->Shape[std::size_t((k - 1) / 4 * 4 + 1)]->y()) << k;
        EXPECT_EQ(shape->palette().color(QPalette::Window), face) << k;
    }
    EXPECT_GT(frmMain->Shape[5]->y(), frmMain->Shape[1]->y());
    EXPECT_GT(frmMain->Shape[2]->x(), frmMain->Shape[1]->x());
    EXPECT_EQ(frmMain->Label[1]->font().pixelSize(), 27);

    frmMain->PaintLamp(6, true);
    EXPECT_EQ(frmMain->Shape[6]->palette().color(QPalette::Window), QColor(0, 128, 128));
    frmMain->PaintLamp(6, false);
    EXPECT_EQ(frmMain->Shape[6]->palette().color(QPalette::Window), face);

    // The status bar keeps its text while the menus are browsed.
    frmMain->StatusBar1->showMessage(QStringLiteral(" Connect:127.0.0.2"));
    QTest::keyClick(frmMain, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([] { return frmMain->File1->isVisible(); }, 2000));
    QTest::keyClick(frmMain->File1, Qt::Key_Down);
    QTest::keyClick(frmMain->File1, Qt::Key_Escape);
    EXPECT_EQ(frmMain->StatusBar1->currentMessage(), " Connect:127.0.0.2");
}

TEST_F(ControlWindow, MenusHoldTheItemsOfTheDesignAndOnlyServedItemsAct)
{
    StartForms();
    ASSERT_EQ(frmMain->menuBar()->actions().size(), 3);
    EXPECT_EQ(frmMain->File1->title(), "&File");
    EXPECT_EQ(frmMain->Option1->title(), "&Option");
    EXPECT_EQ(frmMain->Help1->title(), "&About");
    EXPECT_EQ(ItemNames(frmMain->File1), "SaveFiles1 QuickSaveFiles1 - SetFileComment1 SetFilePath1 - Exit1");
    EXPECT_EQ(ItemNames(frmMain->Option1), "DispStatusPanel1 - Jobcon1 - DispMonitor1to81 DispMonitor9to161");
    EXPECT_EQ(ItemNames(frmMain->Help1), "Help2 - About1");
    const struct {
        QAction *Item;
        const char *Caption;
        bool Enabled;
    } items[] = {
        {frmMain->SaveFiles1, "&Save Files...", true},
        {frmMain->QuickSaveFiles1, "&Quick Save Files...", true},
        {frmMain->SetFileComment1, "Set File &Comment...", true},
        {frmMain->SetFilePath1, "Set File &Path...", true},
        {frmMain->Exit1, "E&xit...", true},
        {frmMain->DispStatusPanel1, "&Disp Status Panel...", true},
        {frmMain->Jobcon1, "&Jobcon...", true},
        {frmMain->DispMonitor1to81, "Disp Monitor (&1 to 8)", true},
        {frmMain->DispMonitor9to161, "Disp Monitor (&9 to 16)", true},
        {frmMain->Help2, "Help...", true},
        {frmMain->About1, "&About the program...", true},
    };
    for (const auto &i : items) {
        EXPECT_EQ(i.Item->text(), i.Caption);
        EXPECT_EQ(i.Item->isEnabled(), i.Enabled) << i.Caption;
    }
    EXPECT_EQ(frmMain->DispMonitor1to81->data().toInt(), 0);
    EXPECT_EQ(frmMain->DispMonitor9to161->data().toInt(), 1);
    // A job disables the four save items while it runs and enables them at its end.
    for (bool enabled : {false, true}) {
        frmMain->EnableSaveMenus(enabled);
        for (QAction *a : {frmMain->SaveFiles1, frmMain->QuickSaveFiles1, frmMain->SetFileComment1, frmMain->SetFilePath1})
            EXPECT_EQ(a->isEnabled(), enabled) << a->objectName().toStdString();
    }
}

TEST_F(ControlWindow, EachAltLetterHasOneUseAndTheMenuTitlesOpenTheirMenus)
{
    StartForms();
    QStringList faults;
    menuletters::ExpectUniqueLetters(QStringLiteral("control window"), frmMain->menuBar()->actions(), faults);
    menuletters::ExpectUniqueWindowLetters(QStringLiteral("control window"), frmMain, frmMain->menuBar(), faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    menuletters::ExpectTitleLettersOpenMenus("control window", frmMain, frmMain->menuBar());
    // The buttons' letters press them: Alt+T stops.
    QSignalSpy clicked(frmMain->Button2, &QPushButton::clicked);
    QTest::keyClick(frmMain, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return clicked.size() == 1; }, 2000)); // the button shows its press first
}

TEST_F(ControlWindow, MouseOnALampReachesItsHandlers)
{
    StartForms();
    QSignalSpy clicks(frmMain, &TfrmMain::LampClicked);
    QSignalSpy doubleClicks(frmMain, &TfrmMain::LampDoubleClicked);
    QTest::mouseClick(frmMain->Label[11], Qt::LeftButton);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 11);
    EXPECT_TRUE(Prompter.Asked.empty()); // a single click does nothing

    // The double click connects lamp 7: its slot has no usable address, so the connect fails
    // with the message naming it, and the lamp stays off.
    DoubleClickFailingLamp(7);
    ASSERT_EQ(doubleClicks.size(), 1);
    EXPECT_EQ(doubleClicks[0][0].toInt(), 7);
    EXPECT_EQ(ComData->Slots[7].LinkActive, '0');
    EXPECT_EQ(frmMain->Shape[7]->palette().color(QPalette::Window), frmMain->palette().color(QPalette::Button));
}

TEST_F(ControlWindow, ExitAsksCancelKeepsTheWindowAndItsPollingOkSavesAndCloses)
{
    StartForms();
    QSignalSpy closed(frmMain, &TfrmMain::Closed);
    const QString inf = Dir.filePath(QStringLiteral("HALMULTI.INF"));
    ASSERT_TRUE(QFile::remove(inf)); // written by the start-up; the exit writes it again
    frmMain->DataTimer.start();
    Prompter.PushButton(win::BtnCancel);
    ChooseFromMenu(frmMain->File1, 'f', 'x');
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    const auto &q = Prompter.Asked[0];
    EXPECT_EQ(q.Title, "終了処理");
    EXPECT_EQ(q.Text, "プログラムを終了しますか?");
    EXPECT_EQ(q.Icon, win::MsgIcon::Warning);
    EXPECT_EQ(q.Buttons, unsigned(win::BtnOk | win::BtnCancel));
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_TRUE(frmMain->DataTimer.isActive());
    EXPECT_EQ(closed.size(), 0);
    EXPECT_FALSE(QFile::exists(inf));

    // Not polling before: Cancel does not start the polling.
    frmMain->DataTimer.stop();
    Prompter.PushButton(win::BtnCancel);
    frmMain->close();
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_FALSE(frmMain->DataTimer.isActive());

    Prompter.PushButton(win::BtnOk);
    ChooseFromMenu(frmMain->File1, 'f', 'x');
    EXPECT_EQ(Prompter.Asked.size(), 3u);
    EXPECT_FALSE(frmMain->isVisible());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(QFileInfo(inf).size(), 10752);
    EXPECT_FALSE(frmMain->Timer1.isActive());
    EXPECT_FALSE(frmMain->LinkBusy());
    // A second close (the program's end) asks nothing more.
    frmMain->close();
    EXPECT_EQ(Prompter.Asked.size(), 3u);
}

// The window has its own size from its creation: a message opened from its first show (an
// unreadable settings file) would otherwise leave it made at a default size, its buttons in a
// corner.
TEST_F(ControlWindow, TheWindowHasItsOwnSizeBeforeItIsFirstShown)
{
    CreateForms();
    EXPECT_EQ(frmMain->minimumSize(), frmMain->maximumSize());
    EXPECT_EQ(frmMain->size(), frmMain->minimumSize());
    DestroyForms();
}

// An unreadable HALMULTI.INF at start-up is said, naming the file and where it went; the exit's
// save then writes the settings in memory without destroying the user's file.
TEST_F(ControlWindow, AnUnreadableSettingsFileIsMovedAsideAtStartUpAndKeptThroughTheExit)
{
    const QString inf = Dir.filePath(QStringLiteral("HALMULTI.INF"));
    const QByteArray junk(30, 'x');
    {
        QFile f(inf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    StartForms();
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Title, QStringLiteral("Open INF[0]. File load"));
    EXPECT_TRUE(Prompter.Asked[0].Text.startsWith(QStringLiteral("The error occurred!")));
    EXPECT_TRUE(Prompter.Asked[0].Text.contains(inf + QStringLiteral(" could not be read")));
    EXPECT_TRUE(Prompter.Asked[0].Text.contains(QStringLiteral("It was moved to ") + inf + QStringLiteral(".bad")));
    Prompter.PushButton(win::BtnOk);
    ChooseFromMenu(frmMain->File1, 'f', 'x');
    ASSERT_FALSE(frmMain->isVisible());
    EXPECT_EQ(QFileInfo(inf).size(), 10752);
    QFile bad(inf + QStringLiteral(".bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_EQ(bad.readAll(), junk);
}

TEST_F(ControlWindow, ATerminationSignalWhileTheExitQuestionIsOpenStillEndsTheProgram)
{
    StartForms();
    QSignalSpy closed(frmMain, &TfrmMain::Closed);
    // The signal's close arrives while the question is on the screen; the box then goes away
    // unanswered.
    struct TSignalDuringQuestion : win::ScriptedPrompter {
        win::MsgButton MessageBox(win::MsgIcon icon, const QString &title, const QString &text, unsigned buttons) override
        {
            const win::MsgButton answer = ScriptedPrompter::MessageBox(icon, title, text, buttons);
            frmMain->CloseWithoutQuestion();
            return answer;
        }
    } p;
    frmMain->close();
    EXPECT_EQ(p.Asked.size(), 1u);
    EXPECT_FALSE(frmMain->isVisible());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(frmMain->DataTimer.isActive());
}

TEST_F(ControlWindow, ACloseBySignalAsksNothingAndWritesWhatItWouldHaveShownToStandardError)
{
    StartForms();
    QSignalSpy closed(frmMain, &TfrmMain::Closed);
    // The marker replaced by a symbolic link: the shut-down cannot make it read-only.
    const QString marker = Dir.filePath(QStringLiteral("STOPREAD.TMP"));
    ASSERT_TRUE(QFile::remove(marker));
    ASSERT_TRUE(QFile::link(Dir.filePath(QStringLiteral("elsewhere")), marker));
    ::testing::internal::CaptureStderr();
    frmMain->CloseWithoutQuestion();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Prompter.Asked.empty());
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(frmMain->isVisible());
    EXPECT_NE(said.find("STOPREAD.TMP"), std::string::npos) << said;
    EXPECT_NE(said.find("symbolic link"), std::string::npos) << said;
    EXPECT_TRUE(QFileInfo(marker).isSymLink());
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("elsewhere"))));
    // The program's questions are asked again afterwards (here: of the test's prompter).
    EXPECT_EQ(&win::CurrentPrompter(), static_cast<win::Prompter *>(&Prompter));
}

TEST_F(ControlWindow, AFifoAsTheSettingsFileIsReportedAndTheWindowStillAppears)
{
    const QString fifo = Dir.filePath(QStringLiteral("HALMULTI.INF"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    Prompter.PushButton(win::BtnOk);
    EXPECT_TRUE(testsupport::ReturnsUnaided(fifo, [this] { StartForms(); })) << "the start-up waited in open()";
    EXPECT_TRUE(frmMain->isVisible());
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    EXPECT_EQ(Prompter.Asked[0].Title, QStringLiteral("Open INF[0]. File load"));
}

TEST_F(ControlWindow, HelpOpensTheDocumentInThePdfFolderOrSaysItCannot)
{
    StartForms();
    testsupport::FakeOpener opener;
    // The document has the executable bit, as files on FAT volumes and network shares often do:
    // it is handed to the desktop's opener, never run.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("PDF")));
    const QString doc = Dir.filePath(QStringLiteral("PDF/HALMULTI.pdf"));
    const QString ran = Dir.filePath(QStringLiteral("ran.txt"));
    testsupport::FakeOpener::WriteRunnableDocument(doc, ran);
    frmMain->Help2->trigger();
    const QStringList calls = opener.Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], QDir(Dir.filePath(QStringLiteral("PDF"))).canonicalPath() + QLatin1Char('|') +
                            QFileInfo(doc).absoluteFilePath());
    EXPECT_FALSE(QFile::exists(ran));
    EXPECT_TRUE(Prompter.Asked.empty());

    // Missing, it is named with the folders it was looked for in; chosen from the menu with the
    // mouse.
    ASSERT_TRUE(QFile::remove(doc));
    Prompter.PushButton(win::BtnOk);
    frmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    QMenuBar *bar = frmMain->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(frmMain->Help1->menuAction()).center());
    ASSERT_TRUE(WaitFor([] { return frmMain->Help1->isVisible(); }));
    QTest::mouseClick(frmMain->Help1, Qt::LeftButton, {}, frmMain->Help1->actionGeometry(frmMain->Help2).center());
    ASSERT_TRUE(WaitFor([this] { return !Prompter.Asked.empty(); }));
    ASSERT_EQ(Prompter.Asked.size(), 1u);
    const QStringList lines = Prompter.Asked[0].Text.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Can't start Help!");
    EXPECT_EQ(lines[2], "HALMULTI.pdf was looked for in these folders:");
    EXPECT_EQ(lines[3], QDir(Dir.path()).absoluteFilePath(QStringLiteral("PDF")));
    EXPECT_EQ(Prompter.Asked[0].Buttons, unsigned(win::BtnOk));
}

TEST_F(ControlWindow, AboutBoxShowsTheProgramAndTheLinkVersionBeforeTheFirstConnect)
{
    StartForms(); // no instrument has connected yet
    bool seen = false;
    win::ScriptedPrompter::Answer a;
    a.Result = QDialog::Accepted;
    a.Fill = [&seen](QDialog &box) {
        seen = true;
        auto text = [&box](const char *name) {
            const auto *l = box.findChild<QLabel *>(QString::fromLatin1(name));
            return l ? l->text() : QStringLiteral("(none)");
        };
        EXPECT_EQ(box.objectName(), "frmAboutBox");
        EXPECT_EQ(box.windowTitle(), "About Program Information");
        EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(text("ProductName"), "HALMULTI.EXE");
        EXPECT_EQ(text("lblOSVer"), "for Win 2000/XP");
        EXPECT_EQ(text("lblVer"), "1.0.0.0");
        EXPECT_EQ(text("lblRevDate"), "10/Jun/2005");
        EXPECT_EQ(text("lblNetDll"), "VODOZID");
        EXPECT_EQ(text("lblSondar"), ComData->PingVersionText);
        // The monitor's calculation library and note lines are not part of this box.
        EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("lblMENSURA")), nullptr);
        EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("Label3")), nullptr);
        box.show();
        QApplication::processEvents();
        EXPECT_EQ(box.minimumSize(), box.maximumSize()); // dialog border: not resizable
        QTest::keyClick(&box, Qt::Key_Return); // OK is the default button
        EXPECT_EQ(box.result(), QDialog::Accepted);
    };
    Prompter.Push(a);
    ChooseFromMenu(frmMain->Help1, 'a', 'a');
    EXPECT_TRUE(seen);
}

TEST_F(ControlWindow, NetCheckWindowTellsToWaitInRedBoldLines)
{
    StartForms();
    ASSERT_NE(frmNetCheck, nullptr);
    EXPECT_EQ(frmNetCheck->windowTitle(), "Check Connect");
    for (const auto &[label, text] : {std::pair{frmNetCheck->Label1, "Connect Check"},
                                      std::pair{frmNetCheck->Label2, "Wait a few second !!"}}) {
        EXPECT_EQ(label->text(), text);
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    }
    frmNetCheck->show();
    QApplication::processEvents();
    const QRect screen = frmNetCheck->screen()->availableGeometry();
    EXPECT_LE((frmNetCheck->geometry().center() - screen.center()).manhattanLength(), 4);
    frmNetCheck->hide();
}


// While connects run, the "Check Connect" window leaves every lamp in reach: double clicks sent
// where the screen shows lamps 1..8 reach them and connect them all.
TEST_F(ControlWindow, TheLampsStayInReachWhileCheckConnectIsShown)
{
    for (int slot = 1; slot <= 9; ++slot)
        AddInstrument(slot, mcasim::Model::Quorra);
    WriteControllerInf({});
    StartForms();
    HoldPings = true; // lamp 9's connect waits in its ping
    QTest::mouseDClick(frmMain->Label[9], Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return frmNetCheck->isVisible(); }));
    QApplication::processEvents();
    const QRect check = frmNetCheck->frameGeometry();
    EXPECT_FALSE(check.intersects(frmMain->frameGeometry()));
    for (int k = 1; k <= 8; ++k) {
        QWidget *lamp = frmMain->Label[std::size_t(k)];
        const QPoint centre = lamp->mapToGlobal(lamp->rect().center());
        EXPECT_FALSE(check.contains(centre)) << k;
        QWidget *hit = QApplication::widgetAt(centre);
        ASSERT_EQ(hit, lamp) << k;
        QTest::mouseDClick(hit, Qt::LeftButton, {}, hit->mapFromGlobal(centre));
    }
    HoldPings = false;
    Settle();
    for (int k = 1; k <= 9; ++k)
        EXPECT_TRUE(Connected(k)) << k;
    EXPECT_FALSE(frmNetCheck->isVisible());
}

} // namespace
